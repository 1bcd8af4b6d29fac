# Shared build helpers.

# brisko_gtest(<name> SOURCES <files...> LIBS <libs...> [TIMEOUT <s>] [LABELS <labels...>] [UNMANAGED])
# A GoogleTest program run by CTest under wine64 (through the cross-compiling emulator).
# UNMANAGED leaves the program's windows to Wine alone: no window manager runs on the test display,
# and a managed window that is hidden makes Wine wait about two seconds for one. Wine reads the
# setting when the program starts, so a setup step writes it first. Windows whose activation a test
# relies on across programs want the window manager's protocol, so this is chosen per program.
function(brisko_gtest name)
  cmake_parse_arguments(T "UNMANAGED" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(T_UNMANAGED)
    add_test(NAME ${name}_unmanaged_windows
      COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-run --prefix ${BRISKO_WINEPREFIX} reg add
              "HKCU\\Software\\Wine\\AppDefaults\\${name}.exe\\X11 Driver" /v Managed /d N /f)
    set_tests_properties(${name}_unmanaged_windows PROPERTIES FIXTURES_SETUP ${name}_unmanaged)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${name}_unmanaged)
  endif()
endfunction()

# brisko_script_test(<name> <script> [args...])
# A test driven from the Linux side (end-to-end runs of whole programs). The script finds the
# wine runner and the prefix in BRISKO_WINE_RUN / BRISKO_WINEPREFIX and the build tree in BRISKO_BUILD.
function(brisko_script_test name script)
  add_test(NAME ${name} COMMAND bash ${script} ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 ENVIRONMENT
    "BRISKO_WINE_RUN=${CMAKE_SOURCE_DIR}/tools/wine-run;BRISKO_WINEPREFIX=${BRISKO_WINEPREFIX};BRISKO_BUILD=${CMAKE_BINARY_DIR};BRISKO_SOURCE=${CMAKE_SOURCE_DIR}")
endfunction()
