// Matches to a score limit: the winner screen and its sound, the name entry after it, Escape's
// question; the log line of a match's start.
#include <algorithm>
#include <string>

#include "engine/sound/sound_main.h"
#include "game/app_entity_ball.h"
#include "game/app_game_highscore.h"
#include "game/app_game_player.h"
#include "platform/platform_audio.h"
#include "tests/game/game_fixture.h"
#include "tests/support/sound_files.h"

namespace karom_test {
namespace {

class MatchTest : public GameTest {
 protected:
  // The base set-up runs first, then the keyboard is started for the Tap calls in these tests.
  void SetUp() override {
    GameTest::SetUp();
    StartKeyboard();
  }
  // A limit of 0 means no limit. The last test shows 0 logged as "score limit off".
  void Limit(int32_t goals) { Settings().Match.ScoreLimit = goals; }
  // Goals as the ball scores them.
  void Goals(int32_t scorer, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Game().ScoreGoal(scorer, false);
  }
  void Type(const std::string& text) {
    // Each character goes to the game as its own key code. Key 13 is sent apart to end the entry.
    for (char c : text) Game().KeyPress(static_cast<uint8_t>(c));
  }
  // Scans entities 0 through LastEntity inclusive and returns the first one of ball kind, or
  // nullptr if there is none.
  const KAEBall* Ball() {
    for (int32_t i = 0; i <= Game().LastEntity(); ++i) {
      if (Game().EntityAt(i)->Kind == kEntityBall) return static_cast<const KAEBall*>(Game().EntityAt(i));
    }
    return nullptr;
  }
};

// Start without Limit leaves the limit off, so 40 goals still leave the game serving with no
// winner.
TEST_F(MatchTest, WithoutALimitTheMatchGoesOnWhateverTheScore) {
  Game().Start(true);
  Goals(1, 40);
  EXPECT_EQ(Game().State, kStateServe);
  EXPECT_EQ(Game().Winner, 0);
  EXPECT_EQ(Game().Player1->Score, 40);
}

TEST_F(MatchTest, TheGoalThatReachesTheLimitShowsTheWinnerThenTheNameEntryAndTheTable) {
  for (int32_t limit : {5, 10, 15}) {
    SCOPED_TRACE(limit);
    Limit(limit);
    Game().NewGame();
    Game().Player2->Join();  // a human on the right, the computer on the left
    // Both sides stop at limit - 1, so the next goal from either side decides the match.
    Goals(1, limit - 1);
    Goals(2, limit - 1);
    ASSERT_EQ(Game().State, kStateServe) << "one short of the limit on both sides";
    Goals(2, 1);
    EXPECT_EQ(Game().State, kStateWinner);
    EXPECT_EQ(Game().Winner, 2);
    EXPECT_EQ(Game().Player2->Score, limit);
    EXPECT_EQ(View().scores.back(), 0) << "the last goal still has its flash";
    // The log gives the left score first. For a limit of 5 it reads "Match won by Player 2, 4:5".
    EXPECT_EQ(LogLines().back(), "Game: Match won by Player 2, " + std::to_string(limit - 1) + ":" +
                                     std::to_string(limit));

    // Together with the next step, this places the winner screen's end between 5.9 and 6.1
    // seconds.
    Seconds(5.9f);  // a few seconds on its own
    ASSERT_EQ(Game().State, kStateWinner);
    Seconds(0.2f);
    ASSERT_EQ(Game().State, kStateNameEntry);
    // Player 2 is the human, so they are the one to enter a name, with the winning score.
    EXPECT_EQ(Game().EntryPlayer, 2);
    EXPECT_EQ(Game().EntryScore, limit);
    Type("Winner" + std::to_string(limit));
    Game().KeyPress(13);
    EXPECT_EQ(Game().State, kStateHighScores);
    // Each winner's score (5, 10, 15) is below Meister's and above HAL's and the earlier lower
    // winners. So each new name lands at index 1.
    EXPECT_EQ(Game().HighScores->Entries[1].EntryName, "Winner" + std::to_string(limit));
  }
}

TEST_F(MatchTest, AKeySkipsTheWinnerScreenOnlyAfterASecond) {
  Limit(5);
  Game().Start(true);
  Goals(1, 5);
  ASSERT_EQ(Game().State, kStateWinner);
  Tap(key::kReturn);  // held over from the rally: too early
  // Half a second after the goal, the screen still stands. The Return tapped earlier did not skip
  // it.
  Seconds(0.5f);
  EXPECT_EQ(Game().State, kStateWinner);
  Seconds(0.5f);
  // A full second has now passed since the goal, so Escape is taken.
  Tap(key::kEscape);
  EXPECT_EQ(Game().State, kStateMainMenu) << "two computers: nobody enters a name";
  EXPECT_EQ(Game().Player1->Score, 5) << "the computer records stay until the next game";
}

TEST_F(MatchTest, TheBoardStandsStillBehindTheWinnerScreen) {
  Limit(5);
  Game().Start(true);
  // 2.5 seconds is past the serve wait, so a ball is in play when the deciding goals come.
  Seconds(2.5f);
  ASSERT_EQ(Game().State, kStatePlay);
  Goals(1, 5);
  const KAEBall* ball = Ball();
  ASSERT_NE(ball, nullptr);
  const vec2 position = ball->Position;
  // A full second behind the winner screen leaves the ball exactly where it was.
  Seconds(1.0f);
  EXPECT_EQ(ball->Position.x, position.x);
  EXPECT_EQ(ball->Position.y, position.y);
}

TEST_F(MatchTest, TheWinnerScreenPlaysItsSoundAfterTheGoal) {
  // The dummy driver lets the sound system start without a real audio device.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Folder().WriteFile("sounds\\sounds.txt", "[LIST_SOUNDS]\nsounds\\winner\n");
  // A ten-second tone still plays a second after it starts, so the channel count below shows
  // whether it was started again.
  ASSERT_TRUE(WriteTone(Root() + "sounds/winner.wav", 44100, 10.0));
  App().Sound->StartUp(nullptr, false, false, true, 44100, 1.0f, 32);
  App().Sound->LoadList("sounds\\sounds");
  const KRSound* winner = App().Sound->FindSound("sounds\\winner");
  ASSERT_NE(winner, nullptr);
  auto playing = [] {
    int channels = 0;
    // Counts the active channels from 1 to 999.
    for (uint32_t channel = 1; channel < 1000; ++channel) channels += platform::audio::ChannelIsActive(channel);
    return channels;
  };
  Limit(5);
  Game().Start(true);
  Goals(2, 5);
  Seconds(0.4f);
  // No sound 0.4 seconds after the deciding goal. Between 0.4 and 0.6 seconds, exactly one channel
  // plays.
  EXPECT_EQ(playing(), 0);
  Seconds(0.2f);
  EXPECT_EQ(playing(), 1);
  Seconds(1.0f);
  // Still one channel a second later, so the sound was not started a second time.
  EXPECT_EQ(playing(), 1) << "played once";
  // Restores the environment so later tests get the default audio driver.
  unsetenv("SDL_AUDIODRIVER");
}

TEST_F(MatchTest, EscapeAsksBeforeEndingAMatchToALimit) {
  Limit(10);
  Game().Start(true);
  Game().Player1->Join();
  // Player 1 joined as a human, so these three goals are theirs. They appear below as the entry
  // score.
  Goals(1, 3);  // in the serve wait, before any ball
  Seconds(2.5f);
  ASSERT_EQ(Game().State, kStatePlay);
  const KAEBall* ball = Ball();
  ASSERT_NE(ball, nullptr);

  Tap(key::kEscape);
  EXPECT_TRUE(Game().ConfirmingQuit);
  EXPECT_EQ(Game().State, kStatePlay);
  const vec2 position = ball->Position;
  const float stateTime = Game().StateTime;
  // Neither P nor F1 pauses or acts while the question is open.
  Tap(key::kP);  // other keys wait for the answer
  Tap(key::kF1);
  Seconds(1.0f);
  EXPECT_EQ(ball->Position.x, position.x) << "the board stands still while the question is asked";
  // StateTime does not advance while the question is asked.
  EXPECT_EQ(Game().StateTime, stateTime);
  EXPECT_FALSE(Game().Paused);
  EXPECT_EQ(Game().State, kStatePlay);

  Tap(key::kEscape);  // no: play on
  EXPECT_FALSE(Game().ConfirmingQuit);
  Frame();
  // Once the question is answered no, a single frame moves the ball again.
  EXPECT_NE(ball->Position.x, position.x);

  Tap(key::kEscape);
  Tap(key::kReturn);  // yes: the match ends as Escape ends an endless one
  EXPECT_FALSE(Game().ConfirmingQuit);
  EXPECT_EQ(Game().State, kStateNameEntry);
  EXPECT_EQ(Game().EntryScore, 3);
  // The menu opens on its Quit item.
  EXPECT_EQ(Game().MenuItem, kMenuQuit);
}

// Only a pause the player did not ask for says how to go on: the window's focus loss, not P.
TEST_F(MatchTest, APauseByFocusLossIsToldApartFromThePlayersOwn) {
  Game().Start(true);
  Game().Player1->Join();
  Game().PauseForFocusLoss();
  EXPECT_TRUE(Game().Paused);
  EXPECT_TRUE(Game().FocusPause);
  // P ends a focus-loss pause and clears the flag as well.
  Tap(key::kP);
  EXPECT_FALSE(Game().Paused);
  EXPECT_FALSE(Game().FocusPause);
  Tap(key::kP);
  // The pause is already the player's own, so a focus loss does not mark it as a focus pause.
  Game().PauseForFocusLoss();  // already paused by the player
  EXPECT_TRUE(Game().Paused);
  EXPECT_FALSE(Game().FocusPause);
  // The Pause action in the Menu bindings is named "P", the key a notice would tell the player to
  // press.
  EXPECT_EQ(Game().BoundKeyName("Pause", "Menu"), "P");
}

TEST_F(MatchTest, EscapeInTheServeWaitAsksTooAndANewMatchForgetsTheQuestion) {
  Limit(5);
  Game().Start(true);
  Tap(key::kEscape);
  EXPECT_TRUE(Game().ConfirmingQuit);
  const float stateTime = Game().StateTime;
  // Three seconds is longer than the 2.5 seconds another test uses to reach play. Even so, no
  // serve comes and StateTime stands still.
  Seconds(3.0f);
  EXPECT_EQ(Game().State, kStateServe) << "no serve while the question is asked";
  EXPECT_EQ(Game().StateTime, stateTime);
  Game().NewGame();
  EXPECT_FALSE(Game().ConfirmingQuit);
}

TEST_F(MatchTest, EveryMatchLogsItsSettingsAtItsStart) {
  // The match started here uses the settings in place before this test sets any, and they log as
  // "Classic, score limit off".
  Game().Start(true);
  Settings().Match = {KADifficulty::Normal, 10};
  Game().NewGame();
  Settings().Match = {KADifficulty::Easy, 0};
  Game().NewGame();
  const auto lines = LogLines();
  for (const char* line : {"Game: New match: difficulty Classic, score limit off",
                           "Game: New match: difficulty Normal, score limit 10",
                           "Game: New match: difficulty Easy, score limit off"}) {
    // Each setting line appears exactly once, so each start logs one line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
  }
}

}  // namespace
}  // namespace karom_test
