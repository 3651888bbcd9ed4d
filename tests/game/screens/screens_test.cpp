// Every screen of the game scene drawn on a real GL context and read back: texts and pictures
// stand where they belong, the tint, the flashes, the post-processing passes and the blur.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "engine/gl/gl_materialengine.h"
#include "engine/gl/gl_vsync.h"
#include "engine/gl/resource_texture.h"
#include "engine/gl2d/gl_2D_font.h"
#include "engine/gl2d/resource_font.h"
#include "engine/math/math_random.h"
#include "game/app_game_highscore.h"
#include "game/app_entity_main.h"
#include "game/app_entity_trail.h"
#include "app/app_ini.h"
#include "game/app_game_options.h"
#include "game/app_game_replay_library.h"
#include "game/app_game_replay_viewer.h"
#include "game/app_game_replays_screen.h"
#include "game/app_net_discovery.h"
#include "platform/platform_clock.h"
#include "game/app_net_session.h"
#include "game/screens/app_glscene_blur.h"
#include "game/screens/app_glscene_board.h"
#include "game/screens/app_glscene_flash.h"
#include "game/screens/app_glscene_helpscreen.h"
#include "game/screens/app_glscene_postprocess.h"
#include "game/screens/app_glscene_replays.h"
#include "engine/input/input_main.h"
#include "tests/game/screens/screen_fixture.h"
#include "tests/support/virtual_pad.h"
#include "tests/support/busiest_frame.h"
#include "tests/game/replay_files.h"

using karom_test::GlyphCentre;
using karom_test::GlyphColour;
using karom_test::Rgba;
using karom_test::SceneTest;

namespace {

Rgba Scaled(const Rgba& c, float f) {
  return {static_cast<uint8_t>(c.r * f + 0.5f), static_cast<uint8_t>(c.g * f + 0.5f),
          static_cast<uint8_t>(c.b * f + 0.5f), 255};
}

class ScreenLayoutTest : public SceneTest {
 protected:
  // A host of this name answers on the loopback (port 30123) until the online screen's list holds it.
  void FindGame(KANetBeacon& beacon, const std::string& name) {
    std::string error;
    ASSERT_TRUE(beacon.Open(0, 30123, name, error)) << error;
    ASSERT_TRUE(Game().LanFinder.Open(beacon.LocalPort(), {"127.0.0.1"}, error)) << error;
    for (int i = 0; i < 500 && Game().LanFinder.Games().empty(); ++i) {
      beacon.Service(platform::ClockMilliseconds(), true);
      Game().LanFinder.Service(platform::ClockMilliseconds());
      SDL_Delay(10);
    }
  }
  // The glyph of text[n] stands at its place on the line y (its colour multiplied by shade).
  ::testing::AssertionResult GlyphAt(const std::string& text, int32_t alignment, float x, float y, float size,
                                     size_t n = 0, float shade = 1.0f) {
    const int px = GlyphCentre(x, alignment, text.size(), size, n);
    const Rgba seen = Surface().At(px, static_cast<int>(y));
    const Rgba expected = Scaled(GlyphColour(static_cast<unsigned char>(text[n])), shade);
    if (karom_test::NearColour(seen, expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << text[n] << "' of \"" << text << "\" expected at (" << px << ", "
                                         << y << "), seen (" << int(seen.r) << ", " << int(seen.g) << ", "
                                         << int(seen.b) << ")";
  }
  // Glow text is additive, so its glyphs are not read back by colour: every glyph of the test font
  // has full red, and the faint halo around a text stays well below it. A text's ink is the run of
  // full-red pixels on its line.
  static bool Ink(const Rgba& p) { return p.r >= 250; }
  std::pair<int, int> InkRun(int x, int y) {
    if (!Ink(Surface().At(x, y))) return {-1, -1};
    int first = x, last = x;
    while (first > 0 && Ink(Surface().At(first - 1, y))) --first;
    while (last < 639 && Ink(Surface().At(last + 1, y))) ++last;
    return {first, last + 1};
  }
  // The text's ink stands exactly where its alignment puts it (glyphs advance 13 x size).
  ::testing::AssertionResult LineAt(const std::string& text, int32_t alignment, float x, float y, float size) {
    // Ink is only seen on the screen.
    const float width = 13.0f * size * static_cast<float>(text.size());
    float left = x;
    if (alignment == kAlignRight) left -= width;
    if (alignment == kAlignCentre) left -= width / 2.0f;
    const float right = std::min(left + width, 640.0f);
    left = std::max(left, 0.0f);
    const auto [first, end] = InkRun(static_cast<int>((left + right) / 2.0f), static_cast<int>(y));
    if (std::abs(first - left) <= 1.0f && std::abs(end - right) <= 1.0f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" expected over x " << left << " ... " << right
                                         << " on y " << y << ", ink seen over " << first << " ... " << end;
  }
  void ExpectLine(const std::string& text, int32_t alignment, float x, float y, float size) {
    EXPECT_TRUE(LineAt(text, alignment, x, y, size));
  }
};

TEST_F(ScreenLayoutTest, MainMenuPutsTheCursorBesideTheSelectedItem) {
  Game().State = kStateMainMenu;
  const char* items[] = {"Start Game", "High Score", "Help!", "Play Online", "Replays", "Options", "Quit"};
  for (int32_t cursor = 0; cursor < 7; ++cursor) {
    Game().MenuItem = cursor;
    RenderScene();
    Surface().SaveScreenshot("layout_menu_cursor" + std::to_string(cursor));
    for (int32_t row = 0; row < 7; ++row) {
      const float y = 300.0f + 25.0f * static_cast<float>(row);
      // The item's ink from 240, the cursor's (220 ... 239.5) only on the selected row; the two may
      // run into each other.
      const int line = static_cast<int>(y);
      EXPECT_NEAR(InkRun(300, line).second, 240.0f + 19.5f * std::strlen(items[row]), 1.0f) << items[row];
      EXPECT_TRUE(Ink(Surface().At(241, line))) << items[row];
      EXPECT_EQ(Ink(Surface().At(229, line)), row == cursor) << "cursor " << cursor << ", row " << row;
      EXPECT_FALSE(Ink(Surface().At(218, line))) << "cursor " << cursor << ", row " << row;
    }
    // The logo is a 400 x 400 square centred on (320, 240), drawn at 70 to 100 % opacity.
    EXPECT_GE(Surface().At(125, 45).b, 60);
    EXPECT_EQ(karom_test::Brightness(Surface().At(115, 45)), 0);
    EXPECT_EQ(karom_test::Brightness(Surface().At(125, 35)), 0);
  }
}

// Rows of two lines (title and score glowing, details in grey), the cursor beside the chosen one, the
// line for an empty folder, and the viewer's marks over the match.
TEST_F(ScreenLayoutTest, ReplaysScreenListsTheReplaysAndTheViewerMarksTheMatch) {
  const std::string folder = Game().ReplayLibrary().Folder();
  std::filesystem::create_directories(folder);
  const std::string older = folder + "older" + KAGReplayLibrary::kExtension;
  karom_test::WriteReplayFile(older, {.Names = {"Ada", "Bo"}, .Score = {3, 1}, .StartTime = 1797098400});
  karom_test::WriteReplayFile(folder + "newer" + KAGReplayLibrary::kExtension, {.Names = {"Cy", "Di"}, .Score = {0, 12}});
  Game().State = kStateReplays;
  KAGReplaysScreen& screen = *Game().ReplaysScreen;
  screen.Open();
  for (int32_t cursor : {0, 1}) {
    screen.Item = cursor;
    RenderScene();
    Surface().SaveScreenshot("layout_replays" + std::to_string(cursor));
    ExpectLine("Replays", kAlignCentre, 320, 50, 3.0f);
    const char* titles[] = {"Cy vs Di", "Ada vs Bo"};
    const char* scores[] = {"0 : 12", "3 : 1"};
    for (int32_t row = 0; row < 2; ++row) {
      const float y = KAGLSReplays::kFirstRowY + KAGLSReplays::kRowSpacing * static_cast<float>(row);
      ExpectLine(titles[row], kAlignLeft, KAGLSReplays::kRowX, y, 1.2f);
      ExpectLine(scores[row], kAlignRight, KAGLSReplays::kScoreX, y, 1.2f);
      EXPECT_TRUE(GlyphAt(screen.Rows()[static_cast<size_t>(row)].Details, kAlignLeft, KAGLSReplays::kRowX,
                          y + KAGLSReplays::kDetailsOffset, 1.0f, 0, 0.6f));
      EXPECT_EQ(Ink(Surface().At(static_cast<int>(KAGLSReplays::kCursorX) + 7, static_cast<int>(y))), row == cursor)
          << "cursor " << cursor << ", row " << row;
    }
  }
  EXPECT_TRUE(GlyphAt(screen.KeysLine(0), kAlignCentre, 320, KAGLSReplays::kKeysY, 1.0f, 0, 0.6f));

  std::string error;
  ASSERT_TRUE(Game().WatchReplay(older, error)) << error;
  for (int frame = 0; frame < 30; ++frame) Game().UpdateFrame();
  RenderScene();
  Surface().SaveScreenshot("layout_replay_viewer");
  EXPECT_TRUE(GlyphAt("Replay", kAlignLeft, 10, 12, 1.0f, 0));
  EXPECT_TRUE(GlyphAt("Replay", kAlignLeft, 10, 12, 1.0f, 5));
  EXPECT_TRUE(GlyphAt(":", kAlignCentre, 320, 30, 1.6f)) << "the match's HUD";
  EXPECT_FALSE(GlyphAt("Paused", kAlignCentre, 320, 240, 3.0f, 0));
  Game().Viewer->TogglePause();
  Game().Viewer->SetSpeed(3);
  RenderScene();
  Surface().SaveScreenshot("layout_replay_paused");
  EXPECT_TRUE(GlyphAt("Paused", kAlignCentre, 320, 240, 3.0f, 0));
  EXPECT_TRUE(GlyphAt("4 x", kAlignLeft, 100, 12, 1.0f, 0));

  Game().StopWatching();
  std::filesystem::remove_all(folder);
  screen.Open();
  RenderScene();
  Surface().SaveScreenshot("layout_replays_empty");
  ExpectLine("No replays yet", kAlignCentre, 320, 200, 2.0f);
  EXPECT_TRUE(GlyphAt("Every match you play is kept here", kAlignCentre, 320, 245, 1.2f, 0, 0.6f));
}

TEST_F(ScreenLayoutTest, ButtonLayoutScreen) {
  Game().State = kStateHelp;
  RenderScene();
  Surface().SaveScreenshot("layout_help");
  ExpectLine("Button Layout:", kAlignLeft, 100, 50, 1.5f);
  const struct {
    const char *Player, *Up, *Down;
    float Y;
  } blocks[] = {{"Player 1:", "W", "S", 100}, {"Player 2:", "Up", "Down", 220}};
  for (const auto& block : blocks) {
    ExpectLine(block.Player, kAlignLeft, 140, block.Y, 1.5f);
    ExpectLine("Up:", kAlignLeft, 180, block.Y + 30, 1.5f);
    ExpectLine("Down:", kAlignLeft, 180, block.Y + 60, 1.5f);
    ExpectLine(block.Up, kAlignRight, 480, block.Y + 30, 1.5f);
    ExpectLine(block.Down, kAlignRight, 480, block.Y + 60, 1.5f);
  }
  ExpectLine("Accept:", kAlignLeft, 140, 370, 1.5f);
  ExpectLine("Return", kAlignRight, 480, 370, 1.5f);
  ExpectLine("Cancel:", kAlignLeft, 140, 400, 1.5f);
  ExpectLine("Escape", kAlignRight, 480, 400, 1.5f);
}

TEST_F(ScreenLayoutTest, PowerUpHintsScreen) {
  Game().State = kStateHints;
  RenderScene();
  Surface().SaveScreenshot("layout_hints");
  ExpectLine("Hints for Power-Ups:", kAlignLeft, 70, 20, 1.5f);
  ExpectLine("Power-Ups are only active", kAlignLeft, 100, 70, 1.5f);
  ExpectLine("for a short time period!", kAlignLeft, 100, 100, 1.5f);
  const char* hints[] = {"Slow down time",           "Activate mosaic mode",      "Destroy all crystals",
                         "Grow Crystals from Walls", "Makes the paddles concave", "Flower Power!!!"};
  const char* icons[] = {"hourglass", "mosaic", "bomb", "crystal", "concave", "flower"};
  for (int i = 0; i < 6; ++i) {
    ExpectLine(hints[i], kAlignLeft, 150, 160.0f + 50.0f * i, 1.5f);
    // Each icon is a 40 x 40 square with its top-left corner at (100, 145 + 50 i).
    const Rgba expected = [&] {
      for (const auto& picture : karom_test::ScenePictures()) {
        if (std::string(picture.Name) == std::string("textures\\menu\\") + icons[i]) return picture.Colour;
      }
      return Rgba{};
    }();
    EXPECT_TRUE(karom_test::NearColour(Surface().At(102, 147 + 50 * i), expected)) << icons[i];
    EXPECT_TRUE(karom_test::NearColour(Surface().At(138, 183 + 50 * i), expected)) << icons[i];
    EXPECT_FALSE(karom_test::NearColour(Surface().At(98, 147 + 50 * i), expected)) << icons[i];
  }
}

TEST_F(ScreenLayoutTest, HelpScreenDrawsNothingInOtherStates) {
  Game().State = kStateMainMenu;
  Surface().Clear();
  Scene().HelpScreen->Render();
  const karom_test::Picture frame = Surface().Frame();
  for (int y = 0; y < 480; y += 7) {
    for (int x = 0; x < 640; x += 7) ASSERT_EQ(karom_test::Brightness(frame.At(x, y)), 0);
  }
}

TEST_F(ScreenLayoutTest, HighScoreTableShowsTenRows) {
  Game().HighScores->SetDefaults();
  Game().HighScores->Entries[4].EntryName = "";
  Game().HighScores->Entries[4].EntryValue = 42;
  Game().State = kStateHighScores;
  RenderScene();
  Surface().SaveScreenshot("layout_highscores");
  ExpectLine("High Score", kAlignCentre, 320, 60, 4.0f);
  for (int i = 0; i < 10; ++i) {
    const KAGHighScore::TEntry& entry = Game().HighScores->Entries[i];
    const float y = 150.0f + 30.0f * i;
    if (!entry.EntryName.empty()) ExpectLine(entry.EntryName, kAlignLeft, 130, y, 1.5f);
    ExpectLine(std::to_string(entry.EntryValue), kAlignRight, 500, y, 1.5f);
  }
  EXPECT_EQ(InkRun(140, 270).first, -1) << "an empty name draws only the score";
}

TEST_F(ScreenLayoutTest, NameEntryScreen) {
  Game().State = kStateNameEntry;
  Game().EntryPlayer = 2;
  Game().EntryName = "Karl";
  RenderScene();
  Surface().SaveScreenshot("layout_name_entry");
  ExpectLine("Enter High Score", kAlignCentre, 320, 120, 4.0f);
  ExpectLine("Player 2, your name please:", kAlignCentre, 320, 220, 2.5f);
  ExpectLine("Karl", kAlignCentre, 320, 270, 2.5f);
}

TEST_F(ScreenLayoutTest, WithAPadConnectedTheLayoutShowsItsButtonsAndTheNameEntryALetterPicker) {
  KEXInput& input = *app()->Input;
  input.StartUp(nullptr, false, false, true);
  karom_test::VirtualPad pad;
  input.Poll();
  ASSERT_TRUE(Game().PadConnected());

  Game().State = kStateHelp;
  RenderScene();
  Surface().SaveScreenshot("layout_help_pad");
  ExpectLine("Button Layout:", kAlignLeft, 100, 50, 1.5f);
  ExpectLine("Keys", kAlignRight, 400, 75, 1.5f);
  ExpectLine("Pad", kAlignRight, 570, 75, 1.5f);
  ExpectLine("W", kAlignRight, 400, 130, 1.5f);
  ExpectLine("Return", kAlignRight, 400, 370, 1.5f);
  ExpectLine("A", kAlignRight, 570, 370, 1.5f);
  ExpectLine("Escape", kAlignRight, 400, 400, 1.5f);
  ExpectLine("B", kAlignRight, 570, 400, 1.5f);
  ExpectLine("Pause:", kAlignLeft, 140, 430, 1.5f);
  ExpectLine("P", kAlignRight, 400, 430, 1.5f);
  ExpectLine("Start", kAlignRight, 570, 430, 1.5f);
  ExpectLine("Help:", kAlignLeft, 140, 460, 1.5f);
  ExpectLine("Back", kAlignRight, 570, 460, 1.5f);

  Game().State = kStateNameEntry;
  Game().EntryPlayer = 1;
  Game().EntryName = "Karl";
  Game().PickerCell = 2;
  RenderScene();
  Surface().SaveScreenshot("layout_name_entry_pad");
  ExpectLine("Karl", kAlignCentre, 320, 270, 2.5f);
  ExpectLine("C", kAlignCentre, 160, 330, 1.8f);  // the chosen cell glows, on a lit box
  EXPECT_GT(Surface().At(145, 317).b, 120) << "no box under the chosen cell";
  EXPECT_EQ(karom_test::Brightness(Surface().At(65, 317)), 0) << "a box under a cell not chosen";
  EXPECT_TRUE(GlyphAt("A", kAlignCentre, 80, 330, 1.5f, 0, 0.6f));
  EXPECT_TRUE(GlyphAt("Z", kAlignCentre, 560, 365, 1.5f, 0, 0.6f));
  EXPECT_TRUE(GlyphAt("0", kAlignCentre, 80, 400, 1.5f, 0, 0.6f));
  EXPECT_TRUE(GlyphAt("OK", kAlignCentre, 560, 400, 1.5f, 1, 0.6f));
}

TEST_F(ScreenLayoutTest, PlayShowsTheScoreAndNamesAndPausedOnTop) {
  SetPlayers(kControlHuman, kControlHuman);
  Game().Player1->Score = 3;
  Game().Player2->Score = 12;
  for (int32_t state : {kStatePlay, kStateServe}) {
    Game().State = state;
    Game().Paused = false;
    RenderScene();
    Surface().SaveScreenshot("layout_play_state" + std::to_string(state));
    EXPECT_TRUE(GlyphAt("Player 1", kAlignRight, 280, 30, 1.3f, 7)) << "state " << state;
    EXPECT_TRUE(GlyphAt("3", kAlignRight, 315, 30, 1.6f));
    EXPECT_TRUE(GlyphAt(":", kAlignCentre, 320, 30, 1.6f));
    EXPECT_TRUE(GlyphAt("12", kAlignLeft, 325, 30, 1.6f, 1));
    EXPECT_TRUE(GlyphAt("Player 2", kAlignLeft, 360, 30, 1.3f, 0));
    EXPECT_FALSE(GlyphAt("Game Paused", kAlignCentre, 320, 240, 3.0f));
  }
  Game().Paused = true;
  RenderScene();
  Surface().SaveScreenshot("layout_paused");
  EXPECT_TRUE(GlyphAt("Game Paused", kAlignCentre, 320, 240, 3.0f, 0));
  EXPECT_TRUE(GlyphAt("Game Paused", kAlignCentre, 320, 240, 3.0f, 10));
  EXPECT_FALSE(GlyphAt("Player 2's pad is missing", kAlignCentre, 320, 290, 1.5f, 7));
  Game().PadMissing = 2;
  RenderScene();
  Surface().SaveScreenshot("layout_pad_missing");
  EXPECT_TRUE(GlyphAt("Game Paused", kAlignCentre, 320, 240, 3.0f, 0));
  EXPECT_TRUE(GlyphAt("Player 2's pad is missing", kAlignCentre, 320, 290, 1.5f, 7));
  EXPECT_TRUE(GlyphAt("Plug a pad in and press Start", kAlignCentre, 320, 320, 1.2f, 0, 0.6f));
}

TEST_F(ScreenLayoutTest, WinnerScreenShowsWhoWonAndTheFinalScore) {
  SetPlayers(kControlHuman, kControlComputer);
  Game().Player1->Score = 10;
  Game().Player2->Score = 7;
  Game().Winner = 1;
  Game().State = kStateWinner;
  Game().StateTime = 1.0f;
  RenderScene();
  Surface().SaveScreenshot("layout_winner");
  ExpectLine("Player 1 wins!", kAlignCentre, 320, 190, 3.0f);
  ExpectLine("10 : 7", kAlignCentre, 320, 260, 4.0f);
  ExpectLine("Player 1", kAlignRight, 290, 320, 1.5f);
  ExpectLine("CPU 2", kAlignLeft, 350, 320, 1.5f);
  EXPECT_FALSE(GlyphAt("Player 1", kAlignRight, 280, 30, 1.3f, 7)) << "no HUD over the winner screen";

  Game().Winner = 2;
  RenderScene();
  ExpectLine("CPU 2 wins!", kAlignCentre, 320, 190, 3.0f);
}

TEST_F(ScreenLayoutTest, EscapesQuestionStandsOverTheBoardInsteadOfThePause) {
  SetPlayers(kControlHuman, kControlHuman);
  Game().State = kStatePlay;
  Game().Paused = true;
  Game().ConfirmingQuit = true;
  RenderScene();
  Surface().SaveScreenshot("layout_quit_question");
  ExpectLine("End the match?", kAlignCentre, 320, 210, 3.0f);
  ExpectLine("Return: yes    Escape: no", kAlignCentre, 320, 270, 1.5f);
  EXPECT_FALSE(GlyphAt("Game Paused", kAlignCentre, 320, 240, 3.0f, 0));
  EXPECT_TRUE(GlyphAt("Player 1", kAlignRight, 280, 30, 1.3f, 7, 0.4f)) << "the HUD stays, darkened";
}

// The end of a match stands above everything on the board: an own goal's picture (flat red here) and the
// power-ups lie under the winner's texts and the question. A glyph of the test font has green plus blue
// 255, which the red picture drawn over it would leave at 0; the picture itself is darkened.
TEST_F(ScreenLayoutTest, WinnerScreenAndQuestionStandAboveTheGoalsPictureAndThePowerUps) {
  const auto textOnTop = [this](const char* text, float y, float size) {
    const Rgba seen = Surface().At(GlyphCentre(320, kAlignCentre, std::strlen(text), size, 0), static_cast<int>(y));
    return ::testing::AssertionResult(seen.g + seen.b > 150)
           << "\"" << text << "\" seen as (" << int(seen.r) << ", " << int(seen.g) << ", " << int(seen.b) << ")";
  };
  SetPlayers(kControlHuman, kControlComputer);
  Game().Player1->Score = 3;
  Game().Player2->Score = 5;
  for (float y : {190.0f, 260.0f}) Game().CreateEntity(kEntityPowerUp)->SetPosition({320.0f, y});
  Game().Winner = 2;
  Game().State = kStateWinner;
  Game().StateTime = 1.0f;
  Scene().FlashScore(1);
  RenderScene();
  Surface().SaveScreenshot("layout_winner_own_goal");
  EXPECT_TRUE(textOnTop("CPU 2 wins!", 190, 3.0f));
  EXPECT_TRUE(textOnTop("3 : 5", 260, 4.0f));
  EXPECT_LT(Surface().At(320, 135).r, 130) << "the goal's picture is not darkened under the winner";

  Game().State = kStatePlay;
  Game().ConfirmingQuit = true;
  Scene().FlashScore(1);
  RenderScene();
  Surface().SaveScreenshot("layout_quit_question_own_goal");
  EXPECT_TRUE(textOnTop("End the match?", 210, 3.0f));
  EXPECT_TRUE(textOnTop("Return: yes    Escape: no", 270, 1.5f));
  EXPECT_LT(Surface().At(320, 135).r, 130) << "the goal's picture is not darkened under the question";
}

// A pause the player did not ask for says how to go on; one by P does not. The HUD names the score
// limit of a match that has one under the score.
TEST_F(ScreenLayoutTest, FocusLossPauseSaysHowToGoOnAndTheHudShowsTheScoreLimit) {
  app()->Input->AddAction("Pause", "Menu", 25);
  SetPlayers(kControlHuman, kControlComputer);
  Game().State = kStatePlay;
  Engine().Timer->Elapsed = 10.25f;
  Game().Paused = true;
  RenderScene();
  EXPECT_FALSE(GlyphAt("Press P to go on", kAlignCentre, 320, 290, 1.2f, 6, 0.6f)) << "paused by P";
  EXPECT_FALSE(GlyphAt("first to 5", kAlignCentre, 320, 44, 1.0f, 0, 0.6f)) << "no limit, no line";
  Game().FocusPause = true;
  app()->Ini->Match.ScoreLimit = 5;
  RenderScene();
  Surface().SaveScreenshot("layout_focus_pause");
  EXPECT_TRUE(GlyphAt("Game Paused", kAlignCentre, 320, 240, 3.0f, 0));
  EXPECT_TRUE(GlyphAt("Press P to go on", kAlignCentre, 320, 290, 1.2f, 6, 0.6f));
  EXPECT_TRUE(GlyphAt("first to 5", kAlignCentre, 320, 44, 1.0f, 0, 0.6f));
  EXPECT_TRUE(GlyphAt("first to 5", kAlignCentre, 320, 44, 1.0f, 9, 0.6f));
  EXPECT_TRUE(GlyphAt("3", kAlignRight, 315, 30, 1.6f) || GlyphAt("0", kAlignRight, 315, 30, 1.6f));
}

// Online, each machine marks its own side, names a side the computer took over as the computer, and
// answers P, F1 and F5 with a short notice.
TEST_F(ScreenLayoutTest, OnlineHudMarksYourSideAndTheComputersSide) {
  SetPlayers(kControlComputer, kControlHuman);
  Game().Player1->Name = "Player 1";  // the name it played under before the computer took over
  Game().LocalSide = 2;
  Game().StepDriven = true;
  app()->Ini->Match.ScoreLimit = 5;  // an online match has none
  Game().State = kStatePlay;
  Engine().Timer->Elapsed = 10.25f;
  Game().OnlineOnlyNoticeTime = 1.0f;
  RenderScene();
  Surface().SaveScreenshot("layout_online_hud");
  EXPECT_TRUE(GlyphAt("CPU 1", kAlignRight, 280, 30, 1.3f, 0));
  EXPECT_TRUE(GlyphAt("Player 2", kAlignLeft, 360, 30, 1.3f, 0));
  EXPECT_TRUE(GlyphAt("(you)", kAlignLeft, 360, 44, 1.0f, 1, 0.6f));
  EXPECT_FALSE(GlyphAt("(you)", kAlignRight, 280, 44, 1.0f, 1, 0.6f));
  EXPECT_FALSE(GlyphAt("first to 5", kAlignCentre, 320, 44, 1.0f, 0, 0.6f));
  EXPECT_TRUE(GlyphAt("No pause or help in an online match", kAlignCentre, 320, 425, 1.2f, 0));
}

// While the host waits, the scene shows the addresses to join at: the application hands the scene its
// session; without one there is nobody waiting.
TEST_F(ScreenLayoutTest, AWaitingHostShowsTheAddressesToJoinAt) {
  Game().State = kStateNone;
  Game().HostAddresses = {"192.0.2.7:24680"};
  KANetSession session(app(), Game());
  session.Host(0);
  ASSERT_EQ(session.Phase(), KANetSession::kWaiting);
  Game().LocalSide = 1;
  RenderScene();
  EXPECT_FALSE(GlyphAt("192.0.2.7:24680", kAlignCentre, 320, 270, 1.5f, 0)) << "the scene has no session";
  Scene().Online = &session;
  RenderScene();
  Surface().SaveScreenshot("layout_host_waiting");
  EXPECT_TRUE(GlyphAt("Join at", kAlignCentre, 320, 240, 1.2f, 0, 0.6f));
  EXPECT_TRUE(GlyphAt("192.0.2.7:24680", kAlignCentre, 320, 270, 1.5f, 0));
  Scene().Online = nullptr;
}

// An online error stands in a dark box over the menu, wrapped into lines, with the key that closes it.
TEST_F(ScreenLayoutTest, OnlineErrorStandsInABoxOverTheMenu) {
  Game().State = kStateMainMenu;
  Game().OnlineError = "Cannot join: nowhere.invalid does not resolve to an address";
  RenderScene();
  Surface().SaveScreenshot("layout_online_error");
  // Two lines of at most 36 characters in a box from y 174 to 306: the lines at 204 and 230, the key at 282.
  EXPECT_TRUE(GlyphAt("Cannot join: nowhere.invalid does", kAlignCentre, 320, 204, 1.2f, 0));
  EXPECT_TRUE(GlyphAt("not resolve to an address", kAlignCentre, 320, 230, 1.2f, 0));
  EXPECT_TRUE(GlyphAt("Return: OK", kAlignCentre, 320, 282, 1.2f, 0, 0.6f));
  EXPECT_EQ(Surface().At(41, 240).r, 204) << "the box's frame";
  EXPECT_LT(karom_test::Brightness(Surface().At(130, 182)), 40) << "the box darkens the logo";
}

// "Join" shows a caret once the address is typed; the Display page tells a driver without vertical
// sync, whose entry then changes nothing.
TEST_F(ScreenLayoutTest, AddressEntryShowsACaretAndVSyncSaysWhenItIsMissing) {
  // The cursor ">" runs into the line; its end tells the caret (glyphs advance 19.5 at size 1.5).
  Game().State = kStateOnline;
  Game().OnlineAddress = "10.0.0.2";
  Game().OnlineItem = kOnlineHost;
  RenderScene();
  EXPECT_NEAR(InkRun(400, 345).second, 240.0f + 19.5f * 13, 1.0f) << "no caret off the entry";
  Game().OnlineItem = kOnlineJoin;
  Game().AddressEntry = true;
  RenderScene();
  Surface().SaveScreenshot("layout_address_caret");
  EXPECT_NEAR(InkRun(400, 345).second, 240.0f + 19.5f * 14, 1.0f) << "\"Join 10.0.0.2_\"";

  const TOptions before = Game().Options();
  Scene().VSync->Supported = false;
  EXPECT_EQ(Game().OptionsScreen->Value(kOptionVSync), "Not available");
  Scene().VSync->Supported = true;
  EXPECT_EQ(Game().OptionsScreen->Value(kOptionVSync), before.VSync ? "On" : "Off");
}

// With a meeting server set and a game found on the local network, the online screen holds six
// entries: they move up so that "Back" stays above the bottom, the found game shows its name where the
// entries stand and its address in a column of its own, and the typed room code gets the caret.
TEST_F(ScreenLayoutTest, RoomsAndAFoundGameFitTheOnlineScreen) {
  app()->Ini->Server = "meet.example.org";
  KANetBeacon beacon;
  ASSERT_NO_FATAL_FAILURE(FindGame(beacon, "alice-pc"));
  Game().State = kStateOnline;
  Game().RoomCode = "K7F";
  Game().RoomCodeEntry = true;
  Game().OnlineItem = 3;  // "Join a room"
  ASSERT_EQ(Game().OnlineEntryCount(), 6);
  RenderScene();
  Surface().SaveScreenshot("layout_online_rooms");
  const float first = 430.0f - 25.0f * 5;
  EXPECT_TRUE(LineAt("Host a game", kAlignLeft, 240, first, 1.5f));
  EXPECT_TRUE(LineAt("Create a room", kAlignLeft, 240, first + 50, 1.5f));
  EXPECT_TRUE(LineAt("alice-pc", kAlignLeft, 240, first + 100, 1.5f));
  EXPECT_TRUE(GlyphAt("127.0.0.1:30123", kAlignLeft, 400, first + 102, 1.2f, 0, 0.7f));
  EXPECT_TRUE(LineAt("Back", kAlignLeft, 240, 430, 1.5f));
  EXPECT_NEAR(InkRun(300, static_cast<int>(first + 75)).second, 240.0f + 19.5f * 16, 1.0f) << "\"Join a room K7F_\"";
}

// A found game's name that would run into its address is cut shorter, with "...", before the address.
TEST_F(ScreenLayoutTest, AFoundGamesLongNameEndsBeforeItsAddress) {
  KANetBeacon beacon;
  ASSERT_NO_FATAL_FAILURE(FindGame(beacon, "DESKTOP-7K3QJ2M"));
  Game().State = kStateOnline;
  ASSERT_EQ(Game().OnlineEntryCount(), 4);
  RenderScene();
  // The test font's glyphs advance 19.5 at size 1.5: eight of them fill the 160 before the address.
  EXPECT_TRUE(LineAt("DESKT...", kAlignLeft, 240, 370, 1.5f));
  EXPECT_TRUE(GlyphAt("127.0.0.1:30123", kAlignLeft, 400, 372, 1.2f, 0, 0.7f));
}

TEST_F(ScreenLayoutTest, ComputerSidesAlternateWithTheJoinPrompt) {
  SetPlayers(kControlComputer, kControlComputer);
  Game().State = kStatePlay;
  Engine().Timer->Elapsed = 10.25f;
  RenderScene();
  EXPECT_TRUE(GlyphAt("CPU 1", kAlignRight, 280, 30, 1.3f, 4));
  EXPECT_TRUE(GlyphAt("CPU 2", kAlignLeft, 360, 30, 1.3f, 0));

  Engine().Timer->Elapsed = 10.75f;
  RenderScene();
  Surface().SaveScreenshot("layout_join_prompt");
  // Grey (0.6) text of size 1.2.
  EXPECT_TRUE(GlyphAt("Press W, S to enter game", kAlignRight, 280, 30, 1.2f, 23, 0.6f));
  EXPECT_TRUE(GlyphAt("Press Up, Down to enter game", kAlignLeft, 360, 30, 1.2f, 0, 0.6f));

  Game().Player2->Join();
  RenderScene();
  EXPECT_TRUE(GlyphAt("Player 2", kAlignLeft, 360, 30, 1.3f, 0)) << "a human's name stays";
}

TEST_F(ScreenLayoutTest, HelpAndJoinPromptNameTheKeysBoundNow) {
  TOptions options = Game().Options();
  options.Players[0].KeyUp = 0x17;    // I
  options.Players[0].KeyDown = 0x48;  // keypad 8
  options.Players[1].KeyUp = 17;      // W
  Game().ChangeOptions(options);
  Game().State = kStateHelp;
  RenderScene();
  Surface().SaveScreenshot("layout_help_remapped");
  ExpectLine("I", kAlignRight, 480, 130, 1.5f);
  ExpectLine("Keypad 8", kAlignRight, 480, 160, 1.5f);
  ExpectLine("W", kAlignRight, 480, 250, 1.5f);
  ExpectLine("Down", kAlignRight, 480, 280, 1.5f);

  SetPlayers(kControlComputer, kControlComputer);
  Game().State = kStatePlay;
  Engine().Timer->Elapsed = 10.75f;
  RenderScene();
  EXPECT_TRUE(GlyphAt("Press I, Keypad 8 to enter game", kAlignRight, 280, 30, 1.2f, 30, 0.6f));
  EXPECT_TRUE(GlyphAt("Press W, Down to enter game", kAlignLeft, 360, 30, 1.2f, 6, 0.6f));
}

// ---------------------------------------------------------------- overlays of every frame

TEST_F(SceneTest, TintMultipliesTheWholeFrame) {
  Game().State = kStateNone;  // only the overlays are drawn
  app()->Ini->Color = {1.0f, 0.5f, 0.25f};
  Surface().Clear(0.8f, 0.8f, 0.8f);
  Scene().Render();
  const Rgba p = Surface().At(320, 240);
  EXPECT_NEAR(p.r, 204, 3);
  EXPECT_NEAR(p.g, 102, 3);
  EXPECT_NEAR(p.b, 51, 3);
}

TEST_F(SceneTest, FlashesFadeWithTheirTimers) {
  Game().State = kStateNone;
  KAGLSFlash& flash = *Scene().Flash;
  flash.MenuFadeIn();
  Engine().Timer->SetFrameTime(0.1f);
  Surface().Clear(0.8f, 0.8f, 0.8f);
  Scene().Render();
  EXPECT_EQ(karom_test::Brightness(Surface().At(320, 240)), 0) << "the menu fade starts black";
  Surface().Clear(0.8f, 0.8f, 0.8f);
  Scene().Render();
  EXPECT_NEAR(Surface().At(320, 240).g, 82, 3) << "then 0.4 of the picture after 0.1 s";

  System2D().Begin2D();
  flash.NewBall();
  Surface().Clear();
  flash.DrawNewBall();
  EXPECT_NEAR(Surface().At(10, 10).g, 128, 3) << "a half-white flash for a new ball";

  flash.Score(1);
  Surface().Clear();
  flash.DrawScore();
  // Full white flash with the own-goal picture (red) over it, 700 units wide at first.
  EXPECT_EQ(Surface().At(320, 240).r, 255);
  EXPECT_LT(Surface().At(320, 240).g, 5) << "the own-goal picture";
  System2D().End2D();
}

TEST_F(SceneTest, TheGoalAndServeFlashesCanBeSwitchedOff) {
  Game().State = kStateNone;
  for (bool flashes : {true, false}) {
    SCOPED_TRACE(flashes);
    app()->Ini->Flashes = flashes;
    Scene().FlashNewBall();
    RenderScene();
    EXPECT_NEAR(Surface().At(10, 10).g, flashes ? 128 : 0, 3) << "the serve's white flash";
    Scene().Flash->NewBallTimer = 0.0f;
    Scene().FlashScore(0);
    RenderScene();
    const Rgba centre = Surface().At(320, 240);
    EXPECT_TRUE(centre.r == 255 && centre.g == 255 && centre.b < 5) << "the score picture shows either way";
    Scene().Flash->ScoreTimer = 0.0f;
  }
}

TEST_F(SceneTest, ScreenQuadShowsACopiedFrameUpright) {
  GL_2DSystem& system2D = System2D();
  system2D.Begin2D();
  Surface().Clear();
  system2D.DrawQuad(2, {1, 0, 0}, 0, 0, 640, 100, 1);    // red band at the top
  system2D.DrawQuad(2, {0, 0, 1}, 0, 380, 640, 480, 1);  // blue band at the bottom
  Scene().CaptureFrame();
  Surface().Clear();
  GLMaterialEngine* materials = kexgl()->MaterialEngine;
  materials->Reset();
  materials->SetUnlit();
  materials->SetBlend(2, {1, 1, 1}, 1);
  materials->AddTexture(Scene().SceneTexture.get());
  materials->Apply();
  Scene().DrawScreenQuad();
  system2D.End2D();
  EXPECT_GT(Surface().At(320, 50).r, 200);
  EXPECT_LT(Surface().At(320, 50).b, 50);
  EXPECT_GT(Surface().At(320, 430).b, 200);
  EXPECT_EQ(karom_test::Brightness(Surface().At(320, 240)), 0);
  const vec2 scale = Scene().ScreenTexCoordScale();
  EXPECT_FLOAT_EQ(scale.x, 640.0f / 1024.0f);
  EXPECT_FLOAT_EQ(scale.y, 480.0f / 512.0f);
}

// ---------------------------------------------------------------- post-processing

// Passes whose programs shift the colour channels and mark red: mosaic 1, slow motion 0.5,
// flowers 0.25. Black run through them in the order mosaic, slow motion, flowers ends as
// (0.25, 0.5, 1); any other order ends differently.
class PassOrderTest : public SceneTest {
 protected:
  void PrepareData() override {
    SceneTest::PrepareData();
    const struct {
      const char* Name;
      const char* Mark;
    } passes[] = {{"pixel", "1.0"}, {"slowmotion", "0.5"}, {"flowers", "0.25"}};
    for (const auto& pass : passes) {
      Folder().WriteFile(std::string("shaders\\") + pass.Name + ".txt",
                         std::string("!!ARBfp1.0\nPARAM mark = { ") + pass.Mark +
                             ", 1.0, 0.0, 0.0 };\nTEMP c;\nTEX c, fragment.texcoord[0], texture[0], 2D;\n"
                             "MOV result.color.y, c.x;\nMOV result.color.z, c.y;\n"
                             "MOV result.color.x, mark.x;\nMOV result.color.w, mark.y;\nEND\n");
    }
  }
};

TEST_F(PassOrderTest, PassesRunInTheirOrderEachOverThePreviousResult) {
  Game().MosaicTime = 1;
  Game().SlowMotionTime = 1;
  Game().FlowerTime = 1;
  System2D().Begin2D();
  Surface().Clear();
  Scene().PostProcess->RunPasses();
  System2D().End2D();
  const Rgba p = Surface().At(320, 240);
  EXPECT_NEAR(p.r, 64, 3);
  EXPECT_NEAR(p.g, 128, 3);
  EXPECT_NEAR(p.b, 255, 3);

  Game().MosaicTime = 0;
  Game().FlowerTime = -0.5f;
  System2D().Begin2D();
  Surface().Clear();
  Scene().PostProcess->RunPasses();
  System2D().End2D();
  EXPECT_NEAR(Surface().At(320, 240).r, 128, 3) << "only the slow-motion pass runs";
}

// Under an effect pass the board is drawn straight into the frame copy the pass reads: the frame comes
// out as the board drawn into the frame, copied and passed over — crystals, sparks, the background and a
// ball trail that crosses itself (lit once where it overlaps, through the copy's own stencil) — at
// 640 x 480 and on a larger picture placed as between black bars (its lower-left part shown). The mosaic
// at its start shows the frame unchanged, so every pixel counts.
TEST_F(SceneTest, BoardDrawnIntoTheFrameCopyGivesTheSamePictureAsACopiedFrame) {
  karom_test::SetUpBusiestFrame(Game());
  auto* trail = static_cast<KAETrail*>(Game().CreateEntity(kEntityTrail));
  for (int i = 0; i <= 80; ++i) {
    const float angle = 0.1f * static_cast<float>(i);  // more than a full turn
    trail->AddPoint({60.0f * std::cos(angle) + 0.5f * static_cast<float>(i), 60.0f * std::sin(angle)});
  }
  KAGLSBoard& board = *Scene().Board;
  board.SetBackgroundSpin(0);
  kexgl()->Permissions.AllowDepthTest = false;  // as while the scene draws
  for (const int32_t width : {640, 1280}) {
    SCOPED_TRACE(width);
    const int32_t bar = width == 640 ? 0 : 40;
    kexgl()->SetViewport(bar, bar, width, width * 3 / 4);
    Scene().FollowPictureSize();
    const std::vector<KAGLSBMonkey> sprites = board.BackgroundSprites;
    auto draw = [&](bool intoCopy) {
      board.BackgroundSprites = sprites;
      KMRandom::SetSeed(5);  // the same flicker both times
      System2D().Begin2D();
      Surface().Clear();
      Game().MosaicTime = intoCopy ? 1000.0f : 0.0f;
      board.Render();
      if (!intoCopy) Scene().PostProcess->MosaicPass(1000.0f);
      System2D().End2D();
      return Surface().Frame();
    };
    draw(false);  // prepares the board picture, which limits the background from then on
    const karom_test::Picture copied = draw(false);
    const karom_test::Picture intoCopy = draw(true);
    const karom_test::PictureDifference difference = karom_test::Compare(copied, intoCopy);
    // A frame copy's rows run the other way up from the window's, so a pixel whose centre lies exactly on
    // a sprite's edge may fall to the other side: a few such pixels gain or lose one faint sprite.
    EXPECT_LE(difference.Largest, 16);
    EXPECT_LE(difference.ClearlyDifferingShare, 0.0001) << "of the pixels more than two levels apart";
  }
  kexgl()->Permissions.AllowDepthTest = true;
  kexgl()->SetViewport(0, 0, 640, 480);
  Scene().FollowPictureSize();
}

TEST_F(SceneTest, MosaicProgramMakesBlocks) {
  System2D().Begin2D();
  Surface().Clear();
  // A two-pixel white line under the sample point of one block: the mosaic spreads it over the
  // whole block, about ten pixels wide.
  System2D().DrawQuad(2, {1, 1, 1}, 301, 0, 303, 480, 1);
  Game().MosaicTime = 2.5f;
  Scene().PostProcess->RunPasses();
  System2D().End2D();
  int lit = 0;
  for (int x = 280; x < 330; ++x) lit += karom_test::Brightness(Surface().At(x, 240)) > 100 ? 1 : 0;
  EXPECT_GE(lit, 8);
  EXPECT_LE(lit, 12);
}

TEST_F(SceneTest, BlurCapturesOncePerTwentiethOfASecond) {
  KAGLSBlur& blur = *Scene().Blur;
  EXPECT_TRUE(blur.AdvanceClock(0.12f)) << "a long frame captures once";
  EXPECT_NEAR(blur.CaptureClock, 0.07f, 1e-6);
  EXPECT_EQ(blur.CurrentSlot, 0);
  EXPECT_TRUE(blur.AdvanceClock(0.0f)) << "the rest is caught up in the next frame";
  EXPECT_FALSE(blur.AdvanceClock(0.01f));
  for (int i = 0; i < 6; ++i) blur.AdvanceClock(0.05f);
  EXPECT_EQ(blur.CurrentSlot, 0) << "the ring wraps after slot 6";
  EXPECT_EQ(blur.HighestSlot, 6);
}

TEST_F(SceneTest, BlurDrawsRecentFramesAdditively) {
  Game().State = kStateNone;
  KAGLSBlur& blur = *Scene().Blur;
  System2D().Begin2D();
  Surface().Clear(0.5f, 0.5f, 0.5f);
  blur.SetStrength(1.0f);
  Engine().Timer->SetFrameTime(0.05f);
  blur.Render({1, 1, 1});
  System2D().End2D();
  // The first capture fills slot 0, the newest ghost (opacity 0.12); the five older slots are
  // still empty (black, transparent) and add nothing.
  EXPECT_NEAR(Surface().At(320, 240).g, 143, 4);
  EXPECT_NEAR(blur.Strength, 0.95f, 1e-5) << "strength decays by the frame time";
}

// Every blur slot holds a frame that is white left of x 100 and black elsewhere. Each ghost is that
// frame enlarged by its margin on every side, so its white edge moves right to 100 - 0.6875 x margin,
// and a point on the screen collects the opacities of the ghosts whose edge lies beyond it.
TEST_F(SceneTest, BlurGhostsZoomOutByTheirMarginsAndSlowMotionKeepsThemAtOneUnit) {
  KAGLSBlur& blur = *Scene().Blur;
  System2D().Begin2D();
  Engine().Timer->SetFrameTime(KAGLSBlur::kCaptureInterval);
  for (int32_t slot = 0; slot < KAGLSBlur::kSlots; ++slot) {
    Surface().Clear();
    System2D().DrawQuad(2, {1, 1, 1}, 0, 0, 100, 480, 1);
    blur.Render({1, 1, 1});  // strength 0, no slow motion: captures only
  }
  ASSERT_EQ(blur.HighestSlot, KAGLSBlur::kSlots - 1);
  struct Case {
    float SlowMotionTime;
    int X;
    float Opacity;  // summed over the ghosts that reach x
  } cases[] = {
      // Normal play, strength 1: margins 40, 36 ... 20 with opacities 0.02, 0.04 ... 0.12, so the
      // white edges stand at 72.5, 75.25, 78, 80.75, 83.5 and 86.25.
      {0.0f, 60, 0.42f},
      {0.0f, 77, 0.02f * (3 + 4 + 5 + 6)},
      {0.0f, 85, 0.12f},
      {0.0f, 95, 0.0f},
      // Slow motion: every ghost has a margin of 1 (edge at 99.3) and the strength is the slow-motion
      // time, at most 1.1.
      {0.5f, 95, 0.5f * 0.42f},
      {3.0f, 95, 1.1f * 0.42f},
      {3.0f, 101, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slow motion " << c.SlowMotionTime << ", x " << c.X);
    Game().SlowMotionTime = c.SlowMotionTime;
    blur.Strength = 1.0f;
    Surface().Clear();
    blur.DrawGhosts(0.25f, {1, 1, 1});
    EXPECT_NEAR(Surface().At(c.X, 240).g, c.Opacity * 255.0f, 3.0f);
    const float strength = c.SlowMotionTime > 0.0f ? std::min(c.SlowMotionTime, 1.1f) : 1.0f;
    EXPECT_FLOAT_EQ(blur.Strength, strength - 0.25f) << "the strength decays by the frame time";
  }
  System2D().End2D();
}

// The background's sprites are added to the frame, then everything is dimmed to 0.13, or to a
// quarter under flower power, when every sprite shows the flower instead of its own picture.
TEST_F(SceneTest, BackgroundIsDimmedAndShowsFlowersUnderFlowerPower) {
  KAGLSBoard& board = *Scene().Board;
  KAGLSBMonkey sprite;
  sprite.X = 320;
  sprite.Y = 240;
  sprite.Size = 100;  // drawn 70 units each side of its centre
  sprite.Alpha = 1;   // drawn at 0.7
  sprite.Texture = board.Monkey;
  board.BackgroundSprites = {sprite};
  board.SetBackgroundSpin(0);
  struct Case {
    float FlowerTime;
    float Dim;
    Rgba Picture;  // the synthetic colour of the picture the sprite shows
  } cases[] = {
      {0.0f, 0.13f, {60, 0, 0, 255}},     // its own picture: the monkey
      {-1.0f, 0.13f, {60, 0, 0, 255}},    // an expired flower power
      {2.0f, 0.25f, {90, 0, 90, 255}},    // the flower
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.FlowerTime);
    Game().FlowerTime = c.FlowerTime;
    System2D().Begin2D();
    Surface().Clear(0.5f, 0.5f, 0.5f);
    board.DrawBackgroundOnFrame(board.DrawBackgroundLayer());
    System2D().End2D();
    const float grey = 127.5f;
    const Rgba outside = Surface().At(100, 100);
    EXPECT_NEAR(outside.g, grey * c.Dim, 2.0f);
    const Rgba inside = Surface().At(320, 240);
    EXPECT_NEAR(inside.r, (grey + 0.7f * c.Picture.r) * c.Dim, 2.0f);
    EXPECT_NEAR(inside.g, (grey + 0.7f * c.Picture.g) * c.Dim, 2.0f);
    EXPECT_NEAR(inside.b, (grey + 0.7f * c.Picture.b) * c.Dim, 2.0f);
  }
}

// On a picture larger than 640 x 480 the background adds up in a layer of 640 x 480 that is scaled up
// onto the frame, and the blur keeps its frames at that size: here a 1280 x 960 picture, of which the
// 640 x 480 window shows the lower-left quarter (virtual x 0 to 320, y 240 to 480) at two pixels a unit.
TEST_F(SceneTest, LargerPictureDrawsTheBackgroundThroughAReducedLayer) {
  kexgl()->SetViewport(0, 0, 1280, 960);
  Scene().FollowPictureSize();
  KAGLSBoard& board = *Scene().Board;
  ASSERT_NE(board.BackgroundLayer, nullptr);
  EXPECT_EQ(board.BackgroundLayer->ContentWidth, 640);
  EXPECT_EQ(Scene().Blur->Frames[0]->ContentWidth, 640);
  EXPECT_EQ(Scene().SceneTexture->ContentWidth, 1280) << "the effect passes keep the whole picture";
  KAGLSBMonkey sprite;
  sprite.X = 160;
  sprite.Y = 360;
  sprite.Size = 100;
  sprite.Alpha = 1;
  sprite.Texture = board.Monkey;
  board.BackgroundSprites = {sprite};
  board.SetBackgroundSpin(0);
  Game().FlowerTime = 0.0f;
  System2D().Begin2D();
  Surface().Clear(0.5f, 0.5f, 0.5f);
  board.DrawBackgroundOnFrame(board.DrawBackgroundLayer());
  System2D().End2D();
  const float grey = 127.5f;
  const Rgba inside = Surface().At(320, 239);  // virtual (160, 360)
  EXPECT_NEAR(inside.r, (grey + 0.7f * 60.0f) * 0.13f, 2.0f);
  EXPECT_NEAR(inside.g, grey * 0.13f, 2.0f);
  const Rgba outside = Surface().At(600, 20);  // virtual (300, 250)
  EXPECT_NEAR(outside.r, grey * 0.13f, 2.0f);
  kexgl()->SetViewport(0, 0, 640, 480);
  Scene().FollowPictureSize();
  EXPECT_EQ(board.BackgroundLayer, nullptr) << "at 640 x 480 the sprites go straight into the frame";
}

// The background sprites are drawn only over the part of their pictures that holds anything, and only
// between the black bars and the board picture's opaque rows: the board over them comes out as with
// whole squares drawn everywhere, at 640 x 480 and through the reduced layer of a larger picture
// (whose lower-left quarter the window shows). Pictures with black rows (monkey) and columns (banana)
// around shaded middles, and a board opaque in its top and bottom eighths and see-through between.
class ShownBackgroundTest : public SceneTest {
 protected:
  void PrepareData() override {
    SceneTest::PrepareData();
    auto write = [&](const char* name, const std::function<Rgba(int32_t, int32_t)>& pixel) {
      WritePNG(Folder().Path() + KEXFileSystem::NativePath(name) + ".png", karom_test::Picture(64, 64, pixel));
    };
    auto shade = [](int32_t x, int32_t y) {
      return Rgba{static_cast<uint8_t>(4 * x), static_cast<uint8_t>(4 * y), 200, 255};
    };
    write("textures\\objects\\monkey", [&](int32_t x, int32_t y) {
      return y >= 12 && y < 40 ? shade(x, y) : Rgba{0, 0, 0, 255};
    });
    write("textures\\objects\\banana", [&](int32_t x, int32_t y) {
      return x >= 20 && x < 40 ? shade(x, y) : Rgba{0, 0, 0, 255};
    });
    write("textures\\objects\\board", [](int32_t x, int32_t y) {
      const bool opaque = y < 8 || y >= 56;
      const auto alpha = static_cast<uint8_t>(opaque ? 255 : 2 * x);
      return Rgba{static_cast<uint8_t>(3 * x), 90, static_cast<uint8_t>(3 * y), alpha};
    });
  }
};

TEST_F(ShownBackgroundTest, BackgroundDrawnOnlyWhereItShowsGivesTheSamePicture) {
  for (const int32_t width : {640, 1280}) {
    SCOPED_TRACE(width);
    kexgl()->SetViewport(0, 0, width, width * 3 / 4);
    Scene().FollowPictureSize();
    KAGLSBoard& board = *Scene().Board;
    board.SetBackgroundSpin(0);
    Game().FlowerTime = 0.0f;
    const std::vector<KAGLSBMonkey> sprites = board.BackgroundSprites;
    const TTextureWindow monkey = board.MonkeyShown, banana = board.BananaShown;
    EXPECT_GT(monkey.Bottom, 0.0f) << "the monkey's picture has black rows";
    EXPECT_LT(banana.Right - banana.Left, 1.0f) << "the banana's picture has black columns";
    auto draw = [&] {
      board.BackgroundSprites = sprites;
      System2D().Begin2D();
      Surface().Clear();
      board.DrawBackgroundOnFrame(board.DrawBackgroundLayer());
      board.DrawFrame();
      System2D().End2D();
      return Surface().Frame();
    };
    // Whole squares, and the board not yet prepared: nothing limits the background.
    board.MonkeyShown = board.BananaShown = TTextureWindow{};
    board.PreparedBoard.Layer.reset();
    const karom_test::Picture everywhere = draw();
    board.MonkeyShown = monkey;
    board.BananaShown = banana;
    EXPECT_GT(board.PreparedBoard.ClearTop, 0.0f);
    EXPECT_LT(board.PreparedBoard.ClearBottom, 480.0f);
    const karom_test::Picture limited = draw();
    // Within rounding: a sprite's side that is not cut runs between other corners, so a pixel whose
    // centre lies on it may fall to the other side; a few such pixels gain or lose one sprite.
    int apart = 0;
    for (int32_t y = 0; y < everywhere.Height; ++y) {
      for (int32_t x = 0; x < everywhere.Width; ++x) {
        const Rgba a = everywhere.At(x, y), b = limited.At(x, y);
        const int difference = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        apart += difference > 1 ? 1 : 0;
      }
    }
    EXPECT_LE(apart, 150) << "pixels of 640 x 480 (0.05 %)";
  }
  kexgl()->SetViewport(0, 0, 640, 480);
  Scene().FollowPictureSize();
}

// A prepared picture is drawn only where it holds something, its opaque parts without blending at full
// alpha, and comes out as the picture drawn with average blending: colours and the frame's alpha, over a
// frame of several colours and alphas, at 640 x 480 and on a larger picture (lower-left quarter shown),
// at full and at partial alpha. The picture: opaque sides, top and bottom, see-through in the middle but
// for an opaque island and a faint line.
class PreparedPictureTest : public SceneTest {
 protected:
  void PrepareData() override {
    SceneTest::PrepareData();
    WritePNG(Folder().Path() + KEXFileSystem::NativePath("textures\\objects\\board") + ".png",
             karom_test::Picture(128, 128, [](int32_t x, int32_t y) {
               const bool sides = x < 24 || x >= 104 || y < 16 || y >= 112;
               const bool island = x >= 48 && x < 80 && y >= 48 && y < 80;
               const bool faintLine = x == 90 || (y == 30 && x > 30 && x < 40);
               const bool ring = !sides && (x < 32 || x >= 96);
               const auto alpha = static_cast<uint8_t>(sides || island ? 255 : faintLine ? 90 : ring ? 3 * x : 0);
               return alpha == 0 ? Rgba{0, 0, 0, 0}
                                 : Rgba{static_cast<uint8_t>(2 * x), 150, static_cast<uint8_t>(2 * y), alpha};
             }));
  }
};

TEST_F(PreparedPictureTest, IsDrawnAsThePictureItselfWhereItHoldsSomething) {
  KRTexture* picture = Scene().Board->BoardImage;
  ASSERT_NE(picture, nullptr);
  struct Case {
    int32_t Width;
    float Alpha;
  };
  for (const Case& c : {Case{640, 1.0f}, Case{640, 0.75f}, Case{1280, 1.0f}, Case{1280, 0.75f}}) {
    SCOPED_TRACE(testing::Message() << c.Width << " wide, alpha " << c.Alpha);
    kexgl()->SetViewport(0, 0, c.Width, c.Width * 3 / 4);
    Scene().FollowPictureSize();
    TPreparedPicture prepared;
    auto draw = [&](bool usePrepared) {
      System2D().Begin2D();
      Surface().Clear(0.1f, 0.3f, 0.5f);
      System2D().DrawQuad(kBlendOpaque, {0.9f, 0.2f, 0.4f}, 0, 0, 320, 480, 0.3f);
      System2D().DrawQuad(kBlendOpaque, {0.2f, 0.8f, 0.1f}, 320, 120, 640, 360, 0.6f);
      if (usePrepared) {
        Scene().DrawPreparedPicture(prepared, picture, 100, 20, 540, 460, c.Alpha);
      } else {
        System2D().DrawTexturedQuad(picture, kBlendAverage, 100, 20, 540, 460, vec3{1.0f, 1.0f, 1.0f}, c.Alpha);
      }
      System2D().End2D();
      return Surface().Frame();
    };
    const karom_test::Picture plain = draw(false);
    const karom_test::Picture fromLayer = draw(true);
    ASSERT_NE(prepared.Layer, nullptr);
    EXPECT_FALSE(prepared.OpaqueSpans.empty());
    EXPECT_FALSE(prepared.BlendedSpans.empty());
    int64_t drawn = 0;
    for (const auto& spans : {prepared.OpaqueSpans, prepared.BlendedSpans}) {
      for (const TPreparedPicture::TSpan& span : spans) {
        drawn += int64_t{span.Right - span.Left} * (span.Top - span.Bottom);
      }
    }
    EXPECT_LT(drawn, int64_t{prepared.Layer->ContentWidth} * prepared.Layer->ContentHeight * 4 / 5)
        << "the see-through middle is left out";
    for (const auto& spans : {prepared.OpaqueSpans, prepared.BlendedSpans}) {
      for (const TPreparedPicture::TSpan& a : spans) {
        for (const TPreparedPicture::TSpan& b : spans) {
          EXPECT_FALSE(a.Left == b.Left && a.Right == b.Right && a.Top == b.Bottom)
              << "columns " << a.Left << " to " << a.Right << ": one span continues the other, not joined";
        }
      }
    }
    int largest = 0;
    for (int32_t y = 0; y < plain.Height; ++y) {
      for (int32_t x = 0; x < plain.Width; ++x) {
        const Rgba a = plain.At(x, y), b = fromLayer.At(x, y);
        largest =
            std::max({largest, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
      }
    }
    EXPECT_LE(largest, 2) << "levels apart at most (the layer keeps colours times alpha, rounded)";
  }
  kexgl()->SetViewport(0, 0, 640, 480);
  Scene().FollowPictureSize();
}

// A glowing text's halo is prepared once in a layer and added from it in two quads: the frame, colours and
// alpha, comes out as drawing the 21 faint copies one by one leaves it (within their roundings), the first
// time (layer made) and the second (layer reused). At 640 x 480 and on a 1280 x 960 picture (its
// lower-left quarter shown).
TEST_F(SceneTest, GlowingTextsHaloIsAddedFromAPreparedLayer) {
  KRFont& font = *System2D().Font->FindFont("Default");
  std::vector<vec2> offsets;
  for (int i = -3; i <= 3; ++i) {
    for (int j = -1; j <= 1; ++j) offsets.push_back({2.9f * static_cast<float>(i), 2.9f * static_cast<float>(j)});
  }
  const auto frame = [&](bool prepared) {
    System2D().Begin2D();
    Surface().Clear(0.2f, 0.1f, 0.3f);
    KMRandom::SetSeed(7);
    if (prepared) {
      Scene().DrawGlowText(kAlignLeft, "Glow!", 40, 400, 3.0f);
    } else {
      const float g = KMRandom::CosmeticFloat(0.4f, 1.0f);
      font.SetStyle(kFontAdditive);
      System2D().Font->DrawStringCopies(font, kAlignLeft, 40, 400, {g, g, g}, 0.07f, 3.0f, "Glow!", offsets.data(),
                                        offsets.size());
      System2D().DrawText("Default", kAlignLeft, 40, 400, {1, 1, 1}, 1.0f, 3.0f, "Glow!");
      font.SetStyle(kFontAverage);
    }
    System2D().End2D();
    std::vector<uint8_t> pixels(640 * 480 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  };
  for (const auto [width, height] : {std::pair{640, 480}, std::pair{1280, 960}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    kexgl()->SetViewport(0, 0, width, height);
    Scene().FollowPictureSize();
    const std::vector<uint8_t> copies = frame(false);
    const Rgba background = Surface().At(600, 20);
    int haloPixels = 0;
    for (size_t i = 0; i < copies.size(); i += 4) haloPixels += copies[i] > background.r + 8 ? 1 : 0;
    ASSERT_GT(haloPixels, 1000) << "the text and its halo are on the shown part";
    for (int round = 0; round < 2; ++round) {
      const std::vector<uint8_t> layered = frame(true);
      int largest = 0;
      for (size_t i = 0; i < copies.size(); ++i) largest = std::max(largest, std::abs(int{copies[i]} - int{layered[i]}));
      // Each of the 21 additions rounds on its own: half a level each at most.
      EXPECT_LE(largest, 10) << "round " << round;
    }
  }
  kexgl()->SetViewport(0, 0, 640, 480);
  Scene().FollowPictureSize();
}

// The goal flash: a white flash for the first tenth of a second, then the score or own-goal picture,
// zoomed in from half size 350 to 260 and fading out once its timer falls below 1.
TEST_F(SceneTest, ScoreFlashShowsItsPictureZoomingInAndFadingOut) {
  KAGLSFlash& flash = *Scene().Flash;
  const Rgba yellow = {255, 255, 0, 255}, red = {255, 0, 0, 255}, black = {0, 0, 0, 255};
  struct Case {
    int32_t Kind;
    float Timer;
    int X;
    Rgba Expected;
  } cases[] = {
      {0, 1.1f, 320, yellow},            // the score picture
      {1, 1.1f, 320, red},               // the own-goal picture
      {0, 1.1f, 65, yellow},             // half size 260: from x 60 ...
      {0, 1.1f, 55, black},              // ... and no wider
      {0, 1.25f, 50, yellow},            // 0.05 s zoom left: half size 275, from x 45
      {0, 1.25f, 40, black},
      {0, 0.5f, 320, {128, 128, 0, 255}},  // fading: the timer is its opacity
      {1, 1.32f, 10, {102, 102, 102, 255}},  // the white flash at 0.4, outside the picture (from x 24)
  };
  Engine().Timer->SetFrameTime(0.01f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.Kind << ", timer " << c.Timer << ", x " << c.X);
    flash.Score(c.Kind);
    flash.ScoreTimer = c.Timer;
    System2D().Begin2D();
    Surface().Clear();
    flash.DrawScore();
    System2D().End2D();
    EXPECT_TRUE(karom_test::NearColour(Surface().At(c.X, 240), c.Expected));
    EXPECT_FLOAT_EQ(flash.ScoreTimer, c.Timer - 0.02f);
  }
}

class BlurOffTest : public SceneTest {
 protected:
  bool MotionBlur() const override { return false; }
};

TEST_F(BlurOffTest, DrawsNothingWithMotionBlurOff) {
  KAGLSBlur& blur = *Scene().Blur;
  EXPECT_EQ(blur.Frames[0], nullptr);
  blur.SetStrength(1.0f);
  Game().SlowMotionTime = 2.0f;
  System2D().Begin2D();
  Surface().Clear(0.5f, 0.5f, 0.5f);
  EXPECT_FALSE(blur.Render({1, 0, 1})) << "the tint is left to the scene";
  System2D().End2D();
  EXPECT_NEAR(Surface().At(320, 240).g, 128, 2);
  EXPECT_EQ(blur.CurrentSlot, -1);
}

}  // namespace

namespace {

// The lines appear in this order, not necessarily next to each other.
::testing::AssertionResult InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  size_t next = 0;
  for (const std::string& line : lines) {
    if (next < expected.size() && line == expected[next]) ++next;
  }
  if (next == expected.size()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "missing or out of order: \"" << expected[next] << "\"";
}

TEST_F(SceneTest, StartUpLogShowsTheTwoDimensionalSystemThenTheScene) {
  std::vector<std::string> expected = {
      "KEX GL: GL 2D initialized!",
      "KEX GL: GL 2D Font initialized!",
      "KEX GL: GL Console initialized!",
      "KEX GL: GL Screen initialized!",
      "KEX GL: GL 2D Camera initialized!",
      "KEX GL: GL 3D initialized!",
      "KEX GL: Scene Engine initialized!",
      "KEX GL: Scene initialized: \"Scene\"!",
      "Creating Font: \"emulator\"",
      "Creating Texture: \"textures\\fonts\\emulator\"",
      "Creating Empty RGBA Texture with Dimensions 1024*512",
      "KEX GL: Stencil Buffer initialized!",
      "KEX GL: VSync initialized!",
      "KEX GL: Gamma Correction initialized!"};
  for (int slot = 0; slot < 7; ++slot) expected.push_back("Creating Empty RGBA Texture with Dimensions 1024*512");
  for (const char* name : {"textures\\objects\\paddle", "textures\\objects\\crystal", "textures\\particles\\ballsparks",
                           "textures\\particles\\shard5", "textures\\objects\\icon", "textures\\objects\\flowerpower",
                           "textures\\menu\\score", "textures\\menu\\owngoal", "textures\\menu\\logo",
                           "textures\\menu\\hourglass", "textures\\menu\\flower"}) {
    expected.push_back(std::string("Creating Texture: \"") + name + "\"");
  }
  for (const char* name : {"pixel", "slowmotion", "flowers"}) {
    expected.push_back(std::string("Creating Shader: \"") + name + "\"");
    expected.push_back("Fragment Shader created and uploaded to GL!");
  }
  EXPECT_TRUE(InOrder(LogLines(), expected));
}

}  // namespace

namespace {

TEST_F(SceneTest, BackgroundSpritesDriftSpinAndWrapAround) {
  KAGLSBoard& board = *Scene().Board;
  ASSERT_EQ(board.BackgroundSprites.size(), 80u);
  EXPECT_EQ(board.BackgroundSprites.front().Texture, board.Monkey);
  EXPECT_EQ(board.BackgroundSprites.back().Texture, board.Banana);

  Engine().Timer->SetFrameTime(0.5f);
  board.SetBackgroundSpin(10.0f);
  EXPECT_FLOAT_EQ(board.BackgroundSpinStep, 0.4f);
  const struct {
    float X, Y, VelocityX, VelocityY;
    float ExpectedX, ExpectedY;
  } cases[] = {
      {0, 0, 10, -5, 20, -10},           // velocity x frame time x 4
      {-95, 100, -10, 0, 740, 100},      // leaves the left edge: to the right in the same frame
      {100, 575, 0, 10, 100, -100},      // leaves the bottom: to the top
      {735, -95, 10, -10, -100, 580},    // right edge and top edge
  };
  for (const auto& c : cases) {
    KAGLSBMonkey sprite;
    sprite.X = c.X;
    sprite.Y = c.Y;
    sprite.VelocityX = c.VelocityX;
    sprite.VelocityY = c.VelocityY;
    sprite.Angle = 10.0f;
    board.MoveSprite(sprite, 0.5f);
    EXPECT_FLOAT_EQ(sprite.X, c.ExpectedX);
    EXPECT_FLOAT_EQ(sprite.Y, c.ExpectedY);
    EXPECT_FLOAT_EQ(sprite.Angle, 10.4f);
  }
}

TEST_F(SceneTest, BoardDrawsEntitiesAroundItsCentreBetweenTheSideBars) {
  Game().State = kStatePlay;
  KAEntity* entity = Game().CreateEntity(99);
  entity->SetTexture(Game().BoardTexture("textures\\objects\\crystal"), 10.0f);
  entity->SetPosition({100.0f, -50.0f});
  RenderScene();
  const Rgba crystal = {0, 200, 200, 255};
  EXPECT_TRUE(karom_test::NearColour(Surface().At(420, 210), crystal)) << "board centre (320, 260) + (100, -50)";
  EXPECT_TRUE(karom_test::NearColour(Surface().At(428, 218), crystal));
  EXPECT_FALSE(karom_test::NearColour(Surface().At(432, 222), crystal)) << "a square of half size 10";
  EXPECT_EQ(karom_test::Brightness(Surface().At(20, 240)), 0) << "black side bar";
  EXPECT_EQ(karom_test::Brightness(Surface().At(620, 240)), 0) << "black side bar";
}

}  // namespace
