#pragma once
// The file system: data paths relative to the program folder, existence tests, file objects.
#include <string>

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
  void SetRoot(const std::string& root);

  TPath Path;
};
