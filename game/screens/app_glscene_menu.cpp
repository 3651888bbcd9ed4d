#include "game/screens/app_glscene_menu.h"

#include <algorithm>

#include "engine/gl/gl_main.h"
#include "engine/gl/resource_texture.h"
#include "engine/gl2d/gl_2D.h"
#include "engine/math/math_random.h"
#include "game/app_game_main.h"
#include "game/app_game_options.h"
#include "game/app_net_protocol.h"
#include "game/screens/app_glscene_main.h"

namespace {
constexpr const char* kItems[] = {"Start Game", "High Score", "Help!", "Play Online", "Replays", "Options", "Quit"};
constexpr int kItemCount = static_cast<int>(sizeof kItems / sizeof kItems[0]);
constexpr float kItemX = 240.0f;
constexpr float kCursorX = 220.0f;
// Seven items fit between the logo's grid and the foot of the 640 x 480 screen.
constexpr float kFirstItemY = 300.0f;
constexpr float kItemSpacing = 25.0f;
constexpr float kTextSize = 1.5f;
// The options pages: a title, then the entries with their values on the right.
constexpr float kOptionsTitleY = 60.0f;
constexpr float kOptionsFirstY = 115.0f;
constexpr float kOptionsSpacing = 30.0f;
constexpr float kOptionsLabelX = 120.0f;
constexpr float kOptionsCursorX = 100.0f;
constexpr float kOptionsValueX = 540.0f;
constexpr float kOptionsMessageY = 420.0f;
// The online screen's entries, when more than three, fit between these heights; a few start lower.
constexpr float kOnlineHighestY = 175.0f;
constexpr float kOnlineFirstY = 320.0f;
constexpr float kOnlineLowestY = 430.0f;
// A game found on the local network: its name cut to this many characters, its address in a column.
constexpr size_t kLanNameShown = 14;
constexpr float kLanAddressX = 400.0f;
}  // namespace

KAGLSMenu::KAGLSMenu(KAGLScene* scene, const KAGame& game)
    : KEXObject(scene, "GL Menu"), Scene(scene), game_(game) {}

KAGLSMenu::~KAGLSMenu() {
  delete Logo;
}

void KAGLSMenu::LoadResources() { Logo = new KRTexture("textures\\menu\\logo", this); }

void KAGLSMenu::Render() {
  Scene->DrawPreparedPicture(PreparedLogo, Logo, 120.0f, 40.0f, 520.0f, 440.0f, KMRandom::CosmeticFloat(0.7f, 1.0f));
  for (int i = 0; i < kItemCount; ++i) {
    Scene->DrawGlowText(kAlignLeft, kItems[i], kItemX, kFirstItemY + kItemSpacing * static_cast<float>(i), kTextSize);
  }
  const float cursorY = kFirstItemY + kItemSpacing * static_cast<float>(game_.MenuItem);
  Scene->DrawGlowText(kAlignLeft, ">", kCursorX, cursorY, kTextSize);
}

float KAGLSMenu::OnlineEntryY(int32_t index, int32_t count) {
  // A few entries stand at the same height; when more than fit below, they move up.
  const float first =
      std::clamp(kOnlineLowestY - kItemSpacing * static_cast<float>(count - 1), kOnlineHighestY, kOnlineFirstY);
  return first + kItemSpacing * static_cast<float>(index);
}

void KAGLSMenu::RenderOnline() {
  const KAGame& game = game_;
  Scene->DrawGlowText(kAlignCentre, "Play Online", 320.0f, 120.0f, 3.0f);
  const int32_t count = game.OnlineEntryCount();
  const KAOnlineItem chosen = game.OnlineEntry(game.OnlineItem);
  // While the address or the code is typed, a caret stands where the next character goes.
  const bool typingAddress = chosen == kOnlineJoin && (game.AddressEntry || !game.OnlineAddress.empty());
  const bool typingCode = chosen == kOnlineJoinRoom && (game.RoomCodeEntry || !game.RoomCode.empty());
  for (int32_t i = 0; i < count; ++i) {
    const float y = OnlineEntryY(i, count);
    switch (game.OnlineEntry(i)) {
      case kOnlineHost: Scene->DrawGlowText(kAlignLeft, "Host a game", kItemX, y, kTextSize); break;
      case kOnlineJoin:
        joinLine_.assign("Join ");
        joinLine_.append(!typingAddress && game.OnlineAddress.empty() ? "(type an address)" : game.OnlineAddress);
        Scene->DrawGlowText(kAlignLeft, joinLine_, kItemX, y, kTextSize);
        if (typingAddress) DrawCaret(joinLine_, y);
        break;
      case kOnlineCreateRoom: Scene->DrawGlowText(kAlignLeft, "Create a room", kItemX, y, kTextSize); break;
      case kOnlineJoinRoom:
        roomLine_.assign("Join a room ");
        roomLine_.append(!typingCode && game.RoomCode.empty() ? "(type the code)" : game.RoomCode);
        Scene->DrawGlowText(kAlignLeft, roomLine_, kItemX, y, kTextSize);
        if (typingCode) DrawCaret(roomLine_, y);
        break;
      case kOnlineLanGame: RenderLanGame(*game.OnlineLanGame(i), y); break;
      case kOnlineBack: Scene->DrawGlowText(kAlignLeft, "Back", kItemX, y, kTextSize); break;
    }
  }
  const float hintY = OnlineEntryY(count - 1, count) + kItemSpacing * 1.5f;
  const vec3 grey = {0.6f, 0.6f, 0.6f};
  if (typingAddress) Scene->DrawPlainText(kAlignCentre, "Type the host's address, then Return", 320.0f, hintY, 1.0f, grey);
  if (typingCode) {
    Scene->DrawPlainText(kAlignCentre, "Type the code the host's screen shows, then Return", 320.0f, hintY, 1.0f, grey);
  }
  Scene->DrawGlowText(kAlignLeft, ">", kCursorX, OnlineEntryY(game.OnlineItem, count), kTextSize);
}

void KAGLSMenu::DrawCaret(const std::string& line, float y) {
  // Where the next glyph goes: the font's glyphs differ in width.
  const float caretX = kItemX + Scene->TextWidth(line, kTextSize);
  Scene->DrawGlowText(kAlignLeft, "_", caretX, y, kTextSize);
}

void KAGLSMenu::RenderLanGame(const KANetLanGame& lanGame, float y) {
  // The host's name, and in grey its address (the port only when it is not the usual one).
  FitLanName(lanGame.Name);
  Scene->DrawGlowText(kAlignLeft, lanName_, kItemX, y, kTextSize);
  lanAddress_.assign(lanGame.Address);
  if (lanGame.Port != kNetDefaultPort) lanAddress_.append(":").append(std::to_string(lanGame.Port));
  Scene->DrawPlainText(kAlignLeft, lanAddress_, kLanAddressX, y + 2.0f, 1.2f, {0.7f, 0.7f, 0.7f});
}

void KAGLSMenu::FitLanName(const std::string& name) {
  // At most kLanNameShown characters, and wide glyphs cut it shorter: it ends before the address.
  constexpr float kRoom = kLanAddressX - kItemX;
  size_t kept = std::min(name.size(), kLanNameShown);
  lanName_.assign(name, 0, kept);
  if (name.size() > kept) lanName_.replace(kept - 3, 3, "...");
  while (kept > 4 && Scene->TextWidth(lanName_, kTextSize) > kRoom) {
    --kept;
    lanName_.assign(name, 0, kept - 3).append("...");
  }
}

void KAGLSMenu::RenderOptions() {
  const KAGOptions& options = *game_.OptionsScreen;
  Scene->DrawGlowText(kAlignCentre, options.Title(), 320.0f, kOptionsTitleY, 3.0f);
  for (int32_t i = 0; i < options.EntryCount(); ++i) {
    const float y = kOptionsFirstY + kOptionsSpacing * static_cast<float>(i);
    const KAOptionEntry entry = options.EntryAt(i);
    Scene->DrawGlowText(kAlignLeft, KAGOptions::Label(entry), kOptionsLabelX, y, kTextSize);
    value_ = options.Value(entry);
    if (!value_.empty()) Scene->DrawGlowText(kAlignRight, value_, kOptionsValueX, y, kTextSize);
  }
  const float cursorY = kOptionsFirstY + kOptionsSpacing * static_cast<float>(options.Item);
  Scene->DrawGlowText(kAlignLeft, ">", kOptionsCursorX, cursorY, kTextSize);
  if (!options.Message.empty()) {
    Scene->DrawPlainText(kAlignCentre, options.Message, 320.0f, kOptionsMessageY, 1.2f, {1.0f, 1.0f, 1.0f});
  }
}
