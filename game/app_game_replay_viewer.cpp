#include "game/app_game_replay_viewer.h"

#include <algorithm>
#include <utility>

#include "game/app_game_main.h"
#include "game/app_game_replay_library.h"
#include "game/app_game_replay_playback.h"
#include "game/app_game_replays_screen.h"

namespace {
constexpr float kNoticeSeconds = 2.5f;
// However slow a frame, it moves the match on by at most this long (times the speed), so that a stall
// does not turn into a burst of steps.
constexpr float kLongestFrame = 0.25f;
const char* const kSpeedTexts[KAGReplayViewer::kSpeedCount] = {"1/2 x", "", "2 x", "4 x"};
}  // namespace

KAGReplayViewer::KAGReplayViewer(KAGame& game) : game_(game) {}

KAGReplayViewer::~KAGReplayViewer() = default;

bool KAGReplayViewer::Open(const std::string& path, std::string& error) {
  auto playback = std::make_unique<KAGReplayPlayback>();
  if (!playback->Open(path, error)) return false;
  if (!playback->Begin(game_, error)) return false;
  playback_ = std::move(playback);
  path_ = path;
  Paused = false;
  ConfirmingDelete = false;
  owed_ = 0.0f;
  clock_ = 0.0f;
  keptSpacing_ = kKeptStateSeconds;
  kept_.clear();
  KeepStateIfDue();
  SetSpeed(kNormalSpeed);
  const bool pad = game_.PadConnected();
  keys_.assign(game_.BoundKeyName("Pause", "Menu"))
      .append(pad ? " or Start: play   " : ": play   ")
      .append("Left, Right: 10 s   Up, Down: speed   Escape: list");
  return true;
}

void KAGReplayViewer::Frame(float seconds) {
  if (noticeTime_ > 0.0f) {
    noticeTime_ -= seconds;
    if (noticeTime_ <= 0.0f) Notice.clear();
  }
  Controls();
  if (!LeaveRequested) Advance(seconds);
}

void KAGReplayViewer::Advance(float seconds) {
  if (Paused || ConfirmingDelete || Ended()) {
    owed_ = 0.0f;
    return;
  }
  // Slow motion slows the clock as it did in the match.
  owed_ += std::min(seconds, kLongestFrame) * Speed() * game_.Match().ClockScale();
  while (!Ended() && owed_ >= playback_->NextStepSeconds()) {
    owed_ -= playback_->NextStepSeconds();
    StepOnce(false);
  }
}

void KAGReplayViewer::Controls() {
  if (ConfirmingDelete) {
    DeleteQuestionControls();
    return;
  }
  const auto pressed = [this](const char* action) {
    return game_.ActionPressedRepeat(action, "Menu") || game_.ActionPressedRepeatOnAnyPad(action);
  };
  if (game_.MenuActionPressed("Quit")) {
    game_.PlaySound("sounds\\menuselect");
    LeaveRequested = true;
    return;
  }
  if (game_.ActionPressed("Pause", "Menu") || game_.MenuActionPressed("Accept") ||
      game_.ActionPressedOnAnyPad("Pause")) {
    TogglePause();
  }
  if (pressed("Up")) SetSpeed(speed_ + 1);
  if (pressed("Down")) SetSpeed(speed_ - 1);
  if (pressed("Left")) Seek(-kSeekSeconds);
  if (pressed("Right")) Seek(kSeekSeconds);
  if (game_.MenuActionPressed(kReplayKeepAction)) ToggleKeep();
  if (game_.MenuActionPressed(kReplayDeleteAction)) ConfirmingDelete = true;
}

void KAGReplayViewer::DeleteQuestionControls() {
  if (game_.MenuActionPressed("Quit")) {
    ConfirmingDelete = false;
    return;
  }
  if (!game_.MenuActionPressed("Accept")) return;
  ConfirmingDelete = false;
  std::string error;
  if (!game_.ReplayLibrary().Delete(path_, error)) {
    ShowNotice(error);
    return;
  }
  LeaveRequested = true;
}

void KAGReplayViewer::ToggleKeep() {
  std::string error;
  const bool kept = !game_.ReplayLibrary().IsKept(path_);
  if (!game_.ReplayLibrary().SetKept(path_, kept, error)) {
    ShowNotice(error);
    return;
  }
  ShowNotice(kept ? "Kept" : "No longer kept");
}

void KAGReplayViewer::ShowNotice(const std::string& text) {
  Notice = text;
  noticeTime_ = kNoticeSeconds;
}

void KAGReplayViewer::TogglePause() {
  if (Ended()) return;
  Paused = !Paused;
}

void KAGReplayViewer::SetSpeed(int32_t index) {
  speed_ = std::clamp(index, 0, kSpeedCount - 1);
  speedText_ = kSpeedTexts[speed_];
}

void KAGReplayViewer::Seek(float seconds) {
  const float target = std::clamp(clock_ + seconds, 0.0f, Length());
  if (target < clock_) {
    TKept* from = KeptAtOrBefore(target);
    if (from == nullptr || !Restore(*from)) return;
  }
  // Steps that end by the target are taken; the match stands at the start of the one that would pass it.
  while (!Ended() && clock_ + playback_->NextStepSeconds() <= target + 1e-4f) StepOnce(true);
  owed_ = 0.0f;
}

void KAGReplayViewer::GoToStep(int32_t step) {
  step = std::clamp(step, 0, StepCount());
  if (step < Step()) {
    TKept* from = nullptr;
    for (TKept& kept : kept_) {
      if (kept.Step <= step) from = &kept;
    }
    if (from == nullptr || !Restore(*from)) return;
  }
  while (!Ended() && Step() < step) StepOnce(true);
  owed_ = 0.0f;
}

bool KAGReplayViewer::Restore(TKept& kept) {
  if (!LoadGameState(game_, kept.State) || !playback_->SeekTo(kept.Step)) return false;
  clock_ = kept.Clock;
  // Sparks and flowers of the moment left behind do not belong to the one gone back to.
  game_.ForgetEffects();
  return true;
}

bool KAGReplayViewer::StepOnce(bool quiet) {
  if (Ended()) return false;
  const float seconds = playback_->NextStepSeconds();
  const bool resimulating = std::exchange(game_.Resimulating, quiet);
  playback_->Step(game_);
  game_.Resimulating = resimulating;
  clock_ += seconds;
  KeepStateIfDue();
  return true;
}

void KAGReplayViewer::KeepStateIfDue() {
  if (game_.State != kStatePlay && game_.State != kStateServe) return;
  if (!kept_.empty() && (Step() <= kept_.back().Step || clock_ < kept_.back().Clock + keptSpacing_)) return;
  TKept& kept = kept_.emplace_back();
  kept.Step = Step();
  kept.Clock = clock_;
  SaveGameState(game_, kept.State);
  if (kept_.size() > kMostKeptStates) ThinKeptStates();
}

void KAGReplayViewer::ThinKeptStates() {
  // The first state stays (the start), then every second one.
  size_t kept = 1;
  for (size_t i = 2; i < kept_.size(); i += 2) kept_[kept++] = std::move(kept_[i]);
  kept_.resize(kept);
  keptSpacing_ *= 2.0f;
}

KAGReplayViewer::TKept* KAGReplayViewer::KeptAtOrBefore(float clock) {
  TKept* found = nullptr;
  for (TKept& kept : kept_) {
    if (kept.Clock <= clock + 1e-4f) found = &kept;
  }
  return found;
}

float KAGReplayViewer::Length() const { return playback_ ? playback_->Seconds() : 0.0f; }

int32_t KAGReplayViewer::Step() const { return playback_ ? playback_->StepIndex() : 0; }

int32_t KAGReplayViewer::StepCount() const { return playback_ ? playback_->StepCount() : 0; }

bool KAGReplayViewer::Ended() const { return !playback_ || playback_->Ended(); }

size_t KAGReplayViewer::KeptBytes() const {
  size_t bytes = 0;
  for (const TKept& kept : kept_) bytes += kept.State.Size();
  return bytes;
}
