// One seeded match of two scripted players, played headless in fixed steps as online play runs it,
// printing the saved state's checksum after every second. Every power-up is laid in the ball's path
// in turn (crystals, slow motion and the rest), so the run goes through all of the simulation. Two
// builds that print the same lines compute the same match bit for bit; the test command compares the
// Linux build's lines with the Windows build's.
//
//   karom_match_checksums [SECONDS]     (default 300: five minutes of steps)
//
// The shipped karom.ini beside the program gives the settings; a scratch folder takes the log.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/app_main.h"
#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/math/math_random.h"
#include "engine/services/file_file.h"
#include "engine/sound/sound_main.h"
#include "game/app_entity_ball.h"
#include "game/app_entity_crystal.h"
#include "game/app_entity_paddle.h"
#include "game/app_entity_powerup.h"
#include "game/app_game_main.h"
#include "game/app_game_player.h"
#include "game/app_game_state.h"

namespace {

constexpr int32_t kStepsPerSecond = 100;
constexpr int32_t kPowerUpEverySteps = 1700;  // a power-up laid in the ball's path every 17 s
constexpr int32_t kKinds = kPowerUpBomb + 1;

const KAEntity* FirstOf(const KAGame& game, int32_t kind, int32_t player = -1) {
  for (int32_t i = 0; i <= game.LastEntity(); ++i) {
    const KAEntity* entity = game.EntityAt(i);
    if (entity->Kind != kind) continue;
    if (player < 0 || static_cast<const KAEPaddle*>(entity)->Player == player) return entity;
  }
  return nullptr;
}

// A player who follows the ball while it comes towards them, aiming off by an error that changes
// with every approach (so that goals fall), and drifts back to the middle while it goes away.
class ScriptedSide {
 public:
  explicit ScriptedSide(int32_t side) : side_(side) {}

  int8_t Drive(const KAGame& game) {
    const auto* paddle = FirstOf(game, kEntityPaddle, side_);
    const auto* ball = static_cast<const KAEBall*>(FirstOf(game, kEntityBall));
    if (paddle == nullptr) return 0;
    float target = 0.0f;
    if (ball != nullptr) {
      const float towards = KAEntity::DirectionOf(ball->Angle).x * (side_ == 1 ? -1.0f : 1.0f);
      if (towards > 0.0f && !approaching_) error_ = NextError();
      approaching_ = towards > 0.0f;
      if (approaching_) target = ball->Position.y + error_;
    }
    const float drive = std::clamp((target - paddle->Position.y) * 4.0f, -127.0f, 127.0f);
    return static_cast<int8_t>(drive);
  }

 private:
  // -30 to 30 units, from a generator of the player's own (integer arithmetic only).
  float NextError() {
    seed_ = seed_ * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<int32_t>(seed_ >> 26) - 32) * (30.0f / 32.0f);
  }

  int32_t side_;
  uint32_t seed_ = 0x5eed0000u;
  bool approaching_ = false;
  float error_ = 0.0f;
};

// A power-up of the given kind where the ball is, made with the match's own random sequence.
void LayPowerUp(KAGame& game, int32_t kind) {
  const KAEntity* ball = FirstOf(game, kEntityBall);
  if (ball == nullptr) return;
  auto* powerUp = static_cast<KAEPowerUp*>(game.CreateEntity(kEntityPowerUp));
  powerUp->SetKind(kind);
  powerUp->Position = ball->Position;
}

std::array<int32_t, kKinds> PowerUpsOnBoard(const KAGame& game) {
  std::array<int32_t, kKinds> count{};
  for (int32_t i = 0; i <= game.LastEntity(); ++i) {
    const KAEntity* entity = game.EntityAt(i);
    if (entity->Kind == kEntityPowerUp) ++count[static_cast<const KAEPowerUp*>(entity)->PowerUpKind];
  }
  return count;
}

int32_t CrystalsOnBoard(const KAGame& game) {
  int32_t count = 0;
  for (int32_t i = 0; i <= game.LastEntity(); ++i) count += game.EntityAt(i)->Kind == kEntityCrystal;
  return count;
}

std::filesystem::path ScratchFolder() {
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return std::filesystem::temp_directory_path() / ("karom-match-checksums-" + std::to_string(stamp));
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  auto* engine = new KEXEngine();
  const std::filesystem::path program = KEXFileSystem::NativePath(engine->FileSystem->Path.Root);
  const std::filesystem::path scratch = ScratchFolder();
  std::filesystem::create_directories(scratch / "data");
  std::error_code noSettings;
  std::filesystem::copy_file(program / "karom.ini", scratch / "karom.ini", noSettings);
  engine->FileSystem->SetRoot(scratch.generic_string() + "/");
  engine->Console->Open("log", true);
  auto* application = new KEXApp(nullptr);
  application->Sound->SetAutoLoad(false);
  KAGame& game = *application->Game;

  game.NewSteppedGame(20261213);
  ScriptedSide left(1), right(2);
  std::array<int32_t, kKinds> pickedUp{};
  int32_t mostCrystals = 0, slowSteps = 0, layNext = 0;
  KAGStateBuffer state;
  for (int32_t step = 1; step <= seconds * kStepsPerSecond; ++step) {
    if (step % kPowerUpEverySteps == 0) LayPowerUp(game, layNext++ % kKinds);
    const auto before = PowerUpsOnBoard(game);
    KAGStepInput input;
    input.Drive[0] = left.Drive(game);
    input.Drive[1] = right.Drive(game);
    game.StepMatch(input);
    const auto after = PowerUpsOnBoard(game);
    for (int32_t kind = 0; kind < kKinds; ++kind) pickedUp[kind] += std::max(0, before[kind] - after[kind]);
    mostCrystals = std::max(mostCrystals, CrystalsOnBoard(game));
    slowSteps += game.SlowMotionActive();
    if (step % kStepsPerSecond == 0) {
      SaveGameState(game, state);
      std::printf("second %d checksum %08x\n", step / kStepsPerSecond, state.Checksum());
    }
  }
  std::printf("score %d:%d\n", game.Player1->Score, game.Player2->Score);
  std::printf("picked up mosaic %d flower %d slow-motion %d wall-crystals %d concave %d bomb %d\n",
              pickedUp[kPowerUpMosaic], pickedUp[kPowerUpFlower], pickedUp[kPowerUpSlowMotion],
              pickedUp[kPowerUpWallCrystals], pickedUp[kPowerUpConcave], pickedUp[kPowerUpBomb]);
  std::printf("most crystals %d, slow-motion steps %d\n", mostCrystals, slowSteps);

  delete application;
  delete engine;
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return 0;
}
