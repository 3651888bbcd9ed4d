#pragma once
// Copies the frame buffer into a texture as large as the next powers of two of the viewport.
#include "engine/core/kex_object.h"

class KRTexture;

class GLRenderToTexture : public KEXObject {
 public:
  explicit GLRenderToTexture(KEXObject* parent);

  // Replaces the texture the reference holds (if any) by a new empty RGBA target.
  void CreateTarget(KRTexture*& texture);
  // Copies the lower-left part of the frame of the texture's size into it.
  void CopyFrame(KRTexture* texture);
};
