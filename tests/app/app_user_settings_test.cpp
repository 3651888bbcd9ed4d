// The player's own settings file: read over the shipped karom.ini, written with only the changed keys
// (to a temporary file renamed over the old one), a damaged one reported once and ignored, and the
// shipped file never written.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app_ini.h"
#include "tests/support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes, so CR LF and byte content are compared exactly.
std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Returns 0 when stat fails. A file renamed over the path has a different inode from one rewritten
// in place.
ino_t Inode(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class UserSettingsTest : public karom_test::EngineTest {
 protected:
  // Keeps the shipped text so that tests can check it is never written.
  void SetUp() override {
    EngineTest::SetUp();
    fs::copy_file(fs::path(KAROM_BUILD_DIR) / "karom" / "karom.ini", Root() + "karom.ini");
    shipped_ = ReadText(Root() + "karom.ini");
  }
  std::string UserFile() const { return Root() + "config/karom/karom.ini"; }
  void WriteUserFile(const std::string& text) {
    fs::create_directories(Root() + "config/karom");
    std::ofstream(UserFile(), std::ios::binary) << text;
  }
  // Counts lines that start with "  ERROR: ", the form every report in these tests takes.
  long Errors() const {
    const auto lines = LogLines();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("  ERROR: ", 0) == 0; });
  }
  std::string shipped_;
};

// Lower-case [sound]/volume still apply. KeyDown keeps the shipped 31 because the user file leaves
// it out.
TEST_F(UserSettingsTest, TheUserFileIsReadAfterTheShippedOne) {
  WriteUserFile("[sound]\nvolume=0.5\n[PLAYER1]\nKeyUp=23\nName=Ann\n[DISPLAY]\nFullscreen=1\n[GAMEPLAY]\nBallStartSpeed=300\n");
  KAIni ini(nullptr);
  ini.LoadDefault();
  EXPECT_EQ(ini.Volume, 0.5f);
  EXPECT_EQ(ini.Player1.KeyUp, 23);
  EXPECT_EQ(ini.Player1.Name, "Ann");
  EXPECT_EQ(ini.Player1.KeyDown, 31) << "the shipped value where the user file says nothing";
  EXPECT_EQ(ini.BallStartSpeed, 300.0f);
  EXPECT_TRUE(ini.Fullscreen);
  EXPECT_TRUE(ini.DesktopFullscreen) << "the player's full screen is the desktop's, not a display mode";
  EXPECT_EQ(Errors(), 0);
}

// The existing BallStartSpeed=300 stays first, and the changed keys follow under their own
// sections. Players[1] is written under [PLAYER2], and Flashes goes under [DISPLAY]. The .new file
// must be gone, renamed over the user file.
TEST_F(UserSettingsTest, ChangesWriteOnlyTheChangedKeysAtomicallyAndNeverTheShippedFile) {
  WriteUserFile("[GAMEPLAY]\nBallStartSpeed=300\n");
  KAIni ini(nullptr);
  ini.LoadDefault();
  const ino_t before = Inode(UserFile());

  TOptions options = ini.Options();
  options.Volume = 0.7f;
  options.Players[1].KeyUp = 17;
  options.Match.Difficulty = KADifficulty::Normal;
  options.Flashes = false;
  ini.ChangeOptions(options);
  EXPECT_EQ(ReadText(UserFile()),
            "; Your Karom settings: only those you changed. They are read after the karom.ini beside the program.\n"
            "\n[GAMEPLAY]\nBallStartSpeed=300\n"
            "\n[PLAYER2]\nKeyUp=17\n"
            "\n[SOUND]\nVolume=0.7\n"
            "\n[DISPLAY]\nFlashes=0\n"
            "\n[MATCH]\nDifficulty=Normal\n");
  EXPECT_NE(Inode(UserFile()), before) << "a new file renamed over the old one, not the old one rewritten";
  EXPECT_FALSE(fs::exists(UserFile() + ".new"));

  // Set back to the shipped value, a key leaves the file again.
  options.Volume = 1.0f;
  // Volume 1.0 and Flashes on are the shipped values, so both keys must leave the file while
  // KeyUp=17 stays.
  options.Flashes = true;
  ini.ChangeOptions(options);
  const std::string text = ReadText(UserFile());
  EXPECT_EQ(text.find("Volume"), std::string::npos) << text;
  EXPECT_EQ(text.find("Flashes"), std::string::npos) << text;
  EXPECT_NE(text.find("KeyUp=17"), std::string::npos) << text;

  // A fresh start sees the same.
  KAIni again(nullptr);
  again.LoadDefault();
  // A new KAIni reading the written file gives equal Options, so what is written reads back the
  // same.
  EXPECT_EQ(again.Options(), ini.Options());
  // The shipped file is compared byte for byte with its text from SetUp.
  EXPECT_EQ(ReadText(Root() + "karom.ini"), shipped_) << "the shipped file stays as shipped";
}

// Unchanged options must create neither the file nor the config folder.
TEST_F(UserSettingsTest, WithoutChangesNoFileIsWritten) {
  KAIni ini(nullptr);
  ini.LoadDefault();
  ini.ChangeOptions(ini.Options());
  EXPECT_FALSE(fs::exists(Root() + "config")) << "not even the folder";
}

// A folder at the .new path blocks the temporary file. Two failed saves give one error, the
// in-memory Volume still follows the last change (0.3), and the old file keeps 0.5.
TEST_F(UserSettingsTest, AFailedWriteIsReportedOnceAndKeepsTheOldFile) {
  WriteUserFile("[SOUND]\nVolume=0.5\n");
  KAIni ini(nullptr);
  ini.LoadDefault();
  fs::create_directories(UserFile() + ".new/in-the-way");  // the temporary file cannot be made
  TOptions options = ini.Options();
  for (float volume : {0.4f, 0.3f}) {
    options.Volume = volume;
    ini.ChangeOptions(options);
  }
  EXPECT_EQ(ini.Volume, 0.3f) << "the change holds while the game runs";
  EXPECT_EQ(ReadText(UserFile()), "[SOUND]\nVolume=0.5\n");
  EXPECT_EQ(Errors(), 1);
  EXPECT_TRUE(LogContains("Your settings could not be saved to \"" + UserFile() + "\""));
}

// Each case's reason counts file lines from 1. Volume stays at the shipped 1.0 even though
// Volume=0.2 is valid, so a damaged file is ignored as a whole. The next change moves the damaged
// file to .damaged and writes a fresh file with Mute=1.
TEST_F(UserSettingsTest, ADamagedUserFileIsReportedOnceIgnoredAndKeptBeforeItIsReplaced) {
  const struct {
    const char* What;
    std::string Text;
    const char* Reason;
  } cases[] = {
      {"a line that is no setting", "[SOUND]\nVolume=0.2\ngarbage line\n", "line 3 is no setting"},
      {"binary bytes", std::string("[SOUND]\nVolume=0.2\n") + "\x01\x02\xff", "line 3 holds a control character"},
      {"a key without a name", "[DISPLAY]\n=5\n", "line 2 is no setting"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Removes the previous case's files, the .damaged copy included.
    fs::remove_all(Root() + "config");
    WriteUserFile(c.Text);
    KAIni ini(nullptr);
    ini.LoadDefault();
    EXPECT_EQ(ini.Volume, 1.0f) << "the shipped value";
    EXPECT_TRUE(LogContains("ERROR: KA_INI: Your settings \"" + UserFile() + "\" are damaged (" + c.Reason +
                            "); they are ignored and the shipped settings are used"));
    TOptions options = ini.Options();
    options.Mute = true;
    ini.ChangeOptions(options);
    EXPECT_EQ(ReadText(UserFile() + ".damaged"), c.Text) << "the damaged file is kept";
    EXPECT_NE(ReadText(UserFile()).find("[SOUND]\nMute=1\n"), std::string::npos);
  }
}

}  // namespace

namespace {

// The files and the log as they have always been, byte for byte: the shipped file and a player's file
// holding values out of range and a setting the options do not show, then every option changed at once and
// some changed back. The player's keys stay as written, the reports name the file, and a new start reads
// what was written.
TEST_F(UserSettingsTest, FilesAndReportsKeepTheirBytes) {
  // MusicVolume=1.7 gets no report, yet the loaded value is 1.0. Hz=75 is no option, but it is
  // read. ScoreLimit=7 is refused.
  WriteUserFile(
      "[gameplay]\nBallStartSpeed=9000\nTopSpinIntensity=-12.5\n[SOUND]\nMusicVolume=1.7\n[MATCH]\nScoreLimit=7\n"
      "[DISPLAY]\nFullscreen=1\nHz=75\n");
  KAIni ini(nullptr);
  ini.LoadDefault();
  const std::string file = " in \"" + UserFile() + "\" is outside ";
  // The reports come in the reader's order: MATCH first, then TopSpinIntensity before
  // BallStartSpeed, although the file lists BallStartSpeed first. The values are clamped to -10
  // and 5000, and the user file's path is named.
  const std::vector<std::string> reports = {
      "  ERROR: KA_INI: MATCH ScoreLimit \"7\" is not 0 (off), 5, 10 or 15; it stays off",
      "  ERROR: KA_INI: Setting [GAMEPLAY] TopSpinIntensity=-12.5" + file + "-10 to 10; -10 is used",
      "  ERROR: KA_INI: Setting [GAMEPLAY] BallStartSpeed=9000" + file + "0 to 5000; 5000 is used",
  };
  // Collects only the report lines, in log order.
  const auto errors = [this] {
    std::vector<std::string> lines;
    for (const std::string& line : LogLines()) {
      if (line.rfind("  ERROR: ", 0) == 0) lines.push_back(line);
    }
    return lines;
  };
  EXPECT_EQ(errors(), reports);
  EXPECT_EQ(ini.MusicVolume, 1.0f);
  EXPECT_EQ(ini.Hz, 75);

  TOptions options = ini.Options();
  options.Players[0] = {"Ann", false, 30, 44, 2};
  options.Players[1] = {"Bob Lee", true, 72, 80, 4};
  options.Volume = 0.3f;
  options.EffectsVolume = 0.25f;
  options.MusicVolume = 0.0f;
  options.Mute = true;
  options.Rumble = false;
  options.Fullscreen = false;  // back to the shipped value: the key leaves the file
  options.WindowWidth = 1024;
  options.WindowHeight = 768;
  options.VSync = false;
  options.MaxFPS = 144;
  options.MotionBlur = false;
  options.Flashes = false;
  options.Tint = false;
  options.Match = {KADifficulty::Easy, 10};
  ini.ChangeOptions(options);
  const std::string header =
      "; Your Karom settings: only those you changed. They are read after the karom.ini beside the program.\n";
  // The player's own lines keep their bytes: "[gameplay]" in lower case, and 9000 and -12.5 as
  // written, not clamped. Hz=75 stays, and ScoreLimit=7 is replaced by 10 in its place. Player 2
  // has no Keyboard key because keyboard is the shipped value, and Fullscreen is gone.
  EXPECT_EQ(ReadText(UserFile()),
            header +
                "\n[gameplay]\nBallStartSpeed=9000\nTopSpinIntensity=-12.5\n"
                "\n[SOUND]\nMusicVolume=0\nVolume=0.3\nEffectsVolume=0.25\nMute=1\n"
                "\n[MATCH]\nScoreLimit=10\nDifficulty=Easy\n"
                "\n[DISPLAY]\nHz=75\nWidth=1024\nHeight=768\nVSync=0\nMaxFPS=144\nMotionBlur=0\nFlashes=0\n"
                "\n[PLAYER1]\nName=Ann\nKeyboard=0\nKeyUp=30\nKeyDown=44\nJoypad=2\n"
                "\n[PLAYER2]\nName=Bob Lee\nKeyUp=72\nKeyDown=80\nJoypad=4\n"
                "\n[JOYPAD]\nRumble=0\n"
                "\n[KAROM]\nTint=0\n");

  // Each value here matches the shipped one, so Name under PLAYER1, Volume and Difficulty leave
  // the file, and [KAROM] goes entirely once Tint is on.
  options.Players[0].Name = "Player 1";
  options.Volume = 1.0f;
  options.Match.Difficulty = KADifficulty::Classic;
  options.Tint = true;
  ini.ChangeOptions(options);
  const std::string written = ReadText(UserFile());
  EXPECT_EQ(written, header +
                         "\n[gameplay]\nBallStartSpeed=9000\nTopSpinIntensity=-12.5\n"
                         "\n[SOUND]\nMusicVolume=0\nEffectsVolume=0.25\nMute=1\n"
                         "\n[MATCH]\nScoreLimit=10\n"
                         "\n[DISPLAY]\nHz=75\nWidth=1024\nHeight=768\nVSync=0\nMaxFPS=144\nMotionBlur=0\nFlashes=0\n"
                         "\n[PLAYER1]\nKeyboard=0\nKeyUp=30\nKeyDown=44\nJoypad=2\n"
                         "\n[PLAYER2]\nName=Bob Lee\nKeyUp=72\nKeyDown=80\nJoypad=4\n"
                         "\n[JOYPAD]\nRumble=0\n");
  EXPECT_EQ(ReadText(Root() + "karom.ini"), shipped_);

  KAIni again(nullptr);
  again.LoadDefault();
  EXPECT_EQ(again.Options(), ini.Options());
  // The file still holds 9000, so a new start clamps it to 5000 again, while Hz=75 reads back.
  EXPECT_EQ(again.BallStartSpeed, 5000.0f);
  EXPECT_EQ(again.Hz, 75);
  // The log holds the first load's MATCH report and two gameplay reports, then the second load's
  // two gameplay reports. Dropping the first entry leaves them twice, because ScoreLimit=10 is now
  // a valid choice.
  const std::vector<std::string> twice = {reports[1], reports[2], reports[1], reports[2]};
  std::vector<std::string> afterRestart = errors();
  afterRestart.erase(afterRestart.begin());
  EXPECT_EQ(afterRestart, twice) << "the gameplay reports once more, the score limit now a choice";
}

}  // namespace
