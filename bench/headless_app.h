#pragma once
// The game without a window, for the benchmarks: the engine and the application over a scratch folder of
// their own, so that the table and the log never go over the run folder's files; no error dialogs, and
// no sound is looked for on disk (headless there is none). Gone, with the folder, at the end of the scope.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/app_main.h"
#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/services/file_file.h"
#include "engine/sound/sound_main.h"

namespace karom_bench {

struct THeadlessApp {
  explicit THeadlessApp(const std::string& scratchName)
      : Scratch(std::filesystem::temp_directory_path() / scratchName) {
    setenv("KAROM_NO_DIALOGS", "1", 1);
    std::filesystem::create_directories(Scratch / "data");
    Engine = new KEXEngine();
    Engine->FileSystem->SetRoot(Scratch.string() + "/");
    Engine->Console->Open("log", true);
    Application = new KEXApp(nullptr);
    Application->Sound->SetAutoLoad(false);
  }
  ~THeadlessApp() {
    delete Application;
    delete Engine;
    std::filesystem::remove_all(Scratch);
  }
  THeadlessApp(const THeadlessApp&) = delete;
  THeadlessApp& operator=(const THeadlessApp&) = delete;

  const std::filesystem::path Scratch;
  KEXEngine* Engine = nullptr;
  KEXApp* Application = nullptr;
};

}  // namespace karom_bench
