# The copy window: one backup or restore job with its progress display.
add_library(copywindow STATIC CopyFileWindow.cpp)
target_link_libraries(copywindow PUBLIC backupengine vcl)
