#pragma once
// Plays a replay on a game: sets the game up as the match began and advances it one recorded step at
// a time with the recorded inputs and times (the live keys and pads are not read), so that the same
// build arrives at the same state. The viewer draws the game as it draws a match; seeking keeps
// saved states (SaveState) and goes back to one (RestoreState) before stepping on.
#include <cstddef>
#include <cstdint>

#include "game/app_game_replay.h"
#include "game/app_game_settings.h"
#include "game/app_game_state.h"

class KAGame;

class KAGReplayPlayback : private KAGameSettings {
 public:
  // The replay must outlive the playback. The game plays by the replay's rules while the playback
  // lives (the rest of its settings stay those it had); its own settings come back afterwards.
  KAGReplayPlayback(KAGame& game, const KAGReplay& replay);
  ~KAGReplayPlayback() override;
  KAGReplayPlayback(const KAGReplayPlayback&) = delete;
  KAGReplayPlayback& operator=(const KAGReplayPlayback&) = delete;

  // The game as the match began, at step 0. False (reason in error) when the replay's start cannot be
  // set up (an online replay whose start state is no state).
  bool Begin(std::string& error);
  // Runs the next recorded step; false at the end of the recording (or when a state the replay holds
  // cannot be loaded: Failed()).
  bool Step();
  bool AtEnd() const { return next_ >= replay_.Steps.size(); }
  bool Failed() const { return failed_; }
  // The number of the next step to run, and how many the replay holds.
  size_t NextStep() const { return next_; }
  size_t StepCount() const { return replay_.Steps.size(); }
  // Seconds of match played so far (as the replay's steps counted them), and in all.
  double Seconds() const { return seconds_; }
  double TotalSeconds() const { return totalSeconds_; }

  // The checksum of the game's saved state now, as the recorder took it when the match ended.
  uint32_t Checksum();
  // At the end of an ended replay: the final state's checksum equals the recorded one.
  bool MatchesRecording();

  // The game's state now (NextStep() and Seconds() say where it stands), for going back later.
  void SaveState(KAGStateBuffer& state) const;
  // Back (or on) to a state SaveState gave at that step. False when the bytes are no state.
  bool RestoreState(size_t step, double seconds, KAGStateBuffer& state);

  const KAGReplay& Replay() const { return replay_; }
  KAGame& Game() const { return game_; }

 private:
  const TMatchSettings& MatchSettings() const override { return replay_.Rules.Match; }
  const TGameplaySettings& Gameplay() const override { return replay_.Rules; }
  const TPictureSettings& Picture() const override;
  const TOptions& Options() const override;
  void ChangeOptions(const TOptions& options) override;
  void ApplyHumans(uint8_t humans);
  bool LoadState(const std::vector<uint8_t>& bytes);

  KAGame& game_;
  const KAGReplay& replay_;
  KAGameSettings* ownSettings_ = nullptr;
  size_t next_ = 0;
  double seconds_ = 0.0;
  double totalSeconds_ = 0.0;
  bool failed_ = false;
  KAGStateBuffer state_;
};
