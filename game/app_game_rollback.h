#pragma once
// Rollback for a match of fixed steps between two machines: the local side's inputs are known in
// advance (they are delayed by a few steps), the other side's arrive late. Each step runs with the
// other side's last known input, and the state before it is saved; an input that turns out to differ
// from what was assumed rolls the game back to that step and simulates it again up to the present.
#include <array>
#include <cstddef>
#include <cstdint>

#include "game/app_game_state.h"

class KAGame;

class KAGRollback {
 public:
  // Steps the game may run ahead of the other side's last confirmed input.
  static constexpr int32_t kMostPrediction = 24;
  static constexpr int32_t kSavedStates = 32;
  static constexpr int32_t kInputHistory = 1024;
  // How far the other side's present step can lie from this side's: a side runs at most
  // kMostPrediction steps past the other's inputs, which run a few steps of input delay ahead of
  // it, so the host's state is never more than that (and some room) ahead; behind, a state may
  // have been under way for up to two seconds.
  static constexpr int32_t kReachAhead = kMostPrediction + 8;
  static constexpr int32_t kReachBehind = 200;

  // localSide: 1 (left) or 2 (right).
  KAGRollback(KAGame& game, int32_t localSide);

  // Starts at `step` from the game's present state.
  void Begin(int32_t step);
  int32_t NextStep() const { return next_; }
  // The step is one the other side can be at now (see kReachAhead).
  bool WithinReach(int32_t step) const { return step >= next_ - kReachBehind && step <= next_ + kReachAhead; }
  int32_t LocalSide() const { return localSide_; }

  void SetLocalInput(int32_t step, int8_t drive);
  bool HasLocalInput(int32_t step) const;
  int8_t LocalInput(int32_t step) const;
  // The last of the local inputs known in a row from the next step on (the next step - 1 when even
  // its input is not known yet): what may be sent to the other side.
  int32_t LastLocalInput() const;
  // An input of the other side; a late one that differs from what its step assumed schedules a
  // rollback. Steps outside the window still held are ignored.
  void AddRemoteInput(int32_t step, int8_t drive);
  bool HasRemoteInput(int32_t step) const;
  // Every input of the other side up to this step is known (Begin's step - 1 before any).
  int32_t ConfirmedRemote() const { return confirmed_; }

  // The next step may run: its local input is known and the prediction window is not used up.
  bool CanAdvance() const;
  // Simulates the next step.
  void Advance();
  // Rolls back and simulates again from the earliest step that assumed a wrong input, if any.
  void Settle();

  // The saved state at the start of `step` once nothing can change it any more (every input before
  // it confirmed and no rollback pending), or none.
  const KAGStateBuffer* FinalState(int32_t step) const;
  // The latest step with a final state.
  int32_t LatestFinalStep() const;
  // The saved state at the start of `step` while it is still held, final or not, or none.
  const KAGStateBuffer* SavedState(int32_t step) const;
  // Makes the given state (the host's) the state at the start of `step` and simulates up to the
  // present from it, or jumps there when the game is behind. False, with the game unchanged, when the
  // bytes are no state or the step is out of reach.
  bool Resync(int32_t step, const uint8_t* data, size_t size);

  // Steps simulated again by the last Settle (0 when it had nothing to do), and the most at once.
  int32_t LastResimulated() const { return lastResimulated_; }
  int32_t MostResimulated() const { return mostResimulated_; }

 private:
  struct TInput {
    int32_t Step = -1;
    int8_t Drive = 0;
  };
  struct TSaved {
    int32_t Step = -1;
    KAGStateBuffer State;
  };

  void Simulate(int32_t step);
  int8_t RemoteDriveFor(int32_t step) const;
  static size_t Slot(int32_t step, size_t size) { return static_cast<size_t>(step) % size; }

  KAGame& game_;
  int32_t localSide_;
  int32_t next_ = 0;
  int32_t confirmed_ = -1;
  int32_t pending_ = -1;  // earliest step to simulate again; -1 none
  int32_t lastResimulated_ = 0;
  int32_t mostResimulated_ = 0;
  std::array<TInput, kInputHistory> local_{};
  std::array<TInput, kInputHistory> remote_{};
  std::array<TInput, kInputHistory> assumed_{};  // the other side's drive each simulated step used
  std::array<TSaved, kSavedStates> saved_{};
  KAGStateBuffer scratch_;
};
