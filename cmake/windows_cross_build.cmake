# The Linux build can also cross-build the Windows program and its tests (KAROM_WINDOWS, off for a plain
# build; ./test.sh turns it on unless KAROM_WINDOWS=0 is set, scripts/package.sh always): the target
# karom_windows runs scripts/windows-build.sh, which builds the Windows libraries once (cached in
# ~/.cache/karom/) and the Windows build in build/windows with this build's generated data; the windows.*
# tests run its programs under Wine.
option(KAROM_WINDOWS "Cross-build the Windows program (target karom_windows) and test it under Wine" OFF)
if(NOT KAROM_WINDOWS)
  return()
endif()

set(KAROM_WINDOWS_BUILD_DIR ${CMAKE_BINARY_DIR}/windows)
set(KAROM_WINDOWS_RUN_DIR ${KAROM_WINDOWS_BUILD_DIR}/karom)
add_custom_target(karom_windows
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/windows-build.sh ${KAROM_WINDOWS_BUILD_DIR} ${KAROM_RUN_DIR}
  USES_TERMINAL
  COMMENT "Cross-building the Windows program")
add_dependencies(karom_windows karom)
