#include "platform/platform_process.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/platform_process_lines.h"
#include "platform/platform_text.h"

namespace platform {

std::string ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return GivenProgramPath();
    if (length < path.size()) return Utf8FromWide(path.substr(0, length));
    path.resize(path.size() * 2);
  }
}

int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }

// Through the C runtime, which keeps its own copy of the environment beside the system's and updates both.
void SetEnvironment(const std::string& name, const std::string& value) { _putenv_s(name.c_str(), value.c_str()); }

int RunReadingLines(const std::string& commandLine, const std::function<void(const std::string&)>& onLine) {
  FILE* child = _wpopen(WideFromUtf8(commandLine).c_str(), L"rb");
  if (child == nullptr) return -1;
  ForEachLine(child, onLine);
  return _pclose(child);
}

}  // namespace platform
