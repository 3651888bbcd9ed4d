// "Play Online" in the main menu: host, or join an address typed in or remembered from last time.
#include <gtest/gtest.h>

#include "engine/services/file_file.h"
#include "game/app_game_main.h"
#include "tests/game/game_fixture.h"

namespace karom_test {
namespace {

class OnlineScreenTest : public GameTest {
 protected:
  void OpenOnlineScreen() {
    StartKeyboard();
    Game().Start(false);
    Seconds(0.2f);
    for (int i = 0; i < 3; ++i) Tap(key::kDown);
    ASSERT_EQ(Game().MenuItem, kMenuOnline);
    Tap(key::kReturn);
    ASSERT_EQ(Game().State, kStateOnline);
    Seconds(0.2f);
  }
  void Type(const std::string& text) {
    for (char c : text) Game().KeyPress(static_cast<uint8_t>(c));
  }
};

TEST_F(OnlineScreenTest, HostingIsAskedForFromTheFirstEntry) {
  OpenOnlineScreen();
  EXPECT_EQ(Game().OnlineItem, kOnlineHost);
  Tap(key::kReturn);
  EXPECT_EQ(Game().OnlineRequest, kOnlineHostRequest);
}

TEST_F(OnlineScreenTest, ATypedAddressIsJoinedAndRememberedForNextTime) {
  OpenOnlineScreen();
  EXPECT_EQ(Game().OnlineAddress, "") << "nothing joined yet";
  Type("exa mple.org:3000x");  // the space and characters of no address are left out
  Game().KeyPress(8);          // Backspace
  EXPECT_EQ(Game().OnlineAddress, "example.org:3000");
  EXPECT_EQ(Game().OnlineItem, kOnlineJoin) << "typing selects the join entry";
  Tap(key::kReturn);
  EXPECT_EQ(Game().OnlineRequest, kOnlineJoinRequest);
  EXPECT_EQ(Folder().ReadFile("data/online.txt"), "example.org:3000\n");

  Game().OnlineRequest = kOnlineNoRequest;
  Game().SetState(kStateMainMenu);
  Seconds(0.2f);
  Tap(key::kReturn);  // the cursor still stands on "Play Online"
  EXPECT_EQ(Game().OnlineAddress, "example.org:3000");
}

TEST_F(OnlineScreenTest, BackAndEscapeReturnToTheMainMenu) {
  OpenOnlineScreen();
  Tap(key::kDown);
  Tap(key::kDown);
  Tap(key::kDown);  // stops at "Back"
  EXPECT_EQ(Game().OnlineItem, kOnlineBack);
  Tap(key::kReturn);
  EXPECT_EQ(Game().State, kStateMainMenu);
  EXPECT_EQ(Game().OnlineRequest, kOnlineNoRequest);
  Seconds(0.2f);
  Tap(key::kReturn);
  Seconds(0.2f);
  Tap(key::kEscape);
  EXPECT_EQ(Game().State, kStateMainMenu);
}

}  // namespace
}  // namespace karom_test
