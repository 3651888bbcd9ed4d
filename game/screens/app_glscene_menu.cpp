#include "game/screens/app_glscene_menu.h"

#include "engine/gl/gl_main.h"
#include "engine/gl/resource_texture.h"
#include "engine/gl2d/gl_2D.h"
#include "engine/math/math_random.h"
#include "game/app_game_main.h"
#include "game/app_game_options.h"
#include "game/screens/app_glscene_main.h"

namespace {
constexpr const char* kItems[] = {"Start Game", "High Score", "Help!", "Play Online", "Options", "Quit"};
constexpr int kItemCount = static_cast<int>(sizeof kItems / sizeof kItems[0]);
constexpr float kItemX = 240.0f;
constexpr float kCursorX = 220.0f;
constexpr float kFirstItemY = 320.0f;
constexpr float kItemSpacing = 25.0f;
constexpr float kTextSize = 1.5f;
constexpr float kGlyphAdvance = 13.0f;  // a glyph's advance in units of the text size
// The options pages: a title, then the entries with their values on the right.
constexpr float kOptionsTitleY = 60.0f;
constexpr float kOptionsFirstY = 115.0f;
constexpr float kOptionsSpacing = 30.0f;
constexpr float kOptionsLabelX = 120.0f;
constexpr float kOptionsCursorX = 100.0f;
constexpr float kOptionsValueX = 540.0f;
constexpr float kOptionsMessageY = 420.0f;
}  // namespace

KAGLSMenu::KAGLSMenu(KAGLScene* scene, const KAGame& game)
    : KEXObject(scene, "GL Menu"), Scene(scene), game_(game) {}

KAGLSMenu::~KAGLSMenu() {
  delete PreparedLogo.Layer;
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

void KAGLSMenu::RenderOnline() {
  Scene->DrawGlowText(kAlignCentre, "Play Online", 320.0f, 120.0f, 3.0f);
  // While the address is typed, a caret stands where the next character goes.
  const bool typing = game_.OnlineItem == kOnlineJoin && (game_.AddressEntry || !game_.OnlineAddress.empty());
  joinLine_.assign("Join ");
  if (!typing && game_.OnlineAddress.empty()) {
    joinLine_.append("(type an address)");
  } else {
    joinLine_.append(game_.OnlineAddress);
  }
  const char* lines[] = {"Host a game", joinLine_.c_str(), "Back"};
  for (int i = 0; i < 3; ++i) {
    Scene->DrawGlowText(kAlignLeft, lines[i], kItemX, kFirstItemY + kItemSpacing * static_cast<float>(i), kTextSize);
  }
  const float joinY = kFirstItemY + kItemSpacing * static_cast<float>(kOnlineJoin);
  if (typing) {
    const float caretX = kItemX + kGlyphAdvance * kTextSize * static_cast<float>(joinLine_.size());
    Scene->DrawGlowText(kAlignLeft, "_", caretX, joinY, kTextSize);
    Scene->DrawPlainText(kAlignCentre, "Type the host's address, then Return", 320.0f,
                         kFirstItemY + kItemSpacing * 3.5f, 1.0f, {0.6f, 0.6f, 0.6f});
  }
  const float cursorY = kFirstItemY + kItemSpacing * static_cast<float>(game_.OnlineItem);
  Scene->DrawGlowText(kAlignLeft, ">", kCursorX, cursorY, kTextSize);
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
