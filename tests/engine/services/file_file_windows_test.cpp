// Where an installed game writes on Windows: settings and table in %APPDATA%\Karom, the log in
// %LOCALAPPDATA%\Karom; without those variables, a folder beside the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/services/file_file.h"
#include "platform/platform_paths.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/scoped_environment.h"

namespace {

using karom_test::ScopedEnvironment;

class UserFoldersTest : public karom_test::EngineTest {
 protected:
  KEXFileSystem& Files() { return *Engine().FileSystem; }
};

// The folders come back with forward slashes, whatever the variables held.
std::string Slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

TEST_F(UserFoldersTest, InstalledGameWritesToAppDataAndTheLogToLocalAppData) {
  karom_test::TempFolder user;
  ScopedEnvironment environment;
  environment.Set("APPDATA", (user.Path() + "Roaming").c_str());
  environment.Set("LOCALAPPDATA", (user.Path() + "Local").c_str());
  Files().ChooseWritableFolders(false);
  const std::string folder = Slashed(user.Path());
  EXPECT_EQ(Files().StatePath("log", "txt"), folder + "Local/Karom/log.txt");
  EXPECT_EQ(Files().UserDataPath("data\\highscore", "data"), folder + "Roaming/Karom/highscore.data");
  EXPECT_EQ(Files().UserConfigFolder(), folder + "Roaming/Karom/");
  EXPECT_TRUE(std::filesystem::is_directory(user.Path() + "Local/Karom"));
  EXPECT_TRUE(std::filesystem::is_directory(user.Path() + "Roaming/Karom"));

  // The log follows at once; nothing is written beside the program.
  Engine().Console->Open("console", true);
  EXPECT_EQ(user.ReadFile("Local/Karom/log.txt"), "Console created!\r\n \r\n");
  Files().ChooseWritableFolders(true);
}

TEST_F(UserFoldersTest, WithoutTheUserFolderVariablesAnInstalledGameWritesBelowTheProgram) {
  const std::string beside = platform::ProgramFolder() + "user";
  const bool existed = std::filesystem::exists(beside);
  {
    ScopedEnvironment environment;
    environment.Set("APPDATA", nullptr);
    environment.Set("LOCALAPPDATA", nullptr);
    Files().ChooseWritableFolders(false);
    EXPECT_EQ(Files().StatePath("log", "txt"), beside + "/log.txt");
    EXPECT_EQ(Files().UserDataPath("data\\highscore", "data"), beside + "/highscore.data");
  }
  Files().ChooseWritableFolders(true);
  if (!existed) std::filesystem::remove_all(beside);
}

}  // namespace
