/*
 * Resolves engine paths and reads files. The constructor calls SetRoot with the program folder; it
 * builds each data subfolder under the root and then decides, by whether the root is writable, if
 * written files stay beside the program or go to per-user folders. StatePath and UserDataPath
 * follow that choice, while DataPath and RelativeName use the root alone. NativePath turns engine
 * backslashes into forward slashes before a path reaches the system.
 */
#include "engine/services/file_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/services/kex_file.h"
#include "platform/platform_files.h"
#include "platform/platform_paths.h"

namespace {
std::string CreatedFolder(const std::string& folder) {
  std::error_code ignored;  // a folder that cannot be made shows up when its file is written
  std::filesystem::create_directories(folder, ignored);
  // The folder is returned with a "/" even when creating it failed, so names can be appended
  // directly.
  return folder + "/";
}
}  // namespace

KEXFileSystem::KEXFileSystem(KEXObject* parent) : KEXObject(parent, "KEX Engine File System") {
  SetRoot(platform::ProgramFolder());
}

void KEXFileSystem::SetRoot(const std::string& root) {
  Path.Root = root;
  // A trailing separator lets the subfolders and DataPath append names directly; an empty root
  // becomes "/".
  if (Path.Root.empty() || (Path.Root.back() != '/' && Path.Root.back() != '\\')) Path.Root += '/';
  Path.Materials = Path.Root + "materials\\";
  Path.Models = Path.Root + "models\\";
  Path.Music = Path.Root + "music\\";
  Path.Shaders = Path.Root + "shaders\\";
  Path.Sounds = Path.Root + "sounds\\";
  Path.Sprites = Path.Root + "sprites\\";
  Path.Textures = Path.Root + "textures\\";
  Path.World = Path.Root + "world\\";
  // This runs last, once Root is final, so the writability test is made on the new root in native
  // form.
  ChooseWritableFolders(platform::FolderWritable(NativePath(Path.Root)));
}

void KEXFileSystem::ChooseWritableFolders(bool portable) {
  Portable = portable;
  if (portable) {
    StateFolder.clear();
    UserDataFolder.clear();
    return;
  }
  const platform::TUserFolders folders = platform::UserFolders();
  StateFolder = CreatedFolder(folders.State);
  UserDataFolder = CreatedFolder(folders.Data);
}

std::string KEXFileSystem::StatePath(const std::string& name, const std::string& extension) const {
  // A portable run keeps the name's folders under the root. Otherwise only the file name is kept:
  // "logs\game" with "txt" becomes StateFolder + "game.txt".
  return Portable ? DataPath(name, extension) : StateFolder + ExtractName(name) + "." + extension;
}

std::string KEXFileSystem::UserDataPath(const std::string& name, const std::string& extension) const {
  return Portable ? DataPath(name, extension) : UserDataFolder + ExtractName(name) + "." + extension;
}

std::string KEXFileSystem::UserConfigFolder() const {
  // Both conditions must hold; otherwise even a portable run reads settings from the per-user
  // config folder.
  if (Portable && platform::PortableSettingsBesideProgram()) return Path.Root + "data/";
  return platform::UserFolders().Config + "/";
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
  // The error_code overload does not throw, so a missing, unreadable or empty path counts as
  // absent, and so does a folder.
  if (!path.empty() && std::filesystem::is_regular_file(NativePath(path), error)) return true;
  if (report && kex()) kex()->ReportError("KX_FILE", "File \"" + path + "\" not found!");
  return false;
}

void KEXFileSystem::ReportUnreadable(const std::string& error) {
  if (kex()) kex()->ReportError("KX_FILE", error + "; the file is taken as missing");
}

bool KEXFileSystem::ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  // errno is cleared so that a failed open reports its own reason rather than a stale one.
  errno = 0;
  std::FILE* file = platform::OpenFile(NativePath(path), "rb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  // Reads 64 KiB blocks until fread returns 0, which happens both at end of file and on error;
  // ferror below tells the two apart.
  uint8_t block[65536];
  for (size_t count = std::fread(block, 1, sizeof block, file); count > 0;
       count = std::fread(block, 1, sizeof block, file)) {
    bytes.insert(bytes.end(), block, block + count);
  }
  const bool failed = std::ferror(file) != 0;
  if (failed) error = errno != 0 ? std::strerror(errno) : "read error";
  std::fclose(file);
  return !failed;
}

std::string KEXFileSystem::RelativeName(const std::string& path, bool keepExtension) const {
  // The root is stripped only as a leading prefix; a path outside it is kept whole.
  std::string name = path.compare(0, Path.Root.size(), Path.Root) == 0 ? path.substr(Path.Root.size()) : path;
  if (!keepExtension) {
    const size_t dot = name.rfind('.');
    // The last dot goes and a dot at the very start stays: "a.b.c" becomes "a.b" and ".cfg" stays
    // ".cfg".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
  }
  return name;
}

std::string KEXFileSystem::ExtractName(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  // Both separators count, so "a/b\c.txt" gives "c.txt"; a path that ends in a separator gives an
  // empty name.
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

KEXFile* KEXFileSystem::OpenRead(const std::string& path, int32_t kind) { return OpenFile(path, kind, 0, 0); }

KEXFile* KEXFileSystem::OpenWrite(const std::string& path, int32_t kind) { return OpenFile(path, kind, 1, 0); }

KEXFile* KEXFileSystem::OpenFile(const std::string& path, int32_t kind, int32_t access, int32_t append) {
  auto* file = new KEXFile(this);
  // If Open throws, the object is deleted and the error passed on. A read of a missing file does
  // not throw, and returns an object that is not open.
  try {
    file->Open(path, kind, access, append);
  } catch (...) {
    delete file;
    throw;
  }
  return file;
}

// The match is exact, brackets included, with no spaces or case difference allowed: "[Video]" is
// the section "Video".
bool KEXFileSystem::IsSection(const std::string& line, const std::string& name) { return line == "[" + name + "]"; }

void KEXFileSystem::StartUp() { KEXConsole::Log("KEX Main: File System initialized!"); }
