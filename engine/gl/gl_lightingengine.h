/*
 * Declares a light record and an engine holding two lists of them. KEXGL::Render clears the
 * dynamic list after each frame's drawing, while static lights stay until they are cleared.
 */
#pragma once
// The lighting engine: the permission for GL lighting and the static and per-frame light lists.
#include <cstdint>
#include <vector>

#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"

struct GLLight {
  vec4 Position{0, 0, 1, 0};
  vec3 Diffuse{1, 1, 1};
};

class GLLightingEngine : public KEXObject {
 public:
  explicit GLLightingEngine(KEXObject* parent);

  void StartUp();
  void AddStaticLight(const GLLight& light) { StaticLightList.push_back(light); }
  void AddDynamicLight(const GLLight& light) { DynamicLightList.push_back(light); }
  void ClearDynamicLights() { DynamicLightList.clear(); }
  void ClearStaticLights() { StaticLightList.clear(); }
  // Both Last functions return -1 for an empty list.
  int32_t LastDynamicLight() const { return static_cast<int32_t>(DynamicLightList.size()) - 1; }
  int32_t LastStaticLight() const { return static_cast<int32_t>(StaticLightList.size()) - 1; }

  // KEXGL::SetLighting enables GL lighting only while this is true.
  bool Enabled = true;
  std::vector<GLLight> DynamicLightList;
  std::vector<GLLight> StaticLightList;
};
