#pragma once
// Motion blur: a ring of seven recent frames drawn additively over the new frame. Where frames can be
// drawn into textures, the six ghosts are put together into one picture whenever a frame is captured
// (at most 640 x 480 pixels: they are faint and blurred anyway), and each frame draws that picture in
// one pass that also multiplies the frame by the tint.
#include <array>
#include <cstdint>

#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"

class KRTexture;
class KRShader;
class KAGLScene;
class KAGame;

class KAGLSBlur : public KEXObject {
 public:
  static constexpr int32_t kSlots = 7;
  static constexpr float kCaptureInterval = 0.05f;

  // The screen draws that game.
  KAGLSBlur(KAGLScene* scene, const KAGame& game);
  ~KAGLSBlur() override;

  void LoadResources();
  void SetStrength(float value);
  // Captures the frame when due and draws the ghosts; true when the tint was multiplied in as well.
  bool Render(const vec3& tint);
  // Advances the capture clock by a frame; returns true when this frame captures.
  bool AdvanceClock(float frameTime);
  // Draws the ghosts, when they show, and lets their strength decay by the frame time; true when the
  // tint was multiplied in as well.
  bool DrawGhosts(float frameTime, const vec3& tint);

  KAGLScene* Scene = nullptr;
  std::array<KRTexture*, kSlots> Frames{};
  // The six ghosts at their places and weights (twice their weights, for precision), or none where
  // frames cannot be drawn into textures.
  KRTexture* Ghosts = nullptr;
  int32_t CurrentSlot = -1;
  int32_t HighestSlot = -1;
  float CaptureClock = 0.0f;
  float Strength = 0.0f;

 private:
  const KAGame& game_;
  // The ghosts' size and spacing this frame; false when none are shown.
  bool GhostsShown(float& margin, float& step);
  void DrawGhost(KRTexture* frame, float margin, float alpha);
  void DrawGhostsOneByOne(float margin, float step);
  void ComposeGhosts(float margin, float step);
  // All six ghosts in one pass of six texture units, where the driver has the units and programs.
  bool ComposeGhostsAtOnce(float margin, float step);
  void DrawComposedGhosts(const vec3& tint);
  KRShader* composer_ = nullptr;
  bool composedSlowMotion_ = false;
  bool composedStale_ = true;  // a frame was captured since the ghosts were put together
};
