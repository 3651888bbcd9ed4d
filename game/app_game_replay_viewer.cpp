/*
 * Plays an opened replay on the shared game. Each frame reads keys, then moves the match on by the
 * frame's time scaled by the chosen speed and the match's clock scale. Seconds that no step has
 * used yet build up in owed_, and steps run while owed_ covers the next step's own length. Every
 * few seconds of match a state is saved into saved_, ordered by step and clock. A backward seek
 * restores the latest saved state before the target and runs the steps from there again quietly.
 * Open must succeed first: until then most members see no playback and do nothing.
 */
#include "game/app_game_replay_viewer.h"

#include <algorithm>
#include <utility>

#include "game/app_game_main.h"
#include "game/app_game_replay_library.h"
#include "game/app_game_replay_playback.h"
#include "game/app_game_replays_screen.h"

namespace {
// How long ShowNotice keeps its text; Frame counts it down.
constexpr float kNoticeSeconds = 2.5f;
// However slow a frame, it moves the match on by at most this long (times the speed), so that a stall
// does not turn into a burst of steps.
constexpr double kLongestFrame = 0.25;
// Seconds of match a seek target may lie short of a step's end and still count as reached.
constexpr double kSeekSlack = 1e-6;
// Indexed by the speed index, so normal speed (index 1) shows no text.
const char* const kSpeedTexts[KAGReplayViewer::kSpeedCount] = {"1/2 x", "", "2 x", "4 x"};

// True when the path's last kept.size() characters equal the kept extension; a path shorter than
// the extension is never kept.
bool EndsKept(const std::string& path) {
  const std::string kept = KAGReplayLibrary::kKeptExtension;
  return path.size() >= kept.size() && path.compare(path.size() - kept.size(), kept.size(), kept) == 0;
}
}  // namespace

KAGReplayViewer::KAGReplayViewer(KAGame& game) : game_(game) {}

// The playback goes first: it gives the game its own settings back.
KAGReplayViewer::~KAGReplayViewer() { playback_.reset(); }

bool KAGReplayViewer::Open(const std::string& path, std::string& error) {
  const KAGReplayReadResult read = ReadReplayFile(path, replay_);
  if (!read.Ok()) {
    error = read.Reason;
    return false;
  }
  // A replay with no steps is refused before any playback touches the game.
  if (replay_.Steps.empty()) {
    error = "it holds no step of a match";
    return false;
  }
  playback_ = std::make_unique<KAGReplayPlayback>(game_, replay_);
  if (!playback_->Begin(error)) {
    playback_.reset();
    return false;
  }
  path_ = path;
  kept_ = EndsKept(path);
  Paused = false;
  ConfirmingDelete = false;
  LeaveRequested = false;
  owed_ = 0.0;
  savedSpacing_ = kSavedStateSeconds;
  saved_.clear();
  // One more than the cap, because SaveStateIfDue appends before it thins, so the size briefly
  // reaches kMostSavedStates + 1.
  saved_.reserve(kMostSavedStates + 1);
  // The first saved state is the start, which thinning always keeps, so a seek back to 0 has a
  // state to restore.
  SaveStateIfDue();
  SetSpeed(kNormalSpeed);
  const bool pad = game_.PadConnected();
  // Builds, for example, "<pause key> or Start: play   Left, Right: 10 s ...", with the pad's
  // button named only while a pad is connected.
  keys_.assign(game_.BoundKeyName("Pause", "Menu"))
      .append(pad ? " or Start: play   " : ": play   ")
      .append("Left, Right: 10 s   Up, Down: speed   Escape: list");
  return true;
}

void KAGReplayViewer::Frame(float seconds) {
  // The countdown runs only while it is positive. A Notice set directly, such as "Deleted", does
  // not restart it.
  if (noticeTime_ > 0.0f) {
    noticeTime_ -= seconds;
    if (noticeTime_ <= 0.0f) Notice.clear();
  }
  Controls();
  // After Escape or a delete, the match does not move on in the same frame.
  if (!LeaveRequested) Advance(seconds);
}

void KAGReplayViewer::Advance(float seconds) {
  if (Paused || ConfirmingDelete || Ended()) {
    // Paused or ended time is dropped, so resuming does not release a burst of owed steps.
    owed_ = 0.0;
    return;
  }
  // Slow motion slows the clock as it did in the match.
  owed_ += std::min<double>(seconds, kLongestFrame) * Speed() * game_.Match().ClockScale();
  // Each pass takes off that step's own length, because recorded steps can differ in length; what
  // is left carries over to the next frame.
  while (!Ended() && owed_ >= NextStepSeconds()) {
    owed_ -= NextStepSeconds();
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
  // Quit returns at once, so no other key acts in the frame that leaves.
  if (game_.MenuActionPressed("Quit")) {
    game_.PlaySound("sounds\\menuselect");
    Notice.clear();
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
  // Any key other than Quit or Accept leaves the question open.
  if (!game_.MenuActionPressed("Accept")) return;
  ConfirmingDelete = false;
  std::string error;
  // When the delete fails, the question is closed and the error is shown, but the viewer stays on
  // the replay.
  if (!game_.ReplayLibrary().Delete(path_, error)) {
    ShowNotice(error);
    return;
  }
  Notice = "Deleted";
  LeaveRequested = true;
}

void KAGReplayViewer::ToggleKeep() {
  std::string moved, error;
  // SetKept reports the file's new path in `moved`; kept_ and path_ change only on success.
  if (!game_.ReplayLibrary().SetKept(path_, !kept_, moved, error)) {
    ShowNotice(error);
    return;
  }
  kept_ = !kept_;
  path_ = moved;
  ShowNotice(kept_ ? "Kept" : "No longer kept");
}

void KAGReplayViewer::ShowNotice(const std::string& text) {
  Notice = text;
  noticeTime_ = kNoticeSeconds;
}

void KAGReplayViewer::TogglePause() {
  // Once the match has ended, pause cannot be toggled.
  if (Ended()) return;
  Paused = !Paused;
}

void KAGReplayViewer::SetSpeed(int32_t index) {
  // Clamping makes Up at 4 x and Down at 1/2 x do nothing.
  speed_ = std::clamp(index, 0, kSpeedCount - 1);
  speedText_ = kSpeedTexts[speed_];
}

void KAGReplayViewer::Seek(float seconds) {
  if (!playback_) return;
  const double now = playback_->Seconds();
  const double target = std::clamp(now + seconds, 0.0, playback_->TotalSeconds());
  // A forward seek just steps on from the present. A backward one needs a saved state: saved_ is
  // ordered by clock, so the loop ends on the latest state at or before the target. With none, or
  // a failed restore, the seek does nothing.
  if (target < now) {
    TSaved* from = nullptr;
    for (TSaved& saved : saved_) {
      if (saved.Clock <= target + kSeekSlack) from = &saved;
    }
    if (from == nullptr || !Restore(*from)) return;
  }
  // The steps that end by the target are run: the match stands at the start of the one that would pass it.
  while (!Ended() && playback_->Seconds() + NextStepSeconds() <= target + kSeekSlack) StepOnce(true);
  // Leftover frame time is dropped, so the match stands exactly where the seek put it.
  owed_ = 0.0;
}

void KAGReplayViewer::GoToStep(int32_t step) {
  if (!playback_) return;
  // Clamping to StepCount allows a jump to the end itself.
  step = std::clamp(step, 0, StepCount());
  if (step < Step()) {
    TSaved* from = nullptr;
    for (TSaved& saved : saved_) {
      // Saved steps rise along saved_, so this ends on the latest state at or before the step.
      if (saved.Step <= step) from = &saved;
    }
    if (from == nullptr || !Restore(*from)) return;
  }
  while (!Ended() && Step() < step) StepOnce(true);
  owed_ = 0.0;
}

bool KAGReplayViewer::Restore(TSaved& saved) {
  if (!playback_->RestoreState(static_cast<size_t>(saved.Step), saved.Clock, saved.State)) return false;
  // Sparks and flowers of the moment left behind do not belong to the one gone back to.
  game_.ForgetEffects();
  return true;
}

double KAGReplayViewer::NextStepSeconds() const {
  if (Ended()) return 0.0;
  // Only reached when not ended, so the playback's next step is still a valid index into Steps.
  const KAGReplayStep& step = replay_.Steps[playback_->NextStep()];
  // An online step's length follows from the match's own time scale.
  return step.Ticks != 0 ? ReplayStepSeconds(step.Ticks) : kStepSeconds * game_.StepTimeScale;
}

bool KAGReplayViewer::StepOnce(bool quiet) {
  if (Ended()) return false;
  // Resimulating is set to `quiet` for this one step, and the value it had before is put back
  // afterwards.
  const bool resimulating = std::exchange(game_.Resimulating, quiet);
  const bool stepped = playback_->Step();
  game_.Resimulating = resimulating;
  // A failed playback makes Ended true, so Advance and the seeks stop here.
  if (playback_->Failed()) ShowNotice("The replay is damaged from here on");
  if (stepped) SaveStateIfDue();
  return stepped;
}

void KAGReplayViewer::SaveStateIfDue() {
  // States are saved only while the game is in the play or serve state.
  if (game_.State != kStatePlay && game_.State != kStateServe) return;
  const double clock = playback_->Seconds();
  // Nothing is saved unless this step lies past the last saved one and the spacing has passed
  // since it. After a backward restore, the steps run again save nothing, so saved_ stays ordered.
  if (!saved_.empty() && (Step() <= saved_.back().Step || clock < saved_.back().Clock + savedSpacing_)) return;
  TSaved& saved = saved_.emplace_back();
  saved.Step = Step();
  saved.Clock = clock;
  playback_->SaveState(saved.State);
  if (saved_.size() > kMostSavedStates) ThinSavedStates();
}

void KAGReplayViewer::ThinSavedStates() {
  // The first state stays (the start), then every second one.
  size_t held = 1;
  // For example, 65 states at indices 0 to 64 keep 0, 2, 4 ... 64, which leaves 33. Doubling the
  // spacing keeps later saves as sparse as the thinned ones.
  for (size_t i = 2; i < saved_.size(); i += 2) saved_[held++] = std::move(saved_[i]);
  saved_.resize(held);
  savedSpacing_ *= 2.0;
}

float KAGReplayViewer::Clock() const { return playback_ ? static_cast<float>(playback_->Seconds()) : 0.0f; }

float KAGReplayViewer::Length() const { return playback_ ? static_cast<float>(playback_->TotalSeconds()) : 0.0f; }

int32_t KAGReplayViewer::Step() const { return playback_ ? static_cast<int32_t>(playback_->NextStep()) : 0; }

int32_t KAGReplayViewer::StepCount() const { return playback_ ? static_cast<int32_t>(playback_->StepCount()) : 0; }

// Also true when no replay is open or the playback has failed.
bool KAGReplayViewer::Ended() const { return !playback_ || playback_->AtEnd() || playback_->Failed(); }

size_t KAGReplayViewer::SavedBytes() const {
  size_t bytes = 0;
  for (const TSaved& saved : saved_) bytes += saved.State.Size();
  return bytes;
}
