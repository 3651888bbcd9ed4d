/*
 * Drives PlatformWindow with SDL events pushed onto the queue and checks what reaches its
 * handlers. RecordingWindow overrides the close query, close and key-press hooks and records every
 * call. The fixture pushes text, key, window-close and quit events addressed to the window's ID,
 * and a single ProcessMessages call then dispatches them. The tests cover typed text becoming
 * single-byte characters, which held keys repeat, the close handshake, and timers fired from
 * RunMessageLoop.
 */
#include "platform/platform_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class RecordingWindow : public PlatformWindow {
 public:
  RecordingWindow() : PlatformWindow("Karom window test") {}
  void FormCloseQuery(bool& canClose) override {
    ++queries;
    // The answer given here decides whether a close request actually closes the window.
    canClose = allowClose;
  }
  void FormClose() override { ++closes; }
  void FormKeyPress(uint8_t character) override { typed.push_back(character); }

  bool allowClose = false;
  int queries = 0;
  int closes = 0;
  std::vector<uint8_t> typed;
};

class PlatformWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A display is required; leftover events, such as those from creating the window, are flushed
    // so they cannot count.
    ASSERT_NE(window_.Handle(), nullptr) << "needs a display: " << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = SDL_GetWindowID(window_.Handle());
    // The event was zeroed and strncpy leaves room for one more byte, so the text stays
    // terminated.
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  void PushKey(SDL_Keycode key, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(window_.Handle());
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  void PushWindowClose() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(window_.Handle());
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  void PushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  RecordingWindow window_;
};

TEST_F(PlatformWindowTest, TypedTextBecomesLatin1CharactersAndOthersAreDropped) {
  PushText("a\xC3\xA9\xE2\x82\xAC\xC3\x9F~");  // a, e acute, euro sign, sharp s, tilde
  PushKey(SDLK_RETURN);
  PushKey(SDLK_KP_ENTER);
  PushKey(SDLK_BACKSPACE);
  PushKey(SDLK_ESCAPE);
  PushKey(SDLK_a);  // its character arrives as text, not from the key
  PushKey(SDLK_F1);
  window_.ProcessMessages();
  // é and ß survive as their Latin-1 bytes and the euro sign, which has none, is dropped; Return
  // and keypad Enter both give 13, Backspace 8 and Escape 27, while F1 gives nothing.
  EXPECT_EQ(window_.typed, (std::vector<uint8_t>{'a', 0xE9, 0xDF, '~', 13, 13, 8, 27}));
}

// A held Return would store player 1's name and then player 2's as well; a held Escape would leave the
// entry after the one it left. Backspace keeps erasing while held.
TEST_F(PlatformWindowTest, HeldReturnAndEscapeTypeOnceWhileBackspaceRepeats) {
  for (SDL_Keycode key : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_ESCAPE, SDLK_BACKSPACE}) {
    PushKey(key);
    PushKey(key, true);
    PushKey(key, true);
  }
  window_.ProcessMessages();
  // Repeat events of Return, keypad Enter and Escape are dropped, but each Backspace repeat erases
  // again.
  EXPECT_EQ(window_.typed, (std::vector<uint8_t>{13, 13, 27, 8, 8, 8}));
}

TEST_F(PlatformWindowTest, CloseRequestsAskTheWindowAndOnlyAGrantedOneCloses) {
  // An enabled timer, used to check that a granted close switches timers off.
  PlatformTimer timer(&window_, 1, true, [] {});
  PushWindowClose();
  PushQuit();
  window_.ProcessMessages();
  // Both a window-close event and a quit ask the window; with the request refused, nothing closes.
  EXPECT_EQ(window_.queries, 2);
  EXPECT_EQ(window_.closes, 0);
  EXPECT_FALSE(window_.Closed());

  window_.allowClose = true;
  PushQuit();
  PushQuit();
  window_.ProcessMessages();
  EXPECT_EQ(window_.queries, 3);
  // The second quit arrives after the window has closed, so it is neither asked about nor closes
  // it again.
  EXPECT_EQ(window_.closes, 1);
  EXPECT_TRUE(window_.Closed());
  EXPECT_FALSE(timer.Enabled());
}

TEST_F(PlatformWindowTest, MessageLoopFiresAOneShotTimerOnceAndNeverReentersARunningTimer) {
  int startUps = 0, frames = 0, passes = 0;
  // Created disabled; the start-up timer below switches it on.
  PlatformTimer frameTimer(&window_, 10, false, [&] {
    ++frames;
    // Left enabled while its handler pumps messages: the handler must not be entered again.
    for (passes = 0; passes < 30; ++passes) {
      window_.ProcessMessages();
      SDL_Delay(1);
    }
    window_.allowClose = true;
    // Closing with permission granted ends RunMessageLoop.
    window_.Close();
  });
  PlatformTimer startUpTimer(&window_, 1, true, [&] {
    ++startUps;
    startUpTimer.SetEnabled(false);
    frameTimer.SetEnabled(true);
  });
  window_.RunMessageLoop();
  EXPECT_EQ(startUps, 1);
  EXPECT_EQ(frames, 1);
  // All 30 nested passes ran while the frame timer was still enabled, yet its handler ran only
  // once.
  EXPECT_EQ(passes, 30);
  EXPECT_TRUE(window_.Closed());
  EXPECT_FALSE(frameTimer.Enabled());
}

}  // namespace
