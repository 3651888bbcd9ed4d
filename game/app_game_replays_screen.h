#pragma once
// The replays screen's logic: the replays of the player's folder newest first, the cursor, playing the
// chosen one, keeping it from the pruning or not, and deleting it after a question. A file that cannot
// be played is listed with its reason. The rows' texts are made when the list is read, not per frame.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/kex_object.h"
#include "game/app_game_replay_library.h"

class KAGame;

// One replay as the screen lists it.
struct TReplayRow {
  std::string Path;
  // "Ada vs Bo" (each name cut to fit), or the file's name when it cannot be played.
  std::string Title;
  // "3 : 2"; empty for a file that cannot be played.
  std::string Score;
  // "2026-12-13 20:15   4:05", or why the file cannot be played.
  std::string Details;
  bool Kept = false;
  bool Playable = true;
};

class KAGReplaysScreen : public KEXObject {
 public:
  // Rows shown at once; the list scrolls to keep the cursor among them.
  static constexpr int32_t kShownRows = 7;
  // A name is cut to this many characters in a row's title.
  static constexpr size_t kNameShown = 12;

  explicit KAGReplaysScreen(KAGame& game);

  // Reads the replays folder again, the cursor on the newest (or on the same file as before, when
  // `keepCursor`).
  void Open(bool keepCursor = false);
  // One frame of input (the game calls it once the screen takes input).
  void Frame();

  const std::vector<TReplayRow>& Rows() const { return rows_; }
  // The keys of the screen in two lines (with the pad's buttons while a pad is connected).
  const std::string& KeysLine(int32_t line) const { return keys_[line == 0 ? 0 : 1]; }
  // The row the cursor is on, or none when the list is empty.
  const TReplayRow* Chosen() const;
  // Keeps the chosen replay from the pruning, or lets it go again; false with Message set when the
  // mark could not be changed.
  bool ToggleKeep();
  // Deletes the chosen replay's file; false with Message set when it could not be.
  bool DeleteChosen();

  int32_t Item = 0;
  // The first row shown.
  int32_t First = 0;
  // "Delete this replay?" waits for Return (yes) or Escape (no).
  bool ConfirmingDelete = false;
  // What the last action did, or why a replay was refused; shown under the list.
  std::string Message;

 private:
  void MoveCursor();
  void ScrollToCursor();
  void DeleteQuestionFrame();
  void Play();
  static TReplayRow RowOf(const KAGReplayLibrary::TEntry& entry);

  KAGame& game_;
  std::vector<TReplayRow> rows_;
  std::string keys_[2];
};

namespace ka::replay {
// Appends a duration as "m:ss", or "h:mm:ss" from an hour on.
void AppendDuration(std::string& text, int32_t seconds);
}  // namespace ka::replay

// Keys of the replays screen and the viewer beside the menu's: their actions in the "Menu" group and on
// every pad.
inline constexpr const char* kReplayKeepAction = "Keep";
inline constexpr const char* kReplayDeleteAction = "Delete";
