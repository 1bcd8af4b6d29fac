# The main window (with its settings and path-list files) and the program QX_Brisko.
add_library(mainwindow STATIC Main.cpp MainLayout.cpp JobStart.cpp Settings.cpp DeviceScan.cpp CopyJobHost.cpp)
target_link_libraries(mainwindow PUBLIC appfiles copywindow backupengine vcl ideaccess version advapi32)

add_executable(QX_Brisko WIN32 WinMain.cpp)
target_link_libraries(QX_Brisko PRIVATE mainwindow)
if(TARGET appresources)
  target_sources(QX_Brisko PRIVATE $<TARGET_OBJECTS:appresources>)
endif()
install(TARGETS QX_Brisko RUNTIME DESTINATION Application)
