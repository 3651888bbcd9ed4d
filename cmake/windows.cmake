# The Windows build (cross-compiled, see scripts/windows-build.sh): the program and the test programs from
# the same sources, the generated data taken from a Linux build's run folder, and the zip a player unpacks.
set(KAROM_LINUX_RUN_DIR "" CACHE PATH
  "Run folder of a Linux build whose generated pictures, sounds, music and font the Windows build ships")
if(NOT IS_DIRECTORY "${KAROM_LINUX_RUN_DIR}/textures")
  message(FATAL_ERROR "KAROM_LINUX_RUN_DIR must name a built Linux run folder (build/karom)")
endif()

add_custom_target(karom_generated_data ALL
  COMMAND ${CMAKE_COMMAND} -DFROM=${KAROM_LINUX_RUN_DIR} -DTO=${KAROM_RUN_DIR}
    -P ${CMAKE_SOURCE_DIR}/cmake/copy_generated_data.cmake
  COMMENT "Copying the Linux build's generated data into the Windows run folder")
# After the shipped data: both copy the shaders' and sounds' text files, and two copies of one file at
# once fail.
add_dependencies(karom_generated_data karom_data)
add_dependencies(karom karom_generated_data)

# The zip: karom.exe, karom.ini, the data folders, README.txt and the licences in one folder named like the zip.
install(TARGETS karom RUNTIME DESTINATION .)
# README.txt with Windows line ends, for Notepad.
file(READ ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt KAROM_WINDOWS_README)
string(REPLACE "@VERSION@" "${PROJECT_VERSION}" KAROM_WINDOWS_README "${KAROM_WINDOWS_README}")
string(REPLACE "\n" "\r\n" KAROM_WINDOWS_README "${KAROM_WINDOWS_README}")
file(WRITE ${CMAKE_BINARY_DIR}/README.txt "${KAROM_WINDOWS_README}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt)
install(FILES ${KAROM_RUN_DIR}/karom.ini ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
install(DIRECTORY ${KAROM_RUN_DIR}/ DESTINATION . FILES_MATCHING PATTERN "*"
  PATTERN "*.exe" EXCLUDE PATTERN "karom.ini" EXCLUDE PATTERN "log.txt" EXCLUDE PATTERN "CMakeFiles" EXCLUDE
  PATTERN "highscore.data*" EXCLUDE PATTERN "online.txt" EXCLUDE PATTERN ".assets-stamp" EXCLUDE)
# The licences of the libraries and runtimes built into karom.exe (googletest is only in the test programs).
install(DIRECTORY ${KAROM_WINDOWS_PREFIX}/share/licenses/ DESTINATION licenses PATTERN googletest EXCLUDE)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME karom)
set(CPACK_PACKAGE_FILE_NAME karom-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES TRUE)
include(CPack)
