#include "engine/gl/gl_rendertotexture.h"

#include <algorithm>

#include "engine/gl/gl_main.h"
#include "engine/gl/gl_textureengine.h"
#include "engine/gl/resource_texture.h"

GLRenderToTexture::GLRenderToTexture(KEXObject* parent) : KEXObject(parent, "KEX GL Render To Texture") {}

void GLRenderToTexture::CreateTarget(KRTexture*& texture) {
  delete texture;
  texture = nullptr;
  RenderingContext current;
  KEXGL::Current()->GetCurrentSettings(current);
  auto* target = new KRTexture(this);
  target->SetCompression(0);
  target->CreateEmpty(GLTextureEngine::NextPowerOfTwo(current.Settings.Width),
                      GLTextureEngine::NextPowerOfTwo(current.Settings.Height), 0);
  target->SetWrap(true, true);
  target->SetFilter(0);
  texture = target;
}

void GLRenderToTexture::CopyFrame(KRTexture* texture) {
  if (texture == nullptr) return;
  GLTextureEngine* engine = KEXGL::Current()->TextureEngine;
  engine->SelectUnit(0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture->Name);
  // The bind above bypasses the cache, so unit 0's cached texture no longer holds.
  engine->Bound[0] = nullptr;
  // Only the picture is copied; the bars around it and the texels beyond it stay as they are.
  const TDisplaySettings& picture = KEXGL::Current()->Display;
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.Left, picture.Top, std::min(texture->Width, picture.Width),
                      std::min(texture->Height, picture.Height));
}
