#pragma once
// The common base of everything that lives on the board: position, look, overlap tests, removal.
#include <cstdint>

#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"

class KAGMatch;
class KAGStateBuffer;
class KRTexture;

// Entity kinds handed to KAGMatch::CreateEntity; any other number makes a plain KAEntity.
enum KAEntityKind : int32_t {
  kEntityPaddle = 1,
  kEntityBall = 2,
  kEntityImpact = 3,
  kEntityTrail = 4,
  kEntityWarp = 5,
  kEntityCrystal = 6,
  kEntityPowerUp = 7,
};

// Board geometry in board units: origin at the board centre, +x towards player 2, +y down.
namespace board {
inline constexpr float kWallY = 185.0f;      // walls at y = -185 and +185
inline constexpr float kGoalX = 270.0f;      // goal lines at x = -270 and +270
inline constexpr float kPaddleX = 240.0f;    // paddle centres at x = -240 and +240
inline constexpr float kInsideX = 210.0f;    // IsOutside bounds
inline constexpr float kPaddleReach = 35.0f; // a paddle reaches this far above and below its centre
}  // namespace board

class KAEntity : public KEXObject {
 public:
  explicit KAEntity(KAGMatch* match, TBuildSite site = TBuildSite::current());

  void SetSolid(bool solid) { Solid = solid; }
  void SetTexture(KRTexture* texture, float size) {
    Texture = texture;
    Size = size;
  }
  void SetBlend(int32_t mode, float alpha) {
    BlendMode = mode;
    Alpha = alpha;
  }
  void SetPosition(const vec2& position) { Position = position; }
  vec2 GetPosition() const { return Position; }
  void SetRotation(float degrees) { Rotation = degrees; }
  void SetFlipX(bool flip) { FlipX = flip; }
  void SetFlipY(bool flip) { FlipY = flip; }

  // True unless -210 <= x <= 210 and -185 <= y <= 185.
  bool IsOutside() const;
  // Circle overlap; circles that exactly touch do not overlap.
  bool Overlaps(const KAEntity& other) const;
  // True when any other solid entity of the match overlaps this one.
  bool OverlapsSolid() const;
  // The unit vector (sin a, cos a) of a direction angle in degrees.
  static vec2 DirectionOf(float angle);
  // Removes and destroys this entity; nothing of it may be touched afterwards.
  void Remove();

  // Draws the entity as one textured square. Drawing changes nothing of the entity: what it shows
  // differently from its state, it works out for the picture only.
  virtual void Draw();
  virtual float GetRadius() const { return Size; }
  virtual void Update() {}
  // The simulated fields, for saved game states; the texture follows from the kind.
  virtual void SaveState(KAGStateBuffer& state) const;
  virtual void LoadState(KAGStateBuffer& state);

  KAGMatch& Match() const { return *match_; }

  int32_t Kind = 0;
  vec2 Position;
  float Rotation = 0.0f;
  KRTexture* Texture = nullptr;
  float Size = 1.0f;
  bool FlipX = false;
  bool FlipY = false;
  int32_t BlendMode = 2;
  float Alpha = 1.0f;
  bool Solid = false;

 protected:
  // The entity's texture and blend as one square at a place, turn, size and mirroring of the picture.
  void DrawSquare(vec2 position, float rotation, float size, bool flipX) const;

 private:
  KAGMatch* match_;
};
