#pragma once
// Shared by the engine fuzz targets: one engine for the whole run, its program folder a scratch folder
// of its own, and the input written to a file there, so every target reads through the game's real
// file layer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/services/file_file.h"

namespace fuzz {

inline const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("karom-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    std::atexit([] { std::filesystem::remove_all(Folder()); });
    return path;
  }();
  return folder;
}

inline KEXEngine& Engine() {
  static KEXEngine* engine = [] {
    setenv("KAROM_NO_DIALOGS", "1", 1);
    auto* e = new KEXEngine();
    e->FileSystem->SetRoot(Folder().string() + "/");
    e->Console->Enable(false);
    e->SetShowErrorDialogs(false);  // every bad input is reported: keep the output readable
    return e;
  }();
  return *engine;
}

// Writes the input to a file below the scratch folder ("sounds/sounds.txt").
inline void WriteInput(const std::string& relativePath, const uint8_t* data, size_t size) {
  const std::filesystem::path path = Folder() / relativePath;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
}

inline void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace fuzz
