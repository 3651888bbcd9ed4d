// Replays: a recorded match, local or online, plays again to its final state; the file survives a cut
// and is refused, with its reason, when it cannot be played; the replays folder lists, keeps, deletes
// and prunes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "game/app_game_player.h"
#include "game/app_game_replay.h"
#include "game/app_game_replay_library.h"
#include "game/app_game_replay_playback.h"
#include "game/app_game_rollback.h"
#include "game/app_game_state.h"
#include "tests/game/game_fixture.h"
#include "tests/game/step_inputs.h"

namespace karom_test {
namespace {

namespace fs = std::filesystem;

// A side that swings up and down, so that its drive changes from frame to frame.
float SwingingDrive(int32_t side, void* context) {
  // The frame count lives in the caller and goes up on every call. Side 1 gives 1.0 for frames
  // 0–36, -0.6 for frames 37–73, and so on; every other side gives a constant 0.3.
  const int32_t frame = (*static_cast<int32_t*>(context))++;
  return side == 1 ? ((frame / 37) % 2 == 0 ? 1.0f : -0.6f) : 0.3f;
}

// Plays the replay on the given game. It returns false if Begin refuses, otherwise it steps until
// Step returns false and then compares the result with the recording. The error text is discarded.
bool PlaysToItsChecksum(const KAGReplay& replay, KAGame& game) {
  KAGReplayPlayback playback(game, replay);
  std::string error;
  if (!playback.Begin(error)) return false;
  while (playback.Step()) {
  }
  return playback.MatchesRecording();
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class ReplayTest : public GameTest {
 protected:
  // A local match of varied frames: a side taken over after 3 s, a visit to the help screen during a
  // serve, a pause, slow frames; ended by the player.
  void PlayLocalMatch(float seconds) {
    // frame is a local passed by pointer, so the drive source is reset before returning, while
    // frame still exists.
    int32_t frame = 0;
    Game().SetDriveSource(SwingingDrive, &frame);
    Game().NewGame();
    // A fixed seed makes the frame times the same on every run.
    std::mt19937 frames(5);
    float played = 0.0f;
    bool tookOver = false, visitedHelp = false;
    while (played < seconds) {
      // When the first draw is a multiple of 200, the frame is a slow 0.07 s. Otherwise a second
      // draw gives 4 to 23.9 ms, for example draw 50 gives 0.009 s. played adds up the unscaled
      // time.
      const float raw = frames() % 200 == 0 ? 0.07f : 0.004f + 0.0001f * static_cast<float>(frames() % 200);
      SetFrameTime(raw * Engine().Timer->TimeScale);
      // Joining player 1 once, after 3 s, gives a replay whose count of humans changes during the
      // match.
      if (!tookOver && played > 3.0f) {
        Game().GetPlayer(1)->Join();
        tookOver = true;
      }
      // The help visit happens only during a serve. PreviousState returns to that serve, then ten
      // paused frames follow.
      if (!visitedHelp && played > 5.0f && Game().GetState() == kStateServe) {
        Game().SetState(kStateHelp);
        Frame(10);
        Game().SetState(Game().PreviousState);
        Game().Paused = true;
        Frame(10);
        Game().Paused = false;
        visitedHelp = true;
      }
      Frame();
      played += raw;
    }
    Game().Paused = true;  // ended from the pause
    Game().EndMatch();
    Game().SetDriveSource(nullptr, nullptr);
    // An ASSERT in a void helper only ends the helper; the calling test goes on.
    ASSERT_TRUE(visitedHelp);
  }
};

TEST_F(ReplayTest, ALocalMatchPlaysAgainToItsFinalStateAndADifferentInputDoesNot) {
  PlayLocalMatch(40.0f);
  const KAGReplay& recorded = Game().Recorder().Replay();
  ASSERT_TRUE(recorded.Ended);
  EXPECT_EQ(recorded.Humans, 0);
  EXPECT_EQ(recorded.FinalHumans, 1) << "the left side was taken over";
  EXPECT_TRUE(std::any_of(recorded.Steps.begin(), recorded.Steps.end(), [](const KAGReplayStep& s) { return s.Restamped; }))
      << "the help screen restarted the serve's clock";

  KAGReplay read;
  const std::vector<uint8_t> bytes = WriteReplay(recorded);
  ASSERT_TRUE(ReadReplay(bytes.data(), bytes.size(), read).Ok());
  EXPECT_EQ(read.Steps.size(), recorded.Steps.size());
  // A second game given the same settings must reach the same checksum as the game that recorded.
  KAGame other(&App());
  other.SetSettings(&Settings());
  EXPECT_TRUE(PlaysToItsChecksum(read, other));
  EXPECT_TRUE(PlaysToItsChecksum(read, Game())) << "the game that recorded it plays it as well";

  // The left side steers the other way from the middle on.
  KAGReplay altered = read;
  // Negating the drive from the middle step onward changes the inputs, so the final checksum must
  // differ.
  for (size_t i = altered.Steps.size() / 2; i < altered.Steps.size(); ++i) {
    altered.Steps[i].Drive[0] = static_cast<int8_t>(-altered.Steps[i].Drive[0]);
  }
  EXPECT_FALSE(PlaysToItsChecksum(altered, other));
  // The settings pointer is cleared before other goes out of scope.
  other.SetSettings(nullptr);
}

// Two machines in one process; each side's inputs reach the other 2 to 9 steps late, and halfway the
// joiner takes the host's state, as after a difference of their checksums.
TEST_F(ReplayTest, BothSidesOfAnOnlineMatchWithRollbacksPlayAgain) {
  constexpr int32_t kSteps = 2000;
  const auto inputs = SeededInputs(kSteps, 9);
  KAGame host(&App()), joiner(&App());
  // The seeds differ, but the joiner then loads the host's saved state, so both begin identical.
  host.NewSteppedGame(777);
  joiner.NewSteppedGame(0);
  KAGStateBuffer start;
  SaveGameState(host, start);
  ASSERT_TRUE(LoadGameState(joiner, start));
  KAGRollback hostSide(host, 1), joinerSide(joiner, 2);
  hostSide.Begin(0);
  joinerSide.Begin(0);
  host.BeginOnlineRecording(0, 1);
  joiner.BeginOnlineRecording(0, 2);
  std::mt19937 random(3);
  int32_t rollbacks = 0;
  bool resynced = false;
  for (int32_t now = 0; hostSide.NextStep() < kSteps || joinerSide.NextStep() < kSteps; ++now) {
    // A step inside the window from now-9 to now-2 is delivered when the random lag of 2 to 9
    // matches, and always at lag 9. Each step therefore arrives 2 to 9 steps late and may arrive
    // more than once; for example, at now=20 step 11 is always sent.
    for (int32_t step = std::max(0, now - 9); step <= now - 2 && step < kSteps; ++step) {
      if (static_cast<int32_t>(random() % 8) + 2 != now - step && step != now - 9) continue;
      // Each side receives the other side's drive: the host gets index 1 and the joiner gets index
      // 0.
      hostSide.AddRemoteInput(step, inputs[static_cast<size_t>(step)].Drive[1]);
      joinerSide.AddRemoteInput(step, inputs[static_cast<size_t>(step)].Drive[0]);
    }
    // Each side first settles, which counts as a rollback if any steps were resimulated, then sets
    // its local input and advances when allowed. A finished side skips this.
    for (auto [rollback, side] : {std::pair{&hostSide, 0}, std::pair{&joinerSide, 1}}) {
      rollback->Settle();
      rollbacks += rollback->LastResimulated() > 0;
      const int32_t step = rollback->NextStep();
      if (step >= kSteps) continue;
      rollback->SetLocalInput(step, inputs[static_cast<size_t>(step)].Drive[side]);
      if (rollback->CanAdvance()) rollback->Advance();
    }
    const int32_t settled = hostSide.LatestFinalStep();
    // Only once, and once the host holds a final state past the halfway step, the joiner takes
    // that state.
    if (!resynced && settled > kSteps / 2 && hostSide.FinalState(settled) != nullptr) {
      const KAGStateBuffer* state = hostSide.FinalState(settled);
      resynced = joinerSide.Resync(settled, state->Data(), state->Size());
    }
  }
  // Every input is delivered again after the loop, so that both sides settle every step before
  // their recordings are finished.
  for (int32_t step = 0; step < kSteps; ++step) {
    hostSide.AddRemoteInput(step, inputs[static_cast<size_t>(step)].Drive[1]);
    joinerSide.AddRemoteInput(step, inputs[static_cast<size_t>(step)].Drive[0]);
  }
  hostSide.Settle();
  joinerSide.Settle();
  host.FinishRecording();
  joiner.FinishRecording();
  EXPECT_GT(rollbacks, 50);
  EXPECT_TRUE(resynced);
  // The single resync puts exactly one state into the joiner's recording.
  EXPECT_EQ(joiner.Recorder().Replay().States.size(), 1u);

  KAGame viewer(&App());
  for (const KAGame* side : {&host, &joiner}) {
    const KAGReplay& replay = side->Recorder().Replay();
    EXPECT_EQ(replay.Steps.size(), static_cast<size_t>(kSteps));
    const std::vector<uint8_t> bytes = WriteReplay(replay);
    KAGReplay read;
    ASSERT_TRUE(ReadReplay(bytes.data(), bytes.size(), read).Ok());
    EXPECT_TRUE(PlaysToItsChecksum(read, viewer)) << "side " << replay.LocalSide;
  }
}

TEST_F(ReplayTest, ACutFileReadsUpToItsLastWholeChunkAndADamagedOneIsRefusedWithItsReason) {
  PlayLocalMatch(40.0f);
  KAGReplay good = Game().Recorder().Replay();
  const std::vector<uint8_t> whole = WriteReplay(good);  // chunks of 1000 steps
  ASSERT_GT(good.Steps.size(), 2000u);

  KAGReplay read;
  // Cut in the middle of the third chunk: two whole chunks are left.
  std::vector<uint8_t> cut(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(whole.size() / 4));
  KAGReplayReadResult result = ReadReplay(cut.data(), cut.size(), read);
  ASSERT_TRUE(result.Ok()) << result.Reason;
  EXPECT_TRUE(result.Cut);
  EXPECT_FALSE(read.Ended);
  // Reading keeps only whole chunks, so the step count stays a multiple of 1000.
  EXPECT_EQ(read.Steps.size() % 1000, 0u);
  EXPECT_GT(read.Steps.size(), 0u);

  // Writes a changed copy afresh, so its checks are consistent and only the changed field can
  // cause the refusal.
  const auto withHeader = [&good](auto change) {
    KAGReplay other = good;
    change(other);
    return WriteReplay(other);
  };
  // Copies the good bytes and toggles one bit at the given offset.
  const auto flipped = [&whole](size_t at) {
    std::vector<uint8_t> bytes = whole;
    bytes[at] ^= 0x40;
    return bytes;
  };
  std::vector<uint8_t> trailing = whole;
  trailing.push_back(0);
  std::vector<uint8_t> otherFormat = whole;
  otherFormat[8] = 9;
  struct TCase {
    const char* What;
    std::vector<uint8_t> Bytes;
    KAGReplayRefusal Refusal;
    const char* Reason;
  };
  // Each case pairs a refusal kind with a piece of text that its reason must contain.
  const TCase cases[] = {
      {"empty", {}, KAGReplayRefusal::NotAReplay, "not a replay"},
      {"another file", std::vector<uint8_t>(whole.size(), 'x'), KAGReplayRefusal::NotAReplay, "not a replay"},
      {"cut in its header", std::vector<uint8_t>(whole.begin(), whole.begin() + 30), KAGReplayRefusal::Damaged, "damaged"},
      {"a flipped header byte", flipped(20), KAGReplayRefusal::Damaged, "header"},
      {"a flipped step byte", flipped(whole.size() / 2), KAGReplayRefusal::Damaged, "chunk"},
      {"a flipped result byte", flipped(whole.size() - 6), KAGReplayRefusal::Damaged, "result"},
      {"bytes after its end", trailing, KAGReplayRefusal::Damaged, "end"},
      {"another format", otherFormat, KAGReplayRefusal::OtherFormat, "file format"},
      {"another version", withHeader([](KAGReplay& r) { r.Version = "0.0.1"; }), KAGReplayRefusal::OtherVersion,
       "made by Karom 0.0.1"},
      {"another simulation", withHeader([](KAGReplay& r) { r.Simulation = 99; }), KAGReplayRefusal::OtherRules,
       "simulation 99"},
      {"a difficulty unknown", withHeader([](KAGReplay& r) { r.Rules.Match.Difficulty = static_cast<KADifficulty>(7); }),
       KAGReplayRefusal::OtherRules, "rules"},
      {"a speed that is no number", withHeader([](KAGReplay& r) { r.Rules.BallStartSpeed = std::nanf(""); }),
       KAGReplayRefusal::OtherRules, "rules"},
  };
  for (const TCase& c : cases) {
    // Names the failing case. The same read object is reused for every case.
    SCOPED_TRACE(c.What);
    result = ReadReplay(c.Bytes.data(), c.Bytes.size(), read);
    EXPECT_EQ(result.Refusal, c.Refusal);
    EXPECT_NE(result.Reason.find(c.Reason), std::string::npos) << result.Reason;
  }
}

TEST_F(ReplayTest, EveryMatchIsWrittenAsItGoesAndPutInPlaceWhenItEnds) {
  const std::string folder = Root() + "replays/";
  Game().SetReplayFolder(folder);
  Game().NewGame();
  Seconds(12.0f);
  // While the match goes, its part holds the chunks so far: a crash would leave them.
  std::vector<fs::path> parts;
  // The folder must hold exactly one file while the match runs.
  for (const auto& entry : fs::directory_iterator(folder)) parts.push_back(entry.path());
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].extension(), ".part");
  KAGReplay sofar;
  const std::vector<uint8_t> bytes = ReadBytes(parts[0].string());
  KAGReplayReadResult read = ReadReplay(bytes.data(), bytes.size(), sofar);
  ASSERT_TRUE(read.Ok()) << read.Reason;
  EXPECT_TRUE(read.Cut);
  EXPECT_GE(sofar.Seconds(), KAGReplayRecorder::kChunkSeconds);

  // Ending the match puts the file in place, removes the part, and names the file after both
  // sides, with the space in each CPU name written as '-'.
  Game().EndMatch();
  const std::string path = Game().LastReplay();
  ASSERT_FALSE(path.empty());
  EXPECT_FALSE(fs::exists(parts[0]));
  EXPECT_NE(path.find("_CPU-1_vs_CPU-2_"), std::string::npos) << path;
  KAGReplay kept;
  ASSERT_TRUE(ReadReplayFile(path, kept).Ok());
  EXPECT_TRUE(kept.Ended);
  KAGame viewer(&App());
  EXPECT_TRUE(PlaysToItsChecksum(kept, viewer));

  // Too short to keep.
  Game().NewGame();
  Seconds(3.0f);
  Game().EndMatch();
  // The short match leaves LastReplay unchanged, and the folder still holds only one file, so its
  // part was removed as well.
  EXPECT_EQ(Game().LastReplay(), path);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 1u);
}

TEST_F(ReplayTest, TheFolderListsNewestFirstKeepsDeletesAndPrunesAllButTheKept) {
  const KAGReplayLibrary library(Root() + "replays");
  fs::create_directories(library.Folder());
  KAGReplay replay;
  replay.Names[0] = "Zoë";
  replay.Names[1] = "CPU/2";
  // 600 steps of 100 ticks each read back as 6.0 seconds below.
  replay.Steps.assign(600, KAGReplayStep{.Ticks = 100});
  replay.Ended = true;
  const auto write = [&](int64_t time, int32_t score) {
    replay.StartTime = time;
    replay.Score[0] = score;
    const std::string path = library.NewPathFor(replay);
    const std::vector<uint8_t> bytes = WriteReplay(replay);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  };
  // The oldest replay is kept before the others are written. SetKept hands back a new path, the
  // one checked after pruning.
  const std::string oldest = write(1'000'000, 3);
  std::string kept;
  std::string error;
  ASSERT_TRUE(library.SetKept(oldest, true, kept, error)) << error;
  // 51 more replays follow, each 60 s later, with a first score of i % 10.
  for (int32_t i = 1; i <= 51; ++i) write(1'000'000 + i * 60, i % 10);
  std::ofstream(library.Folder() + "junk" + KAGReplayLibrary::kExtension) << "not one";

  std::vector<KAGReplayLibrary::TEntry> entries = library.List();
  // 53 entries: the kept one, the 51 later ones, and the junk file.
  ASSERT_EQ(entries.size(), 53u);
  EXPECT_EQ(entries[0].StartTime, 1'000'000 + 51 * 60);
  // Trace: the newest replay has a first score of 51 % 10 = 1. The slash in "CPU/2" becomes '-',
  // and the accented letter becomes "--".
  EXPECT_NE(entries[0].FileName.find("_Zo--_vs_CPU-2_1-0"), std::string::npos) << entries[0].FileName;
  EXPECT_EQ(entries[0].Names[0], "Zoë");
  EXPECT_NEAR(entries[0].Seconds, 6.0, 1e-9);
  EXPECT_EQ(entries.back().Refusal, KAGReplayRefusal::NotAReplay) << "the junk sorts last, with its reason";

  // Beyond the newest 50 lie the oldest unkept replay, the kept one and the junk. The kept one is
  // spared, so 2 are removed.
  EXPECT_EQ(library.Prune(), 2) << "the oldest two beyond the newest 50 (the junk among them)";
  entries = library.List();
  EXPECT_EQ(entries.size(), 51u);
  EXPECT_TRUE(entries.back().Kept);
  EXPECT_EQ(entries.back().Path, kept);

  std::string unkept;
  // Unkeeping also hands back a new path, and that path is the one deleted. After the delete 50
  // entries remain, and deleting it a second time fails.
  ASSERT_TRUE(library.SetKept(kept, false, unkept, error)) << error;
  ASSERT_TRUE(library.Delete(unkept, error)) << error;
  EXPECT_EQ(library.List().size(), 50u);
  EXPECT_FALSE(library.Delete(unkept, error));
}

}  // namespace
}  // namespace karom_test
