/*
 * Runs a two-machine match with rollback. Rings indexed by step modulo their size hold local
 * inputs, remote inputs, the remote drive each step assumed, and the states before steps; each
 * slot records its step, so a stale or empty slot is told apart. AddRemoteInput flags the earliest
 * step whose assumed drive was wrong, Settle rolls back to it, and Advance runs the next step
 * while CanAdvance allows. Resync puts the host's state in place at a step.
 */
#include "game/app_game_rollback.h"

#include "game/app_game_main.h"

// Any side other than 2 is treated as side 1.
KAGRollback::KAGRollback(KAGame& game, int32_t localSide) : game_(game), localSide_(localSide == 2 ? 2 : 1) {}

void KAGRollback::Begin(int32_t step) {
  next_ = step;
  // No remote input is known yet, so the confirmed run ends just before the first step.
  confirmed_ = step - 1;
  pending_ = -1;
  lastResimulated_ = 0;
  // TInput{} has Step -1, which marks every slot empty.
  for (auto* ring : {&local_, &remote_, &assumed_}) ring->fill(TInput{});
  for (TSaved& saved : saved_) saved.Step = -1;
}

void KAGRollback::SetLocalInput(int32_t step, int8_t drive) {
  // Only steps from next_ to next_ + 1023 are stored, because steps already simulated take no new
  // local input.
  if (step < next_ || step >= next_ + kInputHistory) return;
  local_[Slot(step, kInputHistory)] = {step, drive};
}

bool KAGRollback::HasLocalInput(int32_t step) const {
  return step >= 0 && local_[Slot(step, kInputHistory)].Step == step;
}

int8_t KAGRollback::LocalInput(int32_t step) const {
  return HasLocalInput(step) ? local_[Slot(step, kInputHistory)].Drive : 0;
}

int32_t KAGRollback::LastLocalInput() const {
  int32_t last = next_ - 1;
  while (HasLocalInput(last + 1)) ++last;
  return last;
}

bool KAGRollback::HasRemoteInput(int32_t step) const {
  return step >= 0 && remote_[Slot(step, kInputHistory)].Step == step;
}

void KAGRollback::AddRemoteInput(int32_t step, int8_t drive) {
  // Only steps after the confirmed ones and within the history are news.
  if (step <= confirmed_ || step >= confirmed_ + kInputHistory || HasRemoteInput(step)) return;
  remote_[Slot(step, kInputHistory)] = {step, drive};
  while (HasRemoteInput(confirmed_ + 1)) ++confirmed_;
  // A step not yet simulated has assumed nothing, so there is nothing to roll back.
  if (step >= next_) return;
  const TInput& assumed = assumed_[Slot(step, kInputHistory)];
  // pending_ only moves earlier, so one Settle covers every mismatch.
  if (assumed.Step == step && assumed.Drive != drive && (pending_ < 0 || step < pending_)) pending_ = step;
}

int8_t KAGRollback::RemoteDriveFor(int32_t step) const {
  if (HasRemoteInput(step)) return remote_[Slot(step, kInputHistory)].Drive;
  // Prediction: the other side keeps doing what it did last.
  return HasRemoteInput(confirmed_) ? remote_[Slot(confirmed_, kInputHistory)].Drive : 0;
}

// For example, with remote step 100 confirmed, the game runs at most up to step 124.
bool KAGRollback::CanAdvance() const { return next_ - confirmed_ <= kMostPrediction && HasLocalInput(next_); }

void KAGRollback::Simulate(int32_t step) {
  // The state before the step goes into its slot. Only the last 32 are held, which bounds how far
  // Settle can go back.
  TSaved& saved = saved_[Slot(step, kSavedStates)];
  saved.Step = step;
  SaveGameState(game_, saved.State);
  KAGStepInput input;
  const int8_t remote = RemoteDriveFor(step);
  input.Drive[localSide_ - 1] = LocalInput(step);
  // Side 1 puts its drive at index 0 and the remote one at 1; side 2 does the reverse.
  input.Drive[2 - localSide_] = remote;
  // Remembers the drive used, so a late input can be compared with it.
  assumed_[Slot(step, kInputHistory)] = {step, remote};
  game_.RecordOnlineStep(step, input);
  game_.StepMatch(input);
}

void KAGRollback::Advance() {
  Simulate(next_);
  ++next_;
}

void KAGRollback::Settle() {
  lastResimulated_ = 0;
  if (pending_ < 0) return;
  const int32_t from = pending_;
  pending_ = -1;
  TSaved& saved = saved_[Slot(from, kSavedStates)];
  // When the slot has been reused by a later step, or the state does not load, the rollback is
  // dropped.
  if (saved.Step != from || !LoadGameState(game_, saved.State)) return;
  game_.Resimulating = true;
  // Each step run again writes fresh saved states and assumed drives.
  for (int32_t step = from; step < next_; ++step) Simulate(step);
  game_.Resimulating = false;
  lastResimulated_ = next_ - from;
  if (lastResimulated_ > mostResimulated_) mostResimulated_ = lastResimulated_;
}

int32_t KAGRollback::LatestFinalStep() const {
  // The latest final step is the smaller of confirmed_ + 1 and next_ - 1, held back to a pending
  // rollback. For example, confirmed 50 and next 60 give 51, while pending 45 gives 45.
  const int32_t latest = confirmed_ + 1 < next_ - 1 ? confirmed_ + 1 : next_ - 1;
  return pending_ >= 0 && pending_ <= latest ? pending_ : latest;
}

const KAGStateBuffer* KAGRollback::FinalState(int32_t step) const {
  if (step < 0 || step > LatestFinalStep()) return nullptr;
  const TSaved& saved = saved_[Slot(step, kSavedStates)];
  return saved.Step == step ? &saved.State : nullptr;
}

const KAGStateBuffer* KAGRollback::SavedState(int32_t step) const {
  if (step < 0) return nullptr;
  const TSaved& saved = saved_[Slot(step, kSavedStates)];
  return saved.Step == step ? &saved.State : nullptr;
}

bool KAGRollback::Resync(int32_t step, const uint8_t* data, size_t size) {
  if (step < 0 || !WithinReach(step)) return false;
  // The present state is kept in scratch_ so it can be put back if the bytes do not load.
  SaveGameState(game_, scratch_);  // the present, should the bytes be no state
  TSaved& saved = saved_[Slot(step, kSavedStates)];
  const int32_t savedStep = saved.Step;
  saved.Step = step;
  saved.State.Assign(data, size);
  if (!LoadGameState(game_, saved.State)) {
    // On failure the slot keeps its old step, unless its bytes were for this very step and were
    // overwritten, in which case it is marked empty.
    saved.Step = savedStep == step ? -1 : savedStep;
    LoadGameState(game_, scratch_);
    return false;
  }
  game_.RecordOnlineState(step, data, size);
  // Inputs before the host's step are taken as settled, so the confirmed run jumps to step - 1.
  if (confirmed_ < step - 1) confirmed_ = step - 1;
  while (HasRemoteInput(confirmed_ + 1)) ++confirmed_;
  // Any scheduled rollback is dropped, since the game now starts from the host's state.
  pending_ = -1;
  if (step >= next_) {
    next_ = step;  // behind the host: the game goes on from its step
    return true;
  }
  const int32_t present = next_;
  game_.Resimulating = true;
  // For example, with next_ at 110 and the host's step at 100, steps 100 to 109 run again and
  // next_ ends back at 110.
  for (next_ = step; next_ < present; ++next_) Simulate(next_);
  game_.Resimulating = false;
  return true;
}
