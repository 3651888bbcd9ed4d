// Where an installed game writes on Linux: the XDG base folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/services/file_file.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/scoped_environment.h"

namespace {

using karom_test::ScopedEnvironment;

// The fixture's engine file system is reached through Files(), so each test works on the same
// KEXFileSystem object that the engine itself uses.
class UserFoldersTest : public karom_test::EngineTest {
 protected:
  KEXFileSystem& Files() { return *Engine().FileSystem; }
};

// With both XDG variables pointing at absolute folders, ChooseWritableFolders(false) puts the log
// under XDG_STATE_HOME/karom. It puts user data under XDG_DATA_HOME/karom with the leading
// "data\\" folder of the engine name dropped. The is_directory checks pass before anything is
// written, so making the choice also creates both folders.
TEST_F(UserFoldersTest, InstalledGameWritesToTheUserFoldersOfXdg) {
  karom_test::TempFolder user;
  ScopedEnvironment environment;
  environment.Set("XDG_STATE_HOME", (user.Path() + "state").c_str());
  environment.Set("XDG_DATA_HOME", (user.Path() + "share").c_str());
  Files().ChooseWritableFolders(false);
  EXPECT_EQ(Files().StatePath("log", "txt"), user.Path() + "state/karom/log.txt");
  EXPECT_EQ(Files().UserDataPath("data\\highscore", "data"), user.Path() + "share/karom/highscore.data");
  EXPECT_TRUE(std::filesystem::is_directory(user.Path() + "state/karom"));
  EXPECT_TRUE(std::filesystem::is_directory(user.Path() + "share/karom"));

  // The log follows at once; nothing is written beside the program.
  Engine().Console->Open("console", true);
  // The console log lands in the state folder chosen above, with CRLF line ends.
  EXPECT_EQ(user.ReadFile("state/karom/log.txt"), "Console created!\r\n \r\n");
  // Switches back to the portable choice before the ScopedEnvironment restores the variables at
  // the end of the scope.
  Files().ChooseWritableFolders(true);
}

TEST_F(UserFoldersTest, XdgFoldersDefaultBelowHomeAndIgnoreRelativePaths) {
  karom_test::TempFolder home;
  ScopedEnvironment environment;
  environment.Set("HOME", home.Path().c_str());
  // An unset (null), empty or relative value counts as unusable. Each of the three falls back to
  // HOME/.local/state and HOME/.local/share in the same way.
  for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/state"}) {
    environment.Set("XDG_STATE_HOME", unusable);
    environment.Set("XDG_DATA_HOME", unusable);
    Files().ChooseWritableFolders(false);
    EXPECT_EQ(Files().StatePath("log", "txt"), home.Path() + ".local/state/karom/log.txt") << unusable;
    EXPECT_EQ(Files().UserDataPath("data\\highscore", "data"), home.Path() + ".local/share/karom/highscore.data");
  }
  Files().ChooseWritableFolders(true);
}

}  // namespace
