#pragma once
// The screen overlay: colour filters and brightness multiplied into the whole frame.
#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"
#include "engine/gl2d/gl_2D.h"

class GLScreen : public KEXObject {
 public:
  explicit GLScreen(KEXObject* owner);

  void SetColour(const vec3& colour) { Colour = colour; }
  // Multiplies every pixel of the frame by colour x alpha.
  void DrawFullScreen(const vec3& colour, float alpha);
  void Draw();
  void SetUp();

  vec3 Colour = {1.0f, 1.0f, 1.0f};
  TFader Brightness;
  bool Enabled = true;
};
