#include "platform/platform_paths.h"

#include <windows.h>

#include <string>

#include "platform/platform_text.h"

namespace {
// %NAME%\Karom, or below the program's own folder when the variable is missing (a stripped-down
// environment); a failed write there is reported like any other.
std::string KaromFolderIn(const wchar_t* variable) {
  wchar_t value[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableW(variable, value, MAX_PATH * 2);
  if (length == 0 || length >= MAX_PATH * 2) return platform::ProgramFolder() + "user";
  std::string folder = platform::Utf8FromWide(std::wstring(value, length)) + "/Karom";
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  return folder;
}
}  // namespace

namespace platform {

std::string ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return "./";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  std::string folder = Utf8FromWide(path);
  const size_t separator = folder.find_last_of("\\/");
  folder = separator == std::string::npos ? "." : folder.substr(0, separator);
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  return folder + "/";
}

// Access rights on Windows are lists a simple test cannot read; creating a file is the real test
// (a program under "Program Files" is refused, one unpacked into the player's folder is not).
bool FolderWritable(const std::string& folder) {
  const std::wstring probe = WideFromUtf8(folder + "karom-write-test.tmp");
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
  CloseHandle(file);
  return true;
}

TUserFolders UserFolders() {
  const std::string roaming = KaromFolderIn(L"APPDATA");
  return {KaromFolderIn(L"LOCALAPPDATA"), roaming, roaming};
}

const char* InstalledFilesText() { return "%LOCALAPPDATA%\\Karom\\log.txt and %APPDATA%\\Karom\\highscore.data"; }

bool PortableSettingsBesideProgram() { return true; }

}  // namespace platform
