#pragma once
// The running program: its own path and its command-line arguments.
#include <string>
#include <vector>

namespace platform {
// Called once by the program entry with main's arguments.
void SetCommandLine(int argc, const char* const* argv);
// The full path of the running program.
std::string ExecutablePath();
// Argument 0 as the program was started: the path when the system cannot say where it is.
std::string GivenProgramPath();
// Argument 0 is the full path of the program, the others follow as given.
std::vector<std::string> CommandLineArguments();
}  // namespace platform
