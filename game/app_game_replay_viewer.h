#pragma once
// The replay viewer: plays a recorded match in the game with its own picture and sounds, at half,
// normal, double or four times speed, paused, and 10 s back or forward. Going back loads the nearest
// state saved on the way and simulates the steps from there again, unseen and unheard; states are saved
// every few seconds of the match, and when there are too many every second one goes and the spacing
// doubles, so that the memory they take stays bounded however long the match.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/app_game_replay.h"
#include "game/app_game_state.h"

class KAGame;
class KAGReplayPlayback;

class KAGReplayViewer {
 public:
  static constexpr float kSeekSeconds = 10.0f;
  // A state is saved this often at first.
  static constexpr double kSavedStateSeconds = 5.0;
  // At most this many states are held.
  static constexpr size_t kMostSavedStates = 64;
  static constexpr int32_t kSpeedCount = 4;
  static constexpr float kSpeeds[kSpeedCount] = {0.5f, 1.0f, 2.0f, 4.0f};
  static constexpr int32_t kNormalSpeed = 1;

  explicit KAGReplayViewer(KAGame& game);
  ~KAGReplayViewer();

  // Reads the replay and sets the game up at its start, paused at none and at normal speed. False
  // with the reason (a damaged file, another version, other rules) when it cannot be played; the
  // game is then left as it was.
  bool Open(const std::string& path, std::string& error);

  // One frame: the keys, then the match moved on by that many seconds at the chosen speed.
  void Frame(float seconds);
  // The match moved on by that many seconds at the chosen speed (nothing while paused or ended).
  void Advance(float seconds);
  void TogglePause();
  void SetSpeed(int32_t index);
  int32_t SpeedIndex() const { return speed_; }
  float Speed() const { return kSpeeds[speed_]; }
  // "", "1/2 x", "2 x", "4 x".
  const std::string& SpeedText() const { return speedText_; }
  // Moves the match that many seconds back (negative) or forward, at most to its start or end.
  void Seek(float seconds);
  // Puts the match at the start of that step: from the nearest saved state before it, simulated again.
  void GoToStep(int32_t step);

  // Seconds of the match played so far, and its whole length.
  float Clock() const;
  float Length() const;
  // The recorded step the match stands at (steps done so far), and their number.
  int32_t Step() const;
  int32_t StepCount() const;
  bool Ended() const;
  size_t SavedStates() const { return saved_.size(); }
  size_t SavedBytes() const;
  const std::string& Path() const { return path_; }
  // The replay is kept from the pruning.
  bool Kept() const { return kept_; }
  // The playback the viewer drives (its checksum, its replay), while one is open.
  KAGReplayPlayback* Playback() const { return playback_.get(); }
  // The keys that go on from a pause or the end.
  const std::string& KeysLine() const { return keys_; }

  bool Paused = false;
  // Escape was pressed, or the replay was deleted: the game goes back to the list.
  bool LeaveRequested = false;
  // "Delete this replay?" waits for Return (yes) or Escape (no).
  bool ConfirmingDelete = false;
  // A short line under the match ("Kept", "No longer kept", an error), shown for a few seconds.
  std::string Notice;

 private:
  struct TSaved {
    int32_t Step = 0;
    double Clock = 0.0;
    KAGStateBuffer State;
  };

  void Controls();
  void DeleteQuestionControls();
  void ToggleKeep();
  void ShowNotice(const std::string& text);
  // The seconds the next recorded step runs.
  double NextStepSeconds() const;
  // One recorded step; unseen and unheard while `quiet`.
  bool StepOnce(bool quiet);
  void SaveStateIfDue();
  void ThinSavedStates();
  // Makes the saved state the game's and the playback's; false when it cannot be.
  bool Restore(TSaved& saved);

  KAGame& game_;
  // The replay outlives its playback.
  KAGReplay replay_;
  std::unique_ptr<KAGReplayPlayback> playback_;
  std::string path_;
  bool kept_ = false;
  int32_t speed_ = kNormalSpeed;
  std::string speedText_;
  std::string keys_;
  // Seconds of the match the frames have given that no step has taken yet.
  double owed_ = 0.0;
  double savedSpacing_ = kSavedStateSeconds;
  std::vector<TSaved> saved_;
  float noticeTime_ = 0.0f;
};
