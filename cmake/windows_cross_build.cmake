# The Linux build also cross-builds the Windows program and its tests (when MinGW-w64 is installed):
# the target karom_windows runs scripts/windows-build.sh, which builds the Windows libraries once
# (cached in ~/.cache/karom/) and the Windows build in build/windows with this build's generated data.
# The test command builds it; the windows.* tests run its programs under Wine.
find_program(KAROM_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(KAROM_WINE wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(KAROM_WINE wine64)
if(KAROM_MINGW_CXX AND KAROM_WINE)
  set(KAROM_WINDOWS_DEFAULT ON)
else()
  set(KAROM_WINDOWS_DEFAULT OFF)
endif()
option(KAROM_WINDOWS "Cross-build the Windows program (target karom_windows) and test it under Wine"
  ${KAROM_WINDOWS_DEFAULT})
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
