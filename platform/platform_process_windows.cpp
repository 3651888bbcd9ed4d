#include "platform/platform_process.h"

#include <windows.h>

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

}  // namespace platform
