/*
 * Wraps a GL texture name as a resource. It loads a .bmp under the file system root, creates blank
 * RGBA textures and render targets, and sets wrap and filter, all through the current GL texture
 * engine. Without an engine, calls only update the fields. BoundName copies Name, except when
 * Source is 1 and the engine holds the shared texture for texGen 1 or 2; then it takes that
 * texture's name.
 */
#include "engine/gl/resource_texture.h"

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl/gl_main.h"
#include "engine/gl/gl_textureengine.h"
#include "engine/gl/resource_image.h"
#include "engine/services/file_file.h"
#include "engine/services/kex_convert.h"

namespace {

GLTextureEngine* Engine() {
  KEXGL* gl = KEXGL::Current();
  return gl != nullptr ? gl->TextureEngine : nullptr;
}

void Log(const std::string& line) { KEXEngine::Current()->Console->AddLine(line); }

}  // namespace

KRTexture::KRTexture() : KRTexture(nullptr) {}

KRTexture::KRTexture(KEXObject* parent) : KEXResource(parent, kDefaultName) {
  SetTag(0);
  // Gives BoundName its first value from Name.
  SetSource(0, 0);
  InitHook();
}

KRTexture::KRTexture(const std::string& fileName, KEXObject* parent) : KEXResource(parent, kDefaultName) {
  SetTag(0);
  SetSource(0, 0);
  if (!fileName.empty()) Load(fileName);
  InitHook();
}

KRTexture::~KRTexture() {
  Unload();
  if (GLTextureEngine* engine = Engine()) engine->Forget(this);
}

void KRTexture::Load(const std::string& name) {
  Unload();
  Settings.Name = name;
  if (GetName() == kDefaultName) SetName(name);
  Log("Creating Texture: \"" + GetName() + "\"");
  if (GLTextureEngine* engine = Engine()) {
    engine->LoadTexture(KEXEngine::Current()->FileSystem->Path.Root + name + ".bmp", this);
  }
  // Set after the engine load, so BoundName follows the new name even if a shared source was
  // chosen before.
  BoundName = Name;
  Unloaded = false;
}

void KRTexture::Unload() {
  // A second Unload, such as the destructor after an explicit call, does nothing.
  if (Unloaded) return;
  if (GetName() != kDefaultName) Log("Deleting Texture: \"" + GetName() + "\"");
  if (GLTextureEngine* engine = Engine()) {
    engine->Forget(this);
    engine->DeleteTexture(Name);
  }
  Name = 0;
  BoundName = 0;
  Unloaded = true;
}

void KRTexture::CreateEmpty(int32_t width, int32_t height, uint8_t fill) {
  Unload();
  Log("Creating Empty RGBA Texture with Dimensions " + KEXConvert::IntToText(width) + "*" +
      KEXConvert::IntToText(height));
  Width = width;
  Height = height;
  ContentWidth = width;
  ContentHeight = height;
  // The temporary image holds the fill bytes only while uploading and is destroyed when this call
  // returns.
  KRImage image(this);
  image.CreateBlankData(width, height, fill, kFormatRGBA);
  if (GLTextureEngine* engine = Engine()) engine->UploadImageData(image, this);
  BoundName = Name;
  Unloaded = false;
}

void KRTexture::CreateTarget(int32_t contentWidth, int32_t contentHeight, bool quiet, bool exact) {
  Unload();
  // Width and Height may be rounded up unless exact is set, while ContentWidth and ContentHeight
  // keep the requested size.
  Width = exact ? contentWidth : GLTextureEngine::NextPowerOfTwo(contentWidth);
  Height = exact ? contentHeight : GLTextureEngine::NextPowerOfTwo(contentHeight);
  if (!quiet) {
    Log("Creating Empty RGBA Texture with Dimensions " + KEXConvert::IntToText(Width) + "*" +
        KEXConvert::IntToText(Height));
  }
  ContentWidth = contentWidth;
  ContentHeight = contentHeight;
  Format = kFormatRGBA;
  if (GLTextureEngine* engine = Engine()) engine->CreateTarget(this);
  BoundName = Name;
  Unloaded = false;
}

void KRTexture::SetSource(int32_t texGen, int32_t source) {
  TexGen = texGen;
  Source = source;
  // Any source but 1 uses the texture's own name.
  if (source != 1) {
    BoundName = Name;
    return;
  }
  GLTextureEngine* engine = Engine();
  if (engine == nullptr) return;
  // Without a matching shared texture, BoundName keeps its previous value.
  if (texGen == 1 && engine->SharedTexture1 != nullptr) BoundName = engine->SharedTexture1->Name;
  if (texGen == 2 && engine->SharedTexture2 != nullptr) BoundName = engine->SharedTexture2->Name;
}

void KRTexture::SetWrap(bool clampS, bool clampT) {
  ClampS = clampS;
  ClampT = clampT;
  if (GLTextureEngine* engine = Engine()) engine->SetWrap(this, clampS, clampT);
}

void KRTexture::SetFilter(int32_t mode) {
  // Unlike SetWrap, the mode is not stored on the texture, so only the engine keeps it.
  if (GLTextureEngine* engine = Engine()) engine->SetFilter(Name, mode);
}
