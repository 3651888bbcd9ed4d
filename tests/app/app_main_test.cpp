/*
 * Tests KEXApp: how it reads the command line, the start-up banner and settings, key codes that no
 * device knows, a timed soak run, shutdown, and the close handshake. Most tests build a KEXApp
 * with no window on the fixture's engine, then check its fields and the lines in the log. The
 * handshake tests need a display: they drive the loop with pushed SDL_QUIT events and let a test
 * window delete the application once its close is accepted.
 */
#include "app/app_main.h"

#include <SDL.h>
#include <stdlib.h>

#include <algorithm>

#include "app/app_ini.h"
#include "engine/core/kex_timer.h"
#include "engine/input/input_main.h"
#include "game/app_game_main.h"
#include "platform/platform_window.h"
#include "tests/support/engine_fixture.h"

namespace {

class KEXAppTest : public karom_test::EngineTest {};

// Expected Width, Height, Fullscreen and ActionMode after reading the arguments.
struct CommandLineCase {
  std::vector<std::string> arguments;
  int32_t width, height;
  bool fullscreen, action;
};

// Worked rows. A valid "rx"/"ry" value sets the size and turns Fullscreen on. "RX" and "Ry" are
// not switches. In "rx ry 600", rx takes "ry" as its value and gets -1, then "ry" is read again as
// a switch, giving a height of 600. Only the exact "-action" sets action mode, and a bare "800" is
// ignored.
TEST_F(KEXAppTest, CommandLineOverridesSizeAndFullScreenAndSetsActionMode) {
  const CommandLineCase cases[] = {
      {{"/games/karom", "rx", "800", "ry", "600"}, 800, 600, true, false},
      {{"/games/karom", "rx"}, 640, 480, false, false},            // "rx" without a value changes nothing
      {{"/games/karom", "ry", "big"}, 640, -1, true, false},       // not a number: -1, passed on
      {{"/games/karom", "rx", "ry", "600"}, -1, 600, true, false},  // the value is examined again
      {{"/games/karom", "RX", "800", "Ry", "600"}, 640, 480, false, false},
      {{"/games/karom", "800", "-action"}, 640, 480, false, true},
      {{"/games/karom", "-Action", "action"}, 640, 480, false, false},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    KEXApp application(nullptr);
    // Forced off first, so each row shows whether its switches turn full screen on.
    application.Ini->Fullscreen = false;
    application.ReadCommandLine(c.arguments);
    EXPECT_EQ(application.Ini->Width, c.width);
    EXPECT_EQ(application.Ini->Height, c.height);
    EXPECT_EQ(application.Ini->Fullscreen, c.fullscreen);
    EXPECT_EQ(application.ActionMode, c.action);
  }
}

// When --host is followed by nothing, by "-action" or by "rx", the port is 24680. A value outside
// 1 to 65535, or not a number (including "-5"), gives -1 and is kept in BadHostPort for reporting.
TEST_F(KEXAppTest, HostTakesAPortOrTheNextSwitch) {
  struct TCase {
    std::vector<std::string> Arguments;
    int32_t Port;
    const char* Bad;
  };
  const TCase cases[] = {
      {{"/games/karom", "--host"}, 24680, ""},
      {{"/games/karom", "--host", "30000"}, 30000, ""},
      {{"/games/karom", "--host", "-action"}, 24680, ""},
      {{"/games/karom", "--host", "rx", "800"}, 24680, ""},
      {{"/games/karom", "--host", "99999"}, -1, "99999"},
      {{"/games/karom", "--host", "0"}, -1, "0"},
      {{"/games/karom", "--host", "abc"}, -1, "abc"},
      {{"/games/karom", "--host", "-5"}, -1, "-5"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Arguments));
    KEXApp application(nullptr);
    application.ReadCommandLine(c.Arguments);
    EXPECT_EQ(application.HostPort, c.Port);
    EXPECT_EQ(application.BadHostPort, c.Bad);
  }
}

// ReadCommandLine only records the bad argument; StartUp logs it, sets the game's OnlineError
// notice, and leaves Online null. The 300-character name shows how the log keeps the whole text
// while the notice keeps 25 characters followed by "...".
TEST_F(KEXAppTest, OnlineArgumentsThatAreNoPortOrAddressAreRefusedWithTheirReason) {
  const std::string longName(300, 'n');
  struct TCase {
    std::vector<std::string> Arguments;
    std::string Line;
    std::string Notice;
  };
  const TCase cases[] = {
      {{"--host", "99999"}, "Online: \"99999\" is no port to host on (--host PORT: a number from 1 to 65535)",
       "No port to host on: 99999"},
      {{"--host", "abc"}, "Online: \"abc\" is no port to host on (--host PORT: a number from 1 to 65535)",
       "No port to host on: abc"},
      {{"--join", ""}, "Online: no address to join was given (HOST or HOST:PORT)",
       "No address to join: give HOST or HOST:PORT"},
      {{"--join"}, "Online: no address to join was given (HOST or HOST:PORT)",
       "No address to join: give HOST or HOST:PORT"},
      {{"--join", "host:0"}, "Online: \"host:0\" is no address to join (HOST or HOST:PORT)", "No address to join: host:0"},
      // Whole in the log, cut on the screen.
      {{"--join", longName + ":x"}, "Online: \"" + longName + ":x\" is no address to join (HOST or HOST:PORT)",
       "No address to join: " + longName.substr(0, 25) + "..."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Arguments));
    KEXApp application(nullptr);
    // The program path comes first, as in a real argv, because ReadCommandLine treats the first
    // entry as the program.
    std::vector<std::string> arguments = {"/games/karom"};
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    application.ReadCommandLine(arguments);
    application.StartUp();
    const auto lines = LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.Line), lines.end());
    EXPECT_EQ(application.Game->OnlineError, c.Notice);
    EXPECT_EQ(application.Online, nullptr);
  }
}

// The program path is logged as an argument too, so the log's last five lines are exactly the five
// arguments.
TEST_F(KEXAppTest, CommandLineLogsEveryArgumentInOrder) {
  KEXApp application(nullptr);
  application.ReadCommandLine({"/games/karom", "rx", "800", "ry", "600"});
  const auto lines = LogLines();
  const std::vector<std::string> expected = {
      "Command line argument: /games/karom", "Command line argument: rx", "Command line argument: 800",
      "Command line argument: ry", "Command line argument: 600"};
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()), expected);
}

// The timer is put on the engine only for StartUp and taken off again before the local timer goes
// away, so the engine keeps no pointer to it. After StartUp it must still be enabled, and
// karom.ini's Width=800 must have been applied.
TEST_F(KEXAppTest, StartUpLogsTheBannerAndLeavesTheFrameTimerEnabled) {
  Folder().WriteFile("karom.ini", "[DISPLAY]\nWidth=800\n");
  KEXApp application(nullptr);
  PlatformTimer frameTimer(nullptr, 10, true, [] {});
  Engine().FrameTimer = &frameTimer;
  application.StartUp();
  Engine().FrameTimer = nullptr;
  EXPECT_TRUE(frameTimer.Enabled());
  EXPECT_EQ(application.Ini->Width, 800);
  const std::vector<std::string> banner = {
      "------------------------------------------", "Application Layer: Initializing...", " ",
      "Application: Karom", "Version:     1.0.0.0", "------------------------------------------", " "};
  const auto lines = LogLines();
  const auto at = std::search(lines.begin(), lines.end(), banner.begin(), banner.end());
  ASSERT_NE(at, lines.end()) << ::testing::PrintToString(lines);
  // The line right after the seven banner lines must be a command-line line, so the arguments are
  // logged straight after the banner.
  ASSERT_LT(at + 7, lines.end());
  EXPECT_EQ(at[7].rfind("Command line argument: ", 0), 0u);
}

// Code 4000 is no key, button or axis. After five polls there is still one report of each kind, so
// polling does not repeat them. The Down action's binding is -1 (unbound) while Up keeps 17.
TEST_F(KEXAppTest, AKeyCodeNoDeviceKnowsIsReportedOnceNamingItsSettingAndLeavesTheActionUnbound) {
  Folder().WriteFile("karom.ini", "[PLAYER1]\nKeyboard=1\nKeyUp=17\nKeyDown=4000\n");
  KEXApp application(nullptr);
  application.StartUp();
  for (int pass = 0; pass < 5; ++pass) application.Input->Poll();
  const auto lines = LogLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "  ERROR: KEX_Input: Undefined input device range!"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "  ERROR: KEX_Input: Setting [PLAYER1] KeyDown in karom.ini: code 4000 is no key, button or "
                       "axis; it stays unbound"),
            1);
  const KEXInput& input = *application.Input;
  EXPECT_EQ(input.Actions()[input.FindAction("Down", "Player1")].Bindings[0], -1);
  EXPECT_EQ(input.Actions()[input.FindAction("Up", "Player1")].Bindings[0], 17);
}

// KAROM_RUN_SECONDS is read during StartUp, so it is set just before and removed just after. With
// a fixed step of 0.125 s, 16 frames sum to exactly 2 s, which is where the report says the run
// ends. The report goes to stderr, which the test captures.
TEST_F(KEXAppTest, ASoakRunEndsAfterItsGameTimeAndReportsItsPeaks) {
  KEXApp application(nullptr);
  setenv("KAROM_RUN_SECONDS", "2", 1);
  application.StartUp();
  unsetenv("KAROM_RUN_SECONDS");
  application.Game->NewGame();
  Engine().Timer->SetFixedFrameTime(0.125f);  // exact in binary: the sum meets 2 s on the spot
  ::testing::internal::CaptureStderr();
  application.Run();
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(application.LoopEnded);
  EXPECT_NE(report.find("Soak: 0 s: "), std::string::npos) << report;
  EXPECT_NE(report.find("Soak: ended after 2 s of game time in 16 frames; peak "), std::string::npos) << report;
}

// Current() points at the live application and is null again once it is destroyed. The live object
// count returning to its earlier value shows that every object the application made was destroyed.
TEST_F(KEXAppTest, ShutDownDestroysTheSettingsBetweenItsLogLines) {
  const int64_t before = KEXObject::LiveObjectCount();
  {
    KEXApp application(nullptr);
    EXPECT_EQ(KEXApp::Current(), &application);
  }
  EXPECT_EQ(KEXApp::Current(), nullptr);
  EXPECT_EQ(KEXObject::LiveObjectCount(), before);
  const auto lines = LogLines();
  const std::vector<std::string> expected = {" ", "------------------------------------------",
                                             "Application Layer: Shut down...",
                                             "------------------------------------------", " "};
  const auto at = std::search(lines.begin(), lines.end(), expected.begin(), expected.end());
  ASSERT_NE(at, lines.end()) << ::testing::PrintToString(lines);
  // The devices shut down after the application layer's lines: input first, then sound.
  const auto input = std::find(at, lines.end(), "KEX Input: Shut down...");
  const auto sound = std::find(at, lines.end(), "KEX Sound: Shut down...");
  // Given that sound was found, input coming before it also proves input's line exists.
  EXPECT_LT(input, sound);
  EXPECT_NE(sound, lines.end());
}

// The main window's side of the close handshake, as the program's main window does it.
class HandshakeWindow : public PlatformWindow {
 public:
  HandshakeWindow() : PlatformWindow("Karom handshake test") {}
  // With no application left, closing is allowed; otherwise the application decides.
  void FormCloseQuery(bool& canClose) override {
    ++queries;
    canClose = application == nullptr || application->CloseQuery();
  }
  // Records whether the loop had ended before the close, then deletes the application and nulls
  // the pointer, so the fixture's TearDown deletes nullptr.
  void FormClose() override {
    closedAfterLoop = application != nullptr && application->LoopEnded;
    ++closes;
    delete application;
    application = nullptr;
  }
  KEXApp* application = nullptr;
  int queries = 0;
  int closes = 0;
  bool closedAfterLoop = false;
};

void PushQuit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
}

class CloseHandshakeTest : public karom_test::EngineTest {
 protected:
  // The window must exist before the application is made, because the application is given it.
  // Flushing events first keeps events left over from earlier tests out of the loop.
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_NE(window_.Handle(), nullptr) << "needs a display: " << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Engine().SetForm(&window_);
    window_.application = new KEXApp(&window_);
  }
  void TearDown() override {
    delete window_.application;
    EngineTest::TearDown();
  }
  HandshakeWindow window_;
};

// Three close queries but only one close are expected. The close comes after the loop has ended,
// and FormClose deletes the application.
TEST_F(CloseHandshakeTest, CloseRequestsInsideAPassOnlyEndTheLoop) {
  // The close box sends two requests (window close and quit); both arrive inside the first pass.
  PushQuit();
  PushQuit();
  window_.application->Run();
  EXPECT_EQ(window_.queries, 3);
  EXPECT_EQ(window_.closes, 1);
  EXPECT_TRUE(window_.closedAfterLoop);
  EXPECT_TRUE(window_.Closed());
  EXPECT_EQ(window_.application, nullptr);
}

// Processing the quit before Run asks once, is refused (the window stays open) and only sets Quit.
// Run then makes its pass and closes after the loop.
TEST_F(CloseHandshakeTest, CloseRequestBeforeTheLoopIsRefusedAndTheLoopRunsOnePass) {
  PushQuit();
  window_.ProcessMessages();
  EXPECT_EQ(window_.queries, 1);
  EXPECT_FALSE(window_.Closed());
  ASSERT_NE(window_.application, nullptr);
  EXPECT_TRUE(window_.application->Quit);
  window_.application->Run();
  EXPECT_EQ(window_.closes, 1);
  EXPECT_TRUE(window_.closedAfterLoop);
}

}  // namespace
