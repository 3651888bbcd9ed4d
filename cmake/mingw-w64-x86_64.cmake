# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, for std::thread).
# KAROM_WINDOWS_PREFIX names the folder scripts/windows-deps.sh built the libraries into; their
# pkg-config files are read from there, with --static, since every library there is static.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KAROM_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${KAROM_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KAROM_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KAROM_MINGW_TRIPLET}-windres)

if(NOT KAROM_WINDOWS_PREFIX AND DEFINED ENV{KAROM_WINDOWS_PREFIX})
  set(KAROM_WINDOWS_PREFIX $ENV{KAROM_WINDOWS_PREFIX})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KAROM_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${KAROM_MINGW_TRIPLET} ${KAROM_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe with the C and C++ runtimes and winpthreads inside: nothing to ship beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

if(KAROM_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${KAROM_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(PKG_CONFIG_ARGN --static)
endif()
