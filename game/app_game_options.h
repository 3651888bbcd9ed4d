#pragma once
// The options screen's logic: a list of groups (controls, sound, display, game, online), a page of
// entries for each, the cursor, changing a value with left and right, remapping a key by pressing it,
// and typing the meeting server's address. Every change goes to the settings at once, which make it
// take effect and keep it for the player.
#include <cstdint>
#include <string>

#include "engine/core/kex_object.h"
#include "game/app_game_settings.h"

class KAGame;

enum KAOptionsPage : int32_t {
  kPageGroups = 0,
  kPageControls = 1,
  kPageSound = 2,
  kPageDisplay = 3,
  kPageGame = 4,
  kPageOnline = 5,
};

// Every entry of the pages.
enum KAOptionEntry : int32_t {
  kOptionControls,
  kOptionSound,
  kOptionDisplay,
  kOptionGame,
  kOptionOnline,
  kOptionKeyboard1,
  kOptionUp1,
  kOptionDown1,
  kOptionJoypad1,
  kOptionKeyboard2,
  kOptionUp2,
  kOptionDown2,
  kOptionJoypad2,
  kOptionRumble,
  kOptionVolume,
  kOptionEffectsVolume,
  kOptionMusicVolume,
  kOptionMute,
  kOptionScreen,
  kOptionWindowSize,
  kOptionVSync,
  kOptionFrameCap,
  kOptionMotionBlur,
  kOptionFlashes,
  kOptionTint,
  kOptionDifficulty,
  kOptionScoreLimit,
  kOptionServer,
  kOptionBack,
};

// Keys the menus and the window need, which no player may take: Escape, Backspace, P, Return, Space,
// F1, F5, F10, F11.
bool IsMenuKey(int32_t code);

class KAGOptions : public KEXObject {
 public:
  explicit KAGOptions(KAGame& game);

  // The list of groups, cursor on the first.
  void Open();
  // One frame of input (the game calls it once the screen takes input).
  void Frame();
  // A typed character: the server's address while it is being typed (Return keeps it, Escape
  // cancels, Backspace deletes).
  void KeyPress(uint8_t character);

  int32_t EntryCount() const;
  KAOptionEntry EntryAt(int32_t index) const;
  // "Player 1 up", "Master volume"; the page's title.
  static const char* Label(KAOptionEntry entry);
  const char* Title() const;
  // The entry's value as shown ("On", "80 %", "W", "640 x 480"); empty for entries without one.
  std::string Value(KAOptionEntry entry) const;

  int32_t Page = kPageGroups;
  int32_t Item = 0;
  // The key entry waiting for a key press, or -1.
  int32_t Capturing = -1;
  // What the last remapping did (a swap, a refusal); shown under the entries.
  std::string Message;
  // The server's address is being typed: this far.
  bool TypingServer = false;
  std::string TypedServer;

 private:
  void MoveCursor();
  void Choose();
  void GoBack();
  void Change(KAOptionEntry entry, int32_t direction);
  void CaptureKey();
  void KeepTypedServer();
  // Binds the key to the entry's action; a key of another action is swapped.
  void Assign(KAOptionEntry entry, int32_t code);

  KAGame& game_;
  bool typingEnded_ = false;
};
