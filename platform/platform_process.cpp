#include "platform/platform_process.h"

namespace {
std::vector<std::string> givenArguments;
}

namespace platform {

std::string GivenProgramPath() { return givenArguments.empty() ? std::string() : givenArguments.front(); }

void SetCommandLine(int argc, const char* const* argv) { givenArguments.assign(argv, argv + argc); }

std::vector<std::string> CommandLineArguments() {
  std::vector<std::string> arguments{ExecutablePath()};
  if (givenArguments.size() > 1) arguments.insert(arguments.end(), givenArguments.begin() + 1, givenArguments.end());
  return arguments;
}

}  // namespace platform
