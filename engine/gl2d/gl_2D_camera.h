#pragma once
// The 2D camera: an optional view transform of the virtual screen (disabled unless enabled).
#include "engine/core/kex_object.h"

class GL2DCamera : public KEXObject {
 public:
  explicit GL2DCamera(KEXObject* owner);

  void SetPosition(float x, float y) { X = x; Y = y; }
  void SetRotation(float degrees) { Rotation = degrees; }
  void SetZoom(float value) { Zoom = value; }
  void SetScale(float x, float y) { ScaleX = x; ScaleY = y; }
  void SetFlip(bool on) { Flip = on; }
  void Enable() { Enabled = true; }
  void Disable() { Enabled = false; }
  // Loads identity and, when enabled, the camera transform into the current matrix.
  void Apply() const;
  void AnnounceInitialized();

  float X = 0.0f, Y = 0.0f;
  float Rotation = 0.0f;
  float Zoom = 1.0f;
  float ScaleX = 1.0f, ScaleY = 1.0f;
  bool Flip = false;
  bool Enabled = false;
};
