// The Windows parts of the platform layer, driven from a test script under Wine:
//
//   karom_platform_probe paths
//       prints the program folder, whether it is writable (a portable run) and the user's folders
//   karom_platform_probe save FILE TEXT [--killed-before-replace]
//       saves TEXT as the game saves its table: a new file beside FILE, flushed to the disk, then moved
//       over FILE; with the option the process is killed between writing and replacing
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform_files.h"
#include "platform/platform_paths.h"

namespace {

int PrintPaths() {
  const std::string program = platform::ProgramFolder();
  const platform::TUserFolders folders = platform::UserFolders();
  std::printf("program %s\nportable %d\nstate %s\ndata %s\nconfig %s\n", program.c_str(),
              platform::FolderWritable(program) ? 1 : 0, folders.State.c_str(), folders.Data.c_str(),
              folders.Config.c_str());
  return 0;
}

int Save(const std::string& path, const std::string& text, bool killedBeforeReplace) {
  const std::string fresh = path + ".new";
  std::FILE* file = platform::OpenFile(fresh, "wb");
  if (file == nullptr) {
    std::printf("cannot open %s\n", fresh.c_str());
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && platform::FlushToDisk(file);
  if (std::fclose(file) != 0 || !written) {
    std::printf("cannot write %s\n", fresh.c_str());
    return 1;
  }
  if (killedBeforeReplace) TerminateProcess(GetCurrentProcess(), 9);
  std::string error;
  if (platform::PutInPlace(fresh, path, error) != platform::TReplaced::Done) {
    std::printf("cannot replace %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  std::printf("replaced\n");
  return 0;
}

}  // namespace

// The arguments as UTF-8 whatever the code page, so that a path of "Zoë" arrives whole.
int wmain(int argc, wchar_t** argv) {
  std::string args[4];
  for (int i = 1; i < argc && i <= 4; ++i) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    args[i - 1].resize(static_cast<size_t>(length > 0 ? length - 1 : 0));
    WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, args[i - 1].data(), length, nullptr, nullptr);
  }
  if (argc == 2 && args[0] == "paths") return PrintPaths();
  if ((argc == 4 || argc == 5) && args[0] == "save") {
    return Save(args[1], args[2], argc == 5 && args[3] == "--killed-before-replace");
  }
  std::fprintf(stderr, "usage: karom_platform_probe paths | save FILE TEXT [--killed-before-replace]\n");
  return 2;
}
