/*
 * Saves the display's gamma ramp at start-up, replaces it with one built from a gamma value, and
 * puts the saved one back when the object is destroyed. The engine keeps 8-bit entries; SaveRamp
 * and ApplyRamp convert from and to the platform's 16-bit entries by shifting eight bits.
 */
#include "engine/gl/gl_gammacorrection.h"

#include <algorithm>
#include <cmath>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl/gl_main.h"
#include "platform/platform_gl.h"

GLGammaCorrection::GLGammaCorrection(KEXObject* parent) : KEXObject(parent, "KEX GL Gamma Correction") {}

GLGammaCorrection::~GLGammaCorrection() {
  // Only a ramp actually read from the device is written back.
  if (Saved) RestoreRamp();
}

void GLGammaCorrection::StartUp() {
  SaveRamp();
  KEXEngine::Current()->Console->AddLine("KEX GL: Gamma Correction initialized!");
}

void GLGammaCorrection::StartUpWith(float gamma) {
  StartUp();
  SetGamma(gamma);
}

void GLGammaCorrection::SaveRamp() {
  KEXGL* gl = KEXGL::Current();
  platform::GammaRamp device{};
  // A display without a ramp (such as a virtual frame buffer) keeps the identity ramp.
  if (gl == nullptr || !platform::GetGammaRamp(gl->GetCurrentDC(), device)) {
    SavedRamp = MakeRamp(1.0f);
    Saved = false;
    return;
  }
  for (size_t i = 0; i < device.size(); ++i) SavedRamp[i] = static_cast<uint16_t>(device[i] >> 8);
  Saved = true;
}

GLGammaCorrection::TRamp GLGammaCorrection::MakeRamp(float gamma) {
  TRamp ramp{};
  for (int i = 0; i < 256; ++i) {
    // Example: gamma 2 maps entry 64 to round(255 * sqrt(64/255)) = 128, while gamma 1 gives the
    // identity.
    const double v = std::round(255.0 * std::pow(i / 255.0, 1.0 / gamma));
    // NaN becomes 0 and anything outside 0 to 255 is clamped, so zero or negative gammas still
    // give entries in range.
    const auto value = static_cast<uint16_t>(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 255.0));
    ramp[i] = ramp[256 + i] = ramp[512 + i] = value;
  }
  return ramp;
}

void GLGammaCorrection::SetGamma(float gamma) {
  CurrentRamp = MakeRamp(gamma);
  ApplyRamp(CurrentRamp);
}

void GLGammaCorrection::ApplyRamp(const TRamp& ramp) {
  KEXGL* gl = KEXGL::Current();
  if (gl == nullptr) return;
  platform::GammaRamp device{};
  for (size_t i = 0; i < ramp.size(); ++i) device[i] = static_cast<uint16_t>(ramp[i] << 8);
  platform::SetGammaRamp(gl->GetCurrentDC(), device);
}

void GLGammaCorrection::RestoreRamp() { ApplyRamp(SavedRamp); }
