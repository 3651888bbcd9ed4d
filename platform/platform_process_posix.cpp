/*
 * Finds the program's path through /proc and runs commands through popen, turning pclose's wait
 * status into a plain exit code.
 */
#include "platform/platform_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/platform_process_lines.h"

namespace platform {

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
  // readlink writes no terminating zero. A length equal to the buffer size may mean the path was
  // cut short, so that case falls back to argument 0.
  if (length > 0 && length < static_cast<ssize_t>(sizeof(buffer))) return std::string(buffer, static_cast<size_t>(length));
  return GivenProgramPath();
}

int ProcessId() { return static_cast<int>(getpid()); }

void SetEnvironment(const std::string& name, const std::string& value) { setenv(name.c_str(), value.c_str(), 1); }

int RunReadingLines(const std::string& commandLine, const std::function<void(const std::string&)>& onLine) {
  FILE* child = popen(commandLine.c_str(), "r");
  if (child == nullptr) return -1;
  ForEachLine(child, onLine);
  const int status = pclose(child);
  // A command ended by a signal, or a failed pclose, gives -1 instead of an exit code.
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace platform
