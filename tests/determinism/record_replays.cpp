// Records the replays of tests/fixtures/replays from seeded matches played headless through the game's
// own frame and recording: the computer at each difficulty, a scripted player against the computer to
// a score limit, a scripted player taking a side over mid-match (with a pause and a visit to the help
// screen), a long match through every power-up, and an online match whose late inputs roll back. The
// test command plays every file again ("karom --replay FILE --verify").
//
//   karom_record_replays FOLDER              the corpus
//   karom_record_replays --fuzz-seeds FOLDER short replays for the fuzz target (its version is "fuzz")
//
// Prints what each match went through; fails when a match misses what it is there for.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/math/math_random.h"
#include "game/app_entity_ball.h"
#include "game/app_entity_paddle.h"
#include "game/app_entity_powerup.h"
#include "game/app_game_main.h"
#include "game/app_game_player.h"
#include "game/app_game_replay.h"
#include "game/app_game_rollback.h"
#include "game/app_game_state.h"

namespace {

// Settings held in memory for a headless match. MatchSettings hands back the Match part of
// options_, so edits made through Mutable() before NewGame are what the game reads; gameplay and
// picture settings stay at their defaults.
class PlainSettings : public KAGameSettings {
 public:
  const TMatchSettings& MatchSettings() const override { return options_.Match; }
  const TGameplaySettings& Gameplay() const override { return gameplay_; }
  const TPictureSettings& Picture() const override { return picture_; }
  const TOptions& Options() const override { return options_; }
  void ChangeOptions(const TOptions& options) override { options_ = options; }
  TOptions& Mutable() { return options_; }

 private:
  TGameplaySettings gameplay_;
  TPictureSettings picture_;
  TOptions options_;
};

// Scans entity slots 0 through LastEntity inclusive and returns the first of the given kind, or
// nullptr if there is none. A player of 0 or more also filters by paddle owner, which casts to
// KAEPaddle, so a player is only passed together with kEntityPaddle.
const KAEntity* FirstOf(const KAGame& game, int32_t kind, int32_t player = -1) {
  for (int32_t i = 0; i <= game.LastEntity(); ++i) {
    const KAEntity* entity = game.EntityAt(i);
    if (entity->Kind != kind) continue;
    if (player < 0 || static_cast<const KAEPaddle*>(entity)->Player == player) return entity;
  }
  return nullptr;
}

// Follows the ball while it comes towards its side, off by an error that changes with every approach.
class ScriptedSide {
 public:
  ScriptedSide(int32_t side, uint32_t seed) : side_(side), seed_(seed) {}

  // Returns a drive in -1..1 that moves the paddle towards a target y. The target is the ball's y
  // plus this approach's error while the ball heads to this side, and 0 otherwise. A gap of 15
  // units gives 0.5, and 30 or more saturates at 1. With no paddle the drive is 0.
  float Drive(const KAGame& game) {
    const auto* paddle = FirstOf(game, kEntityPaddle, side_);
    const auto* ball = static_cast<const KAEBall*>(FirstOf(game, kEntityBall));
    if (paddle == nullptr) return 0.0f;
    float target = 0.0f;
    if (ball != nullptr) {
      // Positive when the ball's x direction points at this side; side 1 counts balls moving
      // towards negative x. A new error is drawn only on the frame an approach begins, so it holds
      // steady for the whole approach.
      const float towards = KAEntity::DirectionOf(ball->Angle).x * (side_ == 1 ? -1.0f : 1.0f);
      if (towards > 0.0f && !approaching_) error_ = NextError();
      approaching_ = towards > 0.0f;
      if (approaching_) target = ball->Position.y + error_;
    }
    return std::clamp((target - paddle->Position.y) / 30.0f, -1.0f, 1.0f);
  }

 private:
  // Steps a linear congruential generator, then takes its top 6 bits (0..63), centres them to
  // -32..31 and scales them by 20/32. The error therefore runs from -20 to 19.375; top bits of 48
  // give 16 × 0.625 = 10.
  float NextError() {
    seed_ = seed_ * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<int32_t>(seed_ >> 26) - 32) * (20.0f / 32.0f);
  }

  int32_t side_;
  uint32_t seed_;
  bool approaching_ = false;
  float error_ = 0.0f;
};

// What a match went through.
struct TSeen {
  std::set<int32_t> Collected;  // power-up kinds the ball took
  bool SlowMotion = false;
  // Highest number of crystals present at any one look.
  int32_t MostCrystals = 0;
  // Number of Settle calls, on either machine, that resimulated at least one step.
  int32_t Rollbacks = 0;
  // Set once the game has been seen in kStateWinner, and never cleared.
  bool Winner = false;
};

// Compares the power-ups present now with those from the previous call, keyed by entity pointer
// and kind. Any pair that has vanished adds its kind to Collected. powerUps carries the list
// between calls, so it starts empty and is passed to every call of one match.
void Look(const KAGame& game, std::vector<std::pair<const KAEntity*, int32_t>>& powerUps, TSeen& seen) {
  std::vector<std::pair<const KAEntity*, int32_t>> now;
  int32_t crystals = 0;
  for (int32_t i = 0; i <= game.LastEntity(); ++i) {
    const KAEntity* entity = game.EntityAt(i);
    if (entity->Kind == kEntityPowerUp) now.emplace_back(entity, static_cast<const KAEPowerUp*>(entity)->PowerUpKind);
    if (entity->Kind == kEntityCrystal) ++crystals;
  }
  for (const auto& before : powerUps) {
    if (std::find(now.begin(), now.end(), before) == now.end()) seen.Collected.insert(before.second);
  }
  powerUps = std::move(now);
  seen.MostCrystals = std::max(seen.MostCrystals, crystals);
  seen.SlowMotion = seen.SlowMotion || game.SlowMotionActive();
  seen.Winner = seen.Winner || game.GetState() == kStateWinner;
}

struct TLocalMatch {
  const char* Name;
  KADifficulty Difficulty = KADifficulty::Classic;
  int32_t ScoreLimit = 0;
  // Upper bound on played time; the match also stops as soon as there is a winner.
  double Seconds = 60.0;
  uint32_t Seed = 1;
  // Sides whose scripted player joins right after NewGame; index 0 is side 1.
  bool ScriptedFromStart[2] = {false, false};
  double TakeOverAt = -1.0;  // the right side is taken over by the scripted player then
  double HelpAt = -1.0;      // a visit to the help screen, and a pause, then
  // Display rate that the frame times are drawn around.
  float Hertz = 60.0f;
};

struct TDrives {
  // Each side has its own fixed seed, so its errors repeat from run to run. Game must be set
  // before the game first calls ScriptedDrive.
  ScriptedSide Sides[2] = {ScriptedSide(1, 0x5eed0001u), ScriptedSide(2, 0x5eed0002u)};
  KAGame* Game = nullptr;
};

// Drive callback handed to the game; side is 1 or 2 and picks Sides[side - 1].
float ScriptedDrive(int32_t side, void* context) {
  auto* drives = static_cast<TDrives*>(context);
  return drives->Sides[side - 1].Drive(*drives->Game);
}

// Plays one match frame by frame through UpdateFrame and returns what the game's recorder
// captured. KMRandom is seeded before NewGame, and frame lengths come from a separate generator
// seeded with the same value. Look runs after each frame to fill seen.
KAGReplay PlayLocal(const TLocalMatch& match, TSeen& seen) {
  PlainSettings settings;
  settings.Mutable().Match.Difficulty = match.Difficulty;
  settings.Mutable().Match.ScoreLimit = match.ScoreLimit;
  KAGame game(nullptr);
  game.SetSettings(&settings);
  TDrives drives;
  drives.Game = &game;
  game.SetDriveSource(ScriptedDrive, &drives);
  KMRandom::SetSeed(match.Seed);
  game.NewGame();
  for (int32_t side : {1, 2}) {
    if (match.ScriptedFromStart[side - 1]) game.GetPlayer(side)->Join();
  }
  std::mt19937 frames(match.Seed);
  KEXTimer& timer = *kex()->Timer;
  std::vector<std::pair<const KAEntity*, int32_t>> powerUps;
  double played = 0.0;
  int32_t helpFrames = -1;
  int32_t pausedFrames = 0;
  while (played < match.Seconds && game.GetState() != kStateWinner) {
    // A frame of the display's rate with some jitter, now and then a slow one.
    float raw = (1.0f / match.Hertz) * (0.9f + 0.2f * static_cast<float>(frames() % 1000) / 1000.0f);
    // At 60 Hz a frame is 1/60 × 0.9..1.1, about 15 to 18.3 ms. Roughly one frame in 300 is a 50
    // ms hitch instead.
    if (frames() % 300 == 0) raw = 0.05f;
    // The timer gets the frame scaled by TimeScale, while played adds the unscaled time. Seconds,
    // TakeOverAt and HelpAt therefore count display time.
    timer.SetFrameTime(raw * timer.TimeScale);
    // Joins the right side only on the one frame whose span crosses TakeOverAt, so the join
    // happens once.
    if (match.TakeOverAt >= 0.0 && played < match.TakeOverAt && played + raw >= match.TakeOverAt) {
      game.GetPlayer(2)->Join();
    }
    if (match.HelpAt >= 0.0 && played < match.HelpAt && played + raw >= match.HelpAt) {
      game.SetState(kStateHelp);
      helpFrames = 40;
    }
    // The decrement also runs on the entry frame, so the help screen holds for 39 updated frames.
    // Then the previous state returns paused, and the else branch lifts the pause after 31 more
    // frames.
    if (helpFrames > 0 && --helpFrames == 0) {
      game.SetState(game.PreviousState);
      game.Paused = true;
    } else if (helpFrames == 0 && game.Paused && ++pausedFrames > 30) {
      game.Paused = false;
    }
    game.UpdateFrame();
    played += raw;
    Look(game, powerUps, seen);
  }
  game.EndMatch();
  KAGReplay replay = game.Recorder().Replay();
  game.SetSettings(nullptr);
  return replay;
}

// Two machines in one process: the right side's inputs reach the host 2 to 9 steps late and the host's
// reach the joiner as late, out of order.
std::vector<KAGReplay> PlayOnline(int32_t steps, uint32_t seed, TSeen& seen) {
  KAGame host(nullptr), joiner(nullptr);
  host.NewSteppedGame(seed);
  joiner.NewSteppedGame(0);
  // The host is seeded and the joiner gets 0, then the host's saved state is loaded into the
  // joiner so both machines start from the same state.
  KAGStateBuffer start;
  SaveGameState(host, start);
  LoadGameState(joiner, start);
  // Each rollback drives one side: the host side 1, the joiner side 2.
  KAGRollback hostSide(host, 1), joinerSide(joiner, 2);
  hostSide.Begin(0);
  joinerSide.Begin(0);
  host.BeginOnlineRecording(0, 1);
  joiner.BeginOnlineRecording(0, 2);
  TDrives hostDrives, joinerDrives;
  hostDrives.Game = &host;
  joinerDrives.Game = &joiner;
  std::mt19937 random(seed);
  // inputs[i] and arrival[i] hold, per step, the input machine i chose and the tick at which it
  // reaches the other machine.
  std::vector<int8_t> inputs[2] = {std::vector<int8_t>(static_cast<size_t>(steps)), std::vector<int8_t>(static_cast<size_t>(steps))};
  std::vector<int32_t> arrival[2] = {std::vector<int32_t>(static_cast<size_t>(steps)), std::vector<int32_t>(static_cast<size_t>(steps))};
  std::vector<std::pair<const KAEntity*, int32_t>> powerUps;
  // Quantises a drive to int8: 0.5 becomes lround(63.5) = 64, and -1 becomes -127.
  const auto drive = [](float value) { return static_cast<int8_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 127.0f)); };
  // Each tick runs both machines in turn. The loop ends when both have passed the last step, or
  // after steps × 3 ticks as a bound.
  for (int32_t now = 0; hostSide.NextStep() < steps || joinerSide.NextStep() < steps; ++now) {
    for (auto [rollback, game, drives, side] : {std::tuple{&hostSide, &host, &hostDrives, 0},
                                                std::tuple{&joinerSide, &joiner, &joinerDrives, 1}}) {
      // The other machine is the one that receives this machine's inputs.
      KAGRollback& other = side == 0 ? joinerSide : hostSide;
      rollback->Settle();
      // Each Settle that resimulated steps counts as one rollback.
      seen.Rollbacks += rollback->LastResimulated() > 0;
      const int32_t step = rollback->NextStep();
      // An input is chosen once per step, from this machine's own view of the game. Its delay is 2
      // to 9 ticks (random() % 8 is 0..7), so later inputs can arrive before earlier ones.
      if (step < steps && !rollback->HasLocalInput(step)) {
        const int8_t own = drive(drives->Sides[side].Drive(*game));
        rollback->SetLocalInput(step, own);
        inputs[side][static_cast<size_t>(step)] = own;
        arrival[side][static_cast<size_t>(step)] = now + 2 + static_cast<int32_t>(random() % 8);
      }
      // Only the last 40 steps up to the current one are scanned for inputs due this tick.
      for (int32_t s = std::max(0, step - 40); s < std::min(steps, step + 1); ++s) {
        if (arrival[side][static_cast<size_t>(s)] == now) other.AddRemoteInput(s, inputs[side][static_cast<size_t>(s)]);
      }
      if (step < steps && rollback->CanAdvance()) rollback->Advance();
    }
    // Only the host is looked at, every tenth tick.
    if (now % 10 == 0) Look(host, powerUps, seen);
    if (now > steps * 3) break;
  }
  // Every input is handed over once more, so steps whose delivery the loop did not reach still get
  // their real remote input before the final Settle and the end of recording.
  for (int32_t s = 0; s < steps; ++s) {
    joinerSide.AddRemoteInput(s, inputs[0][static_cast<size_t>(s)]);
    hostSide.AddRemoteInput(s, inputs[1][static_cast<size_t>(s)]);
  }
  hostSide.Settle();
  joinerSide.Settle();
  host.FinishRecording();
  joiner.FinishRecording();
  return {host.Recorder().Replay(), joiner.Recorder().Replay()};
}

// Writes the serialized replay to FOLDER/name.karomreplay and prints a summary line. Returns false
// when the file cannot be opened, the write is short or the close fails. A failed close returns
// before the summary is printed.
bool Save(const std::filesystem::path& folder, const std::string& name, const KAGReplay& replay) {
  const std::vector<uint8_t> bytes = WriteReplay(replay);
  const std::filesystem::path path = folder / (name + ".karomreplay");
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  const bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file != nullptr && std::fclose(file) != 0) return false;
  std::printf("%-28s %7zu bytes, %6zu steps, %6.1f s, %d - %d%s\n", path.filename().string().c_str(), bytes.size(),
              replay.Steps.size(), replay.Seconds(), replay.Score[0], replay.Score[1], replay.Ended ? "" : " (not ended)");
  return written;
}

// Builds the line printed under each saved replay: the power-up kinds in set order, then the other
// marks only when they were seen.
std::string Describe(const TSeen& seen) {
  std::string text = "power-ups taken:";
  for (int32_t kind : seen.Collected) text += " " + std::to_string(kind);
  text += seen.SlowMotion ? ", slow motion" : "";
  text += ", up to " + std::to_string(seen.MostCrystals) + " crystals";
  if (seen.Rollbacks > 0) text += ", " + std::to_string(seen.Rollbacks) + " rollbacks";
  if (seen.Winner) text += ", a winner";
  return text;
}

// Plays each match, saves its replay and prints its summary. Returns 1 if any save failed or any
// match missed its goal, else 0.
int RecordCorpus(const std::filesystem::path& folder, bool fuzzSeeds) {
  std::filesystem::create_directories(folder);
  bool complete = true;
  // In fuzz mode the replay is marked "fuzz" and cut to its first 400 steps. Save runs on the left
  // of && so every replay is written even after an earlier failure.
  const auto keep = [&](const std::string& name, KAGReplay replay, const TSeen& seen, bool wanted) {
    if (fuzzSeeds) {
      replay.Version = "fuzz";
      if (replay.Steps.size() > 400) replay.Steps.resize(400);
    }
    complete = Save(folder, name, replay) && complete;
    std::printf("  %s%s\n", Describe(seen).c_str(), wanted ? "" : "  <- MISSING what this match is for");
    complete = complete && wanted;
  };
  // Fuzz mode shortens the scaled matches to a fifth, so 60 s becomes 12 s.
  const double scale = fuzzSeeds ? 0.2 : 1.0;
  for (const auto& [name, difficulty] : {std::pair{"computer-easy", KADifficulty::Easy},
                                         std::pair{"computer-normal", KADifficulty::Normal},
                                         std::pair{"computer-classic", KADifficulty::Classic}}) {
    // The seed is 100 plus the difficulty's value, so each difficulty plays a different match.
    TLocalMatch match{.Name = name, .Difficulty = difficulty, .Seconds = 60.0 * scale, .Seed = 100u + static_cast<uint32_t>(difficulty)};
    TSeen seen;
    const KAGReplay replay = PlayLocal(match, seen);
    keep(name, replay, seen, true);
  }
  {
    // A scripted left side plays the computer at 144 Hz for up to 600 s and must reach a winner.
    // In fuzz mode its length is not scaled, and any outcome is kept.
    TLocalMatch match{.Name = "score-limit", .Difficulty = KADifficulty::Normal, .ScoreLimit = 5, .Seconds = 600.0,
                      .Seed = 7, .ScriptedFromStart = {true, false}, .Hertz = 144.0f};
    TSeen seen;
    const KAGReplay replay = PlayLocal(match, seen);
    keep(match.Name, replay, seen, seen.Winner || fuzzSeeds);
  }
  {
    // In the corpus the right side is taken over at 15 s and help is visited at 30 s of 50. Fuzz
    // mode scales these to 3 s, 6 s and 10 s.
    TLocalMatch match{.Name = "take-over", .Difficulty = KADifficulty::Easy, .Seconds = 50.0 * scale, .Seed = 21,
                      .TakeOverAt = 15.0 * scale, .HelpAt = 30.0 * scale};
    TSeen seen;
    const KAGReplay replay = PlayLocal(match, seen);
    keep(match.Name, replay, seen, true);
  }
  if (!fuzzSeeds) {
    // Corpus only. The match needs kPowerUpBomb + 1 distinct kinds taken, slow motion, and more
    // than 10 crystals at once.
    TLocalMatch match{.Name = "power-ups", .Difficulty = KADifficulty::Easy, .Seconds = 420.0, .Seed = 33};
    TSeen seen;
    KAGReplay replay = PlayLocal(match, seen);
    keep(match.Name, replay, seen, seen.Collected.size() == kPowerUpBomb + 1 && seen.SlowMotion && seen.MostCrystals > 10);
  }
  {
    TSeen seen;
    // Both machines share one TSeen, so each file is kept whenever rollbacks happened on either
    // side.
    std::vector<KAGReplay> sides = PlayOnline(fuzzSeeds ? 600 : 6000, 4242, seen);
    keep("online-host", sides[0], seen, seen.Rollbacks > 0);
    keep("online-joiner", sides[1], seen, seen.Rollbacks > 0);
  }
  return complete ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Fuzz mode needs exactly two arguments with --fuzz-seeds first. Any other call that does not
  // give a single folder prints usage and exits with 2.
  const bool fuzzSeeds = argc == 3 && std::strcmp(argv[1], "--fuzz-seeds") == 0;
  if (argc != 2 && !fuzzSeeds) {
    std::fprintf(stderr, "usage: karom_record_replays [--fuzz-seeds] FOLDER\n");
    return 2;
  }
  // The engine exists for all of the recording, since PlayLocal takes the frame timer from kex()
  // while matches play.
  auto* engine = new KEXEngine();
  engine->ShowErrorDialogs = false;
  const int result = RecordCorpus(argv[argc - 1], fuzzSeeds);
  delete engine;
  return result;
}
