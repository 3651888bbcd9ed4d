// The device layer driven by real SDL events and SDL's virtual joysticks, up to the input manager.
#include "platform/platform_input.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

#include "engine/core/kex_timer.h"
#include "engine/input/input_joystick.h"
#include "engine/input/input_main.h"
#include "engine/input/input_mouse.h"
#include "platform/platform_window.h"
#include "support/engine_fixture.h"
#include "support/virtual_pad.h"

using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

// Builds a keyboard event and puts it on SDL's queue, where the next Poll picks it up; repeated
// sets SDL's auto-repeat flag, and modifiers becomes the key's modifier state.
void PushKey(SDL_Scancode scancode, bool down, uint16_t modifiers = KMOD_NONE, bool repeated = false) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeated ? 1 : 0;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

// Only the button is set; position and window stay zero.
void PushMouseButton(uint8_t button, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = button;
  SDL_PushEvent(&event);
}

TEST(ScanCodeTable, EveryKeyOfAStandardKeyboardHasItsOwnCode) {
  std::set<uint8_t> codes;
  int keys = 0;
  // Covers SDL's contiguous range from A to keypad period; each key there must map to a non-zero
  // code.
  for (int sdl = SDL_SCANCODE_A; sdl <= SDL_SCANCODE_KP_PERIOD; ++sdl) {
    uint8_t code = platform::ScanCodeFromSDL(sdl);
    EXPECT_NE(code, 0) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sdl));
    // Non-US hash is exempt from the uniqueness check and is only required to be non-zero, so it
    // may share its code with another key.
    if (sdl != SDL_SCANCODE_NONUSHASH) {
      EXPECT_TRUE(codes.insert(code).second) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sdl));
    }
    ++keys;
  }
  // Keys outside that range must also get codes distinct from all the ones already seen.
  for (int sdl : {SDL_SCANCODE_NONUSBACKSLASH, SDL_SCANCODE_APPLICATION, SDL_SCANCODE_LCTRL, SDL_SCANCODE_LSHIFT,
                  SDL_SCANCODE_LALT, SDL_SCANCODE_LGUI, SDL_SCANCODE_RCTRL, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_RALT,
                  SDL_SCANCODE_RGUI}) {
    EXPECT_TRUE(codes.insert(platform::ScanCodeFromSDL(sdl)).second) << sdl;
    ++keys;
  }
  // The range plus these ten extras must add up to at least a full-size keyboard.
  EXPECT_GE(keys, 105);
  struct Known {
    SDL_Scancode Sdl;
    uint8_t Code;
  };
  for (Known k : {Known{SDL_SCANCODE_ESCAPE, 1}, Known{SDL_SCANCODE_BACKSPACE, 14}, Known{SDL_SCANCODE_W, 17},
                  Known{SDL_SCANCODE_P, 25}, Known{SDL_SCANCODE_RETURN, 28}, Known{SDL_SCANCODE_S, 31},
                  Known{SDL_SCANCODE_SPACE, 57}, Known{SDL_SCANCODE_F1, 59}, Known{SDL_SCANCODE_F5, 63},
                  Known{SDL_SCANCODE_F10, 68}, Known{SDL_SCANCODE_KP_ENTER, 156}, Known{SDL_SCANCODE_UP, 200},
                  Known{SDL_SCANCODE_LEFT, 203}, Known{SDL_SCANCODE_RIGHT, 205}, Known{SDL_SCANCODE_DOWN, 208}}) {
    // Each known pair must map both ways; these are the codes the actions in the tests below bind,
    // such as 200 for Up and 208 for Down.
    EXPECT_EQ(platform::ScanCodeFromSDL(k.Sdl), k.Code) << SDL_GetScancodeName(k.Sdl);
    EXPECT_EQ(platform::SDLScancodeFromScanCode(k.Code), k.Sdl);
  }
}

// Each test gets a fresh KEXInput, and with a fixed frame time of 0.01 s, repeat timing is counted
// in frames: 120 frames make 1.2 s.
class DeviceLayerTest : public karom_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine().Timer->SetFrameTime(0.01f);
    input_ = std::make_unique<KEXInput>(nullptr);
  }
  void TearDown() override {
    // Input is torn down before the queue is flushed, so events a test pushed but never polled
    // cannot leak into the next test.
    input_.reset();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EngineTest::TearDown();
  }
  KEXInput& Input() { return *input_; }

 private:
  std::unique_ptr<KEXInput> input_;
};

TEST_F(DeviceLayerTest, HeldCursorKeyRepeatsEveryHalfSecondPlusAFrame) {
  // The three flags switch on keyboard, mouse and joysticks in that order, as the tests here use
  // them; only the keyboard is needed here.
  Input().StartUp(nullptr, true, false, false);
  Input().AddAction("Up", "Menu", 200);
  PushKey(SDL_SCANCODE_UP, true);
  std::vector<int> repeats, presses;
  // The held key repeats at frame 0 and then every half second plus a frame, so 120 frames give
  // three repeats, at about 0, 51 and 102.
  for (int frame = 0; frame < 120; ++frame) {
    Input().Poll();
    if (Input().IsPressedRepeat("Up", "Menu")) repeats.push_back(frame);
    if (Input().WasPressed("Up", "Menu")) presses.push_back(frame);
    EXPECT_TRUE(Input().IsDown("Up"));
  }
  ASSERT_EQ(repeats.size(), 3u);
  EXPECT_EQ(repeats[0], 0);
  for (int gap : {repeats[1] - repeats[0], repeats[2] - repeats[1]}) {
    EXPECT_GE(gap, 51);
    EXPECT_LE(gap, 52);
  }
  // Holding the key gives a press edge only on the first frame.
  EXPECT_THAT(presses, ElementsAre(0));
  PushKey(SDL_SCANCODE_UP, false);
  Input().Poll();
  EXPECT_FALSE(Input().IsDown("Up", "Menu"));
  // Releasing the key resets the repeat timer, so the next hold starts its half-second wait
  // afresh.
  EXPECT_EQ(Input().Actions()[0].RepeatTimer, 0.0f);
}

TEST_F(DeviceLayerTest, SecondKeyOfAnActionGivesNoNewPress) {
  Input().StartUp(nullptr, true, false, false);
  // Return (28) and Space (57) both drive Accept, which stays down while either is held.
  Input().AddAction("Accept", "Menu", 28, 57);
  PushKey(SDL_SCANCODE_RETURN, true);
  Input().Poll();
  EXPECT_TRUE(Input().WasPressed("Accept", "Menu"));
  PushKey(SDL_SCANCODE_SPACE, true);
  Input().Poll();
  EXPECT_TRUE(Input().IsDown("Accept", "Menu"));
  // Pressing the second key while the first is held must not produce a new press edge.
  EXPECT_FALSE(Input().WasPressed("Accept", "Menu"));
  PushKey(SDL_SCANCODE_RETURN, false);
  Input().Poll();
  EXPECT_TRUE(Input().IsDown("Accept", "Menu"));
  PushKey(SDL_SCANCODE_SPACE, false);
  Input().Poll();
  EXPECT_FALSE(Input().IsDown("Accept", "Menu"));
}

// Alt+Enter switches full screen; its Return is no "Accept", not even when Alt is let go first and
// the held Return repeats. The next press of Return is one again.
TEST_F(DeviceLayerTest, AltEnterIsNoAccept) {
  Input().StartUp(nullptr, true, false, false);
  Input().AddAction("Accept", "Menu", 28, 57);
  Input().AddAction("Keypad Enter", "Menu", 156);
  for (SDL_Scancode enter : {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}) {
    // Alt goes down with its modifier flag set, and Enter arrives while Alt is still held.
    PushKey(SDL_SCANCODE_LALT, true, KMOD_LALT);
    PushKey(enter, true, KMOD_LALT);
    Input().Poll();
    PushKey(SDL_SCANCODE_LALT, false);
    // Alt is released, then the still-held Enter sends an auto-repeat event without modifiers;
    // this must not turn into an Accept.
    PushKey(enter, true, KMOD_NONE, true);
    Input().Poll();
    EXPECT_FALSE(Input().IsDown("Accept", "Menu") || Input().IsDown("Keypad Enter", "Menu"))
        << SDL_GetScancodeName(enter);
    // Releasing Enter ends the suppression, so the plain Return press below counts again.
    PushKey(enter, false);
    Input().Poll();
  }
  PushKey(SDL_SCANCODE_RETURN, true);
  Input().Poll();
  EXPECT_TRUE(Input().WasPressed("Accept", "Menu"));
}

// Key events that fall between two polls, and the press edges the polls then see.
TEST_F(DeviceLayerTest, KeyEventsBetweenPollsGiveEachPressEdgeOnce) {
  struct Case {
    const char* Name;
    std::vector<std::vector<bool>> EventsBeforePoll;  // per poll: the key's downs (true) and ups (false)
    std::vector<bool> Down;                           // the action's down flag after each poll
    std::vector<bool> Pressed;                        // its press edge after each poll
  };
  // A down and an up within one poll still give one poll of down and a press edge, so a quick tap
  // is never lost; several taps between two polls count as one.
  const Case cases[] = {
      {"tap between two polls", {{true, false}, {}, {}}, {true, false, false}, {true, false, false}},
      {"press, then release at the next poll", {{true}, {false}, {}}, {true, false, false}, {true, false, false}},
      {"held over several polls", {{true}, {}, {}}, {true, true, true}, {true, false, false}},
      {"held key released and pressed again", {{true}, {false, true}, {}}, {true, false, true}, {true, false, true}},
      {"held key released and tapped", {{true}, {false, true, false}, {}, {}},
       {true, false, true, false}, {true, false, true, false}},
      {"two taps between two polls count once", {{true, false, true, false}, {}}, {true, false}, {true, false}},
      {"release of a key never pressed", {{false}, {}}, {false, false}, {false, false}},
  };
  Input().StartUp(nullptr, true, false, false);
  Input().AddAction("Down", "Menu", 208);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (size_t poll = 0; poll < c.EventsBeforePoll.size(); ++poll) {
      // Every event for this poll is queued before Poll, so they all fall between two polls.
      for (bool down : c.EventsBeforePoll[poll]) PushKey(SDL_SCANCODE_DOWN, down);
      Input().Poll();
      EXPECT_EQ(Input().IsDown("Down", "Menu"), c.Down[poll]) << "poll " << poll;
      EXPECT_EQ(Input().WasPressed("Down", "Menu"), c.Pressed[poll]) << "poll " << poll;
    }
    // A final release and two polls leave the key up with no pending edge, so each case starts
    // clean.
    PushKey(SDL_SCANCODE_DOWN, false);
    Input().Poll();
    Input().Poll();
    ASSERT_FALSE(Input().IsDown("Down", "Menu"));
  }
}

TEST_F(DeviceLayerTest, KeyRepeatEventsOfAHeldKeyGiveNoNewPress) {
  Input().StartUp(nullptr, true, false, false);
  Input().AddAction("Down", "Menu", 208);
  PushKey(SDL_SCANCODE_DOWN, true);
  Input().Poll();
  // An SDL repeat event for a key that is already down, built by hand.
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = 1;
  event.key.keysym.scancode = SDL_SCANCODE_DOWN;
  SDL_PushEvent(&event);
  Input().Poll();
  EXPECT_TRUE(Input().IsDown("Down", "Menu"));
  EXPECT_FALSE(Input().WasPressed("Down", "Menu"));
}

TEST_F(DeviceLayerTest, MouseButtonsWheelAndMovement) {
  Input().StartUp(nullptr, false, true, false);
  // Codes from 1001 on bind the right button and the two wheel directions, as the action names
  // say.
  Input().AddAction("Right", "Menu", 1001);
  Input().AddAction("Forwards", "Menu", 1033);
  Input().AddAction("Backwards", "Menu", 1034);
  PushMouseButton(SDL_BUTTON_RIGHT, true);
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = 1;
  SDL_PushEvent(&event);
  event = {};
  event.type = SDL_MOUSEMOTION;
  event.motion.xrel = 5;
  event.motion.yrel = -3;
  SDL_PushEvent(&event);
  // The same motion is pushed twice, and the deltas add up: 5 + 5 = 10 and -3 + -3 = -6.
  SDL_PushEvent(&event);
  Input().Poll();
  EXPECT_TRUE(Input().IsDown("Right", "Menu"));
  EXPECT_TRUE(Input().IsDown("Forwards", "Menu"));
  EXPECT_FALSE(Input().IsDown("Backwards", "Menu"));
  EXPECT_EQ(Input().Mouse()->MoveX(), 10);
  EXPECT_EQ(Input().Mouse()->MoveY(), -6);
  // Movement is relative: the next poll without events sees none.
  Input().Poll();
  EXPECT_FALSE(Input().IsDown("Forwards", "Menu"));
  EXPECT_EQ(Input().Mouse()->MoveX(), 0);
  // The button stays down until its up event arrives, unlike the wheel.
  EXPECT_TRUE(Input().IsDown("Right", "Menu"));
}

TEST_F(DeviceLayerTest, JoysticksTakeSlotsInOrderAndSurviveHotPlug) {
  // Both pads exist before StartUp, so they take slots 0 and 1 in creation order.
  auto first = std::make_unique<karom_test::VirtualPad>();
  karom_test::VirtualPad second;
  Input().StartUp(nullptr, false, false, true);
  ASSERT_EQ(Input().LastJoystick, 1);
  // Each action's name gives the slot and the input its code reads; slot 2 has no pad.
  Input().AddAction("Slot0Down", "Player1", 2035);
  Input().AddAction("Slot1Button3", "Player2", 2503);
  Input().AddAction("Slot2Button0", "Player2", 3000);
  // Full-scale raw axis 1 must read as AxisY 1.0, and the other axis must stay 0.
  first->SetRawAxis(1, 32767);
  second.SetRawButton(3, true);
  Input().Poll();
  EXPECT_NEAR(Input().Joystick(0)->AxisY(), 1.0f, 1e-4f);
  EXPECT_EQ(Input().Joystick(0)->AxisX(), 0.0f);
  EXPECT_TRUE(Input().IsDown("Slot0Down", "Player1"));
  EXPECT_TRUE(Input().IsDown("Slot1Button3", "Player2"));
  EXPECT_FALSE(Input().IsDown("Slot2Button0", "Player2"));

  // Unplugging the pad in slot 0 empties that slot only; slot 1 keeps its pad and its held button,
  // so slots do not shift.
  first->Unplug();
  Input().Poll();
  EXPECT_FALSE(Input().Joystick(0)->HasDevice());
  EXPECT_FALSE(Input().IsDown("Slot0Down", "Player1"));
  EXPECT_TRUE(Input().IsDown("Slot1Button3", "Player2"));

  // A pad plugged in later takes the first free slot.
  karom_test::VirtualPad third;
  third.SetRawButton(0, true);
  Input().Poll();
  Input().Poll();
  EXPECT_TRUE(Input().Joystick(0)->HasDevice());
  // The new pad fills the freed slot 0 rather than slot 2.
  EXPECT_EQ(Input().Joystick(0)->Device->InstanceID(), third.Instance());
  Input().AddAction("Slot0Button0", "Player1", 2000);
  Input().Poll();
  EXPECT_TRUE(Input().IsDown("Slot0Button0", "Player1"));
  std::vector<std::string> lines = LogLines();
  // Slot 0 logs its start-up once for the first pad and once more for the third.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "KEX Input: Joystick ID:0 initialized!"), 2);
}

// A joystick SDL has no mapping for becomes a pad through a gamecontrollerdb.txt beside the program;
// a file in the user's settings folder is read too, and one without mappings says so in the log.
TEST_F(DeviceLayerTest, MappingFilesMakeAnUnknownJoystickAPad) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);  // to plug the joystick in before the start-up
  {
    // A plain joystick that SDL has no built-in pad mapping for.
    karom_test::VirtualPad joystick(karom_test::VirtualPad::kPlainJoystick, 0x4B99);
    ASSERT_TRUE(joystick.Plugged());
    // The line is keyed by the joystick's GUID and names the current platform, since SDL ignores
    // mappings for other platforms: raw button 3 becomes A, button 5 becomes d-pad down and axis 3
    // the left stick's Y axis.
    Folder().WriteFile("gamecontrollerdb.txt", "# a comment\n" + joystick.GUID() +
                                                   ",Karom Test Joystick,a:b3,b:b2,start:b0,dpdown:b5,leftx:a2,"
                                                   "lefty:a3,platform:" + SDL_GetPlatform() + ",\n");
    // The user's settings folder: XDG's on Linux, beside the program in a portable Windows run.
    const std::string userMappings = Engine().FileSystem->UserConfigFolder() + "gamecontrollerdb.txt";
    std::filesystem::create_directories(std::filesystem::path(userMappings).parent_path());
    // A user file with no valid mapping line, which the log must report as 0 mappings read.
    std::ofstream(userMappings, std::ios::binary) << "not a mapping\n";
    Input().StartUp(nullptr, false, false, true);
    Input().AddAction("A", "Pad1", 2000 + KIJoystick::kPadButtonBase + platform::kPadA);
    Input().AddAction("Button3", "Pad1", 2003);
    KIJoystick& pad = *Input().Joystick(0);
    ASSERT_TRUE(pad.HasDevice());
    EXPECT_TRUE(pad.IsPad());
    EXPECT_TRUE(Input().PadConnected());
    joystick.SetRawButton(3, true);
    joystick.SetRawButton(5, true);
    joystick.SetRawAxis(3, 32767);  // the mapping's left stick, not the device's first axes
    Input().Poll();
    EXPECT_TRUE(Input().IsDown("A", "Pad1"));
    EXPECT_TRUE(Input().IsDown("Button3", "Pad1")) << "the raw codes keep working";
    // Button 5 is d-pad down in the mapping, so DPadY reads 1.
    EXPECT_EQ(pad.DPadY(), 1.0f);
    EXPECT_NEAR(pad.AxisY(), 1.0f, 1e-4f);
    const std::vector<std::string> lines = LogLines();
    // The comment line is not counted, so the file beside the program reports exactly one mapping.
    EXPECT_THAT(lines, Contains("KEX Input: Pad mappings read from \"" + Root() + "gamecontrollerdb.txt\": 1"));
    EXPECT_THAT(lines, Contains("KEX Input: Pad mappings read from \"" + userMappings + "\": 0"));
  }
  // Balances the SDL_InitSubSystem above, after the scope has closed the joystick.
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// A cursor key held down through the X server (xdotool), seen through a real window's messages.
TEST_F(DeviceLayerTest, HeldCursorKeyFromTheXServerRepeats) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
  // The process ID in the caption lets the search below find only this run's window.
  const std::string caption = "Karom key repeat " + std::to_string(getpid());
  PlatformWindow window(caption);
  const char* driver = SDL_GetCurrentVideoDriver();
  // The key is sent through the X server, so the test needs a real window on SDL's x11 driver.
  if (window.Handle() == nullptr || driver == nullptr || std::string(driver) != "x11") {
    GTEST_SKIP() << "no X display";
  }
  window.Show();
  Input().StartUp(&window, true, false, false);
  Input().AddAction("Down", "Menu", 208);
  // --sync makes xdotool wait until the window exists, and head keeps the first matching ID.
  const std::string find = "xdotool search --sync --name '^" + caption + "$' | head -n1";
  FILE* pipe = popen(find.c_str(), "r");
  char id[32] = {};
  ASSERT_NE(fgets(id, sizeof id, pipe), nullptr);
  pclose(pipe);
  // Drops the newline that fgets keeps, leaving just the window ID for the commands below.
  const std::string xwindow = std::string(id).substr(0, std::string(id).find('\n'));
  ASSERT_EQ(std::system(("xdotool keydown --window " + xwindow + " Down").c_str()), 0);
  // Wait for the press, then count repeats over 1.2 s of frames while the key stays held.
  for (int wait = 0; wait < 200 && !Input().IsDown("Down", "Menu"); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    window.ProcessMessages();
    Input().Poll();
  }
  std::vector<int> repeats;
  // Repeat timing comes from the fixture's fixed 0.01 s frame time, not from the 5 ms sleep, so
  // the expected gaps match the synthetic test above.
  for (int frame = 0; frame < 120 && Input().IsDown("Down", "Menu"); ++frame) {
    if (Input().IsPressedRepeat("Down", "Menu")) repeats.push_back(frame);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    window.ProcessMessages();
    Input().Poll();
  }
  ASSERT_EQ(std::system(("xdotool keyup --window " + xwindow + " Down").c_str()), 0);
  ASSERT_EQ(repeats.size(), 3u) << ::testing::PrintToString(repeats);
  EXPECT_EQ(repeats[0], 0);
  EXPECT_NEAR(repeats[1] - repeats[0], 51, 1);
  EXPECT_NEAR(repeats[2] - repeats[1], 51, 1);
  // Waits for the key-up to come through before checking that the action is released.
  for (int wait = 0; wait < 200 && Input().IsDown("Down", "Menu"); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    window.ProcessMessages();
    Input().Poll();
  }
  EXPECT_FALSE(Input().IsDown("Down", "Menu"));
}

}  // namespace
