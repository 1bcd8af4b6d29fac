# The install and uninstall steps, apart from any window: used by the program and its tests.
add_library(setupsteps STATIC SetupSystem.cpp SetupInfo.cpp Install.cpp Uninstall.cpp)
target_link_libraries(setupsteps PUBLIC mfc ole32 uuid shell32 advapi32 user32)

# Start-up, command line, language library and the wizard.
add_library(setupprogram STATIC QXCommandLineInfo.cpp LangSetupApp.cpp LangSetupDlg.cpp)
target_link_libraries(setupprogram PUBLIC setupsteps setupcontrols)

# The skin is drawn at build time.
set(SETUP_SKIN_DIR ${CMAKE_CURRENT_BINARY_DIR}/skin)
set(SETUP_SKIN_FILES background.bmp button_normal.bmp button_pressed.bmp button_hover.bmp close_normal.bmp
    close_hover.bmp close_disabled.bmp check_unchecked.bmp check_checked.bmp setup.ico)
list(TRANSFORM SETUP_SKIN_FILES PREPEND ${SETUP_SKIN_DIR}/ OUTPUT_VARIABLE SETUP_SKIN_OUTPUTS)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${SETUP_SKIN_OUTPUTS}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/draw_setup_skin.py ${SETUP_SKIN_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/draw_setup_skin.py
  COMMENT "Drawing the setup wizard's skin")
add_custom_target(setupskin DEPENDS ${SETUP_SKIN_OUTPUTS})
set_source_files_properties(res/setup.rc PROPERTIES
  OBJECT_DEPENDS "${SETUP_SKIN_OUTPUTS};${CMAKE_CURRENT_SOURCE_DIR}/res/setup.manifest;${CMAKE_CURRENT_SOURCE_DIR}/lang/StringsCHT.rc")

add_executable(setup WIN32 SetupMain.cpp res/setup.rc)
add_dependencies(setup setupskin)
target_include_directories(setup PRIVATE ${SETUP_SKIN_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/res)
target_link_libraries(setup PRIVATE setupprogram)

# The wizard's language libraries: resource-only DLLs, no code and no entry point, loaded as data.
foreach(lang ENU CHT CHS JPN)
  add_library(setup${lang} SHARED lang/setup${lang}.rc)
  set_target_properties(setup${lang} PROPERTIES PREFIX "" LINKER_LANGUAGE C)
  target_link_options(setup${lang} PRIVATE -nostdlib -Wl,--entry,0 -s)
  install(TARGETS setup${lang} RUNTIME DESTINATION .)
endforeach()

# The installation package: the setup program, its settings and libraries at the top; the programs
# install themselves into Application, the data folder into Application/BRKData.
install(TARGETS setup RUNTIME DESTINATION .)
install(FILES setup.ini DESTINATION .)

# The installation package folder in the build tree, from every install rule: package/.
add_custom_target(setup_package
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/package
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${CMAKE_BINARY_DIR}/package
  COMMENT "Assembling the installation package in package/"
  VERBATIM)
add_dependencies(setup_package setup setupENU setupCHT setupCHS setupJPN)
# The programs and the data folder come from other folders, known once all are read.
function(setup_package_depends_on_the_programs)
  foreach(target QX_Brisko QX_BRKTray brisko_data)
    if(TARGET ${target})
      add_dependencies(setup_package ${target})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL setup_package_depends_on_the_programs)
