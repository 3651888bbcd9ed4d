// The replays screen and the viewer on real replay files, driven by key presses through the real input
// manager: the list, keeping and deleting, the speeds, the pause, seeking, and refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/app_game_replay_library.h"
#include "game/app_game_replay_playback.h"
#include "game/app_game_replay_viewer.h"
#include "game/app_game_replays_screen.h"
#include "game/app_game_state.h"
#include "tests/game/game_fixture.h"
#include "tests/game/replay_files.h"
#include "tests/support/virtual_pad.h"

namespace {

namespace fs = std::filesystem;
using karom_test::TReplayFile;
namespace key = karom_test::key;
// Key codes that SetUp binds to the keep and delete actions in the "Menu" group; the tests tap
// these same codes to trigger those actions.
constexpr uint8_t kK = 37, kDelete = 211;

// Every test starts with an empty replay folder and keyboard input running through the real input
// manager, so a Tap reaches the screens exactly as a key press would.
class ReplayViewerTest : public karom_test::GameTest {
 protected:
  // The base SetUp must run first, since StartKeyboard and AddAction both use the game's input
  // manager. The folder is created here so Write can put files in it before any screen lists them.
  void SetUp() override {
    GameTest::SetUp();
    StartKeyboard(withPads_);
    App().Input->AddAction(kReplayKeepAction, "Menu", kK);
    App().Input->AddAction(kReplayDeleteAction, "Menu", kDelete);
    fs::create_directories(Folder());
  }
  std::string Folder() { return Game().ReplayLibrary().Folder(); }
  // Paths are built by appending the name and extension straight onto Folder(). A default
  // TReplayFile writes whatever synthetic replay the helper makes from its defaults.
  std::string Write(const std::string& name, const TReplayFile& file = {}) {
    const std::string path = Folder() + name + KAGReplayLibrary::kExtension;
    karom_test::WriteReplayFile(path, file);
    return path;
  }
  // Returns the game's viewer after WatchReplay, so callers hold a reference into the game. Any
  // refusal reason is printed with the failed expectation.
  KAGReplayViewer& Watch(const std::string& path) {
    std::string error;
    EXPECT_TRUE(Game().WatchReplay(path, error)) << error;
    return *Game().Viewer;
  }
  // Checksum of the whole saved game state. Two runs that reach the same step must give equal
  // values, which is how a seek is compared with a straight run.
  uint32_t Checksum() {
    KAGStateBuffer state;
    SaveGameState(Game(), state);
    return state.Checksum();
  }
  void OpenList() {
    Game().SetState(kStateReplays);
    Game().ReplaysScreen->Open();
    Seconds(0.2f);  // the screen takes input from here on
  }

  // Read by SetUp. A derived fixture must set it in its constructor, because the constructor runs
  // before SetUp.
  bool withPads_ = false;
};

class ReplayPadTest : public ReplayViewerTest {
 protected:
  ReplayPadTest() { withPads_ = true; }
  void TearDown() override {
    pad_.reset();  // before the input manager closes the joystick layer
    ReplayViewerTest::TearDown();
  }
  // The button is held for one frame and released on the next, so the input manager sees a full
  // press and release.
  void Press(SDL_GameControllerButton button) {
    pad_->SetButton(button, true);
    Frame();
    pad_->SetButton(button, false);
    Frame();
  }
  // Created inside the test body, after SetUp has started the input manager with pads enabled.
  std::unique_ptr<karom_test::VirtualPad> pad_;
};

TEST_F(ReplayViewerTest, SpeedKeysRunTheMatchAtHalfDoubleAndFourTimesAndThePauseHoldsIt) {
  const std::string path = Write("speeds");
  const struct {
    std::vector<uint8_t> Keys;
    float Speed;
    bool Paused;
    int Steps;  // in 100 frames of 0.01 s
  } cases[] = {
      {{}, 1.0f, false, 100},
      {{key::kDown}, 0.5f, false, 50},
      {{key::kDown, key::kDown}, 0.5f, false, 50},  // held at the slowest
      {{key::kUp}, 2.0f, false, 200},
      {{key::kUp, key::kUp}, 4.0f, false, 400},
      {{key::kUp, key::kUp, key::kUp}, 4.0f, false, 400},  // held at the fastest
      {{key::kP}, 1.0f, true, 0},
      {{key::kP, key::kP}, 1.0f, false, 100},
      {{key::kReturn}, 1.0f, true, 0},  // Return and Space pause too
  };
  // Each case opens the replay afresh. 100 frames of 0.01 s give 100 steps at speed 1, so at speed
  // 0.5 they give 50 and at speed 4 they give 400.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Keys));
    KAGReplayViewer& viewer = Watch(path);
    for (uint8_t pressed : c.Keys) Tap(pressed);
    EXPECT_EQ(viewer.Speed(), c.Speed);
    EXPECT_EQ(viewer.Paused, c.Paused);
    // Read after the taps, because each tap advances frames of its own.
    const int32_t from = viewer.Step();
    Frame(100);
    // A tolerance of one step absorbs rounding as fractional steps carry over between frames.
    EXPECT_NEAR(viewer.Step() - from, c.Steps, 1);
    // Escape must leave the viewer and return to the list; otherwise the next case's Watch would
    // start from a different state.
    Tap(key::kEscape);
    EXPECT_FALSE(Game().Watching());
    EXPECT_EQ(Game().State, kStateReplays);
  }
}

// The replay is 25 s long. After the four presses the clock is near 0.08 s, so the next Left
// clamps at 0. Three Rights then reach 10, 20 and the clamped end at 25.
TEST_F(ReplayViewerTest, ArrowKeysSeekTenSecondsAndStopAtBothEnds) {
  KAGReplayViewer& viewer = Watch(Write("seeks", {.Seconds = 25.0}));
  // Each press moves the clock by 10 s; the two frames of a tap add their 0.02 s.
  const struct {
    uint8_t Key;
    double Moved;
  } presses[] = {{key::kRight, 10.0}, {key::kRight, 10.0}, {key::kLeft, -10.0}, {key::kLeft, -10.0}};
  for (const auto& press : presses) {
    const double before = viewer.Clock();
    Tap(press.Key);
    EXPECT_NEAR(viewer.Clock() - before, press.Moved + 0.02, 0.011);
  }
  Tap(key::kLeft);
  EXPECT_LT(viewer.Clock(), 0.03) << "held at the start";
  Tap(key::kRight);
  Tap(key::kRight);
  Tap(key::kRight);
  EXPECT_TRUE(viewer.Ended()) << "held at the end";
  // Being at the end means the step index equals the step count.
  EXPECT_EQ(viewer.Step(), viewer.StepCount());
  // At the end the match stands still; a seek back plays on from there.
  Frame(10);
  EXPECT_EQ(viewer.Step(), viewer.StepCount());
  Tap(key::kLeft);
  EXPECT_FALSE(viewer.Ended());
  // From the end at 25 s, a seek back of 10 s gives 15 s; the tap's two frames add 0.02 s.
  EXPECT_NEAR(viewer.Clock(), 15.0, 0.03);
}

// The state a seek back lands on is the state of a straight run to that step, also once the saved
// states have been thinned out in a long match.
TEST_F(ReplayViewerTest, ASeekBackLandsOnTheStateOfAStraightRunToThatStep) {
  // The 720 s case starts at step 70000, which is long enough for the saved states to be thinned
  // under kMostSavedStates. The 40 s case starts at step 3000.
  const struct {
    double Seconds;
    int32_t From;
  } cases[] = {{40.0, 3000}, {720.0, 70000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Seconds);
    const std::string path = Write("long", {.Seconds = c.Seconds});
    KAGReplayViewer& viewer = Watch(path);
    viewer.GoToStep(c.From);
    EXPECT_LE(viewer.SavedStates(), KAGReplayViewer::kMostSavedStates);
    const double before = viewer.Clock();
    viewer.Seek(-KAGReplayViewer::kSeekSeconds);
    EXPECT_NEAR(before - viewer.Clock(), 10.0, 0.011);
    const int32_t landed = viewer.Step();
    // Taken before the second Watch, which replaces the viewer and the game's state.
    const uint32_t seeked = Checksum();

    KAGReplayViewer& straight = Watch(path);
    straight.GoToStep(landed);
    EXPECT_EQ(straight.Step(), landed);
    EXPECT_EQ(Checksum(), seeked);
    Tap(key::kEscape);
  }
}

// Four refusals: a file from another version, a valid replay cut to 12 bytes, 300 identical bytes,
// and a path that does not exist.
TEST_F(ReplayViewerTest, AReplayThatCannotBePlayedIsRefusedWithItsReasonAndNothingPlays) {
  const std::string other = Write("other version", {.Version = "0.9.0.0"});
  const std::string cut = Folder() + "cut" + KAGReplayLibrary::kExtension;
  std::vector<uint8_t> bytes = WriteReplay(karom_test::SyntheticReplay({}));
  bytes.resize(12);
  karom_test::WriteBytes(cut, bytes);
  const std::string noise = Folder() + "noise" + KAGReplayLibrary::kExtension;
  karom_test::WriteBytes(noise, std::vector<uint8_t>(300, 0x5a));
  for (const std::string& path : {other, cut, noise, Folder() + "missing.karomreplay"}) {
    SCOPED_TRACE(path);
    OpenList();
    Game().OpenReplay(path);
    EXPECT_FALSE(Game().Watching());
    EXPECT_EQ(Game().State, kStateReplays);
    EXPECT_FALSE(Game().ReplaysScreen->Message.empty());
    // No player is created, which shows that no match was set up for a refused file.
    EXPECT_EQ(Game().Player1, nullptr);
  }
}

TEST_F(ReplayViewerTest, TheListShowsNewestFirstAndKeepsDeletesAndPlaysTheChosenReplay) {
  Write("older", {.Names = {"Ada", "Bo"}, .Score = {3, 1}, .StartTime = 1797098400});
  Write("newer", {.Seconds = 65.0, .Names = {"Player 1", "A name far too long"}, .Score = {0, 5}});
  karom_test::WriteBytes(Folder() + "broken" + KAGReplayLibrary::kExtension, std::vector<uint8_t>(40, 1));
  OpenList();
  const KAGReplaysScreen& screen = *Game().ReplaysScreen;
  ASSERT_EQ(screen.Rows().size(), 3u);
  const TReplayRow& newest = screen.Rows()[0];
  // "A name far too long" is cut to nine characters plus "...".
  EXPECT_EQ(newest.Title, "Player 1 vs A name fa...");
  EXPECT_EQ(newest.Score, "0 : 5");
  // 65 seconds is shown as 1:05.
  EXPECT_NE(newest.Details.find("1:05"), std::string::npos) << newest.Details;
  EXPECT_EQ(screen.Rows()[1].Title, "Ada vs Bo");
  EXPECT_NE(screen.Rows()[1].Details.find("2026-12-1"), std::string::npos) << screen.Rows()[1].Details;
  const TReplayRow broken = screen.Rows()[2];  // a copy: keeping and deleting below rebuild the rows
  EXPECT_FALSE(broken.Playable);
  EXPECT_EQ(broken.Details.rfind("Cannot be played: ", 0), 0u) << broken.Details;

  // Keeping renames the file; a second press lets it go again.
  Tap(key::kDown);
  // The Down before this moved the cursor to row 1, the "older" replay.
  Tap(kK);
  ASSERT_TRUE(screen.Chosen()->Kept);
  EXPECT_TRUE(fs::exists(Folder() + "older" + KAGReplayLibrary::kKeptExtension));
  Tap(kK);
  EXPECT_FALSE(screen.Chosen()->Kept);
  EXPECT_TRUE(fs::exists(Folder() + "older" + KAGReplayLibrary::kExtension));

  // Delete asks first: Escape keeps the file, Return deletes it and the cursor stays in place.
  Tap(kDelete);
  EXPECT_TRUE(screen.ConfirmingDelete);
  Tap(key::kEscape);
  EXPECT_FALSE(screen.ConfirmingDelete);
  EXPECT_EQ(Game().State, kStateReplays);
  EXPECT_TRUE(fs::exists(Folder() + "older" + KAGReplayLibrary::kExtension));
  Tap(kDelete);
  Tap(key::kReturn);
  EXPECT_FALSE(fs::exists(Folder() + "older" + KAGReplayLibrary::kExtension));
  ASSERT_EQ(screen.Rows().size(), 2u);
  // Two of the three rows remain, and Item keeps its index 1, which now points at the broken row.
  EXPECT_EQ(screen.Item, 1);

  // The broken file is not played: its reason shows.
  Tap(key::kReturn);
  EXPECT_FALSE(Game().Watching());
  EXPECT_EQ(screen.Message, broken.Details);

  // Row 0 is the playable "newer" replay.
  Tap(key::kUp);
  Tap(key::kReturn);
  ASSERT_TRUE(Game().Watching());
  EXPECT_EQ(Game().Viewer->Path(), screen.Rows()[0].Path);
  EXPECT_TRUE(Game().State == kStateServe || Game().State == kStatePlay);
  Tap(key::kEscape);
  EXPECT_EQ(Game().State, kStateReplays);
  Seconds(0.2f);  // the list takes input again from here on
  Tap(key::kEscape);
  // Leaving the list returns to the main menu with its Replays item selected.
  EXPECT_EQ(Game().State, kStateMainMenu);
  EXPECT_EQ(Game().MenuItem, kMenuReplays);
}

TEST_F(ReplayViewerTest, TheViewerKeepsAndDeletesItsReplay) {
  const std::string path = Write("watched");
  OpenList();
  KAGReplayViewer& viewer = Watch(path);
  Tap(kK);
  EXPECT_TRUE(viewer.Kept());
  EXPECT_TRUE(fs::exists(Folder() + "watched" + KAGReplayLibrary::kKeptExtension));
  Tap(kDelete);
  EXPECT_TRUE(viewer.ConfirmingDelete);
  const int32_t step = viewer.Step();
  // Ten frames pass while the delete question is open.
  Frame(10);
  EXPECT_EQ(viewer.Step(), step) << "the match waits for the answer";
  Tap(key::kReturn);
  EXPECT_FALSE(Game().Watching());
  EXPECT_EQ(Game().State, kStateReplays);
  // The folder is empty because the delete also removed the kept file, which carries the kept
  // extension.
  EXPECT_TRUE(fs::is_empty(Folder()));
  EXPECT_EQ(Game().ReplaysScreen->Message, "Deleted");
}

TEST_F(ReplayPadTest, APadKeepsDeletesPlaysPausesSeeksAndGoesBack) {
  const std::string path = Write("padded", {.Seconds = 30.0});
  // The pad is plugged in after SetUp. One frame lets the input manager see it before the list
  // opens.
  pad_ = std::make_unique<karom_test::VirtualPad>(karom_test::VirtualPad::kPad);
  Frame();
  OpenList();
  const KAGReplaysScreen& screen = *Game().ReplaysScreen;
  // Buttons on the list: X keeps, Y asks to delete, B answers no, and A plays.
  Press(SDL_CONTROLLER_BUTTON_X);
  EXPECT_TRUE(screen.Chosen()->Kept);
  Press(SDL_CONTROLLER_BUTTON_Y);
  EXPECT_TRUE(screen.ConfirmingDelete);
  Press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_FALSE(screen.ConfirmingDelete);
  EXPECT_EQ(Game().State, kStateReplays);
  Press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(Game().Watching());
  KAGReplayViewer& viewer = *Game().Viewer;
  Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(viewer.Speed(), 2.0f);
  const double before = viewer.Clock();
  Press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  // The value is greater than 10 rather than near it, because the press's two frames add play time
  // at double speed on top of the 10 s seek.
  EXPECT_GT(viewer.Clock() - before, 10.0);
  Press(SDL_CONTROLLER_BUTTON_START);
  EXPECT_TRUE(viewer.Paused);
  // B leaves the viewer and returns to the list.
  Press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_FALSE(Game().Watching());
  EXPECT_EQ(Game().State, kStateReplays);
}

TEST_F(ReplayViewerTest, AReplayEmptyFolderListsNothing) {
  OpenList();
  EXPECT_TRUE(Game().ReplaysScreen->Rows().empty());
  EXPECT_EQ(Game().ReplaysScreen->Chosen(), nullptr);
  // With no rows, Return plays nothing and the delete key opens no question.
  Tap(key::kReturn);
  Tap(kDelete);
  EXPECT_FALSE(Game().ReplaysScreen->ConfirmingDelete);
  EXPECT_FALSE(Game().Watching());
}

}  // namespace
