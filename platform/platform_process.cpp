#include "platform/platform_process.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <climits>

namespace {
std::vector<std::string> givenArguments;
}

namespace platform {

void SetCommandLine(int argc, const char* const* argv) { givenArguments.assign(argv, argv + argc); }

#ifdef _WIN32
std::string ExecutablePath() {
  wchar_t wide[32768];
  const DWORD length = GetModuleFileNameW(nullptr, wide, sizeof(wide) / sizeof(wide[0]));
  if (length > 0 && length < sizeof(wide) / sizeof(wide[0])) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string path(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), path.data(), bytes, nullptr, nullptr);
    return path;
  }
  return givenArguments.empty() ? std::string() : givenArguments.front();
}
#else
std::string ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
  if (length > 0 && length < static_cast<ssize_t>(sizeof(buffer))) return std::string(buffer, static_cast<size_t>(length));
  return givenArguments.empty() ? std::string() : givenArguments.front();
}
#endif

std::vector<std::string> CommandLineArguments() {
  std::vector<std::string> arguments{ExecutablePath()};
  if (givenArguments.size() > 1) arguments.insert(arguments.end(), givenArguments.begin() + 1, givenArguments.end());
  return arguments;
}

}  // namespace platform
