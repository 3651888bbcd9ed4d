#include "platform/platform_process.h"

#include <unistd.h>

#include <climits>

namespace platform {

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
  if (length > 0 && length < static_cast<ssize_t>(sizeof(buffer))) return std::string(buffer, static_cast<size_t>(length));
  return GivenProgramPath();
}

}  // namespace platform
