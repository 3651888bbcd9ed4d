// Every screen drawn with the game's real pictures and font, checked for what a player sees there:
// the texts on their lines and at their anchors, the menu cursor, the pictures, the score, the
// paddles, and the power-up effects changing the board. Each screen is also saved into the build
// folder (screenshots/*.png) for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/input/input_main.h"
#include "engine/math/math_random.h"
#include "game/app_entity_crystal.h"
#include "game/app_entity_main.h"
#include "game/app_entity_powerup.h"
#include "game/app_game_highscore.h"
#include "game/app_game_options.h"
#include "game/screens/app_glscene_blur.h"
#include "game/screens/app_glscene_board.h"
#include "tests/game/screens/screen_fixture.h"
#include "tests/support/busiest_frame.h"
#include "tests/support/virtual_pad.h"

namespace {

namespace fs = std::filesystem;
using karom_test::Picture;
using karom_test::Rgba;

// The run folder (the tests' working directory) holds the generated pictures and the font.
bool RealDataPresent() { return fs::exists(fs::current_path() / "textures/fonts/emulator.txt"); }

// What a player reads as ink: pixels whose brightest channel is at least 75 % (white text, the bright
// parts of pictures). The glow around menu texts and the dimmed background stay below it.
bool Ink(const Rgba& p) { return std::max({p.r, p.g, p.b}) >= 191; }

int InkIn(const Picture& shot, int x, int y, int width, int height) {
  int ink = 0;
  for (int row = std::max(y, 0); row < std::min(y + height, shot.Height); ++row) {
    for (int column = std::max(x, 0); column < std::min(x + width, shot.Width); ++column) {
      ink += Ink(shot.At(column, row)) ? 1 : 0;
    }
  }
  return ink;
}

// A text line whose vertical centre is y: its ink starts at x (left-aligned text), nothing before it.
::testing::AssertionResult StartsAt(const Picture& shot, int x, int y) {
  const int inside = InkIn(shot, x, y - 8, 14, 16), before = InkIn(shot, x - 14, y - 8, 12, 16);
  if (inside >= 4 && before == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "line " << y << ": " << inside << " ink pixels after x " << x << ", "
                                       << before << " before it";
}

// A right-aligned text line: its ink ends at x, nothing after it.
::testing::AssertionResult EndsAt(const Picture& shot, int x, int y) {
  const int inside = InkIn(shot, x - 14, y - 8, 14, 16), after = InkIn(shot, x + 2, y - 8, 12, 16);
  if (inside >= 4 && after == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "line " << y << ": " << inside << " ink pixels before x " << x << ", "
                                       << after << " after it";
}

// A centred text line: the ink of the band around y is centred on x.
::testing::AssertionResult CentredAt(const Picture& shot, int x, int y, int halfHeight = 8) {
  int first = shot.Width, last = -1;
  for (int row = y - halfHeight; row < y + halfHeight; ++row) {
    for (int column = 0; column < shot.Width; ++column) {
      if (!Ink(shot.At(column, row))) continue;
      first = std::min(first, column);
      last = std::max(last, column);
    }
  }
  if (last >= 0 && last - first > 20 && std::abs((first + last) / 2 - x) <= 4) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "line " << y << ": ink from x " << first << " to " << last;
}

// The share of the box's pixels that differ clearly between two pictures.
float ChangedShare(const Picture& a, const Picture& b, int x, int y, int width, int height) {
  int changed = 0;
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) {
      const Rgba p = a.At(column, row), q = b.At(column, row);
      changed += std::abs(p.r - q.r) > 24 || std::abs(p.g - q.g) > 24 || std::abs(p.b - q.b) > 24 ? 1 : 0;
    }
  }
  return static_cast<float>(changed) / static_cast<float>(width * height);
}

// The share of the box's pixels that look the same as their right neighbour: high where a picture
// is made of flat blocks.
float FlatShare(const Picture& shot, int x, int y, int width, int height) {
  int flat = 0;
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) {
      const Rgba p = shot.At(column, row), q = shot.At(column + 1, row);
      flat += std::abs(p.r - q.r) <= 2 && std::abs(p.g - q.g) <= 2 && std::abs(p.b - q.b) <= 2 ? 1 : 0;
    }
  }
  return static_cast<float>(flat) / static_cast<float>(width * height);
}

int MostGreen(const Picture& shot) {
  int green = 0;
  for (size_t i = 1; i < shot.Pixels.size(); i += 4) green = std::max<int>(green, shot.Pixels[i]);
  return green;
}

class ScreenshotTest : public karom_test::SceneTest {
 protected:
  void SetUp() override {
    if (!RealDataPresent()) GTEST_SKIP() << "the game's pictures have not been generated into the run folder";
    SceneTest::SetUp();
    // The same background, serves and flicker on every run: the engine seeds its generator as it
    // starts, so the seed is set after that and the background is laid out again.
    KMRandom::SetSeed(20261212);
    Scene().Board->BuildBackground();
    Engine().Timer->SetFrameTime(0.02f);
    Game().HighScores->SetDefaults();
  }
  void TearDown() override {
    if (RealDataPresent()) SceneTest::TearDown();
  }
  void PrepareData() override {
    for (const char* folder : {"textures", "shaders"}) {
      karom_test::ShowFolderAt(fs::current_path() / folder, fs::path(Root()) / folder);
    }
  }
  // Runs frames of the game and the scene, as the frame loop does.
  void Play(int frames) {
    for (int i = 0; i < frames; ++i) {
      Game().UpdateFrame();
      RenderScene();
    }
  }
  // The picture of the current frame, also saved for a person to look at, and held against its
  // reference picture where there is one.
  Picture Shot(const std::string& name) {
    Surface().SaveScreenshot(name);
    Picture shot = Surface().Frame();
    ExpectLikeReference(name, shot);
    return shot;
  }
  // The renderer draws each screen as it did before it put the blur's ghosts together and drew the
  // background into a layer of its own: the pictures in tests/fixtures/screens/ were drawn by that
  // renderer (those of the main menu and of the busiest frame again after the menu gained its options
  // item and again after it gained its replays item, by the new one, which drew them within a level of the
  // old). The ghosts now add up in one picture before they reach the frame, which rounds a level
  // or two differently over much of the frame, and a ghost's texels are picked in a frame buffer of its
  // own, where a point exactly between two texels may pick the other one: a few hundred pixels along
  // the edges of the ghosts of sharp texts.
  static void ExpectLikeReference(const std::string& name, const Picture& shot) {
    Picture reference;
    if (!karom_test::ReadPNG(std::string(KAROM_FIXTURES) + "/screens/" + name + ".png", reference)) return;
    ASSERT_EQ(reference.Width, shot.Width);
    ASSERT_EQ(reference.Height, shot.Height);
    const karom_test::PictureDifference difference = karom_test::Compare(reference, shot);
    std::printf("picture %s against its reference: largest channel difference %d; %.3f %% of the pixels differ, "
                "%.3f %% by more than two levels\n",
                name.c_str(), difference.Largest, 100.0 * difference.DifferingShare,
                100.0 * difference.ClearlyDifferingShare);
    EXPECT_LE(difference.Largest, kMostChannelDifference) << name;
    EXPECT_LE(difference.ClearlyDifferingShare, kMostClearlyDifferingShare) << name;
  }
  static constexpr int kMostChannelDifference = 32;
  static constexpr double kMostClearlyDifferingShare = 0.02;
  Picture ShowState(int32_t state, const std::string& name) {
    Game().State = state;
    RenderScene();
    return Shot(name);
  }
};

TEST_F(ScreenshotTest, MainMenuShowsTheLogoTheItemsAndTheCursor) {
  const int rows[] = {300, 325, 350, 375, 400, 425, 450};
  for (int32_t cursor : {0, 6}) {
    SCOPED_TRACE(cursor);
    Game().MenuItem = cursor;
    const Picture shot = ShowState(kStateMainMenu, "menu" + std::to_string(cursor));
    // The logo flickers at 0.7 to 1 of its brightness: its lit pixels, not its ink.
    int lit = 0;
    for (int y = 40; y < 300; ++y) {
      for (int x = 120; x < 520; ++x) lit += std::max({shot.At(x, y).r, shot.At(x, y).g, shot.At(x, y).b}) >= 64;
    }
    EXPECT_GT(lit, 10000) << "the logo";
    for (int item = 0; item < 7; ++item) {
      EXPECT_GT(InkIn(shot, 240, rows[item] - 8, 40, 16), 10) << "item " << item;
      EXPECT_EQ(InkIn(shot, 216, rows[item] - 8, 20, 16) > 0, item == cursor) << "the cursor beside item " << item;
      EXPECT_EQ(InkIn(shot, 190, rows[item] - 8, 24, 16), 0) << "nothing left of the cursor";
    }
    EXPECT_EQ(InkIn(shot, 0, 460, 640, 20), 0) << "nothing below the menu";
  }
}

TEST_F(ScreenshotTest, EveryOptionsPageShowsItsTitleEntriesValuesAndCursor) {
  KAGOptions& options = *Game().OptionsScreen;
  const char* names[] = {"options", "options_controls", "options_sound", "options_display", "options_game"};
  for (int32_t page = kPageGroups; page <= kPageGame; ++page) {
    SCOPED_TRACE(names[page]);
    options.Page = page;
    options.Item = options.EntryCount() - 1;  // "Back"
    const Picture shot = ShowState(kStateOptions, names[page]);
    EXPECT_TRUE(CentredAt(shot, 320, 60, 20)) << "the title";
    for (int32_t i = 0; i < options.EntryCount(); ++i) {
      const int y = 115 + 30 * i;
      // The cursor's ink runs up to the label on its row.
      if (i != options.Item) EXPECT_TRUE(StartsAt(shot, 120, y)) << "label " << i;
      EXPECT_GT(InkIn(shot, 120, y - 8, 30, 16), 10) << "label " << i;
      EXPECT_EQ(InkIn(shot, 96, y - 8, 14, 16) > 0, i == options.Item) << "the cursor beside entry " << i;
      const bool valued = !options.Value(options.EntryAt(i)).empty();
      EXPECT_EQ(InkIn(shot, 500, y - 8, 40, 16) > 0, valued) << "value of entry " << i;
      if (valued) EXPECT_TRUE(EndsAt(shot, 540, y)) << "value " << i;
    }
    EXPECT_EQ(InkIn(shot, 0, 115 + 30 * options.EntryCount(), 640, 480 - 115 - 30 * options.EntryCount()), 0)
        << "nothing below the entries";
  }
  // A key entry waiting for its key, with the line that says so.
  options.Page = kPageControls;
  options.Item = 1;
  options.Capturing = 1;
  options.Message = "Press the new key for Player 1 up (Escape cancels)";
  const Picture capture = ShowState(kStateOptions, "options_controls_key");
  EXPECT_TRUE(EndsAt(capture, 540, 145)) << "press a key";
  EXPECT_TRUE(CentredAt(capture, 320, 420, 8)) << "the message";
  options.Capturing = -1;
}

TEST_F(ScreenshotTest, HelpScreensShowTheButtonLayoutAndTheHints) {
  const Picture layout = ShowState(kStateHelp, "help");
  EXPECT_TRUE(StartsAt(layout, 100, 50)) << "Button Layout:";
  for (int block : {100, 220}) {
    EXPECT_TRUE(StartsAt(layout, 140, block)) << "Player n:";
    EXPECT_TRUE(StartsAt(layout, 180, block + 30)) << "Up:";
    EXPECT_TRUE(StartsAt(layout, 180, block + 60)) << "Down:";
    EXPECT_TRUE(EndsAt(layout, 480, block + 30)) << "the up key";
    EXPECT_TRUE(EndsAt(layout, 480, block + 60)) << "the down key";
  }
  for (int line : {370, 400}) {
    EXPECT_TRUE(StartsAt(layout, 140, line));
    EXPECT_TRUE(EndsAt(layout, 480, line));
  }

  const Picture hints = ShowState(kStateHints, "hints");
  EXPECT_TRUE(StartsAt(hints, 70, 20)) << "Hints for Power-Ups:";
  EXPECT_TRUE(StartsAt(hints, 100, 70));
  EXPECT_TRUE(StartsAt(hints, 100, 100));
  for (int icon = 0; icon < 6; ++icon) {
    const int top = 145 + 50 * icon;
    EXPECT_GT(InkIn(hints, 100, top, 40, 40), 30) << "icon " << icon;
    EXPECT_EQ(InkIn(hints, 60, top, 36, 40), 0) << "icon " << icon << " stands at x 100";
    EXPECT_TRUE(StartsAt(hints, 150, top + 15)) << "hint " << icon;
  }
}

TEST_F(ScreenshotTest, HighScoreScreensShowTheTableAndTheNameBeingTyped) {
  const Picture table = ShowState(kStateHighScores, "highscores");
  EXPECT_TRUE(CentredAt(table, 320, 60, 20)) << "High Score";
  for (int row = 0; row < 10; ++row) {
    EXPECT_TRUE(StartsAt(table, 130, 150 + 30 * row)) << "name of row " << row;
    EXPECT_TRUE(EndsAt(table, 500, 150 + 30 * row)) << "score of row " << row;
  }

  Game().EntryPlayer = 1;
  Game().EntryName = "Karl";
  const Picture entry = ShowState(kStateNameEntry, "name_entry");
  EXPECT_TRUE(CentredAt(entry, 320, 120, 20)) << "Enter High Score";
  EXPECT_TRUE(CentredAt(entry, 320, 220, 12)) << "Player 1, your name please:";
  EXPECT_TRUE(CentredAt(entry, 320, 270, 12)) << "the name typed so far";
  Game().EntryName.clear();
  const Picture empty = ShowState(kStateNameEntry, "name_entry_empty");
  EXPECT_EQ(InkIn(empty, 0, 258, 640, 24), 0) << "an empty name shows nothing";
}

TEST_F(ScreenshotTest, PlayShowsTheBoardTheScoreThePaddlesAndThePause) {
  Game().NewGame();
  Play(150);
  for (const vec2& at : {vec2{-80, -60}, vec2{60, 90}, vec2{100, -120}}) {
    auto* crystal = static_cast<KAECrystal*>(Game().CreateEntity(kEntityCrystal));
    crystal->SetPosition(at);
    crystal->StartGrowth(20, 20, 0);
  }
  auto* powerUp = static_cast<KAEPowerUp*>(Game().CreateEntity(kEntityPowerUp));
  powerUp->SetKind(1);
  powerUp->SetPosition({-20, 40});
  Play(20);
  const Picture play = Shot("play");
  // The score "0:0" between x 300 and 340: the colon stands too close to the digits for a gap.
  EXPECT_GT(InkIn(play, 300, 22, 15, 16), 4) << "player 1's score, right-aligned at 315";
  EXPECT_GT(InkIn(play, 317, 22, 6, 16), 1) << "the colon at 320";
  EXPECT_GT(InkIn(play, 325, 22, 15, 16), 4) << "player 2's score, left-aligned at 325";
  EXPECT_EQ(InkIn(play, 290, 22, 8, 16), 0) << "nothing between player 1's name and score";
  for (int side : {-1, 1}) {
    const int x = 320 + side * 240;
    const int paddleY = 260 + static_cast<int>(Game().EntityAt(side < 0 ? 0 : 1)->Position.y);
    EXPECT_GT(InkIn(play, x - 10, paddleY - 35, 20, 70), 20) << "the paddle of side " << side;
  }
  EXPECT_EQ(InkIn(play, 0, 0, 38, 480), 0) << "the black bar on the left";
  EXPECT_EQ(InkIn(play, 602, 0, 38, 480), 0) << "the black bar on the right";

  Game().Paused = true;
  RenderScene();
  const Picture paused = Shot("paused");
  EXPECT_TRUE(CentredAt(paused, 320, 240, 14)) << "Game Paused";
  EXPECT_GT(InkIn(paused, 300, 22, 40, 16), 10) << "the score stays";
  Game().Paused = false;
}

// A still board (no time passes), drawn with and without each power-up effect.
TEST_F(ScreenshotTest, EachPowerUpEffectChangesTheBoard) {
  Game().NewGame();
  Play(150);
  Engine().Timer->SetFrameTime(0.0f);
  Scene().Blur->Strength = 0.0f;  // no ghosts from the ball's speed
  RenderScene();
  const Picture still = Shot("play_still");
  // The least share of the board each effect changes (measured: 3.7 %, 6 % and 75 %); the mosaic
  // changes only the edges of a mostly dark board, but turns it into flat blocks.
  const struct {
    float* Time;
    const char* Name;
    float MinChanged;
  } effects[] = {{&Game().MosaicTime, "effect_mosaic", 0.02f},
                 {&Game().SlowMotionTime, "effect_slowmotion", 0.03f},
                 {&Game().FlowerTime, "effect_flowers", 0.3f}};
  for (const auto& effect : effects) {
    SCOPED_TRACE(effect.Name);
    *effect.Time = 2.5f;
    RenderScene();
    const Picture shot = Shot(effect.Name);
    EXPECT_GT(ChangedShare(still, shot, 40, 80, 560, 360), effect.MinChanged);
    if (effect.Time == &Game().MosaicTime) {
      EXPECT_GT(FlatShare(shot, 40, 80, 560, 360), 0.9f) << "flat blocks";
      EXPECT_LT(FlatShare(still, 40, 80, 560, 360), 0.8f);
    }
    *effect.Time = 0.0f;
    Scene().Blur->Strength = 0.0f;  // slow motion leaves the blur's strength behind
    RenderScene();
    EXPECT_EQ(ChangedShare(still, Surface().Frame(), 40, 80, 560, 360), 0.0f) << "the effect is gone with its time";
  }
}

// Escape's question and the winner screen stand over the match the player was watching.
TEST_F(ScreenshotTest, QuestionAndWinnerShowOverTheMatch) {
  Game().NewGame();
  Play(150);
  Engine().Timer->SetFrameTime(0.0f);
  Scene().Blur->Strength = 0.0f;
  RenderScene();
  const Picture match = Shot("match_still");
  Game().ConfirmingQuit = true;
  RenderScene();
  EXPECT_GT(ChangedShare(match, Shot("quit_question"), 0, 0, 640, 480), 0.02f) << "the question is shown";
  Game().ConfirmingQuit = false;
  RenderScene();
  EXPECT_EQ(ChangedShare(match, Surface().Frame(), 0, 0, 640, 480), 0.0f) << "and gone once answered";

  Engine().Timer->SetFrameTime(0.02f);
  Game().Player1->Score = 10;
  Game().Player2->Score = 7;
  Game().Win(1);
  Play(60);
  EXPECT_GT(ChangedShare(match, Shot("winner"), 0, 0, 640, 480), 0.05f) << "the winner screen";
}

// With a pad connected the help, the name entry and a paused match show the pad's side of things.
TEST_F(ScreenshotTest, ScreensWithAPadDifferFromTheKeyboardOnes) {
  Game().EntryPlayer = 1;
  Game().EntryName = "KARL";
  const Picture help = ShowState(kStateHelp, "help_keyboard");
  const Picture entry = ShowState(kStateNameEntry, "name_entry_keyboard");
  KEXInput& input = *app()->Input;
  input.StartUp(nullptr, false, false, true);
  karom_test::VirtualPad pad;
  input.Poll();
  EXPECT_GT(ChangedShare(help, ShowState(kStateHelp, "help_pad"), 0, 0, 640, 480), 0.005f);
  Game().PickerCell = 11;
  EXPECT_GT(ChangedShare(entry, ShowState(kStateNameEntry, "name_entry_pad"), 0, 0, 640, 480), 0.005f)
      << "the letter picker";
  Game().NewGame();
  Game().Paused = true;
  Play(5);
  const Picture paused = Shot("paused_pad");
  Game().PadMissing = 1;
  Play(5);
  EXPECT_GT(ChangedShare(paused, Shot("pad_missing"), 0, 0, 640, 480), 0.005f) << "the missing pad is told";
}

// The busiest play frame of the render benchmark and the menu, with the shipped tint over them.
TEST_F(ScreenshotTest, BusiestFrameAndMenuUnderTheShippedTint) {
  app()->Ini->Color = {1.0f, 0.0f, 1.0f};
  Game().MenuItem = 1;
  Play(30);
  const Picture menu = ShowState(kStateMainMenu, "menu_tinted");
  EXPECT_EQ(MostGreen(menu), 0) << "the tint takes all green";
  EXPECT_GT(InkIn(menu, 240, 317, 40, 16), 10) << "the items stay, in magenta";
  KMRandom::SetSeed(20261213);  // the board does not follow what the menu drew
  Game().NewGame();
  Play(150);
  karom_test::SetUpBusiestFrame(Game());
  for (int frame = 0; frame < 20; ++frame) {
    Scene().Blur->SetStrength(1.0f);
    RenderScene();
  }
  const Picture busiest = Shot("busiest");
  EXPECT_EQ(MostGreen(busiest), 0) << "the tint takes all green";
  EXPECT_GT(FlatShare(busiest, 40, 80, 560, 360), 0.5f) << "the mosaic's blocks";
}

}  // namespace
