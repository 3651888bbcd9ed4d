#pragma once
// Frame copies and drawing into textures. A target holds a picture of its content size (the picture's,
// or a reduced one) in the lower-left corner of a texture of the next powers of two, or of its own size
// where the driver allows and the log need not name the size. Where the driver
// has framebuffer objects, frames are copied at a reduced size and drawing can go straight into a
// target.
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cstdint>

#include "engine/core/kex_object.h"

class KRTexture;

class GLRenderToTexture : public KEXObject {
 public:
  explicit GLRenderToTexture(KEXObject* parent);
  ~GLRenderToTexture() override;

  // Replaces the texture the reference holds (if any) by a new empty RGBA target as large as the picture.
  void CreateTarget(KRTexture*& texture);
  // ... of the given content size, sampled linearly when smooth, else at the nearest texel; a quiet
  // target is not announced in the log.
  void CreateTarget(KRTexture*& texture, int32_t width, int32_t height, bool smooth, bool quiet = false);
  // Copies the lower-left part of the picture of the target's content size into it.
  void CopyFrame(KRTexture* texture);
  // Copies the whole picture into the target, scaled to its content size where framebuffer objects
  // allow it (else as CopyFrame).
  void CopyFrameScaled(KRTexture* texture);
  // Whether drawing can go into targets (framebuffer objects).
  bool CanDrawIntoTextures();
  // Whether a target can get a depth and stencil buffer of its own while it is drawn into.
  bool CanDrawWithStencil();
  // Clears the target to transparent black and draws go into its content until EndDrawing, which returns to
  // the target drawn into before, or to the frame. The viewport covers the content, so the 2D system's
  // virtual screen maps onto it as onto the picture. A depth and stencil buffer asked for
  // comes as it was left: whoever tests against it clears it.
  void BeginDrawing(KRTexture* texture, bool withStencil = false);
  void EndDrawing();
  // Whether the driver can draw into the target begun last (a depth and stencil buffer of another size
  // than the texture may not do).
  bool Complete();
  // The content's share of the texture, for texture coordinates.
  static float ContentScaleX(const KRTexture& texture);
  static float ContentScaleY(const KRTexture& texture);

 private:
  struct TDrawing {
    KRTexture* Texture = nullptr;
    bool Stencil = false;
  };
  void Probe();
  void ProbeStencil();
  // Attaches the target (and the depth and stencil buffer, sized to its content, when asked for).
  void Attach(const TDrawing& drawing);
  bool probed_ = false;
  bool stencilProbed_ = false;
  std::array<TDrawing, 8> drawing_{};
  int32_t depth_ = 0;
  GLuint depthStencil_ = 0;
  int32_t depthStencilWidth_ = 0, depthStencilHeight_ = 0;
  PFNGLGENRENDERBUFFERSEXTPROC genRenderbuffers_ = nullptr;
  PFNGLDELETERENDERBUFFERSEXTPROC deleteRenderbuffers_ = nullptr;
  PFNGLBINDRENDERBUFFEREXTPROC bindRenderbuffer_ = nullptr;
  PFNGLRENDERBUFFERSTORAGEEXTPROC renderbufferStorage_ = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC framebufferRenderbuffer_ = nullptr;
  bool nonPowerOfTwo_ = false;
  GLuint framebuffer_ = 0;
  PFNGLGENFRAMEBUFFERSEXTPROC genFramebuffers_ = nullptr;
  PFNGLDELETEFRAMEBUFFERSEXTPROC deleteFramebuffers_ = nullptr;
  PFNGLBINDFRAMEBUFFEREXTPROC bindFramebuffer_ = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DEXTPROC framebufferTexture_ = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC checkFramebuffer_ = nullptr;
  PFNGLBLITFRAMEBUFFEREXTPROC blitFramebuffer_ = nullptr;
};
