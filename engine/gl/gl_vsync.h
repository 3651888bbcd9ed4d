#pragma once
// The vertical-sync switch over the swap-control extension.
#include <cstdint>

#include "engine/core/kex_object.h"

class GLVSync : public KEXObject {
 public:
  explicit GLVSync(KEXObject* parent);

  void Probe();
  void SetVSync(bool on);
  void StartUp();
  void StartUpWith(bool on);

  bool Supported = false;
  bool VSyncOn = false;
};
