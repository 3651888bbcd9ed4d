#pragma once
// The file system: data paths relative to the program folder, existence tests, file objects.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/kex_object.h"

class KEXFile;

struct TPath {
  std::string Root, Materials, Models, Music, Shaders, Sounds, Sprites, Textures, World;
};

class KEXFileSystem : public KEXObject {
 public:
  explicit KEXFileSystem(KEXObject* parent);

  std::string DataPath(const std::string& name, const std::string& extension) const;
  bool FileExists(const std::string& path, bool report) const;
  // Reports a data file that exists but cannot be read (the text of the file layer's error names the
  // file and the reason); its reader then goes on as if the file were missing.
  static void ReportUnreadable(const std::string& error);
  // Reads a whole file into bytes; false with the reason in error when it cannot be opened or read.
  static bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
  std::string RelativeName(const std::string& path, bool keepExtension) const;
  static std::string ExtractName(const std::string& path);
  KEXFile* OpenRead(const std::string& path, int32_t kind);
  KEXFile* OpenWrite(const std::string& path, int32_t kind);
  KEXFile* OpenFile(const std::string& path, int32_t kind, int32_t access, int32_t append);
  static bool IsSection(const std::string& line, const std::string& name);
  static bool IsEmpty(const std::string& text) { return text.empty(); }
  void StartUp();

  // Engine paths use backslashes; this turns one into a path the operating system understands.
  static std::string NativePath(const std::string& path);
  // Points Root (and the folders under it) somewhere else; tests use it for temporary folders.
  // The folders for written files follow: see ChooseWritableFolders.
  void SetRoot(const std::string& root);

  // Where the files the program writes go. A portable run (the program folder is writable) keeps
  // them beside the program. An installed game writes the log to $XDG_STATE_HOME/karom (default
  // ~/.local/state/karom) and its saved data to $XDG_DATA_HOME/karom (default ~/.local/share/karom);
  // on Windows to %LOCALAPPDATA%\Karom and %APPDATA%\Karom. Those folders are created here.
  void ChooseWritableFolders(bool portable);
  // The path of a log file: Root + name + "." + extension, or the file of that name in the state folder.
  std::string StatePath(const std::string& name, const std::string& extension) const;
  // The path of saved data such as "data\highscore": DataPath, or the file of that name (without its
  // folders) in the user's data folder.
  std::string UserDataPath(const std::string& name, const std::string& extension) const;
  // The user's settings folder, $XDG_CONFIG_HOME/karom/ (default ~/.config/karom/), with a trailing "/";
  // on Windows %APPDATA%\Karom\, or the program's data folder in a portable run. It is only read
  // here, and need not exist.
  std::string UserConfigFolder() const;

  TPath Path;
  bool Portable = true;
  std::string StateFolder;     // with a trailing "/"; empty in a portable run
  std::string UserDataFolder;  // with a trailing "/"; empty in a portable run
};
