// Plays a scripted player with a human's reaction time against the computer at each level, headless
// and seeded, and prints the share of rallies the player wins, how long rallies last and how often
// the computer returns the ball. The player (tests/support/scripted_player.h) acts on what it saw
// 0.25 s earlier, looks 20 times a second and guesses the ball's crossing point off by up to 10 units
// plus a tenth of the vertical distance the ball still has to travel.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/app_ini.h"
#include "app/app_main.h"
#include "bench/headless_app.h"
#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/input/input_main.h"
#include "engine/math/math_random.h"
#include "engine/services/file_file.h"
#include "engine/sound/sound_main.h"
#include "game/app_entity_ball.h"
#include "game/app_game_main.h"
#include "game/app_game_player.h"
#include "tests/support/scripted_player.h"

namespace {

constexpr float kFrame = 0.01f;
constexpr int kRallies = 400;
constexpr uint8_t kKeyW = 17, kKeyS = 31;
constexpr uint32_t kSeed = 1717;

struct TResult {
  int Won = 0;
  int Lost = 0;
  double RallySeconds = 0.0;
  int ComputerReturns = 0;
};

// Counts the computer paddle's hits: a ball whose last hitter turns to the computer's side.
int32_t BallHitter(const KAGame& game) {
  for (int32_t i = 0; i <= game.LastEntity(); ++i) {
    const KAEntity* entity = game.EntityAt(i);
    if (entity->Kind == kEntityBall) return static_cast<const KAEBall*>(entity)->LastHitter;
  }
  return -1;
}

TResult Play(KEXApp& application, KADifficulty difficulty) {
  KAGame& game = *application.Game;
  application.Ini->Match.Difficulty = difficulty;
  KMRandom::SetSeed(kSeed);
  game.NewGame();
  game.Player1->Join();
  karom_test::ScriptedPlayer player(game, 1, kKeyW, kKeyS, {}, kSeed);
  TResult result;
  int32_t hitter = -1;
  while (result.Won + result.Lost < kRallies) {
    player.Frame(kFrame);
    application.Input->Poll();
    const int32_t score1 = game.Player1->Score;
    const int32_t score2 = game.Player2->Score;
    game.UpdateFrame();
    if (game.State == kStatePlay) result.RallySeconds += kFrame;
    const int32_t now = BallHitter(game);
    if (now == 2 && hitter != 2) ++result.ComputerReturns;
    hitter = now;
    result.Won += game.Player1->Score - score1;
    result.Lost += game.Player2->Score - score2;
  }
  return result;
}

}  // namespace

int main() {
  const karom_bench::THeadlessApp headless("karom-match-bench");
  KEXEngine* engine = headless.Engine;
  KEXApp* application = headless.Application;
  application->Input->StartUp(nullptr, true, false, false);
  application->Input->AddAction("Up", "Player1", kKeyW);
  application->Input->AddAction("Down", "Player1", kKeyS);
  application->Ini->Player1.Keyboard = true;
  engine->Timer->SetFrameTime(kFrame);

  std::printf("Scripted player (reaction 0.25 s, 20 looks a second, guess within 10 units + 10 %% of the ball's\n"
              "vertical travel to come) against the computer, %d rallies per level, seed %u, frame %.0f ms:\n",
              kRallies, kSeed, kFrame * 1000.0f);
  std::printf("%-8s %14s %16s %22s\n", "level", "rallies won", "mean rally (s)", "computer returns/rally");
  for (KADifficulty difficulty : {KADifficulty::Easy, KADifficulty::Normal, KADifficulty::Classic}) {
    const TResult result = Play(*application, difficulty);
    const int rallies = result.Won + result.Lost;
    std::printf("%-8s %6d (%4.1f %%) %16.1f %22.2f\n", std::string(ka::match::DifficultyName(difficulty)).c_str(),
                result.Won, 100.0 * result.Won / rallies, result.RallySeconds / rallies,
                static_cast<double>(result.ComputerReturns) / rallies);
  }
  return 0;
}
