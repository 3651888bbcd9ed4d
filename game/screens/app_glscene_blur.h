#pragma once
// Motion blur: a ring of seven recent frames drawn additively over the new frame.
#include <array>
#include <cstdint>

#include "engine/core/kex_object.h"

class KRTexture;
class KAGLScene;

class KAGLSBlur : public KEXObject {
 public:
  static constexpr int32_t kSlots = 7;
  static constexpr float kCaptureInterval = 0.05f;

  explicit KAGLSBlur(KAGLScene* scene);
  ~KAGLSBlur() override;

  void LoadResources();
  void SetStrength(float value);
  void Render();
  // Advances the capture clock by a frame; returns true when this frame captures.
  bool AdvanceClock(float frameTime);
  void DrawGhosts(float frameTime);

  KAGLScene* Scene = nullptr;
  std::array<KRTexture*, kSlots> Frames{};
  int32_t CurrentSlot = -1;
  int32_t HighestSlot = -1;
  float CaptureClock = 0.0f;
  float Strength = 0.0f;
};
