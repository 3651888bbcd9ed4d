#pragma once
// Records the match under way: its header when it begins, each step as it runs (written to the file
// in chunks every few seconds of match), and the result when it ends; then the file is put in place
// in the replays folder and the folder pruned. Steps are kept in one growing list: recording a step
// allocates nothing beyond the list's amortised growth.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/app_game_replay.h"

class KAGReplayRecorder {
 public:
  // Seconds of match between two chunks written to the file.
  static constexpr double kChunkSeconds = 5.0;
  // Online steps that may still be simulated again (a rollback, the host's state taken after a
  // difference) are kept back from the file.
  static constexpr size_t kUnsettledSteps = 256;

  // The replays folder (a native path); empty: nothing is written (the replay is still kept in memory).
  void SetFolder(const std::string& folder) { folder_ = folder; }
  const std::string& Folder() const { return folder_; }

  // A new recording from this header (an unfinished one is finished first by the caller). For an
  // online match, firstStep is the number of the match's step the recording starts at.
  void Begin(const KAGReplay& header, int32_t firstStep = 0);
  bool Active() const { return active_; }
  // A local step, in the order they run.
  void AddStep(const KAGReplayStep& step);
  // An online step by its number: a step simulated again replaces it and every step after it.
  void PutStep(int32_t number, KAGReplayStep step);
  // The match's state is replaced by this one as step `number` begins.
  void PutState(int32_t number, const uint8_t* data, size_t size);
  // The match ended: the sides' names as it ended and the result go into the file, which is put in
  // place under its final name (a match shorter than kShortestSeconds is dropped). Returns the file's
  // path, or empty.
  std::string Finish(const std::string* names, int32_t score1, int32_t score2, uint32_t checksum, uint8_t finalHumans);
  // Stops without keeping anything.
  void Abandon();

  // The recording so far.
  const KAGReplay& Replay() const { return replay_; }
  int32_t FirstStep() const { return firstStep_; }
  // Writes the steps so far, up to `steps` of them, to `path` (a difference found online): as an ended
  // replay whose final state has that checksum, or without an end when there is none; false with the
  // reason in error.
  bool WriteSnapshot(const std::string& path, size_t steps, const uint32_t* checksum, std::string& error) const;

 private:
  void WriteSettled();

  std::string folder_;
  KAGReplay replay_;
  KAGReplayWriter writer_;
  bool active_ = false;
  int32_t firstStep_ = 0;
  size_t written_ = 0;          // steps in the file
  uint64_t unwrittenTicks_ = 0;  // local: the time of the steps not yet in the file
  int32_t stateStep_ = -1;      // the step a state put in waits for
  uint32_t stateIndex_ = 0;
};
