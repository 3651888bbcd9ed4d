// "Play Online" in the main menu: host, or join an address typed in or remembered from last time.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app_ini.h"
#include "engine/services/file_file.h"
#include "game/app_game_main.h"
#include "game/app_net_discovery.h"
#include "platform/platform_clock.h"
#include "tests/game/game_fixture.h"

namespace karom_test {
namespace {

class OnlineScreenTest : public GameTest {
 protected:
  // Reaches the online screen from the main menu. The test expects three Down taps from the
  // cursor's starting entry to land on the online entry. It asserts that before pressing Return,
  // so a change in the menu order fails here instead of in a later check.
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
  // Sends each character as a typed-text event through KeyPress, not as a key tap, so only the
  // text input of the open entry sees it.
  void Type(const std::string& text) {
    for (char c : text) Game().KeyPress(static_cast<uint8_t>(c));
  }
};

TEST_F(OnlineScreenTest, HostingIsAskedForFromTheFirstEntry) {
  OpenOnlineScreen();
  EXPECT_EQ(Game().OnlineItem, kOnlineHost);
  // Return on the first entry only raises the host request; nothing in the test acts on it.
  Tap(key::kReturn);
  EXPECT_EQ(Game().OnlineRequest, kOnlineHostRequest);
}

TEST_F(OnlineScreenTest, ATypedAddressIsJoinedAndRememberedForNextTime) {
  OpenOnlineScreen();
  EXPECT_EQ(Game().OnlineAddress, "") << "nothing joined yet";
  Type("exa mple.org:3000x");  // the space and characters of no address are left out
  Game().KeyPress(8);          // Backspace
  // Trace: the space in "exa mple.org:3000x" is dropped, giving "example.org:3000x", and the
  // Backspace removes the trailing x.
  EXPECT_EQ(Game().OnlineAddress, "example.org:3000");
  EXPECT_EQ(Game().OnlineItem, kOnlineJoin) << "typing selects the join entry";
  Tap(key::kReturn);
  EXPECT_EQ(Game().OnlineRequest, kOnlineJoinRequest);
  // The join writes the address plus a newline to data/online.txt, and the reopen below reads it
  // back.
  EXPECT_EQ(Folder().ReadFile("data/online.txt"), "example.org:3000\n");

  // Nothing in the test consumes the request, so it is cleared by hand before leaving the screen
  // through SetState.
  Game().OnlineRequest = kOnlineNoRequest;
  Game().SetState(kStateMainMenu);
  Seconds(0.2f);
  Tap(key::kReturn);  // the cursor still stands on "Play Online"
  // On reopening, the field is filled from the remembered address instead of starting empty as it
  // did on the first open.
  EXPECT_EQ(Game().OnlineAddress, "example.org:3000");
}

TEST_F(OnlineScreenTest, BackAndEscapeReturnToTheMainMenu) {
  OpenOnlineScreen();
  // With no server and no game found, the list is host, join, back. Two Downs reach Back, and the
  // third shows that the cursor does not wrap.
  Tap(key::kDown);
  Tap(key::kDown);
  Tap(key::kDown);  // stops at "Back"
  EXPECT_EQ(Game().OnlineItem, kOnlineBack);
  Tap(key::kReturn);
  EXPECT_EQ(Game().State, kStateMainMenu);
  EXPECT_EQ(Game().OnlineRequest, kOnlineNoRequest);
  Seconds(0.2f);
  // Return opens the online screen again from the main menu, and Escape must then bring it back.
  Tap(key::kReturn);
  Seconds(0.2f);
  Tap(key::kEscape);
  EXPECT_EQ(Game().State, kStateMainMenu);
}

TEST_F(OnlineScreenTest, ReturnOnAnEmptyJoinOpensTheAddressEntry) {
  OpenOnlineScreen();
  Tap(key::kDown);
  EXPECT_FALSE(Game().AddressEntry);
  // While the address is empty, Return on the join entry starts typing instead of requesting a
  // join.
  Tap(key::kReturn);
  EXPECT_TRUE(Game().AddressEntry) << "Return on \"Join (type an address)\" starts the typing";
  EXPECT_EQ(Game().OnlineRequest, kOnlineNoRequest);
  Type("10.0.0.2");
  Tap(key::kReturn);
  EXPECT_EQ(Game().OnlineRequest, kOnlineJoinRequest);
  Game().OnlineRequest = kOnlineNoRequest;
  // Moving the cursor off the join entry must also end the typing.
  Tap(key::kUp);
  EXPECT_FALSE(Game().AddressEntry) << "leaving the entry ends the typing";
}

// An error of an online start waits for the player: every other key goes nowhere, and the key that
// acknowledges it neither quits (Escape in the main menu) nor starts a game (Return).
TEST_F(OnlineScreenTest, AnOnlineErrorStaysUntilReturnOrEscapeAcknowledgesIt) {
  StartKeyboard();
  Game().Start(false);
  // The same scenario runs once for each acknowledging key, starting from the main menu both
  // times.
  for (uint8_t acknowledge : {key::kReturn, key::kEscape}) {
    Seconds(0.2f);
    Game().ShowOnlineError("Cannot host: UDP port 24680 is in use");
    // Ten seconds pass to show that the error does not go away on a timer.
    Seconds(10.0f);
    // Down and F1 are swallowed while the error shows: the menu cursor stays on kMenuStartGame and
    // the state stays the main menu.
    Tap(key::kDown);
    Tap(key::kF1);
    EXPECT_EQ(Game().OnlineError, "Cannot host: UDP port 24680 is in use");
    EXPECT_EQ(Game().State, kStateMainMenu);
    EXPECT_EQ(Game().MenuItem, kMenuStartGame);
    Tap(acknowledge);
    EXPECT_TRUE(Game().OnlineError.empty()) << "key " << int(acknowledge);
    // A few frames run after the acknowledging key, so a game start or quit that acts on a later
    // frame would still show up in the checks below.
    Frame(5);
    EXPECT_EQ(Game().State, kStateMainMenu) << "key " << int(acknowledge);
    EXPECT_FALSE(App().Quit) << "key " << int(acknowledge);
  }
}

TEST_F(OnlineScreenTest, AGameFoundOnTheLocalNetworkIsChosenWithAKeyUntilItIsFull) {
  KANetBeacon beacon;
  std::string error;
  ASSERT_TRUE(beacon.Open(0, 30123, "alice-pc", error)) << error;
  // The game's discovery is pointed at the beacon's own local port on loopback, so the game is
  // found without any real network.
  Game().DiscoveryPort = beacon.LocalPort();
  Game().DiscoveryTargets = {"127.0.0.1"};
  OpenOnlineScreen();
  bool seatFree = true;
  // Each pass services the beacon with the current seatFree, runs one frame and sleeps 10 ms, for
  // at most 500 passes. The final value of the condition is returned, so a timeout fails the
  // ASSERT. seatFree is captured by reference, so later changes to it reach the beacon.
  const auto frameUntil = [&](auto done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      beacon.Service(platform::ClockMilliseconds(), seatFree);
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  };
  ASSERT_TRUE(frameUntil([&] { return Game().OnlineEntryCount() == 4; })) << "host, join, the game, back";
  EXPECT_EQ(Game().OnlineEntry(2), kOnlineLanGame);
  EXPECT_EQ(Game().OnlineLanGame(2)->Name, "alice-pc");
  EXPECT_EQ(Game().OnlineEntry(3), kOnlineBack);

  // Two Downs from host land on index 2, the found game.
  Tap(key::kDown);
  Tap(key::kDown);
  ASSERT_EQ(Game().OnlineItem, 2);
  seatFree = false;  // another player took the seat: the game is no longer offered, the cursor moves on
  ASSERT_TRUE(frameUntil([&] { return Game().OnlineEntryCount() == 3; }));
  // Once the game leaves, the list is host, join, back, and the entry under the cursor must be
  // Back.
  EXPECT_EQ(Game().OnlineEntry(Game().OnlineItem), kOnlineBack);

  seatFree = true;
  ASSERT_TRUE(frameUntil([&] { return Game().OnlineEntryCount() == 4; }));
  Tap(key::kUp);
  ASSERT_EQ(Game().OnlineEntry(Game().OnlineItem), kOnlineLanGame);
  Tap(key::kReturn);
  EXPECT_EQ(Game().OnlineRequest, kOnlineJoinRequest);
  // The target pairs the discovery address with the 30123 passed to Open, not with the beacon's
  // local port.
  EXPECT_EQ(Game().JoinTarget, "127.0.0.1:30123");
  EXPECT_FALSE(Game().LanFinder.IsOpen()) << "the list is no longer asked for once a game is chosen";
}

TEST_F(OnlineScreenTest, WithAServerSetRoomsAreOfferedAndACodeIsTypedInAnyCase) {
  TOptions options = Settings().Options();
  options.Server = "meet.example.org";
  Settings().ChangeOptions(options);
  OpenOnlineScreen();
  // Setting a server adds the create-room and join-room entries, giving five in all.
  ASSERT_EQ(Game().OnlineEntryCount(), 5);
  const KAOnlineItem expected[] = {kOnlineHost, kOnlineJoin, kOnlineCreateRoom, kOnlineJoinRoom, kOnlineBack};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Game().OnlineEntry(i), expected[i]) << i;

  Tap(key::kDown);
  Tap(key::kDown);
  Tap(key::kReturn);
  EXPECT_EQ(Game().OnlineRequest, kOnlineCreateRoomRequest);
  Game().OnlineRequest = kOnlineNoRequest;

  Tap(key::kDown);
  Tap(key::kReturn);  // an empty code: the entry opens
  EXPECT_EQ(Game().OnlineRequest, kOnlineNoRequest);
  EXPECT_TRUE(Game().RoomCodeEntry);
  // Each character in a pass of its own, as typed; a space is a stray one, not the Space that chooses.
  constexpr uint8_t kSpaceKey = 57;
  // Trace: the spaces and the '-' are dropped and letters are upper-cased, giving K7FQ2. The \b
  // removes the 2, then x becomes X: "K7FQX". The Space tap after each space must not choose the
  // entry.
  for (char c : std::string(" k7f q2\bx-")) {
    Game().KeyPress(static_cast<uint8_t>(c));
    if (c == ' ') {
      Tap(kSpaceKey);
    } else {
      Frame();
    }
  }
  EXPECT_EQ(Game().OnlineRequest, kOnlineNoRequest);
  EXPECT_EQ(Game().RoomCode, "K7FQX") << "upper case, no spaces, letters and digits only";
  EXPECT_EQ(Game().OnlineAddress, "") << "the code is not typed into the address";
  Tap(key::kReturn);
  EXPECT_EQ(Game().OnlineRequest, kOnlineJoinRoomRequest);
}

}  // namespace
}  // namespace karom_test
