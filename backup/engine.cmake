add_library(backupengine STATIC ScanCopyFilesThread.cpp ExtensionList.cpp TimeEstimate.cpp)
target_link_libraries(backupengine PUBLIC vcl ideaccess)
