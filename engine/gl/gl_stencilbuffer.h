#pragma once
// The stencil buffer with numbered stencil modes.
#include <GL/gl.h>

#include <cstdint>

#include "engine/core/kex_object.h"

class GLStencilBuffer : public KEXObject {
 public:
  explicit GLStencilBuffer(KEXObject* parent);

  void StartUp();
  void Enable();
  void Disable();
  void Clear();
  void SetUseWrap(bool on) { UseWrap = on && WrapSupported; }
  // 0 marks every drawn pixel with 1; 1 draws each pixel once; 2 and 3 draw where the stencil is or
  // is not 0; 4 to 7 count up or down where the depth test fails or passes.
  void SetMode(int32_t mode);
  GLenum Operation(int32_t code) const;

  bool WrapSupported = false;
  bool UseWrap = false;
};
