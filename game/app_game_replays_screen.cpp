/*
 * Turns the replay library's list into rows of ready-made text and runs the screen's input on
 * them: cursor, scrolling, play, keep, and delete behind a question. Frame hands every frame to
 * DeleteQuestionFrame while the question is open. Open rebuilds the rows and the key lines, and
 * DeleteChosen calls it again with the cursor kept.
 */
#include "game/app_game_replays_screen.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "game/app_game_main.h"
#include "game/app_game_replay_library.h"

namespace {
// A name cut to its share of a row's title.
std::string Shown(const std::string& name) {
  // Names up to kNameShown characters stay whole. Longer ones keep 9 characters and add "...",
  // which is 12 in all.
  if (name.size() <= KAGReplaysScreen::kNameShown) return name;
  return name.substr(0, KAGReplaysScreen::kNameShown - 3) + "...";
}

// "2026-12-13 20:15" on the player's clock.
std::string DateText(int64_t secondsSince1970) {
  const std::time_t time = static_cast<std::time_t>(secondsSince1970);
  // localtime can return null, and strftime returns 0 when the text does not fit; either case
  // gives "unknown date".
  const std::tm* local = std::localtime(&time);
  char text[32];
  if (local == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", local) == 0) return "unknown date";
  return text;
}
}  // namespace

namespace ka::replay {
// A negative duration counts as 0. For example, 3725 s is 1 h, 2 min and 5 s, giving "1:02:05",
// and 245 s gives "4:05". Minutes are padded to two digits only when hours are shown.
void AppendDuration(std::string& text, int32_t seconds) {
  seconds = std::max(seconds, 0);
  const int32_t hours = seconds / 3600, minutes = seconds / 60 % 60, rest = seconds % 60;
  const auto twoDigits = [&text](int32_t value) {
    text.push_back(static_cast<char>('0' + value / 10));
    text.push_back(static_cast<char>('0' + value % 10));
  };
  if (hours > 0) {
    text.append(std::to_string(hours)).push_back(':');
    twoDigits(minutes);
  } else {
    text.append(std::to_string(minutes));
  }
  text.push_back(':');
  twoDigits(rest);
}
}  // namespace ka::replay

KAGReplaysScreen::KAGReplaysScreen(KAGame& game) : KEXObject(&game, "Game Replays"), game_(game) {}

void KAGReplaysScreen::Open(bool keepCursor) {
  // The path is taken before rows_ is cleared, because Chosen points into rows_.
  const std::string chosen = keepCursor && Chosen() != nullptr ? Chosen()->Path : std::string();
  // The old index is used when the chosen file is no longer listed.
  const int32_t item = Item;
  rows_.clear();
  ConfirmingDelete = false;
  for (const KAGReplayLibrary::TEntry& entry : game_.ReplayLibrary().List()) rows_.push_back(RowOf(entry));
  Item = 0;
  if (keepCursor) {
    const auto same = [&chosen](const TReplayRow& row) { return row.Path == chosen; };
    const auto at = std::find_if(rows_.begin(), rows_.end(), same);
    // A row that went: the cursor stays at its place, on the row that moved up into it.
    Item = at != rows_.end() ? static_cast<int32_t>(at - rows_.begin()) : item;
  }
  // Clamps the cursor into the list; an empty list gives 0.
  Item = std::clamp(Item, 0, std::max(static_cast<int32_t>(rows_.size()) - 1, 0));
  // First is reset, then ScrollToCursor scrolls only as far as the cursor needs.
  First = 0;
  ScrollToCursor();
  const bool pad = game_.PadConnected();
  const std::string keep = game_.BoundKeyName(kReplayKeepAction, "Menu");
  const std::string remove = game_.BoundKeyName(kReplayDeleteAction, "Menu");
  keys_[0] = pad ? "Return or A: play   Escape or B: back" : "Return: play   Escape: back";
  keys_[1] = keep + (pad ? " or X" : "") + ": keep   " + remove + (pad ? " or Y" : "") + ": delete";
}

TReplayRow KAGReplaysScreen::RowOf(const KAGReplayLibrary::TEntry& entry) {
  TReplayRow row;
  row.Path = entry.Path;
  row.Kept = entry.Kept;
  // A refused file shows its file name and the library's reason, has no score, and cannot be
  // played.
  if (entry.Refusal != KAGReplayRefusal::None) {
    row.Playable = false;
    row.Title = entry.FileName;
    row.Details = "Cannot be played: " + entry.Reason;
    return row;
  }
  row.Title = Shown(entry.Names[0]) + " vs " + Shown(entry.Names[1]);
  row.Score = std::to_string(entry.Score[0]) + " : " + std::to_string(entry.Score[1]);
  row.Details = DateText(entry.StartTime) + "   ";
  // Adding 0.5 before truncation rounds to the nearest second: 244.6 s becomes 245 s, shown as
  // "4:05".
  ka::replay::AppendDuration(row.Details, static_cast<int32_t>(entry.Seconds + 0.5));
  if (entry.Kind == KAGReplayKind::Online) row.Details.append("   online");
  if (entry.Cut) row.Details.append("   cut short");
  return row;
}

const TReplayRow* KAGReplaysScreen::Chosen() const {
  if (Item < 0 || Item >= static_cast<int32_t>(rows_.size())) return nullptr;
  return &rows_[static_cast<size_t>(Item)];
}

void KAGReplaysScreen::Frame() {
  if (ConfirmingDelete) {
    DeleteQuestionFrame();
    return;
  }
  // The cursor moves before the other keys, so a key pressed in the same frame acts on the new
  // row.
  MoveCursor();
  if (game_.MenuActionPressed("Quit")) {
    game_.PlaySound("sounds\\menuselect");
    game_.MenuItem = kMenuReplays;
    game_.SetState(kStateMainMenu);
    return;
  }
  // Play itself handles an empty list.
  if (game_.MenuActionPressed("Accept") || game_.ActionPressedOnAnyPad("Pause")) {
    Play();
    return;
  }
  // Keep and delete need a row under the cursor.
  if (Chosen() == nullptr) return;
  if (game_.MenuActionPressed(kReplayKeepAction)) {
    game_.PlaySound("sounds\\menuselect");
    ToggleKeep();
  }
  if (game_.MenuActionPressed(kReplayDeleteAction)) {
    game_.PlaySound("sounds\\menuselect");
    ConfirmingDelete = true;
  }
}

void KAGReplaysScreen::MoveCursor() {
  const auto pressed = [this](const char* action) {
    return game_.ActionPressedRepeat(action, "Menu") || game_.ActionPressedRepeatOnAnyPad(action);
  };
  int32_t item = Item;
  if (pressed("Up") && item > 0) item -= 1;
  if (pressed("Down") && item < static_cast<int32_t>(rows_.size()) - 1) item += 1;
  // At either end of the list the cursor does not move, so there is no sound and Message is not
  // cleared.
  if (item == Item) return;
  game_.PlaySound("sounds\\menumove");
  Item = item;
  Message.clear();
  ScrollToCursor();
}

void KAGReplaysScreen::ScrollToCursor() {
  // With 7 rows shown, moving to Item 9 from First 0 sets First to 3, so rows 3 to 9 are shown.
  if (Item < First) First = Item;
  if (Item >= First + kShownRows) First = Item - kShownRows + 1;
  First = std::max(First, 0);
}

void KAGReplaysScreen::DeleteQuestionFrame() {
  if (game_.MenuActionPressed("Accept")) {
    game_.PlaySound("sounds\\menuselect");
    ConfirmingDelete = false;
    DeleteChosen();
  } else if (game_.MenuActionPressed("Quit")) {
    game_.PlaySound("sounds\\menuselect");
    ConfirmingDelete = false;
  }
}

void KAGReplaysScreen::Play() {
  const TReplayRow* row = Chosen();
  if (row == nullptr) return;
  game_.PlaySound("sounds\\menuselect");
  // For an unplayable row, Play shows its reason instead of opening it.
  if (!row->Playable) {
    Message = row->Details;
    return;
  }
  std::string error;
  if (!game_.WatchReplay(row->Path, error)) Message = error;
}

bool KAGReplaysScreen::ToggleKeep() {
  const TReplayRow* row = Chosen();
  if (row == nullptr) return false;
  std::string moved, error;
  const bool kept = !row->Kept;
  if (!game_.ReplayLibrary().SetKept(row->Path, kept, moved, error)) {
    Message = error;
    return false;
  }
  // The row is changed in place rather than the list read again, so the order and the cursor stay.
  TReplayRow& changed = rows_[static_cast<size_t>(Item)];
  changed.Kept = kept;
  changed.Path = moved;
  Message = kept ? "Kept: this replay stays until you delete it" : "No longer kept: it goes when it is old";
  return true;
}

bool KAGReplaysScreen::DeleteChosen() {
  const TReplayRow* row = Chosen();
  if (row == nullptr) return false;
  std::string error;
  if (!game_.ReplayLibrary().Delete(row->Path, error)) {
    Message = error;
    return false;
  }
  // Reopening with the cursor kept drops the deleted row, and the cursor stays at its place on the
  // row that moved up. Message is set after the reopen.
  Open(true);
  Message = "Deleted";
  return true;
}
