#include "platform/platform_process.h"

#include <unistd.h>

#include <climits>

namespace {
std::vector<std::string> givenArguments;
}

namespace platform {

void SetCommandLine(int argc, const char* const* argv) { givenArguments.assign(argv, argv + argc); }

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
  if (length > 0 && length < static_cast<ssize_t>(sizeof(buffer))) return std::string(buffer, static_cast<size_t>(length));
  return givenArguments.empty() ? std::string() : givenArguments.front();
}

std::vector<std::string> CommandLineArguments() {
  std::vector<std::string> arguments{ExecutablePath()};
  if (givenArguments.size() > 1) arguments.insert(arguments.end(), givenArguments.begin() + 1, givenArguments.end());
  return arguments;
}

}  // namespace platform
