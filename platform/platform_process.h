#pragma once
// The running program: its own path, its command-line arguments, its environment and the programs it runs.
#include <functional>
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
// The process's number, as the system shows it.
int ProcessId();
// Sets an environment variable of this process (and of the programs it starts).
void SetEnvironment(const std::string& name, const std::string& value);
// Runs a command line through the system's command interpreter and hands each line it prints, without
// its line end, to onLine. Returns the command's exit status, or -1 when it could not be started.
int RunReadingLines(const std::string& commandLine, const std::function<void(const std::string&)>& onLine);
}  // namespace platform
