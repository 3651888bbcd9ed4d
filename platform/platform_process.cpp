/*
 * Keeps main's arguments in a vector that SetCommandLine fills and builds the program's path and
 * argument list from it. ForEachLine splits a C stream into lines; the POSIX and Windows
 * RunReadingLines both feed it the output of the command they start.
 */
#include "platform/platform_process.h"

#include "platform/platform_process_lines.h"

namespace {
// Stays empty until SetCommandLine runs. Until then GivenProgramPath returns an empty string.
std::vector<std::string> givenArguments;
}

namespace platform {

std::string GivenProgramPath() { return givenArguments.empty() ? std::string() : givenArguments.front(); }

void SetCommandLine(int argc, const char* const* argv) { givenArguments.assign(argv, argv + argc); }

std::vector<std::string> CommandLineArguments() {
  // Argument 0 is always ExecutablePath, whatever main was given.
  std::vector<std::string> arguments{ExecutablePath()};
  if (givenArguments.size() > 1) arguments.insert(arguments.end(), givenArguments.begin() + 1, givenArguments.end());
  return arguments;
}

void ForEachLine(std::FILE* stream, const std::function<void(const std::string&)>& onLine) {
  std::string line;
  const auto handOn = [&] {
    // Drops one trailing carriage return, so "\r\n" and "\n" endings give the same line. A '\r'
    // elsewhere in the line is kept.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    onLine(line);
    line.clear();
  };
  for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
    if (c == '\n') {
      handOn();
    } else {
      line += static_cast<char>(c);
    }
  }
  // A last line with no newline is still handed on, so "a\nb" and "a\nb\n" both give two lines.
  // Empty lines in the middle are handed on as "".
  if (!line.empty()) handOn();
}

}  // namespace platform
