/*
 * Writes the simulated match into a KAGStateBuffer in one fixed order and reads it back in that
 * same order. SaveGameState writes a mark, the game's fields, both players, each entity's kind and
 * state, and then the ball-to-trail links. LoadGameState checks every value it reads. It reuses
 * entities whose kind matches and links balls and trails again only after the whole list exists.
 * The buffer keeps a failed flag, and every read after a failure gives zero, so a load checks the
 * flag once at the end and not after each value.
 */
#include "game/app_game_state.h"

#include <cmath>

#include "engine/services/resource_list.h"
#include "game/app_entity_ball.h"
#include "game/app_entity_trail.h"
#include "game/app_game_main.h"
#include "game/app_game_player.h"

namespace {
// Far beyond any position, size, speed or timer of a match of any length.
constexpr float kLargestValue = 1.0e7f;
// A saved entity count above this makes GetCount fail, and no entity is made from it.
constexpr int32_t kMostEntities = 4096;
// A saved name longer than this fails the load.
constexpr size_t kLongestName = 32;
constexpr uint32_t kStateMark = 0x4B415354;  // "KAST"

// The presence byte lets LoadPlayer tell an absent player, saved as that one byte, from a full
// record. The fields after it must keep LoadPlayer's order.
void SavePlayer(const KAGPlayer* player, KAGStateBuffer& state) {
  state.Put<uint8_t>(player != nullptr);
  if (!player) return;
  state.PutString(player->Name);
  state.Put(player->Score);
  state.Put(player->Control);
}

// A player missing from the state is deleted. A present one is made only when the game has none,
// so a rollback keeps the existing object and overwrites its fields. The name is assigned only
// when it differs.
void LoadPlayer(KAGame& game, KAGPlayer*& player, int32_t number, KAGStateBuffer& state) {
  if (!state.GetBool()) {
    delete player;
    player = nullptr;
    return;
  }
  const std::string name = state.GetString(kLongestName);
  const int32_t score = state.Get<int32_t>();
  const int32_t control = state.Get<int32_t>();
  if (!player) player = new KAGPlayer(&game.Match(), control, name, number);
  if (player->Name != name) player->Name = name;
  player->Score = score;
  player->Control = control;
}

// One index per ball, in list order, and -1 for a ball without a trail. LoadTrailLinks reads them
// in the same order, so it must run after the entities are rebuilt with the same kinds.
void SaveTrailLinks(const KAGame& game, KAGStateBuffer& state) {
  for (int32_t i = 0; i <= game.LastEntity(); ++i) {
    const KAEntity* entity = game.EntityAt(i);
    if (entity->Kind != kEntityBall) continue;
    const KAETrail* trail = static_cast<const KAEBall*>(entity)->Trail;
    state.Put<int32_t>(trail ? game.Entities->IndexOf(trail) : -1);
  }
}

// Balls and trails know each other; the links are set again from the saved indices.
void LoadTrailLinks(KAGame& game, KAGStateBuffer& state) {
  for (int32_t i = 0; i <= game.LastEntity(); ++i) {
    KAEntity* entity = game.EntityAt(i);
    // Every link is cleared first, so reused entities keep no pointer from before the load and a
    // trail can be claimed by only one ball.
    if (entity->Kind == kEntityTrail) static_cast<KAETrail*>(entity)->Ball = nullptr;
    if (entity->Kind == kEntityBall) static_cast<KAEBall*>(entity)->Trail = nullptr;
  }
  for (int32_t i = 0; i <= game.LastEntity(); ++i) {
    KAEntity* entity = game.EntityAt(i);
    if (entity->Kind != kEntityBall) continue;
    const int32_t index = state.Get<int32_t>();
    if (index == -1) continue;
    // The index must name a trail inside the list; anything else fails the load.
    if (index < 0 || index > game.LastEntity() || game.EntityAt(index)->Kind != kEntityTrail) {
      state.Fail();
      return;
    }
    auto* trail = static_cast<KAETrail*>(game.EntityAt(index));
    // A trail that is already linked was named by two balls.
    if (trail->Ball != nullptr) {
      state.Fail();
      return;
    }
    auto* ball = static_cast<KAEBall*>(entity);
    ball->Trail = trail;
    trail->Ball = ball;
  }
}

// Example: the list is paddle, paddle, ball and the saved one is paddle, paddle, trail, ball.
// Entities 0 and 1 are kept and overwritten; at 2 the kind differs, so the ball is removed and a
// trail and a ball are made. An unknown kind returns false at once.
bool LoadEntities(KAGame& game, KAGStateBuffer& state) {
  const int32_t count = state.GetCount(kMostEntities);
  for (int32_t i = 0; i < count && !state.Failed(); ++i) {
    const int32_t kind = state.Get<int32_t>();
    if (kind < kEntityPaddle || kind > kEntityPowerUp) return false;
    if (i <= game.LastEntity() && game.EntityAt(i)->Kind != kind) {
      // From the first entity of another kind on, the list is made anew.
      while (game.LastEntity() >= i) game.RemoveEntity(game.EntityAt(game.LastEntity()));
    }
    KAEntity* entity = i <= game.LastEntity() ? game.EntityAt(i) : game.CreateEntity(kind);
    entity->LoadState(state);
  }
  while (game.LastEntity() >= count) game.RemoveEntity(game.EntityAt(game.LastEntity()));
  return !state.Failed();
}
}  // namespace

// Copies received bytes and resets reading and the failed flag, so LoadGameState can read them.
void KAGStateBuffer::Assign(const uint8_t* data, size_t size) {
  Reserve(size);
  if (size > 0) std::memcpy(bytes_.data(), data, size);
  size_ = size;
  read_ = 0;
  failed_ = false;
}

void KAGStateBuffer::PutString(const std::string& text) {
  Put(static_cast<uint16_t>(text.size()));
  Reserve(size_ + text.size());
  if (!text.empty()) std::memcpy(bytes_.data() + size_, text.data(), text.size());
  size_ += text.size();
}

float KAGStateBuffer::GetFloat() {
  const float value = Get<float>();
  // A non-finite value, or one beyond kLargestValue in either sign, fails the buffer and gives 0.
  if (std::isfinite(value) && std::fabs(value) <= kLargestValue) return value;
  failed_ = true;
  return 0.0f;
}

int32_t KAGStateBuffer::GetCount(int32_t limit) {
  const int32_t count = Get<int32_t>();
  if (count >= 0 && count <= limit) return count;
  failed_ = true;
  return 0;
}

// Takes a 16-bit length and then that many bytes. An earlier failure, a length above `limit` or
// too few bytes left gives empty text.
std::string KAGStateBuffer::GetString(size_t limit) {
  const size_t length = Get<uint16_t>();
  if (failed_ || length > limit || size_ - read_ < length) {
    failed_ = true;
    return {};
  }
  std::string text(reinterpret_cast<const char*>(bytes_.data() + read_), length);
  read_ += length;
  return text;
}

// Hashes only the first size_ bytes, never the spare storage left by a larger earlier state.
uint32_t KAGStateBuffer::Checksum() const {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size_; ++i) hash = (hash ^ bytes_[i]) * 16777619u;
  return hash;
}

// Clear resets the size but keeps the storage. The order of these writes is the format that
// LoadGameState reads.
void SaveGameState(const KAGame& game, KAGStateBuffer& state) {
  state.Clear();
  state.Put(kStateMark);
  state.Put(game.State);
  state.PutFloat(game.StateTime);
  state.PutFloat(game.ServeAngle);
  state.PutFloat(game.PowerUpTime);
  state.Put<uint8_t>(game.Paused);
  state.PutFloat(game.MosaicTime);
  state.PutFloat(game.FlowerTime);
  state.PutFloat(game.SlowMotionTime);
  state.Put(game.WallCrystals);
  state.PutFloat(game.ConcaveTime);
  state.PutFloat(game.StepTimeScale);
  state.Put(game.StepSeed);
  SavePlayer(game.Player1, state);
  SavePlayer(game.Player2, state);
  state.Put<int32_t>(game.LastEntity() + 1);
  for (int32_t i = 0; i <= game.LastEntity(); ++i) {
    const KAEntity* entity = game.EntityAt(i);
    state.Put(entity->Kind);
    entity->SaveState(state);
  }
  // Written after every entity, because loading the links needs the whole list.
  SaveTrailLinks(game, state);
}

bool LoadGameState(KAGame& game, KAGStateBuffer& state) {
  state.Rewind();
  if (state.Get<uint32_t>() != kStateMark) return false;
  // Entities made here must not sound, burst or flash.
  const bool resimulating = game.Resimulating;
  game.Resimulating = true;
  const int32_t gameState = state.Get<int32_t>();
  // An unknown state is stored as serve, so the game holds no invalid value, and the load is
  // marked failed.
  game.State = gameState == kStatePlay ? kStatePlay : kStateServe;
  if (gameState != kStatePlay && gameState != kStateServe) state.Fail();
  game.StateTime = state.GetFloat();
  game.ServeAngle = state.GetFloat();
  game.PowerUpTime = state.GetFloat();
  game.Paused = state.GetBool();
  game.MosaicTime = state.GetFloat();
  game.FlowerTime = state.GetFloat();
  game.SlowMotionTime = state.GetFloat();
  game.WallCrystals = state.Get<int32_t>();
  game.ConcaveTime = state.GetFloat();
  game.StepTimeScale = state.GetFloat();
  // The scale must lie in (0, 1]: 0.5 passes, while 0 or 1.5 fails.
  if (game.StepTimeScale <= 0.0f || game.StepTimeScale > 1.0f) state.Fail();
  // Set once the entities are made: a power-up draws its kind and place as it is made.
  const uint32_t seed = state.Get<uint32_t>();
  LoadPlayer(game, game.Player1, 1, state);
  LoadPlayer(game, game.Player2, 2, state);
  // Entities are read only when the header and both players were read cleanly.
  const bool loaded = !state.Failed() && LoadEntities(game, state);
  if (loaded) LoadTrailLinks(game, state);
  game.StepSeed = seed;
  // Restores the caller's flag, so a load made during a resimulation stays resimulating.
  game.Resimulating = resimulating;
  // Every byte must be used; trailing bytes make the load fail.
  return loaded && !state.Failed() && state.AtEnd();
}
