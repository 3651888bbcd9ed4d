#pragma once
// Test support: which file a path names, so that a test sees a file replaced by another one rather
// than rewritten in place (the inode on POSIX, the file index on Windows); 0 when there is none.
#ifdef _WIN32
#include <windows.h>

#include "platform/platform_text.h"
#else
#include <sys/stat.h>
#endif

#include <cstdint>
#include <string>

namespace karom_test {

inline uint64_t FileIdentity(const std::string& path) {
#ifdef _WIN32
  const HANDLE file = CreateFileW(platform::WideFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(file, &information);
  CloseHandle(file);
  return known ? (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow : 0;
#else
  struct stat information {};
  return stat(path.c_str(), &information) == 0 ? information.st_ino : 0;
#endif
}

}  // namespace karom_test
