#include "platform/platform_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {
// Puts the folder's entries (a file just renamed into it) on the disk.
bool SyncFolder(const std::string& folder, std::string& error) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) {
    error = std::strerror(errno);
    return false;
  }
  // Some file systems cannot sync a folder (EINVAL); there is nothing more to do on those.
  const bool synced = fsync(descriptor) == 0 || errno == EINVAL;
  if (!synced) error = std::strerror(errno);
  close(descriptor);
  return synced;
}
}  // namespace

namespace platform {

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool FlushToDisk(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

TReplaced PutInPlace(const std::string& fresh, const std::string& target, std::string& error) {
  if (std::rename(fresh.c_str(), target.c_str()) != 0) {
    error = std::strerror(errno);
    return TReplaced::Failed;
  }
  std::string folder = std::filesystem::path(target).parent_path().string();
  if (folder.empty()) folder = ".";
  return SyncFolder(folder, error) ? TReplaced::Done : TReplaced::NotOnDisk;
}

}  // namespace platform
