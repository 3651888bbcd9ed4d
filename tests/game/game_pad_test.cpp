// The game driven by pads: SDL's virtual game controllers plugged in, pressed and pulled out,
// read through the real input manager and the game's pad actions.
#include <memory>
#include <vector>

#include "engine/input/input_joystick.h"
#include "game/app_entity_ball.h"
#include "game/app_entity_paddle.h"
#include "game/app_game_highscore.h"
#include "game/app_game_player.h"
#include "tests/game/game_fixture.h"
#include "tests/support/virtual_pad.h"

namespace karom_test {
namespace {

class GamePadTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    StartKeyboard(true);
  }
  void TearDown() override {
    pads_.clear();  // before the input manager closes the joystick layer
    GameTest::TearDown();
  }
  // Plugs a pad in; it takes the first free slot at the next poll.
  VirtualPad& Plug(VirtualPad::Kind kind = VirtualPad::kPad) {
    pads_.push_back(std::make_unique<VirtualPad>(kind));
    Frame();
    return *pads_.back();
  }
  // Press for one frame, release for one frame.
  void Press(VirtualPad& pad, SDL_GameControllerButton button) {
    pad.SetButton(button, true);
    Frame();
    pad.SetButton(button, false);
    Frame();
  }
  KAEPaddle& Paddle(int32_t player) { return *static_cast<KAEPaddle*>(Game().EntityAt(player - 1)); }
  // The paddle's speed in the next frame.
  // A side's drive is taken in steps of 1/127 (as replays hold it): speeds are as near as half a step.
  static constexpr float kDriveStep = 400.0f / 127.0f / 2.0f + 0.01f;
  float PaddleSpeed(int32_t player) {
    Frame();
    return (Paddle(player).Position.y - Paddle(player).FrameStartY) / kFrame;
  }
  void StartMatch() {
    Game().Start(true);
    Frame();
  }

 private:
  std::vector<std::unique_ptr<VirtualPad>> pads_;
};

TEST_F(GamePadTest, MenusFollowTheDPadAndStickWithTheKeysRepeatAndAcceptGoBackAndShowTheLayout) {
  VirtualPad& pad = Plug();
  ASSERT_TRUE(pad.Plugged());
  EXPECT_TRUE(Game().PadConnected());
  Game().Start(false);
  Seconds(0.2f);
  Press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(Game().MenuItem, kMenuHighScore);
  pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
  Frame();
  pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  Frame();
  EXPECT_EQ(Game().MenuItem, kMenuHelp);

  // A held D-pad moves at the press and again after half a second and a frame, like a held key.
  pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  std::vector<int> moves;
  for (int frame = 0, item = Game().MenuItem; frame < 80; ++frame) {
    Frame();
    if (Game().MenuItem != item) moves.push_back(frame);
    item = Game().MenuItem;
  }
  pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  Frame();
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0], 0);
  EXPECT_GE(moves[1], 51);
  EXPECT_LE(moves[1], 52);
  EXPECT_EQ(Game().MenuItem, kMenuStartGame);

  // B has nothing to go back to in the main menu: it puts the cursor on "Quit" and quits nothing.
  Press(pad, SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(Game().MenuItem, kMenuQuit);
  EXPECT_FALSE(App().Quit);
  for (int up = kMenuQuit; up > kMenuHighScore; --up) Press(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
  Press(pad, SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(Game().State, kStateHighScores);
  Seconds(0.2f);
  Press(pad, SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(Game().State, kStateMainMenu);
  Seconds(0.2f);
  Press(pad, SDL_CONTROLLER_BUTTON_BACK);
  EXPECT_EQ(Game().State, kStateHelp);
  Seconds(0.2f);
  Press(pad, SDL_CONTROLLER_BUTTON_START);
  EXPECT_EQ(Game().State, kStateMainMenu);
  Seconds(0.2f);
  Press(pad, SDL_CONTROLLER_BUTTON_B);
  Press(pad, SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(App().Quit);
}

TEST_F(GamePadTest, AOrStartOnAFreePadTakesOverTheFirstComputerSideThenStartPauses) {
  VirtualPad& first = Plug();
  VirtualPad& second = Plug();
  StartMatch();
  Game().Player2->Score = 3;
  Press(second, SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(Game().Player1->IsHuman());  // though the settings give no side a keyboard
  EXPECT_EQ(Game().Player1->Name, "Player 1");
  EXPECT_EQ(Game().Player2->Score, 0);
  EXPECT_EQ(Game().SidePad(1), 1);
  EXPECT_FALSE(Game().Paused);

  Press(first, SDL_CONTROLLER_BUTTON_START);
  EXPECT_EQ(Game().Player2->Name, "Player 2");
  EXPECT_EQ(Game().SidePad(2), 0);
  EXPECT_FALSE(Game().Paused) << "a take-over does not pause";

  Press(first, SDL_CONTROLLER_BUTTON_START);
  EXPECT_TRUE(Game().Paused);
  Press(second, SDL_CONTROLLER_BUTTON_START);
  EXPECT_FALSE(Game().Paused);
  Press(first, SDL_CONTROLLER_BUTTON_A);  // both sides are human: nothing changes
  EXPECT_FALSE(Game().Paused);
  EXPECT_EQ(Game().SidePad(1), 1);

  // A pad that the settings bind to a side takes over that side.
  Settings().Player2.Joypad = 2;
  StartMatch();
  EXPECT_EQ(Game().SidePad(2), 1);
  Press(second, SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(Game().Player2->IsHuman());
  EXPECT_TRUE(Game().Player1->IsComputer());
}

TEST_F(GamePadTest, StickSteersInProportionDPadAtFullSpeedAddedToTheKeysAndClamped) {
  VirtualPad& pad = Plug();
  Settings().Player1.Keyboard = true;
  StartMatch();
  Press(pad, SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(Game().Player1->IsHuman());
  struct Case {
    int16_t stick;
    bool dpadDown, keyUp, keyDown;
    float speed;
  } cases[] = {
      {16384, false, false, false, 150.0f},   // 0.375 of the way once the dead zone is cut out
      {-16384, false, false, false, -150.0f},
      {6000, false, false, false, 0.0f},      // inside the dead zone
      {0, true, false, false, 400.0f},        // the D-pad drives at full speed
      {-32768, true, false, false, 0.0f},     // full stick up and D-pad down cancel
      {16384, false, false, true, 400.0f},    // key and stick add up, clamped
      {0, true, false, true, 400.0f},
      {32767, false, true, false, 0.0f},
  };
  for (const Case& c : cases) {
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, c.stick);
    pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, c.dpadDown);
    SetKey(key::kW, c.keyUp);
    SetKey(key::kS, c.keyDown);
    Paddle(1).Position.y = 0.0f;
    EXPECT_NEAR(PaddleSpeed(1), c.speed, kDriveStep) << "stick " << c.stick << " d-pad " << c.dpadDown << " keys "
                                               << c.keyUp << c.keyDown;
  }
}

TEST_F(GamePadTest, AJoystickWithoutAMappingOnlySteersThroughItsVerticalAxis) {
  VirtualPad& stick = Plug(VirtualPad::kPlainJoystick);
  ASSERT_TRUE(App().Input->Joystick(0)->HasDevice());
  EXPECT_FALSE(App().Input->Joystick(0)->IsPad());
  EXPECT_FALSE(Game().PadConnected());
  Settings().Player1.Keyboard = true;
  Settings().Player1.Joypad = 1;
  StartMatch();
  for (int button = 0; button < 8; ++button) {
    stick.SetRawButton(button, true);
    Frame();
    stick.SetRawButton(button, false);
    Frame();
  }
  EXPECT_TRUE(Game().Player1->IsComputer()) << "its buttons do not take a side over";
  Tap(key::kS);
  ASSERT_TRUE(Game().Player1->IsHuman());
  stick.SetRawAxis(1, 16384);
  Paddle(1).Position.y = 0.0f;
  EXPECT_NEAR(PaddleSpeed(1), 150.0f, kDriveStep);
}

TEST_F(GamePadTest, AnUnpluggedPadPausesItsSideUntilStartOnAPadThatCanSteerIt) {
  VirtualPad& first = Plug();
  VirtualPad& second = Plug();
  StartMatch();
  Press(first, SDL_CONTROLLER_BUTTON_A);
  Press(second, SDL_CONTROLLER_BUTTON_A);
  first.Unplug();
  Frame();
  EXPECT_TRUE(Game().Paused);
  EXPECT_EQ(Game().PadMissing, 1);
  const float stateTime = Game().StateTime;
  Frame(10);
  EXPECT_EQ(Game().StateTime, stateTime);

  Tap(key::kP);
  Press(second, SDL_CONTROLLER_BUTTON_START);  // steers the other side
  EXPECT_TRUE(Game().Paused);
  EXPECT_EQ(Game().PadMissing, 1);

  VirtualPad& third = Plug();
  Press(third, SDL_CONTROLLER_BUTTON_START);
  EXPECT_FALSE(Game().Paused);
  EXPECT_EQ(Game().PadMissing, 0);
  EXPECT_EQ(Game().SidePad(1), 0);
  third.SetButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  EXPECT_NEAR(PaddleSpeed(1), 400.0f, 0.5f);
  third.SetButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);

  // A pad that steers no human side comes and goes unnoticed.
  VirtualPad& spare = Plug();
  spare.Unplug();
  Frame();
  EXPECT_FALSE(Game().Paused);
  EXPECT_EQ(Game().PadMissing, 0);
}

TEST_F(GamePadTest, NameEntryByTheLetterPickerWhileTheKeyboardStillTypes) {
  VirtualPad& pad = Plug();
  StartMatch();
  Press(pad, SDL_CONTROLLER_BUTTON_A);
  Game().Player1->Score = 5;
  Press(pad, SDL_CONTROLLER_BUTTON_B);  // ends the match, like Escape
  ASSERT_EQ(Game().State, kStateNameEntry);
  EXPECT_EQ(Game().EntryPlayer, 1);
  Seconds(0.2f);
  Press(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  Press(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  Press(pad, SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(Game().EntryName, "C");
  for (int i = 0; i < 3; ++i) Press(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);  // wraps round to "M"
  Press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  Press(pad, SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(Game().EntryName, "CZ");
  Game().KeyPress('x');
  Game().KeyPress('y');
  Press(pad, SDL_CONTROLLER_BUTTON_B);  // deletes like Backspace
  EXPECT_EQ(Game().EntryName, "CZx");
  EXPECT_EQ(Game().EntryLength, 3);
  Press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  ASSERT_EQ(Game().PickerCell, kPickerDone);
  Press(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  Press(pad, SDL_CONTROLLER_BUTTON_A);  // the delete cell
  Press(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  Press(pad, SDL_CONTROLLER_BUTTON_A);  // the space
  EXPECT_EQ(Game().EntryName, "CZ ");
  Press(pad, SDL_CONTROLLER_BUTTON_START);
  EXPECT_EQ(Game().State, kStateHighScores);
  EXPECT_EQ(Game().HighScores->Entries[1].EntryName, "CZ ");
  EXPECT_EQ(Game().HighScores->Entries[1].EntryValue, 5);
}

TEST_F(GamePadTest, PadsRumbleOnAGoalAndTheirPaddlesHitsUnlessSwitchedOff) {
  VirtualPad& pad = Plug();
  VirtualPad& idle = Plug();
  StartMatch();
  Press(pad, SDL_CONTROLLER_BUTTON_A);
  Game().ScoreGoal(2, false);
  EXPECT_EQ(pad.rumbles, 1);
  EXPECT_EQ(idle.rumbles, 0) << "a pad that steers no side";

  auto* ball = static_cast<KAEBall*>(Game().CreateEntity(kEntityBall));
  ball->SetPosition({-232.0f, Paddle(1).Position.y});
  ball->SetAngle(270.0f);
  ball->SetSpeed(400.0f);
  ball->Update();
  ASSERT_EQ(ball->LastHitter, 1);
  EXPECT_EQ(pad.rumbles, 2);
  EXPECT_LT(pad.lastLow, 40000) << "a paddle hit rumbles lighter than a goal";

  Settings().Rumble = false;
  Game().ScoreGoal(1, false);
  EXPECT_EQ(pad.rumbles, 2);
}

TEST_F(GamePadTest, PadsAnswerEscapesQuestionAndSkipTheWinnerScreen) {
  VirtualPad& pad = Plug();
  Settings().Match.ScoreLimit = 5;
  StartMatch();
  Press(pad, SDL_CONTROLLER_BUTTON_B);
  EXPECT_TRUE(Game().ConfirmingQuit);
  Press(pad, SDL_CONTROLLER_BUTTON_B);  // no: play on
  EXPECT_FALSE(Game().ConfirmingQuit);
  EXPECT_EQ(Game().State, kStateServe);
  Press(pad, SDL_CONTROLLER_BUTTON_B);
  Press(pad, SDL_CONTROLLER_BUTTON_A);  // yes, and no side is taken over by it
  EXPECT_EQ(Game().State, kStateMainMenu);
  EXPECT_TRUE(Game().Player1->IsComputer());

  Game().NewGame();
  for (int goal = 0; goal < 5; ++goal) Game().ScoreGoal(2, false);
  ASSERT_EQ(Game().State, kStateWinner);
  Seconds(1.0f);
  Press(pad, SDL_CONTROLLER_BUTTON_START);
  EXPECT_EQ(Game().State, kStateMainMenu);
}

}  // namespace
}  // namespace karom_test
