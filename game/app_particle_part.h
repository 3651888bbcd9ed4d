#pragma once
// One particle of an emitter: moves, turns, scales and fades by its rates until it vanishes.
#include <cstdint>

#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"

class GL_2DSystem;
class KAParticle;

class KAPPart : public KEXObject {
 public:
  explicit KAPPart(KAParticle* emitter);

  void SetAlpha(float alpha) { Alpha = alpha; }
  void SetMotion(vec2 velocity, vec3 colorSpeed, float rotationSpeed, float scaleSpeed, float alphaSpeed);
  void SetDrift(float sideways, float forward) { Drift = {sideways, forward}; }
  // Adds the part as a turned, coloured square to the 2D system's quads.
  void AddTo(GL_2DSystem& system2D) const;
  // One frame; a part whose scale or opacity reaches 0 removes itself (it is destroyed).
  virtual void Update();

  int32_t PartKind = 0;
  vec2 Position;
  float Rotation = 0.0f;
  float Scale = 1.0f;
  vec3 Color = {1.0f, 1.0f, 1.0f};
  float Alpha = 1.0f;
  vec2 Velocity;
  float RotationSpeed = 0.0f;
  float ScaleSpeed = 0.0f;
  vec3 ColorSpeed;
  float AlphaSpeed = 0.0f;
  vec2 Drift;  // x sideways, y forward, relative to the part's own rotation
  float Age = 0.0f;

 private:
  KAParticle* emitter_;
};
