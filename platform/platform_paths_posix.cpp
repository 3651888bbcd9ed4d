/*
 * Finds the program's folder through /proc/self/exe and the per-user folders from the XDG
 * variables. Each user folder gets a karom subfolder, and none is created here.
 */
#include "platform/platform_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {
// An XDG base folder: the variable when it holds an absolute path (relative ones are to be
// ignored), else the default below the home folder.
std::string XdgFolder(const char* variable, const char* defaultBelowHome) {
  const char* value = std::getenv(variable);
  // A relative or empty value falls through to the default.
  if (value != nullptr && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  // With HOME unset or empty, the password database is asked, then "/". For example, with
  // HOME=/home/user and XDG_DATA_HOME unset, the data folder is /home/user/.local/share/karom.
  if (home == nullptr || home[0] == '\0') {
    const passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : "/";
  }
  return (std::filesystem::path(home) / defaultBelowHome).string();
}
}  // namespace

namespace platform {

std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // When the link cannot be read, for example without /proc, the current folder is used.
  if (error) return "./";
  return exe.parent_path().string() + "/";
}

// access checks against the real user and group IDs of the process.
bool FolderWritable(const std::string& folder) { return access(folder.c_str(), W_OK) == 0; }

TUserFolders UserFolders() {
  auto karomIn = [](const char* variable, const char* defaultBelowHome) {
    return (std::filesystem::path(XdgFolder(variable, defaultBelowHome)) / "karom").string();
  };
  return {karomIn("XDG_STATE_HOME", ".local/state"), karomIn("XDG_DATA_HOME", ".local/share"),
          karomIn("XDG_CONFIG_HOME", ".config")};
}

const char* InstalledFilesText() { return "$XDG_STATE_HOME/karom/log.txt and $XDG_DATA_HOME/karom/highscore.data"; }

bool PortableSettingsBesideProgram() { return false; }

}  // namespace platform
