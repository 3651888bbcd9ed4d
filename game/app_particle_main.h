#pragma once
// Particle emitters: sparks behind the ball, crystal shards, the power-up appearance and flowers.
#include <array>
#include <cstdint>

#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"

class KAEntity;
class KAGame;
class KAPPart;
class KRList;
class KRTexture;

// Emitter kinds handed to KAGame::CreateParticle; any other number makes a plain KAParticle.
enum KAParticleKind : int32_t {
  kParticleBallSparks = 0,
  kParticleCrystalShards = 1,
  kParticlePowerUpAppears = 2,
  kParticleFlowers = 3,
};

class KAParticle : public KEXObject {
 public:
  explicit KAParticle(KAGame* game, TBuildSite site = TBuildSite::current());
  ~KAParticle() override;

  KAPPart* AddPart(int32_t partKind, vec2 position, float scale, float rotation);
  void SetTexture(KRTexture* texture, float scale) {
    Texture = texture;
    Scale = scale;
  }
  void SetBlendMode(int32_t mode) { BlendMode = mode; }
  void SetPosition(vec2 position) { Position = position; }
  void UpdateParts();
  void RemoveIfEmpty();
  void RemovePart(KAPPart* part);
  int32_t LastPart() const;
  KAPPart* PartAt(int32_t index) const;

  // Draws every part with the emitter's texture and blend mode.
  virtual void Draw();
  virtual void Update() {}

  KAGame& Game() const { return *game_; }

  int32_t Kind = -1;
  vec2 Position;
  KRTexture* Texture = nullptr;
  float Scale = 1.0f;
  int32_t BlendMode = 1;
  KRList* Parts = nullptr;
  // The ball that emits into this emitter, or none: only compared, never followed, as the ball may
  // be gone (a rollback takes balls away without a word to the presentation).
  const KAEntity* Ball = nullptr;

 private:
  KAGame* game_;
};

// The particles' board textures in the board's loading order: the sparks, then shard images 1 to 5.
inline constexpr std::array<const char*, 6> kParticleTextureNames = {
    "textures\\particles\\ballsparks", "textures\\particles\\shard1", "textures\\particles\\shard2",
    "textures\\particles\\shard3",     "textures\\particles\\shard4", "textures\\particles\\shard5"};

class KAPBallSparks : public KAParticle {
 public:
  explicit KAPBallSparks(KAGame* game);
  // Four sparks at p that fly forward along their rotation, turning at the ball's spin.
  void Burst(vec2 p, float spin);
  void Update() override { UpdateParts(); }
};

class KAPCrystalShards : public KAParticle {
 public:
  explicit KAPCrystalShards(KAGame* game);
  // Nine shards of image 1 ... 5 flying out from p.
  void Burst(vec2 p, int32_t image);
  void Update() override;
};

class KAPPowerUpAppears : public KAParticle {
 public:
  explicit KAPPowerUpAppears(KAGame* game);
  // Twenty-six icon frames shrinking away from p.
  void Burst(vec2 p);
  void Update() override;
};

class KAPFlowers : public KAParticle {
 public:
  explicit KAPFlowers(KAGame* game);
  // Three flowers around p that grow for 1.6 s and fade.
  void Burst(vec2 p);
  void Update() override;
};
