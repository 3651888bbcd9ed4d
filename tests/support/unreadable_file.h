#pragma once
// Test support: a file that exists but cannot be read, for as long as the object lives.
//
//   karom_test::UnreadableFile unreadable(Root() + "karom.ini");
//   ... "Cannot read \"...\": " + karom_test::UnreadableFile::Reason() ...
//
// POSIX: a link to this process's memory, whose first page is never mapped: the file opens and every
// read fails with EIO (permissions would not stop a test run as root).
// Windows: a file this process holds open without sharing: every other open is refused (EACCES), as
// when another program has the file open.
#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include "platform/platform_text.h"
#endif

namespace karom_test {

class UnreadableFile {
 public:
  explicit UnreadableFile(std::string path) : path_(std::move(path)) {
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
    std::filesystem::remove(path_);
#ifdef _WIN32
    handle_ = CreateFileW(platform::WideFromUtf8(path_).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (handle_ != INVALID_HANDLE_VALUE) WriteFile(handle_, kContent, sizeof kContent - 1, &written, nullptr);
#else
    std::filesystem::create_symlink("/proc/self/mem", path_);
#endif
  }
  ~UnreadableFile() {
#ifdef _WIN32
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
#endif
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  UnreadableFile(const UnreadableFile&) = delete;
  UnreadableFile& operator=(const UnreadableFile&) = delete;

  // The reason the system gives, as strerror words it.
  static std::string Reason() {
#ifdef _WIN32
    return std::strerror(EACCES);
#else
    return std::strerror(EIO);
#endif
  }

  // How a KEXFile reports it: the read fails on POSIX, the open on Windows.
  static std::string FileError() {
#ifdef _WIN32
    return "Cannot open";
#else
    return "Cannot read from";
#endif
  }

  // The file is still the one made here: neither replaced nor written to.
  bool Untouched() const {
#ifdef _WIN32
    char content[sizeof kContent] = {};
    DWORD read = 0;
    LARGE_INTEGER start{};
    return SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) &&
           ReadFile(handle_, content, sizeof content, &read, nullptr) && read == sizeof kContent - 1 &&
           std::memcmp(content, kContent, read) == 0;
#else
    std::error_code error;
    return std::filesystem::is_symlink(path_, error) && std::filesystem::read_symlink(path_, error) == "/proc/self/mem";
#endif
  }

 private:
  std::string path_;
#ifdef _WIN32
  static constexpr char kContent[] = "held open";
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#endif
};

}  // namespace karom_test
