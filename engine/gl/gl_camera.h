/*
 * Declares the camera, whose public fields describe the view. The setters store values only; none
 * of them touches GL until UpdateProjection or ApplyView runs.
 */
#pragma once
// The 3D camera: perspective projection, viewing transform and the colour filter of the 2D overlay.
#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"

class GLFrustum;

class GLCamera : public KEXObject {
 public:
  explicit GLCamera(KEXObject* parent);
  ~GLCamera() override;

  void SetPositionAndRotation(const vec3& position, const vec3& rotation);
  void SetColorFilter(const vec3& color) { ColorFilter = color; }
  void SetZoom(float zoom) { Zoom = zoom; }
  void SetAspectFactor(float factor) { AspectFactor = factor; }
  void SetClipping(float nearDistance, float farDistance);
  void SetScale(const vec3& scale) { Scale = scale; }
  void SetFieldOfView(float degrees) { FieldOfView = degrees; }

  void Enable();
  void UpdateProjection();
  void ApplyView();
  void StartUp();

  vec3 Position{0, 2, 0};
  vec3 Rotation{0, 0, 0};
  vec3 ColorFilter{1, 1, 1};
  // Divides the projected angle, so values above 1 narrow the view.
  float Zoom = 1.0f;
  float AspectFactor = 1.0f;
  float Near = 0.4f;
  float Far = 200.0f;
  vec3 Scale{1, 1, 1};
  float FieldOfView = 90.0f;
  // Created in the camera's constructor and deleted in its destructor.
  GLFrustum* Frustum = nullptr;
  bool Enabled = true;

 private:
  float ViewportAspect() const;
};
