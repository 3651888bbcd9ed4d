#pragma once
// The display's gamma ramp: saved at start-up, set from a gamma value, restored at destruction.
#include <array>
#include <cstdint>

#include "engine/core/kex_object.h"

class GLGammaCorrection : public KEXObject {
 public:
  // Red, green and blue tables of 256 entries, each holding 0 to 255.
  using TRamp = std::array<uint16_t, 3 * 256>;

  explicit GLGammaCorrection(KEXObject* parent);
  ~GLGammaCorrection() override;

  void StartUp();
  void StartUpWith(float gamma);
  void SaveRamp();
  void SetGamma(float gamma);
  void ApplyRamp(const TRamp& ramp);
  void RestoreRamp();
  static TRamp MakeRamp(float gamma);

  TRamp SavedRamp{};
  TRamp CurrentRamp{};
  bool Saved = false;
};
