#pragma once
// Test support: an engine whose program folder is a fresh temporary folder.
//
//   TEST_F(EngineTest, ...) { Engine().FileSystem->...; EXPECT_THAT(LogLines(), ...); }
//
// or, outside a fixture, a ScopedEngine on the stack.
#include <gtest/gtest.h>
#include <stdlib.h>
#include "tests/support/posix_compat.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/core/kex_object.h"
#include "engine/services/file_file.h"

namespace karom_test {

// The ending of a program's file name.
#ifdef _WIN32
inline constexpr const char* kProgramSuffix = ".exe";
#else
inline constexpr const char* kProgramSuffix = "";
#endif

// Makes the folder `from` appear at `to` (a full native path): a link on POSIX; a copy on Windows,
// whose links need a right a player's account does not have.
inline void ShowFolderAt(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef _WIN32
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
#else
  std::filesystem::create_directory_symlink(from, to);
#endif
}

// A fresh folder under the system's temporary folder, removed with everything in it on destruction.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "karom-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder with a trailing "/", the form the engine's Root takes.
  std::string Path() const { return path_.string() + "/"; }

  // Writes a file below the folder (engine-style backslashes allowed); creates missing folders.
  std::string WriteFile(const std::string& relativeName, const std::string& content) const {
    const std::filesystem::path file = path_ / KEXFileSystem::NativePath(relativeName);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return Path() + relativeName;
  }

  std::string ReadFile(const std::string& relativeName) const {
    std::ifstream in(path_ / KEXFileSystem::NativePath(relativeName), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }

 private:
  std::filesystem::path path_;
};

// A KEXEngine rooted in a temporary folder, with its console open there (log.txt truncated).
// Dialogs are switched off for the whole test program so that nothing waits for a click.
class ScopedEngine {
 public:
  ScopedEngine() {
    setenv("KAROM_NO_DIALOGS", "1", 1);
    // The player's own settings of a test live in its folder, never in the user's.
    setenv("XDG_CONFIG_HOME", (folder_.Path() + "config").c_str(), 1);
    engine_ = new KEXEngine();
    engine_->FileSystem->SetRoot(folder_.Path());
    engine_->Console->Open("console", true);
  }
  ~ScopedEngine() { delete engine_; }
  ScopedEngine(const ScopedEngine&) = delete;
  ScopedEngine& operator=(const ScopedEngine&) = delete;

  KEXEngine& Engine() { return *engine_; }
  KEXEngine* operator->() { return engine_; }
  const TempFolder& Folder() const { return folder_; }
  std::string Root() const { return folder_.Path(); }

  // The lines of log.txt, without their CR LF ends.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    const std::string content = folder_.ReadFile("log.txt");
    size_t start = 0;
    for (size_t end = content.find("\r\n"); end != std::string::npos; end = content.find("\r\n", start)) {
      lines.push_back(content.substr(start, end - start));
      start = end + 2;
    }
    if (start < content.size()) lines.push_back(content.substr(start));
    return lines;
  }

 private:
  TempFolder folder_;  // outlives the engine, whose shut-down still writes to log.txt
  KEXEngine* engine_ = nullptr;
};

// Fixture: a fresh engine per test. Object IDs start at 1 again when no object is alive, and
// the test fails when objects outlive the engine (the engine's leak report).
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (KEXObject::LiveObjectCount() == 0) KEXObject::ResetCounters();
    engine_ = std::make_unique<ScopedEngine>();
  }
  void TearDown() override {
    engine_.reset();
    EXPECT_EQ(KEXObject::LiveObjectCount(), 0) << "engine objects outlived the engine";
  }

  KEXEngine& Engine() { return engine_->Engine(); }
  std::string Root() const { return engine_->Root(); }
  const TempFolder& Folder() const { return engine_->Folder(); }
  std::vector<std::string> LogLines() const { return engine_->LogLines(); }
  // Whether any log line holds the text.
  bool LogContains(const std::string& text) const {
    for (const std::string& line : LogLines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Shuts the engine down now (its shut-down lines then appear in the log).
  void DestroyEngine() { engine_.reset(); }

 private:
  std::unique_ptr<ScopedEngine> engine_;
};

}  // namespace karom_test
