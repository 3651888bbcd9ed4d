/*
 * Copies the frame into target textures and redirects drawing into them through one shared
 * framebuffer object. Probe and ProbeStencil check the extensions and fetch entry points on first
 * use; a nonzero framebuffer_ or depthStencil_ is what marks success, and every other method asks
 * through CanDrawIntoTextures or CanDrawWithStencil. BeginDrawing and EndDrawing nest, with
 * drawing_ and depth_ as a stack: each end re-attaches the target begun before, and the last
 * returns to the frame and the picture's viewport. Textures bound here on unit 0 go past the
 * texture engine's cache, so the cache entry is cleared.
 */
#include "engine/gl/gl_rendertotexture.h"

#include <algorithm>

#include "engine/gl/gl_main.h"
#include "engine/gl/gl_textureengine.h"
#include "engine/gl/resource_texture.h"
#include "platform/platform_gl.h"

namespace {

// Callers test every fetched pointer for null before relying on it.
template <class Proc>
void Fetch(Proc& proc, const char* name) {
  proc = reinterpret_cast<Proc>(platform::GLProcAddress(name));
}

GLTextureEngine& Textures() { return *KEXGL::Current()->TextureEngine; }

// Binds a texture on unit 0 past the engine's cache, which then no longer holds for that unit.
void BindOnUnitZero(GLuint name) {
  GLTextureEngine& engine = Textures();
  engine.SelectUnit(0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, name);
  // Without this, the texture engine's next Bind of the cached texture on unit 0 would skip
  // glBindTexture and draw with this texture instead.
  engine.Bound[0] = nullptr;
}

}  // namespace

GLRenderToTexture::GLRenderToTexture(KEXObject* parent) : KEXObject(parent, "KEX GL Render To Texture") {}

GLRenderToTexture::~GLRenderToTexture() {
  // A zero name means probing never created the object, so nothing is deleted for it.
  if (depthStencil_ != 0 && deleteRenderbuffers_ != nullptr) deleteRenderbuffers_(1, &depthStencil_);
  if (framebuffer_ != 0 && deleteFramebuffers_ != nullptr) deleteFramebuffers_(1, &framebuffer_);
}

void GLRenderToTexture::Probe() {
  // probed_ is set before any work, so a failed probe is never retried.
  if (probed_) return;
  probed_ = true;
  nonPowerOfTwo_ = ExtensionSupported("GL_ARB_texture_non_power_of_two");
  // Both extensions are needed; returning here leaves framebuffer_ at 0, so CanDrawIntoTextures
  // reports false and no fetched pointer is ever called.
  if (!ExtensionSupported("GL_EXT_framebuffer_object") || !ExtensionSupported("GL_EXT_framebuffer_blit")) return;
  Fetch(genFramebuffers_, "glGenFramebuffersEXT");
  Fetch(deleteFramebuffers_, "glDeleteFramebuffersEXT");
  Fetch(bindFramebuffer_, "glBindFramebufferEXT");
  Fetch(framebufferTexture_, "glFramebufferTexture2DEXT");
  Fetch(checkFramebuffer_, "glCheckFramebufferStatusEXT");
  Fetch(blitFramebuffer_, "glBlitFramebufferEXT");
  if (genFramebuffers_ == nullptr || deleteFramebuffers_ == nullptr || bindFramebuffer_ == nullptr ||
      framebufferTexture_ == nullptr || checkFramebuffer_ == nullptr || blitFramebuffer_ == nullptr) {
    // framebuffer_ stays 0 on this path too, which is what every caller checks.
    blitFramebuffer_ = nullptr;
    return;
  }
  // One framebuffer object serves every target; Attach swaps its colour attachment.
  genFramebuffers_(1, &framebuffer_);
}

bool GLRenderToTexture::CanDrawIntoTextures() {
  Probe();
  return framebuffer_ != 0;
}

void GLRenderToTexture::ProbeStencil() {
  if (stencilProbed_) return;
  stencilProbed_ = true;
  // CanDrawIntoTextures runs Probe first, so the stencil probe cannot run ahead of the framebuffer
  // one.
  if (!CanDrawIntoTextures() || !ExtensionSupported("GL_EXT_packed_depth_stencil")) return;
  Fetch(genRenderbuffers_, "glGenRenderbuffersEXT");
  Fetch(deleteRenderbuffers_, "glDeleteRenderbuffersEXT");
  Fetch(bindRenderbuffer_, "glBindRenderbufferEXT");
  Fetch(renderbufferStorage_, "glRenderbufferStorageEXT");
  Fetch(framebufferRenderbuffer_, "glFramebufferRenderbufferEXT");
  if (genRenderbuffers_ == nullptr || deleteRenderbuffers_ == nullptr || bindRenderbuffer_ == nullptr ||
      renderbufferStorage_ == nullptr || framebufferRenderbuffer_ == nullptr) {
    // Nulling this makes Attach skip its renderbuffer calls, and depthStencil_ stays 0, so
    // CanDrawWithStencil reports false.
    framebufferRenderbuffer_ = nullptr;
    return;
  }
  // A single renderbuffer is shared by all targets; Attach gives it storage only when a target of
  // another size asks for it.
  genRenderbuffers_(1, &depthStencil_);
}

bool GLRenderToTexture::CanDrawWithStencil() {
  ProbeStencil();
  return depthStencil_ != 0;
}

void GLRenderToTexture::CreateTarget(KRTexture*& texture) {
  const TDisplaySettings& picture = KEXGL::Current()->Display;
  // Picture-sized, sampled at the nearest texel, and announced in the log.
  CreateTarget(texture, picture.Width, picture.Height, false);
}

void GLRenderToTexture::CreateTarget(KRTexture*& texture, int32_t width, int32_t height, bool smooth, bool quiet) {
  // The old texture is deleted before its replacement exists, so the reference must not be read in
  // between.
  delete texture;
  texture = nullptr;
  auto* target = new KRTexture(this);
  // With compression 0 the texture engine picks plain GL_RGBA, a format a framebuffer can draw
  // into.
  target->SetCompression(0);
  // Probe fills nonPowerOfTwo_ before the next line reads it.
  Probe();
  // The announced targets keep the sizes the log has always named; the quiet ones take the content's
  // own size where the driver allows it.
  target->CreateTarget(width, height, quiet, quiet && nonPowerOfTwo_);
  target->SetWrap(true, true);
  target->SetFilter(smooth ? 1 : 0);
  texture = target;
}

void GLRenderToTexture::CopyFrame(KRTexture* texture) {
  if (texture == nullptr) return;
  // glCopyTexSubImage2D writes into the texture bound on the active unit, so unit 0 is selected
  // and bound first.
  BindOnUnitZero(texture->Name);
  // Only the picture is copied; the bars around it and the texels beyond it stay as they are.
  const TDisplaySettings& picture = KEXGL::Current()->Display;
  // Example: content 512x384 and picture 640x480 copy 512x384 pixels, starting at the picture's
  // lower-left corner (Left, Top), into texels (0,0).
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.Left, picture.Top, std::min(texture->ContentWidth, picture.Width),
                      std::min(texture->ContentHeight, picture.Height));
}

void GLRenderToTexture::CopyFrameScaled(KRTexture* texture) {
  if (texture == nullptr) return;
  const TDisplaySettings& picture = KEXGL::Current()->Display;
  const bool sameSize = texture->ContentWidth == picture.Width && texture->ContentHeight == picture.Height;
  // Equal sizes need no scaling, and without framebuffer objects no scaled copy is possible.
  if (sameSize || !CanDrawIntoTextures()) return CopyFrame(texture);
  // Only the draw framebuffer is rebound; the blit reads from whatever read framebuffer is bound.
  bindFramebuffer_(GL_DRAW_FRAMEBUFFER_EXT, framebuffer_);
  framebufferTexture_(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture->Name, 0);
  // GL_LINEAR blends source pixels on reduction, for example a 640x480 picture into 320x240
  // content.
  blitFramebuffer_(picture.Left, picture.Top, picture.Left + picture.Width, picture.Top + picture.Height, 0, 0,
                   texture->ContentWidth, texture->ContentHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  bindFramebuffer_(GL_DRAW_FRAMEBUFFER_EXT, 0);
}

void GLRenderToTexture::BeginDrawing(KRTexture* texture, bool withStencil) {
  // Without framebuffer objects this does nothing, and EndDrawing also returns early, so paired
  // calls stay harmless.
  if (texture == nullptr || !CanDrawIntoTextures()) return;
  // The stencil is granted only when asked for and when the packed depth-stencil buffer exists.
  const TDrawing drawing{texture, withStencil && CanDrawWithStencil()};
  // Beyond drawing_'s eight slots, depth_ still counts so that EndDrawing calls stay balanced, but
  // the deeper target is not recorded.
  if (depth_ < static_cast<int32_t>(drawing_.size())) drawing_[depth_] = drawing;
  ++depth_;
  Attach(drawing);
  // Transparent black, whatever the frame's clear colour is. A scissored clear would cost a pass over the
  // pixels where a whole one costs next to nothing.
  GLfloat clearColour[4] = {0, 0, 0, 0};
  // The frame's clear colour is read so that it can be put back after the transparent clear.
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
}

bool GLRenderToTexture::Complete() {
  // The CanDrawIntoTextures test comes first, so checkFramebuffer_ is never called before it is
  // fetched. The status is that of the framebuffer currently bound.
  return CanDrawIntoTextures() && checkFramebuffer_(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
}

void GLRenderToTexture::Attach(const TDrawing& drawing) {
  KRTexture& texture = *drawing.Texture;
  // GL_FRAMEBUFFER_EXT binds it for both reading and drawing.
  bindFramebuffer_(GL_FRAMEBUFFER_EXT, framebuffer_);
  framebufferTexture_(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture.Name, 0);
  GLuint depthStencil = 0;
  // Without the stencil, depthStencil stays 0, and attaching renderbuffer 0 below detaches the
  // buffer a previous target may have left attached.
  if (drawing.Stencil) {
    depthStencil = depthStencil_;
    // Storage is reallocated only when the content size changes. Example: 512x256 after 256x256
    // reallocates, while a second 512x256 reuses the buffer as it was left.
    if (depthStencilWidth_ != texture.ContentWidth || depthStencilHeight_ != texture.ContentHeight) {
      bindRenderbuffer_(GL_RENDERBUFFER_EXT, depthStencil_);
      renderbufferStorage_(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8_EXT, texture.ContentWidth, texture.ContentHeight);
      bindRenderbuffer_(GL_RENDERBUFFER_EXT, 0);
      depthStencilWidth_ = texture.ContentWidth;
      depthStencilHeight_ = texture.ContentHeight;
    }
  }
  if (framebufferRenderbuffer_ != nullptr) {
    framebufferRenderbuffer_(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depthStencil);
    framebufferRenderbuffer_(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depthStencil);
  }
  // The viewport starts at 0,0 because the content lies in the texture's lower-left corner.
  glViewport(0, 0, texture.ContentWidth, texture.ContentHeight);
}

void GLRenderToTexture::EndDrawing() {
  // An EndDrawing without a matching BeginDrawing finds depth_ at 0 and is ignored.
  if (!CanDrawIntoTextures() || depth_ == 0) return;
  --depth_;
  // Example: Begin A then Begin B gives depth_ 2; the first End leaves 1 and re-attaches
  // drawing_[0], which is A; the second leaves 0 and falls through to the frame.
  if (depth_ > 0 && depth_ <= static_cast<int32_t>(drawing_.size())) {
    Attach(drawing_[depth_ - 1]);
    return;
  }
  bindFramebuffer_(GL_FRAMEBUFFER_EXT, 0);
  const TDisplaySettings& picture = KEXGL::Current()->Display;
  // The viewport returns to the picture's rectangle within the window.
  glViewport(picture.Left, picture.Top, picture.Width, picture.Height);
}

float GLRenderToTexture::ContentScaleX(const KRTexture& texture) {
  // Example: content 640 in a texture 1024 wide gives 0.625. A zero-width texture gives 1 rather
  // than dividing by zero.
  return texture.Width > 0 ? static_cast<float>(texture.ContentWidth) / static_cast<float>(texture.Width) : 1.0f;
}

float GLRenderToTexture::ContentScaleY(const KRTexture& texture) {
  return texture.Height > 0 ? static_cast<float>(texture.ContentHeight) / static_cast<float>(texture.Height) : 1.0f;
}
