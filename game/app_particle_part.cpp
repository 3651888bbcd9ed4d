/*
 * Moves, turns, scales, recolours and fades one particle each frame by its rates times the game's
 * frame time, optionally drifting relative to its own heading, and hands it to the 2D system as a
 * turned, coloured square.
 */
#include "game/app_particle_part.h"

#include "engine/math/kex_math.h"
#include "game/app_game_main.h"
#include "game/app_particle_main.h"
#include <GL/gl.h>
#include "engine/gl2d/gl_2D.h"

KAPPart::KAPPart(KAParticle* emitter) : KEXObject(emitter, "Particle Part"), emitter_(emitter) {}

void KAPPart::SetMotion(vec2 velocity, vec3 colorSpeed, float rotationSpeed, float scaleSpeed, float alphaSpeed) {
  Velocity = velocity;
  ColorSpeed = colorSpeed;
  RotationSpeed = rotationSpeed;
  ScaleSpeed = scaleSpeed;
  AlphaSpeed = alphaSpeed;
}

void KAPPart::Update() {
  // Every rate is per unit of the game's frame time, so a part changes at the same pace whatever
  // the frame rate.
  const float dt = emitter_->Game().FrameTime();
  Age += dt;
  Position = KEXMath::Add2(Position, KEXMath::Scale2(Velocity, dt));
  Rotation += RotationSpeed * dt;
  Scale += ScaleSpeed * dt;
  Color = {Color.x + ColorSpeed.x * dt, Color.y + ColorSpeed.y * dt, Color.z + ColorSpeed.z * dt};
  Alpha += AlphaSpeed * dt;
  if (Drift.x != 0.0f || Drift.y != 0.0f) {
    // The heading is (sin, cos) of the rotation in degrees: at rotation 0 it is (0, 1), and {-d.y,
    // d.x} is (-1, 0). Drift y moves the part along the heading and drift x along that
    // perpendicular.
    const vec2 d = KEXMath::Normalize2({KEXMath::SinDeg(Rotation), KEXMath::CosDeg(Rotation)});
    const vec2 v = KEXMath::Add2(KEXMath::Scale2(d, Drift.y), KEXMath::Scale2({-d.y, d.x}, Drift.x));
    Position = KEXMath::Add2(Position, KEXMath::Scale2(v, dt));
  }
  if (Scale <= 0.0f || Alpha <= 0.0f) emitter_->RemovePart(this);  // destroys this part: last step
}

void KAPPart::AddTo(GL_2DSystem& system2D) const {
  system2D.AddTurnedSquare(Position, Scale, 360.0f - Rotation, false, Color, Alpha);
}
