/*
 * Tests how KAIni reads karom.ini. Each test writes the file into the fixture's folder, calls
 * LoadDefault, and compares the whole result with an expected KAIni through Dump. Because Dump
 * covers every field, a field changed by mistake shows up as well. The cases cover a table of file
 * texts, the built-in defaults, missing and unreadable files, match and gameplay values outside
 * their choices or ranges, and the shipped file. Error reports are checked by counting exact log
 * lines, so a report that appears twice fails just like one that is missing.
 */
#include "app/app_ini.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/engine_fixture.h"
#include "tests/support/unreadable_file.h"

namespace {

// Prints every setting on one line in a fixed order, so EXPECT_EQ on two dumps shows exactly which
// field differs. Bools print as 0 or 1, floats in the stream's default format, and the difficulty
// by its name.
std::string Dump(const KAIni& s) {
  std::ostringstream out;
  auto player = [&out](const TPlayerSettings& p) {
    out << " Name=" << p.Name << " Keyboard=" << p.Keyboard << " KeyUp=" << p.KeyUp << " KeyDown=" << p.KeyDown
        << " Joypad=" << p.Joypad;
  };
  out << "Width=" << s.Width << " Height=" << s.Height << " Hz=" << s.Hz << " Fullscreen=" << s.Fullscreen
      << " VSync=" << s.VSync << " Gamma=" << s.Gamma << " MotionBlur=" << s.MotionBlur << " Volume=" << s.Volume;
  player(s.Player1);
  player(s.Player2);
  out << " Color=" << s.Color.x << "," << s.Color.y << "," << s.Color.z << " MaxPaddleSpeed=" << s.MaxPaddleSpeed
      << " HitZoneAngleDeviation=" << s.HitZoneAngleDeviation << " TopSpinIntensity=" << s.TopSpinIntensity
      << " BallStartSpeed=" << s.BallStartSpeed << " BallSpeedUpTimer=" << s.BallSpeedUpTimer
      << " BallSpeedUpIncrease=" << s.BallSpeedUpIncrease << " BallSteepestAngle=" << s.BallSteepestAngle
      << " BallSteepestAngleHitPaddle=" << s.BallSteepestAngleHitPaddle
      << " BallMaximumAngularSpeed=" << s.BallMaximumAngularSpeed
      << " BallAngularSpeedDecrease=" << s.BallAngularSpeedDecrease
      << " Difficulty=" << ka::match::DifficultyName(s.Match.Difficulty) << " ScoreLimit=" << s.Match.ScoreLimit;
  return out.str();
}

// One table row: a label for SCOPED_TRACE, the text written as karom.ini, and a lambda that edits
// a default-built KAIni into the result the file should give.
struct IniCase {
  const char* what;
  const char* file;
  std::function<void(KAIni&)> expect;  // changes the defaults into the expected settings
};

// Worked expectations for some rows. "600px", "0x1", "99999999999" and "1e99" must all keep their
// defaults, because a partial, hex, too-large or overflowing number counts as no number. In the
// last row, the BOM is skipped and "Width=1" before any section is ignored. "[ DISPLAY ]" is
// trimmed, and lines starting with ";" or "#" are comments. The first Width (800) wins over the
// later 900, and Height under PLAYER1 is ignored.
const IniCase kIniCases[] = {
    {"only DISPLAY Width: every other setting keeps its default", "[DISPLAY]\nWidth=800\n",
     [](KAIni& s) { s.Width = 800; }},
    {"every key lands in its own field",
     "[DISPLAY]\nWidth=1024\nHeight=768\nHz=75\nFullscreen=0\nVSync=0\nGamma=1.5\nMotionBlur=0\n"
     "[SOUND]\nVolume=0.25\n"
     "[PLAYER1]\nName=Ann\nKeyboard=1\nKeyUp=17\nKeyDown=31\nJoypad=1\n"
     "[PLAYER2]\nName=Bob\nKeyboard=1\nKeyUp=200\nKeyDown=208\nJoypad=2\n"
     "[KAROM]\nColorR=0.5\nColorG=0.25\nColorB=0.125\n"
     "[GAMEPLAY]\nMaxPaddleSpeed=1\nHitZoneAngleDeviation=2\nTopSpinIntensity=3\nBallStartSpeed=4\n"
     "BallSpeedUpTimer=5\nBallSpeedUpIncrease=6\nBallSteepestAngle=7\nBallSteepestAngleHitPaddle=8\n"
     "BallMaximumAngularSpeed=9\nBallAngularSpeedDecrease=10\n"
     "[MATCH]\nDifficulty=Easy\nScoreLimit=15\n",
     [](KAIni& s) {
       // Comma expressions chain several assignments into one statement; only the fields the file
       // sets are changed.
       s.Width = 1024, s.Height = 768, s.Hz = 75, s.Fullscreen = false, s.VSync = false, s.Gamma = 1.5f;
       s.MotionBlur = false, s.Volume = 0.25f;
       // Fields in the order Name, Keyboard, KeyUp, KeyDown, Joypad, matching the file text above.
       s.Player1 = {"Ann", true, 17, 31, 1};
       s.Player2 = {"Bob", true, 200, 208, 2};
       s.Color = {0.5f, 0.25f, 0.125f};
       s.MaxPaddleSpeed = 1, s.HitZoneAngleDeviation = 2, s.TopSpinIntensity = 3, s.BallStartSpeed = 4;
       s.BallSpeedUpTimer = 5, s.BallSpeedUpIncrease = 6, s.BallSteepestAngle = 7;
       s.BallSteepestAngleHitPaddle = 8, s.BallMaximumAngularSpeed = 9, s.BallAngularSpeedDecrease = 10;
       // Difficulty first, then ScoreLimit.
       s.Match = {KADifficulty::Easy, 15};
     }},
    {"the level's name ignores case and quotes", "[match]\ndifficulty=\"nORMAL\"\nscorelimit=5\n",
     [](KAIni& s) { s.Match = {KADifficulty::Normal, 5}; }},
    {"section and key names ignore case", "[display]\nwIDTH=800\n[Player2]\nKEYUP=200\nname=Eve\n",
     [](KAIni& s) { s.Width = 800, s.Player2.KeyUp = 200, s.Player2.Name = "Eve"; }},
    {"values that do not convert keep the defaults",
     "[DISPLAY]\nWidth=abc\nHeight=600px\nHz=\nFullscreen=no\nVSync=1.5\nGamma=bright\nMotionBlur=\n"
     "[SOUND]\nVolume=nan\n[PLAYER1]\nKeyUp=99999999999\nJoypad=0x1\n[KAROM]\nColorR=1e99\n",
     [](KAIni&) {}},
    {"numbers with signs, booleans from any non-zero number",
     "[DISPLAY]\nFullscreen=0\nVSync=2\nGamma=+2.5\n[PLAYER1]\nKeyUp=-1\nKeyDown=+30\n[KAROM]\nColorG=-.5\n",
     [](KAIni& s) { s.Fullscreen = false, s.VSync = true, s.Gamma = 2.5f, s.Player1.KeyDown = 30, s.Color.y = -0.5f; }},
    {"blanks, comments, CR LF, a byte-order mark, quotes, keys outside their section, the first of two keys",
     "\xEF\xBB\xBF; settings\r\nWidth=1\r\n[ DISPLAY ]\r\n  Width =  800 \r\n# Height=1\r\nWidth=900\r\n"
     "[PLAYER1]\r\nName = \"Ann Lee\" \r\nHeight=2\r\n",
     [](KAIni& s) { s.Width = 800, s.Player1.Name = "Ann Lee"; }},
};

class KAIniTest : public karom_test::EngineTest {};

// Each row rewrites karom.ini and builds a fresh KAIni, so no row's settings carry into the next.
TEST_F(KAIniTest, ReadsTheSettingsFile) {
  for (const IniCase& c : kIniCases) {
    SCOPED_TRACE(c.what);
    Folder().WriteFile("karom.ini", c.file);
    // A KAIni built with nullptr already holds the defaults; expect only edits them.
    KAIni expected(nullptr);
    c.expect(expected);
    KAIni ini(nullptr);
    ini.LoadDefault();
    EXPECT_EQ(Dump(ini), Dump(expected));
  }
}

// Pins every default as text; for example, Color=1,0,1 is x=1, y=0, z=1.
TEST_F(KAIniTest, ConstructionGivesTheDefaults) {
  KAIni ini(nullptr);
  EXPECT_EQ(Dump(ini),
            "Width=640 Height=480 Hz=60 Fullscreen=1 VSync=1 Gamma=1 MotionBlur=1 Volume=1"
            " Name= Keyboard=0 KeyUp=-1 KeyDown=-1 Joypad=0 Name= Keyboard=0 KeyUp=-1 KeyDown=-1 Joypad=0"
            " Color=1,0,1 MaxPaddleSpeed=400 HitZoneAngleDeviation=0.4 TopSpinIntensity=0.18"
            " BallStartSpeed=400 BallSpeedUpTimer=1 BallSpeedUpIncrease=25 BallSteepestAngle=0"
            " BallSteepestAngleHitPaddle=30 BallMaximumAngularSpeed=500 BallAngularSpeedDecrease=10"
            " Difficulty=Classic ScoreLimit=0");
}

// Exactly one not-found line is expected, carrying the full path built from Root(); a second
// report from the same load fails the count.
TEST_F(KAIniTest, MissingFileIsReportedOnceAndLeavesTheDefaults) {
  KAIni ini(nullptr);
  ini.LoadDefault();
  EXPECT_EQ(Dump(ini), Dump(KAIni(nullptr)));
  const auto lines = LogLines();
  const std::string error = "  ERROR: KX_FILE: File \"" + Root() + "karom.ini\" not found!";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), error), 1) << ::testing::PrintToString(lines);
}

// A folder named karom.ini exists but cannot be read as a file. Only the KX_FILE prefix and the
// name are checked, not the rest of the wording.
TEST_F(KAIniTest, UnreadableFileIsReportedAndLeavesTheDefaults) {
  std::filesystem::create_directory(Root() + "karom.ini");
  KAIni ini(nullptr);
  ini.LoadDefault();
  EXPECT_EQ(Dump(ini), Dump(KAIni(nullptr)));
  const auto lines = LogLines();
  const auto errors = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("  ERROR: KX_FILE: ", 0) == 0 && line.find("karom.ini") != std::string::npos;
  });
  EXPECT_EQ(errors, 1) << ::testing::PrintToString(lines);
}

// Width=800 comes after the bad MATCH values and is still applied, so a refused value does not
// stop reading. Both refused values keep their defaults: Classic, and a score limit of 0.
TEST_F(KAIniTest, MatchSettingsOutsideTheChoicesAreReportedAndKeepTheirDefaults) {
  Folder().WriteFile("karom.ini", "[MATCH]\nDifficulty=Hard\nScoreLimit=7\n[DISPLAY]\nWidth=800\n");
  KAIni ini(nullptr);
  ini.LoadDefault();
  KAIni expected(nullptr);
  expected.Width = 800;
  EXPECT_EQ(Dump(ini), Dump(expected));
  const auto lines = LogLines();
  for (const char* error :
       {"  ERROR: KA_INI: MATCH Difficulty \"Hard\" is not Easy, Normal or Classic; Classic is used",
        "  ERROR: KA_INI: MATCH ScoreLimit \"7\" is not 0 (off), 5, 10 or 15; it stays off"}) {
    EXPECT_EQ(std::count(lines.begin(), lines.end(), error), 1) << ::testing::PrintToString(lines);
  }
}

// The expected line is built from UnreadableFile's own FileError and Reason texts, so the test
// does not depend on the platform's wording.
TEST_F(KAIniTest, AFileThatCannotBeReadIsReportedWithItsReason) {
  const karom_test::UnreadableFile unreadable(Root() + "karom.ini");
  KAIni ini(nullptr);
  ini.LoadDefault();
  EXPECT_EQ(Dump(ini), Dump(KAIni(nullptr)));
  const auto lines = LogLines();
  const std::string error = "  ERROR: KX_FILE: " + unreadable.FileError() + " \"" + Root() + "karom.ini\": " +
                            unreadable.Reason() + "; the settings read before the error are used";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), error), 1) << ::testing::PrintToString(lines);
}

// Worked clamps: 400 becomes 90, -5 becomes 0, 0 becomes 0.1, and 1e9 becomes 3600 (logged as
// 1e+09 in stream format). TopSpinIntensity 0.25 is inside its range and gives no report. The
// reports follow the reader's order, MaxPaddleSpeed first, not the file's order, which has
// BallSteepestAngle first.
TEST_F(KAIniTest, GameplaySettingsFarOutsideSenseAreReportedOnceAndKeptToAWorkingRange) {
  Folder().WriteFile("karom.ini",
                     "[GAMEPLAY]\nBallSteepestAngle=400\nMaxPaddleSpeed=-5\nBallSpeedUpTimer=0\n"
                     "BallMaximumAngularSpeed=1e9\nTopSpinIntensity=0.25\n");
  KAIni ini(nullptr);
  ini.LoadDefault();
  EXPECT_EQ(ini.BallSteepestAngle, 90.0f);
  EXPECT_EQ(ini.MaxPaddleSpeed, 0.0f);
  EXPECT_EQ(ini.BallSpeedUpTimer, 0.1f);
  EXPECT_EQ(ini.BallMaximumAngularSpeed, 3600.0f);
  EXPECT_EQ(ini.TopSpinIntensity, 0.25f);
  const std::string file = " in \"" + Root() + "karom.ini\" is outside ";
  const std::vector<std::string> expected = {
      "  ERROR: KA_INI: Setting [GAMEPLAY] MaxPaddleSpeed=-5" + file + "0 to 5000; 0 is used",
      "  ERROR: KA_INI: Setting [GAMEPLAY] BallSpeedUpTimer=0" + file + "0.1 to 3600; 0.1 is used",
      "  ERROR: KA_INI: Setting [GAMEPLAY] BallSteepestAngle=400" + file + "0 to 90; 90 is used",
      "  ERROR: KA_INI: Setting [GAMEPLAY] BallMaximumAngularSpeed=1e+09" + file + "0 to 3600; 3600 is used",
  };
  std::vector<std::string> reports;
  for (const std::string& line : LogLines()) {
    if (line.rfind("  ERROR: ", 0) == 0) reports.push_back(line);
  }
  EXPECT_EQ(reports, expected);
}

// KAROM_BUILD_DIR points at the build tree, so the test reads the karom.ini that ships with the
// program.
TEST_F(KAIniTest, ShippedSettingsStartInAWindowWithKeyboardPlayers) {
  std::filesystem::copy_file(std::filesystem::path(KAROM_BUILD_DIR) / "karom" / "karom.ini",
                             Root() + "karom.ini");
  KAIni ini(nullptr);
  ini.LoadDefault();
  EXPECT_FALSE(ini.Fullscreen);
  EXPECT_EQ(ini.Width, 640);
  EXPECT_EQ(ini.Height, 480);
  EXPECT_TRUE(ini.Player1.Keyboard);
  EXPECT_EQ(ini.Player1.KeyUp, 17);
  EXPECT_EQ(ini.Player1.KeyDown, 31);
  EXPECT_TRUE(ini.Player2.Keyboard);
  EXPECT_EQ(ini.Player2.KeyUp, 200);
  EXPECT_EQ(ini.Player2.KeyDown, 208);
  EXPECT_EQ(ini.Match.Difficulty, KADifficulty::Classic);  // today's computer, an endless match
  EXPECT_EQ(ini.Match.ScoreLimit, 0);
  // The shipped gameplay values are the defaults, well inside their working ranges.
  const auto gameplay = [](const std::string& dump) { return dump.substr(dump.find(" MaxPaddleSpeed=")); };
  EXPECT_EQ(gameplay(Dump(ini)), gameplay(Dump(KAIni(nullptr))));
  // Not even one ERROR line is allowed anywhere in the log after loading the shipped file.
  for (const std::string& line : LogLines()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}

}  // namespace
