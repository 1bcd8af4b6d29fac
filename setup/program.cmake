# The install and uninstall steps, apart from any window: used by the program and its tests.
add_library(setupsteps STATIC SetupSystem.cpp SetupInfo.cpp Install.cpp Uninstall.cpp)
target_link_libraries(setupsteps PUBLIC ole32 uuid shell32 advapi32 user32)

# The wizard's language libraries: resource-only DLLs, no code and no entry point, loaded as data.
foreach(lang ENU CHT CHS JPN)
  add_library(setup${lang} SHARED lang/setup${lang}.rc)
  set_target_properties(setup${lang} PROPERTIES PREFIX "" LINKER_LANGUAGE C)
  target_link_options(setup${lang} PRIVATE -nostdlib -Wl,--entry,0 -s)
  install(TARGETS setup${lang} RUNTIME DESTINATION .)
endforeach()
