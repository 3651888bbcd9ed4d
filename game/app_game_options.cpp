/*
 * Drives the options menu: a cursor made of Page and Item moves over fixed pages of entries. Each
 * frame's input either types the server address, captures a key for a paddle, or moves the cursor
 * and chooses or changes an entry. Typed characters arrive separately through KeyPress, and
 * typingEnded_ keeps the Return or Escape that ended typing from acting again in the next Frame.
 * Each change is made on a copy of the game's options and handed to ChangeOptions only when the
 * copy differs. Value and Label turn each entry into the text the menu shows.
 */
#include "game/app_game_options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <utility>

#include "engine/input/input_keyboard.h"
#include "game/app_game_main.h"

namespace {
// The first five entries must follow the page constants from kPageControls on, as Choose opens
// page kPageControls + Item and GoBack turns the page back into that item.
constexpr KAOptionEntry kGroups[] = {kOptionControls, kOptionSound, kOptionDisplay, kOptionGame, kOptionOnline,
                                     kOptionBack};
constexpr KAOptionEntry kControls[] = {kOptionKeyboard1, kOptionUp1,   kOptionDown1,   kOptionJoypad1, kOptionKeyboard2,
                                       kOptionUp2,       kOptionDown2, kOptionJoypad2, kOptionRumble,    kOptionBack};
constexpr KAOptionEntry kSound[] = {kOptionVolume, kOptionEffectsVolume, kOptionMusicVolume, kOptionMute, kOptionBack};
constexpr KAOptionEntry kDisplay[] = {kOptionScreen,     kOptionWindowSize, kOptionVSync, kOptionFrameCap,
                                      kOptionMotionBlur, kOptionFlashes,    kOptionTint,  kOptionBack};
constexpr KAOptionEntry kGame[] = {kOptionDifficulty, kOptionScoreLimit, kOptionBack};
constexpr KAOptionEntry kOnline[] = {kOptionServer, kOptionBack};

struct TPageEntries {
  const KAOptionEntry* First;
  int32_t Count;
};
template <size_t N>
constexpr TPageEntries Entries(const KAOptionEntry (&list)[N]) {
  return {list, static_cast<int32_t>(N)};
}
// Indexed by Page, so its order must follow the page constants, groups first.
constexpr TPageEntries kPages[] = {Entries(kGroups), Entries(kControls), Entries(kSound), Entries(kDisplay),
                                   Entries(kGame),   Entries(kOnline)};

struct TSize {
  int32_t Width, Height;
};
// Sorted by rising area, which StepWindowSize relies on for a size that is not in the list.
constexpr TSize kWindowSizes[] = {{640, 480},  {800, 600},  {1024, 768},  {1280, 720},
                                  {1280, 960}, {1600, 900}, {1920, 1080}};
// Frame caps offered: the display's rate, some common rates, no cap.
constexpr int32_t kFrameCaps[] = {-1, 30, 60, 75, 120, 144, 0};
constexpr KADifficulty kDifficulties[] = {KADifficulty::Easy, KADifficulty::Normal, KADifficulty::Classic};
// Key codes that CaptureKey will not bind; kEscape's code is among them, but it is taken as a
// cancel before this list is checked.
constexpr int32_t kMenuKeys[] = {1, 14, 25, 28, 57, 59, 63, 68, 87};
constexpr int32_t kEscape = 1;
// Joypad numbers run from 0, shown as "None", up to this.
constexpr int32_t kJoypads = 4;
// The characters KeyPress acts on besides address characters.
constexpr uint8_t kTypedReturn = 13;
constexpr uint8_t kTypedEscape = 27;
constexpr uint8_t kTypedBackspace = 8;
// KeyPress takes no further characters once the typed server is this long.
constexpr size_t kLongestServer = 64;
// The server's address fits beside its label this long; longer ones are cut.
constexpr size_t kServerShown = 15;

// Characters of a name, an address and ":port".
bool AddressCharacter(uint8_t c) {
  // The check below 128 lets only ASCII letters and digits through, whatever the C locale.
  return c < 128 && (std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '_' || c == '[' || c == ']');
}

const char* OnOff(bool on) { return on ? "On" : "Off"; }

// 0.7 gives lround(70.0), that is "70 %".
std::string Percent(float volume) { return std::to_string(static_cast<int>(std::lround(volume * 100.0f))) + " %"; }

// The next of a list of choices in that direction, held at both ends; a value not in the list
// moves to its first entry.
template <typename T, size_t N>
T Step(const T (&choices)[N], T current, int32_t direction) {
  const auto at = std::find(std::begin(choices), std::end(choices), current);
  if (at == std::end(choices)) return choices[0];
  // In kFrameCaps, 60 with direction 1 gives 75; 0, the last entry, stays 0; a cap of 50, not in
  // the list, gives -1.
  const auto index = std::clamp<std::ptrdiff_t>(at - std::begin(choices) + direction, 0, N - 1);
  return choices[index];
}

float StepVolume(float volume, int32_t direction) {
  // Snaps to tenths as it steps: 0.73 up gives round(8.3) / 10 = 0.8, and down gives 0.6; the
  // clamp holds the result within 0 ... 1.
  return std::clamp(std::round(volume * 10.0f + static_cast<float>(direction)) / 10.0f, 0.0f, 1.0f);
}

// The side (0, 1) of a player's entry, and whether it is a key entry.
int32_t SideOf(KAOptionEntry entry) { return entry >= kOptionKeyboard2 && entry <= kOptionJoypad2 ? 1 : 0; }
bool IsKeyEntry(KAOptionEntry entry) {
  return entry == kOptionUp1 || entry == kOptionDown1 || entry == kOptionUp2 || entry == kOptionDown2;
}
int32_t& KeyOf(TOptions& options, KAOptionEntry entry) {
  // SideOf counts on the player 2 entries lying between kOptionKeyboard2 and kOptionJoypad2 in the
  // enum; any other entry gives side 0. The result refers into the options passed in, so writes
  // change that copy.
  TPlayerOptions& player = options.Players[SideOf(entry)];
  return entry == kOptionUp1 || entry == kOptionUp2 ? player.KeyUp : player.KeyDown;
}
// Every key entry, searched by Assign for another entry holding the same key.
constexpr KAOptionEntry kKeyEntries[] = {kOptionUp1, kOptionDown1, kOptionUp2, kOptionDown2};

void StepWindowSize(TOptions& options, int32_t direction) {
  // Widened to 64 bits before the product, so large sizes cannot overflow.
  const int64_t area = static_cast<int64_t>(options.WindowWidth) * options.WindowHeight;
  const auto same = [&options](const TSize& size) {
    return size.Width == options.WindowWidth && size.Height == options.WindowHeight;
  };
  const auto at = std::find_if(std::begin(kWindowSizes), std::end(kWindowSizes), same);
  TSize chosen = kWindowSizes[0];
  if (at != std::end(kWindowSizes)) {
    const auto index = std::clamp<std::ptrdiff_t>(at - std::begin(kWindowSizes) + direction, 0,
                                                  std::size(kWindowSizes) - 1);
    chosen = kWindowSizes[index];
  } else {
    // A size of the player's own goes to the nearest preset in that direction.
    chosen = direction > 0 ? kWindowSizes[std::size(kWindowSizes) - 1] : kWindowSizes[0];
    // For 1000 x 700, an area of 700000, the step up finds 1024 x 768 first and the step down ends
    // at 800 x 600. Past either end of the list, the preset picked before the loop stays.
    for (const TSize& size : kWindowSizes) {
      const int64_t sizeArea = static_cast<int64_t>(size.Width) * size.Height;
      if (direction > 0 && sizeArea > area) {
        chosen = size;
        break;
      }
      if (direction < 0 && sizeArea < area) chosen = size;
    }
  }
  options.WindowWidth = chosen.Width;
  options.WindowHeight = chosen.Height;
}
}  // namespace

bool IsMenuKey(int32_t code) { return std::find(std::begin(kMenuKeys), std::end(kMenuKeys), code) != std::end(kMenuKeys); }

KAGOptions::KAGOptions(KAGame& game) : KEXObject(&game, "Game Options"), game_(game) {}

// Opening always starts at the top of the groups page, with no capture, no typing and no message.
void KAGOptions::Open() {
  Page = kPageGroups;
  Item = 0;
  Capturing = -1;
  Message.clear();
  TypingServer = false;
  typingEnded_ = false;
}

int32_t KAGOptions::EntryCount() const { return kPages[Page].Count; }

KAOptionEntry KAGOptions::EntryAt(int32_t index) const {
  // An index out of range reads as Back.
  return index >= 0 && index < EntryCount() ? kPages[Page].First[index] : kOptionBack;
}

const char* KAGOptions::Title() const {
  switch (Page) {
    case kPageControls: return "Controls";
    case kPageSound: return "Sound";
    case kPageDisplay: return "Display";
    case kPageGame: return "Game";
    case kPageOnline: return "Online";
    default: return "Options";
  }
}

const char* KAGOptions::Label(KAOptionEntry entry) {
  switch (entry) {
    case kOptionControls: return "Controls";
    case kOptionSound: return "Sound";
    case kOptionDisplay: return "Display";
    case kOptionGame: return "Game";
    case kOptionOnline: return "Online";
    case kOptionKeyboard1: return "Player 1 keyboard";
    case kOptionUp1: return "Player 1 up";
    case kOptionDown1: return "Player 1 down";
    case kOptionJoypad1: return "Player 1 joypad";
    case kOptionKeyboard2: return "Player 2 keyboard";
    case kOptionUp2: return "Player 2 up";
    case kOptionDown2: return "Player 2 down";
    case kOptionJoypad2: return "Player 2 joypad";
    case kOptionRumble: return "Pad rumble";
    case kOptionVolume: return "Master volume";
    case kOptionEffectsVolume: return "Effects volume";
    case kOptionMusicVolume: return "Music volume";
    case kOptionMute: return "Mute";
    case kOptionScreen: return "Screen";
    case kOptionWindowSize: return "Window size";
    case kOptionVSync: return "Vertical sync";
    case kOptionFrameCap: return "Frame cap";
    case kOptionMotionBlur: return "Motion blur";
    case kOptionFlashes: return "Goal flashes";
    case kOptionTint: return "Tint";
    case kOptionDifficulty: return "Computer";
    case kOptionScoreLimit: return "Score limit";
    case kOptionServer: return "Server";
    case kOptionBack: return "Back";
  }
  // Reached only by a value outside the named entries.
  return "";
}

std::string KAGOptions::Value(KAOptionEntry entry) const {
  const TOptions& options = game_.Options();
  // Entries with no side read side 0 here and never use it.
  const TPlayerOptions& player = options.Players[SideOf(entry)];
  switch (entry) {
    case kOptionKeyboard1:
    case kOptionKeyboard2: return OnOff(player.Keyboard);
    case kOptionUp1:
    case kOptionDown1:
    case kOptionUp2:
    case kOptionDown2:
      // Only the entry under capture shows the prompt; the other key entries keep their key names.
      if (Capturing >= 0 && EntryAt(Capturing) == entry) return "press a key";
      return KIKeyboard::KeyName(entry == kOptionUp1 || entry == kOptionUp2 ? player.KeyUp : player.KeyDown);
    case kOptionJoypad1:
    case kOptionJoypad2: return player.Joypad == 0 ? "None" : std::to_string(player.Joypad);
    case kOptionRumble: return OnOff(options.Rumble);
    case kOptionVolume: return Percent(options.Volume);
    case kOptionEffectsVolume: return Percent(options.EffectsVolume);
    case kOptionMusicVolume: return Percent(options.MusicVolume);
    case kOptionMute: return OnOff(options.Mute);
    case kOptionScreen: return options.Fullscreen ? "Full screen" : "Window";
    case kOptionWindowSize:
      return std::to_string(options.WindowWidth) + " x " + std::to_string(options.WindowHeight);
    case kOptionVSync: return game_.VSyncAvailable() ? OnOff(options.VSync) : "Not available";
    case kOptionFrameCap:
      if (options.MaxFPS < 0) return "Display rate";
      if (options.MaxFPS == 0) return "None";
      return std::to_string(options.MaxFPS) + " fps";
    case kOptionMotionBlur: return OnOff(options.MotionBlur);
    case kOptionFlashes: return OnOff(options.Flashes);
    case kOptionTint: return OnOff(options.Tint);
    case kOptionDifficulty: return std::string(ka::match::DifficultyName(options.Match.Difficulty));
    case kOptionScoreLimit:
      // No limit shows as "Off".
      return options.Match.ScoreLimit == ka::match::kNoScoreLimit ? OnOff(false)
                                                                   : ka::match::ScoreLimitName(options.Match.ScoreLimit);
    case kOptionServer:
      if (TypingServer) {  // the end of what is typed, and the caret
        // The last 14 characters and the caret fill the 15 that fit: 20 typed characters show from
        // index 6.
        const size_t from = TypedServer.size() > kServerShown - 1 ? TypedServer.size() - (kServerShown - 1) : 0;
        return TypedServer.substr(from) + "_";
      }
      if (options.Server.empty()) return "None";
      // Cut to 12 characters plus "...", which makes 15 again.
      if (options.Server.size() > kServerShown) return options.Server.substr(0, kServerShown - 3) + "...";
      return options.Server;
    default: return {};
  }
}

void KAGOptions::Frame() {
  // While the server is typed the characters answer; the Return or Escape that ended it acts no more.
  if (TypingServer || std::exchange(typingEnded_, false)) return;
  if (Capturing >= 0) {
    CaptureKey();
    return;
  }
  // The cursor moves before the entry is read, so Left, Right and Accept act on the entry now
  // under it.
  MoveCursor();
  const KAOptionEntry entry = EntryAt(Item);
  // Quit is checked before Accept, so the two in one frame go back.
  if (game_.MenuActionPressed("Quit")) {
    GoBack();
    return;
  }
  if (game_.MenuActionPressed("Accept") || game_.ActionPressedOnAnyPad("Pause")) {
    Choose();
    return;
  }
  const auto pressed = [this](const char* action) {
    return game_.ActionPressedRepeat(action, "Menu") || game_.ActionPressedRepeatOnAnyPad(action);
  };
  if (pressed("Left")) Change(entry, -1);
  if (pressed("Right")) Change(entry, 1);
}

void KAGOptions::MoveCursor() {
  const auto pressed = [this](const char* action) {
    return game_.ActionPressedRepeat(action, "Menu") || game_.ActionPressedRepeatOnAnyPad(action);
  };
  int32_t item = Item;
  if (pressed("Up") && item > 0) item -= 1;
  if (pressed("Down") && item < EntryCount() - 1) item += 1;
  if (item == Item) return;
  game_.PlaySound("sounds\\menumove");
  Item = item;
  Message.clear();
}

void KAGOptions::Choose() {
  const KAOptionEntry entry = EntryAt(Item);
  game_.PlaySound("sounds\\menuselect");
  if (entry == kOptionBack) {
    GoBack();
    return;
  }
  if (Page == kPageGroups) {
    // Group i opens page kPageControls + i; Back never gets here, as it was handled above.
    Page = kPageControls + Item;
    Item = 0;
    Message.clear();
    return;
  }
  if (entry == kOptionServer) {
    TypingServer = true;
    TypedServer = game_.Options().Server;
    Message = "Type the server as HOST or HOST:PORT, then Return (Escape cancels)";
    return;
  }
  if (IsKeyEntry(entry)) {
    Capturing = Item;
    Message = "Press the new key for " + std::string(Label(entry)) + " (Escape cancels)";
    return;
  }
  // Accept on any other entry acts as Right: a toggle flips, a list steps forward.
  Change(entry, 1);
}

void KAGOptions::GoBack() {
  game_.PlaySound("sounds\\menuselect");
  Message.clear();
  if (Page == kPageGroups) {
    game_.MenuItem = kMenuOptions;
    game_.SetState(kStateMainMenu);
    return;
  }
  // Puts the cursor back on the group entry of the page being left, the inverse of Choose.
  Item = Page - kPageControls;
  Page = kPageGroups;
}

void KAGOptions::Change(KAOptionEntry entry, int32_t direction) {
  // A copy: nothing reaches the game unless it differs at the end.
  TOptions options = game_.Options();
  TPlayerOptions& player = options.Players[SideOf(entry)];
  switch (entry) {
    case kOptionKeyboard1:
    case kOptionKeyboard2: player.Keyboard = !player.Keyboard; break;
    case kOptionJoypad1:
    // Stops at 0 (no pad) and at kJoypads.
    case kOptionJoypad2: player.Joypad = std::clamp(player.Joypad + direction, 0, kJoypads); break;
    case kOptionRumble: options.Rumble = !options.Rumble; break;
    case kOptionVolume: options.Volume = StepVolume(options.Volume, direction); break;
    case kOptionEffectsVolume: options.EffectsVolume = StepVolume(options.EffectsVolume, direction); break;
    case kOptionMusicVolume: options.MusicVolume = StepVolume(options.MusicVolume, direction); break;
    case kOptionMute: options.Mute = !options.Mute; break;
    case kOptionScreen: options.Fullscreen = !options.Fullscreen; break;
    case kOptionWindowSize: StepWindowSize(options, direction); break;
    case kOptionVSync:
      if (!game_.VSyncAvailable()) return;  // the setting stays for a driver that offers it
      options.VSync = !options.VSync;
      break;
    case kOptionFrameCap: options.MaxFPS = Step(kFrameCaps, options.MaxFPS, direction); break;
    case kOptionMotionBlur: options.MotionBlur = !options.MotionBlur; break;
    case kOptionFlashes: options.Flashes = !options.Flashes; break;
    case kOptionTint: options.Tint = !options.Tint; break;
    case kOptionDifficulty:
      options.Match.Difficulty = Step(kDifficulties, options.Match.Difficulty, direction);
      break;
    case kOptionScoreLimit:
      options.Match.ScoreLimit = Step(ka::match::kScoreLimits, options.Match.ScoreLimit, direction);
      break;
    // Groups, Back, key and server entries have nothing to step, so Left and Right leave them
    // alone.
    default: return;
  }
  // A step held at an end, such as Right at 1920 x 1080, changes nothing and plays no sound.
  if (options == game_.Options()) return;
  game_.ChangeOptions(options);
  // After the change, so that a new effects or master volume is heard at once.
  game_.PlaySound("sounds\\menumove");
}

void KAGOptions::KeyPress(uint8_t character) {
  if (!TypingServer) return;
  switch (character) {
    case kTypedReturn: KeepTypedServer(); return;
    case kTypedEscape:
      TypingServer = false;
      typingEnded_ = true;
      Message = "The server is unchanged";
      game_.PlaySound("sounds\\menuselect");
      return;
    case kTypedBackspace:
      if (!TypedServer.empty()) TypedServer.pop_back();
      return;
    default:
      // Other characters, and any beyond kLongestServer, are dropped without a message.
      if (AddressCharacter(character) && TypedServer.size() < kLongestServer) TypedServer.push_back(static_cast<char>(character));
      return;
  }
}

void KAGOptions::KeepTypedServer() {
  TypingServer = false;
  typingEnded_ = true;
  game_.PlaySound("sounds\\menuselect");
  TOptions options = game_.Options();
  options.Server = TypedServer;
  Message = TypedServer.empty() ? "No server: Play Online offers no rooms"
                                : "Server: " + (TypedServer.size() > 32 ? TypedServer.substr(0, 29) + "..." : TypedServer);
  if (options != game_.Options()) game_.ChangeOptions(options);
}

void KAGOptions::CaptureKey() {
  // A negative code means no new key this frame, and capture waits.
  const int32_t code = game_.NewlyPressedKey();
  const KAOptionEntry entry = EntryAt(Capturing);
  // Escape or Quit on a pad cancels capture before any key is bound.
  if (code == kEscape || game_.ActionPressedOnAnyPad("Quit")) {
    Capturing = -1;
    Message = std::string(Label(entry)) + " is unchanged";
    game_.PlaySound("sounds\\menuselect");
    return;
  }
  if (code < 0) return;
  // Capture stays open, so the next key is tried again.
  if (IsMenuKey(code)) {
    Message = KIKeyboard::KeyName(code) + " belongs to the menus; press another key (Escape cancels)";
    return;
  }
  Capturing = -1;
  Assign(entry, code);
  game_.PlaySound("sounds\\menuselect");
}

void KAGOptions::Assign(KAOptionEntry entry, int32_t code) {
  TOptions options = game_.Options();
  int32_t& key = KeyOf(options, entry);
  Message = std::string(Label(entry)) + ": " + KIKeyboard::KeyName(code);
  // The message is set first, so pressing the key already bound still confirms it.
  if (key == code) return;
  // A clash swaps: with Up1 on W and Down1 on S, binding S to Up1 moves W to Down1.
  for (KAOptionEntry other : kKeyEntries) {
    int32_t& otherKey = KeyOf(options, other);
    if (other == entry || otherKey != code) continue;
    otherKey = key;
    Message += "; " + std::string(Label(other)) + " takes " + KIKeyboard::KeyName(key) + " (swapped)";
  }
  key = code;
  game_.ChangeOptions(options);
}
