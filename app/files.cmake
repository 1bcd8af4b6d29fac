# Language files, the device configuration file and its scrambler.
add_library(appfiles STATIC Language.cpp DeviceConfig.cpp DescrambleConfig.cpp)
target_link_libraries(appfiles PUBLIC ideaccess vcl user32)

# The main program's resources (icon, menu pictures, product picture, version, manifest). An object
# library, so that every resource reaches the program that links it.
add_library(appresources OBJECT res/QX_Brisko.rc)
target_include_directories(appresources PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/res)
# The compiler of resources does not report the files that the script pulls in.
set_source_files_properties(res/QX_Brisko.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_CURRENT_SOURCE_DIR}/res/QX_Brisko.ico;${CMAKE_CURRENT_SOURCE_DIR}/res/MenuImages.bmp;${CMAKE_CURRENT_SOURCE_DIR}/res/Product.bmp;${CMAKE_CURRENT_SOURCE_DIR}/res/QX_Brisko.manifest;${CMAKE_CURRENT_SOURCE_DIR}/res/resource.h")
