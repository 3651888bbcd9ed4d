// The input manager's action table, range checks and joystick axis mapping, without pressing keys.
#include "engine/input/input_main.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/input/input_joystick.h"
#include "engine/input/input_keyboard.h"
#include "support/engine_fixture.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Adds CountLines, which counts the log lines equal to the given text, so a report can be checked
// to appear exactly once.
class InputManagerTest : public karom_test::EngineTest {
 protected:
  int CountLines(const std::string& text) const {
    int count = 0;
    for (const std::string& line : LogLines()) count += line == text;
    return count;
  }
};

// StartUp with all three devices logs a block: a separator, the module line, a blank line, then
// keyboard, mouse and the joystick count, which varies with the machine and is matched only by its
// prefix.
TEST_F(InputManagerTest, StartUpLogsItsBlockAndDevices) {
  KEXInput input(nullptr);
  input.StartUp(nullptr, true, true, true);
  std::vector<std::string> lines = LogLines();
  auto first = std::find(lines.begin(), lines.end(), "Initializing Module: KEX Input");
  ASSERT_NE(first, lines.end());
  EXPECT_EQ(*(first - 1), "------------------------------------------");
  EXPECT_EQ(*(first + 1), " ");
  EXPECT_EQ(*(first + 2), "KEX Input: Keyboard initialized!");
  EXPECT_EQ(*(first + 3), "KEX Input: Mouse initialized!");
  EXPECT_THAT(*(first + 4), HasSubstr("KEX Input: Joystick Devices found: "));
  EXPECT_TRUE(input.KeyboardUsed && input.MouseUsed && input.JoysticksUsed);
  EXPECT_EQ(input.RepeatDelay, 0.5f);
}

// AddAction returns indexes in order and leaves an unset second binding at -1. FindAction matches
// the name case-sensitively, an empty group matches any group and gives the first match, and a
// disabled manager finds nothing.
TEST_F(InputManagerTest, FindActionMatchesNameExactlyAndGroupOrAny) {
  KEXInput input(nullptr);
  EXPECT_EQ(input.AddAction("Up", "Menu", 200), 0);
  EXPECT_EQ(input.AddAction("Up", "Player1", 17), 1);
  EXPECT_EQ(input.AddAction("Accept", "Menu", 28, 57), 2);
  EXPECT_EQ(input.FindAction("Up", ""), 0);
  EXPECT_EQ(input.FindAction("Up", "Player1"), 1);
  EXPECT_EQ(input.FindAction("up", "Menu"), -1);
  EXPECT_EQ(input.FindAction("Up", "Player2"), -1);
  EXPECT_EQ(input.Actions()[2].Bindings[1], 57);
  EXPECT_EQ(input.Actions()[0].Bindings[1], -1);
  input.Enable(false);
  EXPECT_EQ(input.FindAction("Up", "Menu"), -1);
  EXPECT_FALSE(input.IsDown("Nothing", "Menu"));
}

// Each code is bound to its own action in group Menu. Going by these cases, -2 and 4000 lie
// outside every device range, 1035 is no mouse button while 1034 is accepted, and 2040 is no
// joystick button while 3539 is accepted; 999 and 2100 pass without a report. A rejected code is
// reported once when bound and replaced by -1.
TEST_F(InputManagerTest, CodesNoDeviceKnowsAreReportedOnceWhenBoundAndStayUnbound) {
  const std::string range = "Undefined input device range!";
  const std::string mouse = "Undefined mouse button index!";
  const std::string joystick = "Undefined joystick button index!";
  struct Case {
    const char* name;
    int32_t code;
    std::string report;  // empty: a code a device answers (or none)
  } cases[] = {
      {"Unbound", -1, ""},         {"Low", -2, range},        {"High", 4000, range},
      {"Mouse", 1035, mouse},      {"Wheel", 1034, ""},       {"Joystick", 2040, joystick},
      {"LastJoystick", 3539, ""},  {"NoKey", 999, ""},          {"PadButton", 2100, ""},
  };
  KEXInput input(nullptr);
  input.StartUp(nullptr, true, true, true);
  for (const Case& c : cases) input.AddAction(c.name, "Menu", c.code);
  // A setting action names its setting in the report instead of the action and group.
  input.AddSettingAction("Up", "Player1", 4000, "[PLAYER1] KeyUp in karom.ini");
  // Two polls, so the counts below show that polling reports nothing again.
  input.Poll();
  input.Poll();

  for (const Case& c : cases) {
    const int32_t index = input.FindAction(c.name, "Menu");
    EXPECT_EQ(input.Actions()[index].Bindings[0], c.report.empty() ? c.code : -1) << c.name;
    EXPECT_FALSE(input.IsDown(c.name, "Menu")) << c.name;
    if (c.report.empty()) continue;
    EXPECT_EQ(CountLines("  ERROR: KEX_Input: Action \"" + std::string(c.name) + "\" of \"Menu\": code " +
                         std::to_string(c.code) + " is no key, button or axis; it stays unbound"),
              1)
        << c.name;
  }
  EXPECT_EQ(input.Actions()[input.FindAction("Up", "Player1")].Bindings[0], -1);
  EXPECT_EQ(CountLines("  ERROR: KEX_Input: Setting [PLAYER1] KeyUp in karom.ini: code 4000 is no key, button or axis; "
                       "it stays unbound"),
            1);
  // Reported once each when bound, never by the polls.
  EXPECT_EQ(CountLines("  ERROR: KEX_Input: " + range), 3);
  EXPECT_EQ(CountLines("  ERROR: KEX_Input: " + mouse), 1);
  EXPECT_EQ(CountLines("  ERROR: KEX_Input: " + joystick), 1);
}

// The manager registers itself as current when built, clears that on destruction and logs its
// shut-down.
TEST_F(InputManagerTest, ShutDownLogsAndClearsTheCurrentManager) {
  {
    KEXInput input(nullptr);
    EXPECT_EQ(KEXInput::Current(), &input);
  }
  EXPECT_EQ(KEXInput::Current(), nullptr);
  EXPECT_THAT(LogLines(), Contains("KEX Input: Shut down..."));
}

struct AxisCase {
  int32_t Raw;
  float Expected;
};

// Raw values run from 0 to 65535 around a centre of 32767, with a dead zone of 6553 above it:
// 49151 is 16384 past the centre, and (16384 - 6553) / (32768 - 6553) gives 0.375. Passing true
// inverts the result, and with rounded axes 0.375 becomes 0 while -1 stays.
TEST_F(InputManagerTest, JoystickAxisRemovesTheDeadZone) {
  KIJoystick joystick(nullptr);
  for (const AxisCase& c : {AxisCase{32767, 0.0f}, AxisCase{0, -1.0f}, AxisCase{65535, 1.0f},
                            AxisCase{32767 + 6553, 0.0f}, AxisCase{49151, 0.375f}}) {
    EXPECT_NEAR(joystick.MapAxis(c.Raw, false), c.Expected, 1e-4f) << c.Raw;
  }
  EXPECT_NEAR(joystick.MapAxis(0, true), 1.0f, 1e-4f);
  joystick.SetRoundAxes(true);
  EXPECT_EQ(joystick.MapAxis(49151, false), 0.0f);
  EXPECT_EQ(joystick.MapAxis(0, false), -1.0f);
}

}  // namespace
