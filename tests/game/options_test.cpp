// The options screen driven by key events through the input layer: opening it from the main menu,
// the pages, values changed with left and right, keys remapped by pressing them (swapped, refused,
// cancelled), and every change reaching the settings, the key bindings and the player's file.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_ini.h"
#include "engine/input/input_main.h"
#include "game/app_game_options.h"
#include "game/app_game_player.h"
#include "tests/game/game_fixture.h"

namespace karom_test {
namespace {

constexpr uint8_t kI = 0x17, kK = 0x25;

class OptionsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    StartKeyboard();
    // The shipped keys, and a file of the player's own in the test's folder.
    Settings().Player1 = {"Player 1", true, key::kW, key::kS, 0};
    Settings().Player2 = {"Player 2", true, key::kUp, key::kDown, 0};
    Settings().LoadUser(UserFile());
    Game().Start(false);
    Seconds(0.2f);
  }
  std::string UserFile() const { return Root() + "config/karom.ini"; }
  std::string UserText() const {
    std::ifstream file(UserFile());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  KAGOptions& Screen() { return *Game().OptionsScreen; }
  // From the main menu into the options, then into a group's page.
  void OpenPage(int32_t page) {
    Game().MenuItem = kMenuOptions;
    Tap(key::kReturn);
    ASSERT_EQ(Game().State, kStateOptions);
    Seconds(0.2f);
    for (int32_t i = kPageControls; i < page; ++i) Tap(key::kDown);
    Tap(key::kReturn);
    ASSERT_EQ(Screen().Page, page);
  }
  void MoveTo(KAOptionEntry entry) {
    while (Screen().EntryAt(Screen().Item) != entry && Screen().Item < Screen().EntryCount() - 1) Tap(key::kDown);
    ASSERT_EQ(Screen().EntryAt(Screen().Item), entry);
  }
  bool PlayerKeyDown(const char* action, const char* group, uint8_t code) {
    SetKey(code, true);
    Frame();
    const bool down = App().Input->IsDown(action, group);
    SetKey(code, false);
    Frame();
    return down;
  }
};

TEST_F(OptionsTest, AKeyIsRemappedByPressingItSwappedWithAKeyInUseAndMenuKeysAreRefused) {
  OpenPage(kPageControls);
  MoveTo(kOptionUp1);
  Tap(key::kReturn);
  EXPECT_EQ(Screen().Value(kOptionUp1), "press a key");
  Tap(kI);
  EXPECT_EQ(Settings().Player1.KeyUp, kI);
  EXPECT_EQ(Screen().Value(kOptionUp1), "I");
  EXPECT_TRUE(PlayerKeyDown("Up", "Player1", kI)) << "bound at once";
  EXPECT_FALSE(PlayerKeyDown("Up", "Player1", key::kW));

  // A key another action has: the two are swapped.
  MoveTo(kOptionDown1);
  Tap(key::kReturn);
  Tap(key::kDown);
  EXPECT_EQ(Settings().Player1.KeyDown, key::kDown);
  EXPECT_EQ(Settings().Player2.KeyDown, key::kS);
  EXPECT_EQ(Screen().Message, "Player 1 down: Down; Player 2 down takes S (swapped)");
  EXPECT_TRUE(PlayerKeyDown("Down", "Player2", key::kS));
  EXPECT_EQ(Screen().Item, 2) << "the key pressed for the entry does not move the cursor";

  // A menu key is refused and the entry waits for another; Escape cancels.
  Tap(key::kReturn);
  Tap(key::kP);
  EXPECT_EQ(Screen().Capturing, 2);
  EXPECT_EQ(Screen().Message, "P belongs to the menus; press another key (Escape cancels)");
  Tap(key::kEscape);
  EXPECT_EQ(Screen().Capturing, -1);
  EXPECT_EQ(Settings().Player1.KeyDown, key::kDown);
  EXPECT_EQ(Game().State, kStateOptions) << "Escape only cancelled the key";

  EXPECT_EQ(UserText(),
            "; Your Karom settings: only those you changed. They are read after the karom.ini beside the program.\n"
            "\n[PLAYER1]\nKeyUp=23\nKeyDown=208\n\n[PLAYER2]\nKeyDown=31\n");

  // Escape goes back to the groups, then to the main menu with the cursor on "Options".
  Tap(key::kEscape);
  EXPECT_EQ(Screen().Page, kPageGroups);
  EXPECT_EQ(Screen().Item, 0);
  Tap(key::kEscape);
  EXPECT_EQ(Game().State, kStateMainMenu);
  EXPECT_EQ(Game().MenuItem, kMenuOptions);
}

TEST_F(OptionsTest, LeftAndRightChangeEachKindOfValueAtOnce) {
  OpenPage(kPageControls);
  MoveTo(kOptionRumble);
  Tap(key::kRight);
  EXPECT_FALSE(Settings().Rumble);
  EXPECT_EQ(Screen().Value(kOptionRumble), "Off");
  Tap(key::kEscape);
  Tap(key::kDown);
  Tap(key::kReturn);  // Sound
  ASSERT_EQ(Screen().Page, kPageSound);
  Tap(key::kRight);
  EXPECT_EQ(Settings().Volume, 1.0f) << "held at 100 %";
  Tap(key::kLeft);
  Tap(key::kLeft);
  EXPECT_FLOAT_EQ(Settings().Volume, 0.8f);
  EXPECT_EQ(Screen().Value(kOptionVolume), "80 %");
  MoveTo(kOptionMute);
  Tap(key::kReturn);
  EXPECT_TRUE(Settings().Mute);
  Tap(key::kEscape);

  Tap(key::kDown);
  Tap(key::kReturn);  // Display
  ASSERT_EQ(Screen().Page, kPageDisplay);
  MoveTo(kOptionWindowSize);
  Tap(key::kRight);
  EXPECT_EQ(Settings().Width, 800);
  EXPECT_EQ(Settings().Height, 600);
  MoveTo(kOptionFrameCap);
  Tap(key::kRight);
  EXPECT_EQ(Settings().MaxFPS, 30);
  MoveTo(kOptionFlashes);
  Tap(key::kLeft);
  EXPECT_FALSE(Settings().Flashes);
  Tap(key::kEscape);

  Tap(key::kDown);
  Tap(key::kReturn);  // Game
  ASSERT_EQ(Screen().Page, kPageGame);
  Tap(key::kLeft);
  EXPECT_EQ(Settings().Match.Difficulty, KADifficulty::Normal);
  Tap(key::kDown);
  Tap(key::kRight);
  Tap(key::kRight);
  EXPECT_EQ(Settings().Match.ScoreLimit, 10);
  EXPECT_EQ(Screen().Value(kOptionScoreLimit), "10");
}

TEST_F(OptionsTest, TheMeetingServerIsTypedKeptOrLeftAsItWas) {
  OpenPage(kPageOnline);
  ASSERT_EQ(Screen().EntryAt(Screen().Item), kOptionServer);
  EXPECT_EQ(Screen().Value(kOptionServer), "None") << "as shipped";
  const auto type = [this](const std::string& text) {
    for (char c : text) Game().KeyPress(static_cast<uint8_t>(c));
  };
  // Each Return or Escape comes as a typed character and as a key press in the same pass.
  const auto typed = [this](uint8_t character, uint8_t key) {
    Game().KeyPress(character);
    Tap(key);
  };
  Tap(key::kReturn);
  ASSERT_TRUE(Screen().TypingServer);
  type("meet.example.org:2 4681x!");
  Game().KeyPress(8);
  typed(13, key::kReturn);
  EXPECT_FALSE(Screen().TypingServer) << "the Return that kept it does not start typing again";
  EXPECT_EQ(Settings().Server, "meet.example.org:24681") << "no space or other character of no address";
  EXPECT_EQ(Screen().Value(kOptionServer), "meet.example...");
  EXPECT_NE(UserText().find("[ONLINE]\nServer=meet.example.org:24681"), std::string::npos) << UserText();

  Tap(key::kReturn);
  type("other");
  typed(27, key::kEscape);
  EXPECT_EQ(Settings().Server, "meet.example.org:24681") << "Escape leaves it as it was";
  EXPECT_EQ(Screen().Page, kPageOnline) << "the Escape that cancelled does not leave the page";

  Tap(key::kReturn);
  for (int i = 0; i < 30; ++i) Game().KeyPress(8);
  typed(13, key::kReturn);
  EXPECT_EQ(Settings().Server, "");
  EXPECT_EQ(UserText().find("Server="), std::string::npos) << "the shipped value leaves the player's file";
}

TEST_F(OptionsTest, ThePlayersOwnNameIsTheHudNameAndTheNameEntrysStart) {
  // The shipped names are the game's own texts: nothing changes.
  Game().NewGame();
  Game().Player1->Join();
  EXPECT_EQ(Game().Player1->Name, "Player 1");
  Game().BeginNameEntry(1, 100);
  EXPECT_EQ(Game().EntryName, "");

  Settings().Player1.Name = "Ann";
  Game().NewGame();
  Game().Player1->Join();
  EXPECT_EQ(Game().Player1->Name, "Ann");
  EXPECT_EQ(Game().Player2->Name, "CPU 2");
  Game().BeginNameEntry(1, 100);
  EXPECT_EQ(Game().EntryName, "Ann");
  EXPECT_EQ(Game().EntryLength, 3);

  // Online, both machines show the same names.
  Game().NewSteppedGame(7);
  EXPECT_EQ(Game().Player1->Name, "Player 1");
}

}  // namespace
}  // namespace karom_test
