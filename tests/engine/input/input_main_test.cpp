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

class InputManagerTest : public karom_test::EngineTest {
 protected:
  int CountLines(const std::string& text) const {
    int count = 0;
    for (const std::string& line : LogLines()) count += line == text;
    return count;
  }
};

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

TEST_F(InputManagerTest, CodesOutsideTheDevicesAreReportedEveryPollAndNeverDown) {
  KEXInput input(nullptr);
  input.StartUp(nullptr, true, true, true);
  input.AddAction("Unbound", "Menu", -1);
  input.AddAction("Low", "Menu", -2);
  input.AddAction("High", "Menu", 4000);
  input.AddAction("Mouse", "Menu", 1040);
  input.AddAction("Joystick", "Menu", 2040);  // slot 0 has no device: not asked, not reported
  input.AddAction("NoKey", "Menu", 999);
  input.Poll();
  input.Poll();
  for (const char* name : {"Unbound", "Low", "High", "Mouse", "Joystick", "NoKey"}) {
    EXPECT_FALSE(input.IsDown(name, "Menu")) << name;
  }
  EXPECT_EQ(CountLines("  ERROR: KEX_Input: Undefined input device range!"), 4);
  EXPECT_EQ(CountLines("  ERROR: KEX_Input: Undefined mouse button index!"), 2);
  EXPECT_EQ(CountLines("  ERROR: KEX_Input: Undefined joystick button index!"), 0);
}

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
