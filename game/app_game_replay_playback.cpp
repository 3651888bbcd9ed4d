/*
 * Plays a replay on a game by standing in as the game's settings: the constructor puts itself in,
 * and the destructor brings back the settings the game had. Rules therefore come from the replay,
 * while picture and options stay the player's. Begin resets the position and builds the match from
 * the seed or, online, from the host's start state. Each Step first loads the saved state and
 * applies the control the step names, then runs it through the game's stepped path (online) or by
 * redoing a local pass on the recorded time and drives. SaveState and RestoreState let a viewer
 * seek by going back to a saved position and stepping on from there.
 */
#include "game/app_game_replay_playback.h"

#include <utility>

#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "game/app_game_main.h"
#include "game/app_game_player.h"

namespace {
// Used when the game had no settings of its own at construction.
const TOptions kDefaultOptions;
const TPictureSettings kDefaultPicture;
}  // namespace

KAGReplayPlayback::KAGReplayPlayback(KAGame& game, const KAGReplay& replay)
    : game_(game), replay_(replay), ownSettings_(game.GameSettings), totalSeconds_(replay.Seconds()) {
  game_.SetSettings(this);
}

KAGReplayPlayback::~KAGReplayPlayback() { game_.SetSettings(ownSettings_); }

const TPictureSettings& KAGReplayPlayback::Picture() const {
  return ownSettings_ != nullptr ? ownSettings_->Picture() : kDefaultPicture;
}

const TOptions& KAGReplayPlayback::Options() const {
  return ownSettings_ != nullptr ? ownSettings_->Options() : kDefaultOptions;
}

void KAGReplayPlayback::ChangeOptions(const TOptions& options) {
  if (ownSettings_ != nullptr) ownSettings_->ChangeOptions(options);
}

bool KAGReplayPlayback::Begin(std::string& error) {
  game_.FinishRecording();
  next_ = 0;
  seconds_ = 0.0;
  failed_ = false;
  if (replay_.Kind == KAGReplayKind::Online) {
    game_.NewSteppedGame(replay_.Seed);
    // The seed starts the stepped game, then the host's state replaces it. A state that cannot be
    // loaded leaves the playback failed, so Step does nothing more.
    if (!LoadState(replay_.StartState)) {
      error = "the state the match began from cannot be read";
      failed_ = true;
      return false;
    }
  } else {
    // As KAGame::NewGame, without a recording of its own.
    KAGMatch& match = game_.Match();
    match.StepRandom.Seed = replay_.Seed;
    game_.NewGame(match.StepRandom);
  }
  KAGMatch& match = game_.Match();
  match.HumanNames[0] = replay_.HumanNames[0];
  match.HumanNames[1] = replay_.HumanNames[1];
  // Control as the match began.
  ApplyHumans(replay_.Humans);
  return true;
}

bool KAGReplayPlayback::LoadState(const std::vector<uint8_t>& bytes) {
  state_.Assign(bytes.data(), bytes.size());
  return LoadGameState(game_, state_);
}

void KAGReplayPlayback::ApplyHumans(uint8_t humans) {
  for (int32_t side : {1, 2}) {
    KAGPlayer* player = game_.GetPlayer(side);
    if (player == nullptr) continue;
    // Side 1 is bit 0 and side 2 is bit 1. For example, humans = 2 gives a human on the right and
    // the computer on the left.
    const bool human = (humans & (1 << (side - 1))) != 0;
    if (human && player->IsComputer()) player->Join();
    if (!human && player->IsHuman()) player->Control = kControlComputer;
  }
}

bool KAGReplayPlayback::Step() {
  if (failed_ || AtEnd()) return false;
  const KAGReplayStep& step = replay_.Steps[next_];
  if (step.StateIndex != 0) {
    // StateIndex counts from 1. An index past the end, or bytes that are no state, stop playback
    // until RestoreState clears failed_.
    if (step.StateIndex > replay_.States.size() || !LoadState(replay_.States[step.StateIndex - 1])) {
      failed_ = true;
      return false;
    }
  }
  ApplyHumans(step.Humans);
  KAGMatch& match = game_.Match();
  if (replay_.Kind == KAGReplayKind::Online) {
    // Online steps record no ticks: their length is the fixed step scaled by the match's time
    // scale.
    seconds_ += kStepSeconds * match.TimeScale;
    KAGStepInput input;
    input.Drive[0] = step.Drive[0];
    input.Drive[1] = step.Drive[1];
    game_.StepMatch(input);
  } else {
    // What a pass of play or serve does for its step (KAGame::RunPass and RunMatchStep), on the
    // recorded time and drives.
    const float seconds = ReplayStepSeconds(step.Ticks);
    seconds_ += seconds;
    game_.frameSeconds_ = seconds;
    game_.passRandom_ = &match.StepRandom;
    // A restamped step's state time already includes this step, so it replaces the time instead of
    // having the step's time added.
    if (step.Restamped) {
      match.State = step.State;
      match.StateTime = step.StateTime;
    } else {
      match.StateTime += seconds;
    }
    kex()->Timer->SetTimeScale(match.ClockScale());
    game_.RefreshRules();
    // The recorded drive goes back to -1 ... 1: 127 gives 1.0 and -127 gives -1.0.
    match.Drive[0] = static_cast<float>(step.Drive[0]) / 127.0f;
    match.Drive[1] = static_cast<float>(step.Drive[1]) / 127.0f;
    match.Step({.Seconds = seconds, .Random = &match.StepRandom});
    game_.UpdateParticles();
  }
  ++next_;
  // After the last step of an ended replay, control is set as the match ended.
  if (AtEnd() && replay_.Ended) ApplyHumans(replay_.FinalHumans);
  return true;
}

uint32_t KAGReplayPlayback::Checksum() {
  KAGStateBuffer state;
  SaveState(state);
  return state.Checksum();
}

bool KAGReplayPlayback::MatchesRecording() { return AtEnd() && !failed_ && replay_.Ended && Checksum() == replay_.Checksum; }

void KAGReplayPlayback::SaveState(KAGStateBuffer& state) const {
  // As the recorder took it: a pause is the viewer's, not the match's.
  const bool paused = std::exchange(game_.Paused, false);
  SaveGameState(game_, state);
  game_.Paused = paused;
}

bool KAGReplayPlayback::RestoreState(size_t step, double seconds, KAGStateBuffer& state) {
  // A step equal to the step count is allowed (the end). failed_ is cleared, so stepping resumes
  // after a failure.
  if (step > replay_.Steps.size() || !LoadGameState(game_, state)) return false;
  next_ = step;
  seconds_ = seconds;
  failed_ = false;
  return true;
}
