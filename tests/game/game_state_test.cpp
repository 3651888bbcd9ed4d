// The game's states driven by real key presses: menus, help and hints, pause, quitting a match,
// name entry; and the paddles under the keyboard and the computer.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/app_entity_ball.h"
#include "game/app_entity_paddle.h"
#include "game/app_game_highscore.h"
#include "game/app_game_player.h"
#include "engine/input/input_joystick.h"
#include "engine/sound/sound_main.h"
#include "platform/platform_audio.h"
#include "tests/game/game_fixture.h"
#include "tests/support/sound_files.h"

namespace karom_test {
namespace {

class GameStateTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    StartKeyboard();
  }
  void Type(const std::string& text) {
    for (char c : text) Game().KeyPress(static_cast<uint8_t>(c));
  }
  // Both sides joined by humans (a join resets both scores), then given their scores.
  void Humans(int32_t score1, int32_t score2) {
    Game().Player1->Join();
    Game().Player2->Join();
    Game().Player1->Score = score1;
    Game().Player2->Score = score2;
  }
};

TEST_F(GameStateTest, TheMainMenuTakesInputAfterAFifthOfASecond) {
  Game().Start(false);
  EXPECT_EQ(Game().State, kStateMainMenu);
  EXPECT_EQ(View().menuFades, 1);
  Frame(5);
  Tap(key::kDown);
  EXPECT_EQ(Game().MenuItem, 0);
  Seconds(0.2f);
  Tap(key::kDown);
  Tap(key::kDown);
  Tap(key::kDown);
  Tap(key::kDown);
  Tap(key::kDown);
  Tap(key::kDown);
  Tap(key::kDown);  // stops at "Quit"
  EXPECT_EQ(Game().MenuItem, kMenuQuit);
  Tap(key::kUp);
  EXPECT_EQ(Game().MenuItem, kMenuOptions);
  Tap(key::kUp);
  EXPECT_EQ(Game().MenuItem, kMenuReplays);
  Tap(key::kUp);
  Tap(key::kUp);
  EXPECT_EQ(Game().MenuItem, kMenuHelp);
  Tap(key::kReturn);
  EXPECT_EQ(Game().State, kStateHelp);
  Seconds(0.2f);
  Tap(key::kReturn);
  EXPECT_EQ(Game().State, kStateMainMenu);
  Game().MenuItem = kMenuQuit;
  Seconds(0.2f);
  Tap(key::kReturn);
  EXPECT_TRUE(App().Quit);
}

TEST_F(GameStateTest, StartingAGameFromTheMenuOrWithTheActionFlag) {
  Game().Start(true);
  EXPECT_EQ(Game().State, kStateServe);
  EXPECT_EQ(View().menuFades, 0);
  EXPECT_EQ(Game().Player1->Name, "CPU 1");
  EXPECT_EQ(Game().Player2->Name, "CPU 2");
  EXPECT_TRUE(Game().Player1->IsComputer());
  EXPECT_FLOAT_EQ(Game().ServeAngle, 270.0f);
  for (int32_t i : {0, 1}) {
    const auto* paddle = static_cast<KAEPaddle*>(Game().EntityAt(i));
    EXPECT_EQ(paddle->Player, i + 1);
    EXPECT_FLOAT_EQ(std::fabs(paddle->Position.y), 4.0f);  // computer paddles start 4 off the centre
  }
  Seconds(2.05f);
  EXPECT_EQ(Game().State, kStatePlay);
  const auto* ball = static_cast<KAEBall*>(Game().EntityAt(2));
  EXPECT_EQ(ball->Kind, kEntityBall);
  EXPECT_FLOAT_EQ(ball->Angle, 270.0f);  // towards player 1
  EXPECT_FLOAT_EQ(ball->Speed, Settings().BallStartSpeed);
}

TEST_F(GameStateTest, HelpAndHintsReturnToTheStateBeforeThem) {
  Game().Start(true);
  Seconds(2.05f);
  ASSERT_EQ(Game().State, kStatePlay);
  Tap(key::kF5);
  EXPECT_EQ(Game().State, kStateHints);
  Tap(key::kF1);  // too early: no input during the first 0.2 s
  EXPECT_EQ(Game().State, kStateHints);
  Seconds(0.2f);
  Tap(key::kF1);  // "Help" in the hints leaves them: back to play, not to help
  EXPECT_EQ(Game().State, kStatePlay);

  Game().SetState(kStateMainMenu);
  Seconds(0.2f);
  Tap(key::kF1);
  EXPECT_EQ(Game().State, kStateHelp);
  Seconds(0.2f);
  Tap(key::kEscape);
  EXPECT_EQ(Game().State, kStateMainMenu);
  EXPECT_FALSE(App().Quit);
}

// Two screen keys in one frame open help and hints one over the other; leaving goes back to where
// the player was, never from one screen to the other.
TEST_F(GameStateTest, HelpAndHintsOpenedInOneFrameReturnToTheStateBeforeThem) {
  struct Case {
    const char* Name;
    bool InPlay;
    std::vector<uint8_t> Keys;
  };
  const Case cases[] = {
      {"F1 and F5 in play", true, {key::kF1, key::kF5}},
      {"F5 and F1 in play", true, {key::kF5, key::kF1}},
      {"F1 and F5 in the menu", false, {key::kF1, key::kF5}},
      {"F1 and Accept on Help!", false, {key::kF1, key::kReturn}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.InPlay) {
      Game().Start(true);
      Seconds(2.05f);
    } else {
      Game().SetState(kStateMainMenu);
      Game().MenuItem = kMenuHelp;
      Seconds(0.2f);
    }
    const int32_t before = Game().State;
    for (uint8_t k : c.Keys) SetKey(k, true);
    Frame();
    for (uint8_t k : c.Keys) SetKey(k, false);
    Frame();
    ASSERT_TRUE(Game().State == kStateHelp || Game().State == kStateHints);
    Seconds(0.2f);
    Tap(key::kEscape);
    EXPECT_EQ(Game().State, before);
    EXPECT_FALSE(App().Quit);
  }
}

TEST_F(GameStateTest, PauseFreezesEntitiesTimersAndStateTime) {
  Game().Start(true);
  Seconds(2.5f);
  ASSERT_EQ(Game().State, kStatePlay);
  Game().MosaicTime = 3.0f;
  Tap(key::kP);  // the board still runs in the frame of the press
  ASSERT_TRUE(Game().Paused);
  const float mosaicTime = Game().MosaicTime;
  const float stateTime = Game().StateTime;
  const float powerUpTime = Game().PowerUpTime;
  const auto* ball = static_cast<KAEBall*>(Game().EntityAt(2));
  const vec2 position = ball->Position;
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(Game().StateTime, stateTime);
  EXPECT_FLOAT_EQ(Game().PowerUpTime, powerUpTime);
  EXPECT_FLOAT_EQ(Game().MosaicTime, mosaicTime);
  EXPECT_FLOAT_EQ(ball->Position.x, position.x);
  EXPECT_FLOAT_EQ(ball->Position.y, position.y);
  Tap(key::kP);  // toggles also while paused
  EXPECT_FALSE(Game().Paused);
  Frame();
  EXPECT_GT(Game().StateTime, stateTime);
  EXPECT_LT(Game().MosaicTime, mosaicTime);
}

TEST_F(GameStateTest, QuittingWithComputerPlayersGoesStraightToTheMenu) {
  Game().Start(true);
  Tap(key::kEscape);
  EXPECT_EQ(Game().State, kStateMainMenu);
  EXPECT_EQ(Game().MenuItem, kMenuQuit);
  EXPECT_NE(Game().Player1, nullptr);  // computer records stay until the next game
  EXPECT_NE(Game().Player2, nullptr);
}

TEST_F(GameStateTest, EachQualifyingHumanEntersANameInTurn) {
  Game().Start(true);
  Humans(3, 5);
  Tap(key::kEscape);
  ASSERT_EQ(Game().State, kStateNameEntry);
  EXPECT_EQ(Game().EntryPlayer, 1);
  EXPECT_EQ(Game().EntryScore, 3);
  Type("Ada");
  Game().KeyPress(13);
  {
    KAGHighScore onDisk(&Engine());  // the stored name reached the disk at once
    onDisk.Load();
    EXPECT_EQ(onDisk.Entries[1].EntryName, "Ada");
  }
  ASSERT_EQ(Game().State, kStateNameEntry);
  EXPECT_EQ(Game().EntryPlayer, 2);
  EXPECT_EQ(Game().EntryName, "");
  Game().KeyPress(13);  // an empty name is stored as "brak"
  EXPECT_EQ(Game().State, kStateHighScores);

  const auto& entries = Game().HighScores->Entries;
  EXPECT_EQ(entries[1].EntryName, "brak");
  EXPECT_EQ(entries[1].EntryValue, 5);
  EXPECT_EQ(entries[2].EntryName, "Ada");
  EXPECT_EQ(entries[2].EntryValue, 3);
  EXPECT_EQ(entries[3].EntryName, "HAL");

  Seconds(0.2f);
  Tap(key::kReturn);
  EXPECT_EQ(Game().State, kStateMainMenu);
}

// On a busy machine one pass may last longer than the menus' fifth of a second. The key that ends the
// name entry is typed before the pass's update and also read as the menus' action in that update: the
// screen it opens must not take it too (Return would leave the table unseen, Escape would end the
// program from the main menu).
TEST_F(GameStateTest, TheKeyThatEndsTheNameEntryDoesNotActOnTheNextScreenInASlowPass) {
  struct Case {
    uint8_t ScanCode;
    uint8_t Character;
    int32_t Opens;
  } cases[] = {{key::kReturn, 13, kStateHighScores}, {key::kEscape, 27, kStateMainMenu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "character " << int{c.Character});
    SetFrameTime(kFrame);
    App().Quit = false;
    Game().Start(true);
    Game().Player1->Join();
    Game().Player1->Score = 3;
    Tap(key::kEscape);
    ASSERT_EQ(Game().State, kStateNameEntry);
    SetFrameTime(0.3f);
    SetKey(c.ScanCode, true);
    Game().KeyPress(c.Character);  // typed while the pass handles the window's messages
    Frame();
    SetKey(c.ScanCode, false);
    Frame();
    EXPECT_EQ(Game().State, c.Opens);
    EXPECT_FALSE(App().Quit);
    Tap(c.ScanCode);  // a later press is taken: back to the main menu, or the end of the program
    EXPECT_TRUE(Game().State != c.Opens || App().Quit);
  }
}

TEST_F(GameStateTest, EscapeInTheFirstNameEntryDropsTheSecond) {
  Game().Start(true);
  Humans(3, 5);
  Tap(key::kEscape);
  ASSERT_EQ(Game().EntryPlayer, 1);
  Type("Ada");
  Game().KeyPress(27);
  EXPECT_EQ(Game().State, kStateMainMenu);
  EXPECT_EQ(Game().HighScores->Entries[2].EntryName, "empty");
}

TEST_F(GameStateTest, NamesHoldAtMostTwentyFiveCharactersAndBackspaceDeletesTheLast) {
  Game().Start(true);
  Game().Player1->Join();
  Game().Player1->Score = 7;
  Tap(key::kEscape);
  ASSERT_EQ(Game().State, kStateNameEntry);
  Game().KeyPress(8);  // nothing to delete
  EXPECT_EQ(Game().EntryLength, 0);
  Type("abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(Game().EntryLength, 25);
  EXPECT_EQ(Game().EntryName, "abcdefghijklmnopqrstuvwxy");
  Game().KeyPress(8);
  Type("!");
  EXPECT_EQ(Game().EntryName, "abcdefghijklmnopqrstuvwx!");
  Game().KeyPress(13);
  EXPECT_EQ(Game().HighScores->Entries[1].EntryName, "abcdefghijklmnopqrstuvwx!");

  Game().KeyPress('q');  // outside the name entry typed characters do nothing
  EXPECT_EQ(Game().EntryName, "abcdefghijklmnopqrstuvwx!");
}

TEST_F(GameStateTest, KeysTakeOverAComputerSideAndSteerIt) {
  Settings().Player1.Keyboard = true;
  Game().Start(true);
  auto* paddle = static_cast<KAEPaddle*>(Game().EntityAt(0));
  SetKey(key::kS, true);
  SetKey(key::kDown, true);  // player 2's key
  Frame();
  EXPECT_TRUE(Game().Player1->IsHuman());
  EXPECT_EQ(Game().Player1->Name, "Player 1");
  EXPECT_TRUE(Game().Player2->IsComputer());  // the other side has no keyboard: stays the computer's
  SetKey(key::kDown, false);
  const float y = paddle->Position.y;
  Frame(10);
  SetKey(key::kS, false);
  EXPECT_NEAR(paddle->Position.y - y, 10 * kFrame * Settings().MaxPaddleSpeed, 1e-3);
  Frame(100);
  EXPECT_FLOAT_EQ(paddle->Position.y, y + 40.0f);  // released: it stays
}

// A side is taken over by its own keys only when its keyboard is on, whatever is held, and a
// take-over starts the match again from 0 : 0 for both sides.
TEST_F(GameStateTest, AComputerSideIsTakenOverOnlyByItsKeysWithItsKeyboardOn) {
  struct Case {
    bool Keyboard2;
    uint8_t Key;
    bool Joins;
  } cases[] = {
      {false, key::kDown, false}, {false, key::kUp, false}, {false, key::kS, false},
      {true, key::kDown, true},   {true, key::kUp, true},   {true, key::kW, false},
  };
  Settings().Player1.Keyboard = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "keyboard " << c.Keyboard2 << ", key " << int(c.Key));
    Settings().Player2.Keyboard = c.Keyboard2;
    Game().Start(true);
    Game().Player1->Join();
    Game().Player1->Score = 5;
    Game().Player2->Score = 3;
    SetKey(c.Key, true);
    Frame(3);
    SetKey(c.Key, false);
    Frame();
    EXPECT_EQ(Game().Player2->IsHuman(), c.Joins);
    EXPECT_EQ(Game().Player2->Name, c.Joins ? "Player 2" : "CPU 2");
    EXPECT_EQ(Game().Player1->Score, c.Joins ? 0 : 5);
    EXPECT_EQ(Game().Player2->Score, c.Joins ? 0 : 3);
    EXPECT_TRUE(Game().Player1->IsHuman());
  }
}

TEST_F(GameStateTest, TheComputerFollowsTheBallAndReturnsToTheCentreDuringTheServe) {
  Game().Start(true);
  auto* paddle = static_cast<KAEPaddle*>(Game().EntityAt(1));
  paddle->Position.y = 100.0f;
  Frame();
  EXPECT_NEAR(paddle->Position.y, 100.0f - kFrame * 400.0f, 1e-3);  // 20 per unit, capped at 400
  Seconds(1.5f);
  EXPECT_LE(std::fabs(paddle->Position.y), 5.0f);  // rests within 5 units of the centre
}

TEST_F(GameStateTest, AtLowFrameRatesTheComputerNeverStepsPastItsTarget) {
  for (float frameTime : {0.05f, 0.1f, 0.25f, 0.5f}) {
    SCOPED_TRACE(frameTime);
    SetFrameTime(kFrame);
    Game().Start(true);
    SetFrameTime(frameTime);
    auto* paddle = static_cast<KAEPaddle*>(Game().EntityAt(1));
    paddle->Position.y = 60.0f;  // the serve wait's target is the centre
    float distance = 60.0f;
    for (int frame = 0; frame < 6 && Game().State == kStateServe; ++frame) {
      Frame();
      EXPECT_GE(paddle->Position.y, 0.0f) << "frame " << frame;
      EXPECT_LE(std::fabs(paddle->Position.y), distance) << "frame " << frame;
      distance = std::fabs(paddle->Position.y);
    }
    EXPECT_LE(distance, 5.0f);
  }
}

TEST_F(GameStateTest, DuringSlowMotionPaddlesSlideAndStopDeadAtTheBounds) {
  Settings().Player1.Keyboard = true;
  Game().Start(true);
  Game().Player1->Join();
  auto* paddle = static_cast<KAEPaddle*>(Game().EntityAt(0));
  paddle->Position.y = -150.0f;
  Game().SlowMotionTime = 4.0f;
  SetKey(key::kS, true);
  Seconds(0.5f);
  SetKey(key::kS, false);
  EXPECT_NEAR(paddle->SlideSpeed, 400.0f, 0.5f);  // 3.5 x 400 per second up to the limit
  Seconds(0.8f);  // still sliding at 400 - 300 t when it reaches the bound
  EXPECT_FLOAT_EQ(paddle->Position.y, 155.0f);
  EXPECT_FLOAT_EQ(paddle->SlideSpeed, 0.0f);
}

}  // namespace
}  // namespace karom_test

namespace karom_test {
namespace {

TEST_F(GameTest, TheMusicStartsOnceAndLoopsAtHalfVolume) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Folder().WriteFile("sounds\\hydrotopos.wav", "");
  ASSERT_TRUE(WriteTone(Root() + "sounds/hydrotopos.wav", 44100, 0.2));
  App().Sound->StartUp(nullptr, false, false, true, 44100, 1.0f, 32);
  Frame();
  const uint32_t music = Game().Music;
  ASSERT_NE(music, 0u);
  platform::audio::TSampleInfo info;
  ASSERT_TRUE(platform::audio::SampleGetInfo(music, info));
  EXPECT_TRUE(info.Flags & platform::audio::kSampleLoop);
  EXPECT_EQ(info.Volume, 50);
  Frame(10);
  EXPECT_EQ(Game().Music, music);
  unsetenv("SDL_AUDIODRIVER");
}

// Player 1 steering with the W and S keys and the first joypad, a virtual SDL pad.
class JoypadSteeringTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    KEXInput& input = *App().Input;
    input.StartUp(nullptr, true, false, true);
    input.AddAction("Up", "Player1", key::kW);
    input.AddAction("Down", "Player1", key::kS);
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    pad_ = SDL_JoystickOpen(device);
    instance_ = SDL_JoystickInstanceID(pad_);
    input.Poll();  // the plugged pad takes slot 0
    input.Poll();
  }
  void TearDown() override {
    for (int device = 0; device < SDL_NumJoysticks(); ++device) {
      if (SDL_JoystickGetDeviceInstanceID(device) == instance_) SDL_JoystickDetachVirtual(device);
    }
    SDL_JoystickClose(pad_);
    GameTest::TearDown();
  }
  void SetAxisY(int16_t value) { SDL_JoystickSetVirtualAxis(pad_, 1, value); }

 private:
  SDL_Joystick* pad_ = nullptr;
  int32_t instance_ = -1;
};

TEST_F(JoypadSteeringTest, TheJoypadAddsToTheKeysAndTheSumIsClamped) {
  ASSERT_TRUE(App().Input->Joystick(0)->HasDevice());
  Settings().Player1.Keyboard = true;
  Settings().Player1.Joypad = 1;
  Game().Start(true);
  Game().Player1->Join();
  auto* paddle = static_cast<KAEPaddle*>(Game().EntityAt(0));
  const float limit = Settings().MaxPaddleSpeed;
  struct Case {
    int Keys;  // -1 up (W), 0 none, 1 down (S)
    int16_t Axis;
  } cases[] = {{0, 32767}, {1, 32767}, {-1, 32767}, {-1, -16384}, {1, -16384}, {-1, -32768}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "keys " << c.Keys << ", axis " << c.Axis);
    SetAxisY(c.Axis);
    if (c.Keys != 0) SetKey(c.Keys < 0 ? key::kW : key::kS, true);
    paddle->Position.y = 0.0f;
    Frame();
    const float axis = App().Input->Joystick(0)->AxisY();
    const float expected = std::clamp(static_cast<float>(c.Keys) + axis, -1.0f, 1.0f) * limit;
    // The drive is taken in steps of 1/127, as replays hold it.
    EXPECT_NEAR(paddle->Position.y / kFrame, expected, limit / 127.0f / 2.0f + 0.01f);
    if (c.Keys != 0) SetKey(c.Keys < 0 ? key::kW : key::kS, false);
    Frame();  // the release is seen before the next case's press
  }
  SetAxisY(32767);
  SetKey(key::kS, true);
  paddle->Position.y = 0.0f;
  Frame();
  EXPECT_NEAR(paddle->Position.y, limit * kFrame, 0.01f) << "full key and full pad: the limit, not twice it";
  SetKey(key::kS, false);
}

TEST_F(GameTest, WithoutStartedDevicesTheGamePlaysOnSilently) {
  Game().Start(true);
  Seconds(5.0f);  // serve, ball, hits, no sound device, no keyboard
  EXPECT_EQ(Game().Music, 0u);
  EXPECT_TRUE(Game().State == kStatePlay || Game().State == kStateServe);
}

}  // namespace
}  // namespace karom_test
