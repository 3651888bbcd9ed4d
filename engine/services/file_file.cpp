#include "engine/services/file_file.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/services/kex_file.h"

namespace {
std::string ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "./";
  return exe.parent_path().string() + "/";
}

// An XDG base folder: the variable when it holds an absolute path (relative ones are to be
// ignored), else the default below the home folder.
std::string XdgFolder(const char* variable, const char* defaultBelowHome) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    const passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : "/";
  }
  return (std::filesystem::path(home) / defaultBelowHome).string();
}

std::string CreatedFolder(const std::string& folder) {
  std::error_code ignored;  // a folder that cannot be made shows up when its file is written
  std::filesystem::create_directories(folder, ignored);
  return folder + "/";
}
}  // namespace

KEXFileSystem::KEXFileSystem(KEXObject* parent) : KEXObject(parent, "KEX Engine File System") {
  SetRoot(ExecutableFolder());
}

void KEXFileSystem::SetRoot(const std::string& root) {
  Path.Root = root;
  if (Path.Root.empty() || (Path.Root.back() != '/' && Path.Root.back() != '\\')) Path.Root += '/';
  Path.Materials = Path.Root + "materials\\";
  Path.Models = Path.Root + "models\\";
  Path.Music = Path.Root + "music\\";
  Path.Shaders = Path.Root + "shaders\\";
  Path.Sounds = Path.Root + "sounds\\";
  Path.Sprites = Path.Root + "sprites\\";
  Path.Textures = Path.Root + "textures\\";
  Path.World = Path.Root + "world\\";
  ChooseWritableFolders(access(NativePath(Path.Root).c_str(), W_OK) == 0);
}

void KEXFileSystem::ChooseWritableFolders(bool portable) {
  Portable = portable;
  StateFolder = portable ? "" : CreatedFolder(XdgFolder("XDG_STATE_HOME", ".local/state") + "/karom");
  UserDataFolder = portable ? "" : CreatedFolder(XdgFolder("XDG_DATA_HOME", ".local/share") + "/karom");
}

std::string KEXFileSystem::StatePath(const std::string& name, const std::string& extension) const {
  return Portable ? DataPath(name, extension) : StateFolder + ExtractName(name) + "." + extension;
}

std::string KEXFileSystem::UserDataPath(const std::string& name, const std::string& extension) const {
  return Portable ? DataPath(name, extension) : UserDataFolder + ExtractName(name) + "." + extension;
}

std::string KEXFileSystem::UserConfigFolder() {
  return (std::filesystem::path(XdgFolder("XDG_CONFIG_HOME", ".config")) / "karom").string() + "/";
}

std::string KEXFileSystem::NativePath(const std::string& path) {
  std::string native = path;
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

std::string KEXFileSystem::DataPath(const std::string& name, const std::string& extension) const {
  return Path.Root + name + "." + extension;
}

bool KEXFileSystem::FileExists(const std::string& path, bool report) const {
  std::error_code error;
  if (!path.empty() && std::filesystem::is_regular_file(NativePath(path), error)) return true;
  if (report && kex()) kex()->ReportError("KX_FILE", "File \"" + path + "\" not found!");
  return false;
}

std::string KEXFileSystem::RelativeName(const std::string& path, bool keepExtension) const {
  std::string name = path.compare(0, Path.Root.size(), Path.Root) == 0 ? path.substr(Path.Root.size()) : path;
  if (!keepExtension) {
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
  }
  return name;
}

std::string KEXFileSystem::ExtractName(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

KEXFile* KEXFileSystem::OpenRead(const std::string& path, int32_t kind) { return OpenFile(path, kind, 0, 0); }

KEXFile* KEXFileSystem::OpenWrite(const std::string& path, int32_t kind) { return OpenFile(path, kind, 1, 0); }

KEXFile* KEXFileSystem::OpenFile(const std::string& path, int32_t kind, int32_t access, int32_t append) {
  auto* file = new KEXFile(this);
  try {
    file->Open(path, kind, access, append);
  } catch (...) {
    delete file;
    throw;
  }
  return file;
}

bool KEXFileSystem::IsSection(const std::string& line, const std::string& name) { return line == "[" + name + "]"; }

void KEXFileSystem::StartUp() { KEXConsole::Log("KEX Main: File System initialized!"); }
