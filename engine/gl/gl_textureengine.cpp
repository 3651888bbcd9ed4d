/*
 * Probes the texture extensions at start-up, uploads pictures into GL textures with mipmaps, and
 * binds them through Bound, a cache of the texture on each unit. Uploads and parameter changes
 * bind through BindBehindCache or ResetBindings, because they change GL's binding behind the
 * cache; Forget must be called for a texture that goes away. StartUp settles UseCompression and
 * UseAnisotropy, which the upload and filter paths read, and turns both off for a software
 * rasteriser. LoadTexture picks a file by extension and sends it to the BMP decoder or to KRImage.
 */
#include "engine/gl/gl_textureengine.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <vector>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl/gl_main.h"
#include "engine/gl/gl_materialengine.h"
#include "engine/gl/resource_image.h"
#include "engine/gl/resource_texture.h"
#include "engine/services/file_file.h"
#include "engine/services/kex_convert.h"
#include "platform/platform_gl.h"
#include "platform/platform_image.h"

namespace {

void Log(const std::string& line) { KEXEngine::Current()->Console->AddLine(line); }

void LogExtension(const std::string& name) { Log("KEX GL: Extension \"" + name + "\" initialized!"); }

template <class Proc>
void Fetch(Proc& proc, const char* name) {
  proc = reinterpret_cast<Proc>(platform::GLProcAddress(name));
}

}  // namespace

GLTextureEngine::GLTextureEngine(KEXObject* parent) : KEXObject(parent, "KEX GL Texture Engine") {}

GLTextureEngine::~GLTextureEngine() = default;

void GLTextureEngine::ReportError(const std::string& text) { KEXEngine::Current()->ReportError("KEX_GL", text); }

// ---- start-up --------------------------------------------------------------------------------

void GLTextureEngine::StartUp() {
  // The probes run first, and SpareSoftwareRenderer comes after UseCompression is set, so its
  // overrides win.
  ProbeMultitexture();
  ProbeCompression();
  ProbeAnisotropy();
  ProbeGenerateMipmap();
  DefaultFilter = 3;
  UseCompression = CompressionSupported;
  SpareSoftwareRenderer();
  SharedTexture1 = nullptr;
  SharedTexture2 = nullptr;
  Log("KEX GL: Texture Engine initialized!");
}

void GLTextureEngine::ProbeMultitexture() {
  // LastUnit 0 limits everything to unit 0 when the extension is missing.
  LastUnit = 0;
  if (!ExtensionSupported("GL_ARB_multitexture")) {
    ReportError("Multitexturing not supported!");
    return;
  }
  // The value 1 stays if the query writes nothing.
  GLint units = 1;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
  Fetch(glMultiTexCoord1fARB, "glMultiTexCoord1fARB");
  Fetch(glMultiTexCoord2fARB, "glMultiTexCoord2fARB");
  Fetch(glMultiTexCoord3fARB, "glMultiTexCoord3fARB");
  Fetch(glMultiTexCoord4fARB, "glMultiTexCoord4fARB");
  Fetch(glMultiTexCoord2fvARB, "glMultiTexCoord2fvARB");
  Fetch(glActiveTextureARB, "glActiveTextureARB");
  Fetch(glClientActiveTextureARB, "glClientActiveTextureARB");
  // SelectUnit falls back to unit 0 when this pointer is null.
  MultitextureSupported = glActiveTextureARB != nullptr;
  // Example: a driver with 4 units gives LastUnit 3. The clamp keeps unit indices below kMaxUnits
  // however many the driver reports.
  LastUnit = std::clamp(units - 1, 0, kMaxUnits - 1);
  LogExtension("GL_ARB_multitexture");
  Log("KEX GL: Supporting " + KEXConvert::IntToText(LastUnit + 1) + " Texel Units");
  // 3D textures are only checked when multitexturing is present.
  if (ExtensionSupported("GL_EXT_texture3D")) {
    Fetch(glTexImage3D, "glTexImage3D");
    LogExtension("GL_EXT_texture3D");
    Texture3DSupported = true;
  }
}

void GLTextureEngine::ProbeCompression() {
  CompressionSupported = ExtensionSupported("GL_ARB_texture_compression");
  if (!CompressionSupported) return;
  LogExtension("GL_ARB_texture_compression");
  UseCompression = true;
}

void GLTextureEngine::ProbeAnisotropy() {
  AnisotropySupported = ExtensionSupported("GL_EXT_texture_filter_anisotropic");
  if (!AnisotropySupported) {
    UseAnisotropy = false;
    return;
  }
  LogExtension("GL_EXT_texture_filter_anisotropic");
  glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &MaxAnisotropy);
  Log("KEX GL: Maximum Anisotropy Degree: " + KEXConvert::FloatToText(MaxAnisotropy));
  // The default degree is 4, or the driver's maximum if lower: a maximum of 16 gives 4, a maximum
  // of 2 gives 2.
  Anisotropy = std::min(4.0f, MaxAnisotropy);
  UseAnisotropy = true;
}

bool GLTextureEngine::IsSoftwareRenderer(const char* renderer) {
  if (renderer == nullptr) return false;
  const std::string_view name(renderer);
  // Any renderer string containing one of these names counts.
  for (const char* rasteriser : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (name.find(rasteriser) != std::string_view::npos) return true;
  }
  return false;
}

// A CPU rasteriser decodes compressed texels and takes its anisotropic samples in software, for every
// pixel: with both on, a play frame costs it about four times as much. Textures then stay uncompressed
// and are filtered without anisotropy.
void GLTextureEngine::SpareSoftwareRenderer() {
  if (!IsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)))) return;
  UseCompression = false;
  UseAnisotropy = false;
  Log("KEX GL: Software renderer: textures uncompressed, no anisotropic filtering");
}

void GLTextureEngine::ProbeGenerateMipmap() {
  GenerateMipmapSupported = ExtensionSupported("GL_SGIS_generate_mipmap");
  if (GenerateMipmapSupported) LogExtension("GL_SGIS_generate_mipmap");
  UseGenerateMipmap = GenerateMipmapSupported;
}

// ---- sizes -----------------------------------------------------------------------------------

int32_t GLTextureEngine::NextPowerOfTwo(int32_t n) {
  // b is doubled before the first test, so the smallest result is 4, and the loop stops at the
  // first b at or above n or once b passes 2048. Examples: 3 gives 4, 300 gives 512, 2048 gives
  // 2048, and 5000 gives 4096.
  int32_t b = 2;
  do {
    b *= 2;
  } while (!(n <= b || b > 2048));
  return b;
}

// Because the smallest result is 4, widths of 1 and 2 count as not powers of two and get padded,
// as does anything above 4096.
bool GLTextureEngine::IsPowerOfTwo(int32_t n) { return n == NextPowerOfTwo(n); }

// ---- binding ---------------------------------------------------------------------------------

void GLTextureEngine::ResetBindings() { Bound.fill(nullptr); }

void GLTextureEngine::Forget(const KRTexture* texture) {
  for (KRTexture*& bound : Bound) {
    if (bound == texture) bound = nullptr;
  }
  if (SharedTexture1 == texture) SharedTexture1 = nullptr;
  if (SharedTexture2 == texture) SharedTexture2 = nullptr;
}

void GLTextureEngine::SelectUnit(int32_t unit) {
  if (glActiveTextureARB != nullptr) glActiveTextureARB(GL_TEXTURE0_ARB + unit);
  // ActiveUnit records the unit GL really selected; without the entry point that is always 0.
  ActiveUnit = glActiveTextureARB != nullptr ? unit : 0;
}

void GLTextureEngine::SelectClientUnit(int32_t unit) {
  if (glClientActiveTextureARB != nullptr) glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
}

void GLTextureEngine::Bind(KRTexture* texture, int32_t unit) {
  // Nothing at all happens, not even the unit select, for a disabled engine, a null texture or a
  // unit out of range.
  if (!Enabled || texture == nullptr || unit < 0 || unit > LastUnit) return;
  SelectUnit(unit);
  // Texturing is enabled even on a cache hit, because DisableUnit turns it off without clearing
  // Bound.
  glEnable(GL_TEXTURE_2D);
  if (Bound[unit] == texture) return;
  glBindTexture(GL_TEXTURE_2D, texture->BoundName);
  // The texture-coordinate generation and alpha-test state below are set only on a cache miss.
  if (texture->TexGen == 1) {
    EnableSphereMapping();
  } else {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
  }
  if (AlphaTestForRGBA) {
    // Example: an RGBA texture drawn opaque gets the alpha test; drawn blended with
    // NoAlphaTestWhenBlending set, it does not. Any other format turns the test off.
    if (texture->Format == kFormatRGBA) {
      const int32_t blendMode = KEXGL::Current()->MaterialEngine->CurrentBlendMode();
      SetAlphaTestState(!(blendMode != kBlendOpaque && NoAlphaTestWhenBlending));
    } else {
      SetAlphaTestState(false);
    }
  }
  Bound[unit] = texture;
}

void GLTextureEngine::BindSingle(KRTexture* texture) {
  // Units are disabled from the top down to 1; Bind then selects unit 0.
  for (int32_t unit = LastUnit; unit >= 1; --unit) DisableUnit(unit);
  Bind(texture, 0);
}

void GLTextureEngine::BindBehindCache(GLuint name) {
  glBindTexture(GL_TEXTURE_2D, name);
  // ActiveUnit is used so that the entry cleared is for the unit GL actually bound on.
  Bound[ActiveUnit] = nullptr;
}

void GLTextureEngine::DisableUnit(int32_t unit) {
  SelectUnit(unit);
  glDisable(GL_TEXTURE_2D);
}

void GLTextureEngine::DisableAllUnits() {
  for (int32_t unit = LastUnit; unit >= 0; --unit) DisableUnit(unit);
  // With no unit textured, nothing supplies the alpha that the test would check.
  SetAlphaTestState(false);
}

void GLTextureEngine::SetAlphaTestState(bool on) { SetAlphaTestState(on, AlphaReference); }

void GLTextureEngine::SetAlphaTestState(bool on, float reference) {
  KEXGL::Current()->SetAlphaTest(on);
  // With GL_GREATER, a fragment passes only when its alpha is above the reference.
  glAlphaFunc(GL_GREATER, reference);
}

void GLTextureEngine::EnableSphereMapping() {
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
}

void GLTextureEngine::MultiTexCoord2(int32_t unit, float s, float t) {
  if (glMultiTexCoord2fARB != nullptr) {
    glMultiTexCoord2fARB(GL_TEXTURE0_ARB + unit, s, t);
  } else if (unit == 0) {
    glTexCoord2f(s, t);
  }
}

// ---- uploads ---------------------------------------------------------------------------------

GLenum GLTextureEngine::InternalFormat(int32_t format, int32_t compression) const {
  if (!UseCompression || compression == 0) {
    switch (format) {
      case kFormatRGB: return GL_RGB8;
      case kFormatRGBA: return GL_RGBA;
      case kFormatAlpha: return GL_ALPHA;
      default: return GL_RGB;
    }
  }
  // Compression 2 picks DXT5 whatever the format; other nonzero values leave the compressed format
  // to the driver.
  if (compression == 2) return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
  switch (format) {
    case kFormatRGB: return GL_COMPRESSED_RGB_ARB;
    case kFormatRGBA: return GL_COMPRESSED_RGBA_ARB;
    case kFormatAlpha: return GL_COMPRESSED_ALPHA_ARB;
    // An unknown format falls back to uncompressed GL_RGB8, even with compression on.
    default: return GL_RGB8;
  }
}

void GLTextureEngine::CreateAndBind(KRTexture* texture) {
  glGenTextures(1, &texture->Name);
  BindBehindCache(texture->Name);
}

void GLTextureEngine::UploadLevels(GLenum internalFormat, int32_t width, int32_t height, GLenum sourceFormat,
                                   const void* pixels) {
  // Rows are read with alignment 1, because rows of 3-byte pixels need not be 4-byte aligned:
  // width 5 gives 15-byte rows.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The driver builds the mip levels from level 0. The flag is switched off again so that later
  // sub-image writes, such as frame copies, do not regenerate them. Otherwise GLU scales and
  // uploads every level itself.
  if (UseGenerateMipmap) {
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, sourceFormat, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_FALSE);
  } else {
    gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, width, height, sourceFormat, GL_UNSIGNED_BYTE, pixels);
  }
}

void GLTextureEngine::UploadBitmap(const TBitmap24& bitmap, KRTexture* texture) {
  const TBitmap24* source = &bitmap;
  TBitmap24 padded;
  // Example: 300x200 is padded to 512x256 and drawn at 0,0.
  if (!IsPowerOfTwo(bitmap.Width) || !IsPowerOfTwo(bitmap.Height)) {
    // The picture keeps its size in the corner of a black texture; it is never stretched.
    padded = TBitmap24(NextPowerOfTwo(bitmap.Width), NextPowerOfTwo(bitmap.Height));
    padded.Draw(bitmap, 0, 0);
    source = &padded;
  }
  // The padded size is what the texture records.
  texture->Width = source->Width;
  texture->Height = source->Height;
  texture->Format = kFormatRGB;
  const GLenum internalFormat = InternalFormat(kFormatRGB, texture->Compression);
  // Every unit's cache entry is dropped, not only the active unit's.
  ResetBindings();
  CreateAndBind(texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  // GL_BGR_EXT matches the blue-green-red order of the bitmap's pixels.
  UploadLevels(internalFormat, source->Width, source->Height, GL_BGR_EXT, source->Pixels.data());
  SetFilter(texture->Name, DefaultFilter);
}

void GLTextureEngine::UploadImageBitmap(const KRImage& image, KRTexture* texture) {
  if (image.Bitmap) UploadBitmap(*image.Bitmap, texture);
}

void GLTextureEngine::UploadImageData(const KRImage& image, KRTexture* texture) {
  const int32_t bytesPerPixel = KRImage::BytesPerPixel(image.Format);
  // An unknown format counts as 3 bytes a pixel. Example: 256x128 RGBA needs 131072 bytes.
  const size_t needed = static_cast<size_t>(image.DataWidth) * image.DataHeight * (bytesPerPixel > 0 ? bytesPerPixel : 3);
  if (image.Data.size() >= needed) {
    UploadData(image.Data.data(), texture, image.Format, image.DataHeight, image.DataWidth);
    return;
  }
  // Data shorter than its declared size (an unknown layout) is never read past its end.
  std::vector<uint8_t> blank(needed, 0);
  UploadData(blank.data(), texture, image.Format, image.DataHeight, image.DataWidth);
}

void GLTextureEngine::CreateTarget(KRTexture* texture) {
  ResetBindings();
  CreateAndBind(texture);
  // Zeroes fill the whole texture, not just its content. Example: 1024x512 takes a 2 MiB buffer.
  // Only level 0 is defined.
  const std::vector<uint8_t> black(static_cast<size_t>(texture->Width) * texture->Height * 4, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, InternalFormat(kFormatRGBA, texture->Compression), texture->Width, texture->Height, 0,
               GL_RGBA, GL_UNSIGNED_BYTE, black.data());
}

void GLTextureEngine::UploadData(const uint8_t* bytes, KRTexture* texture, int32_t format, int32_t height,
                                 int32_t width) {
  ResetBindings();
  GLenum sourceFormat = GL_RGB;
  switch (format) {
    case kFormatRGB: sourceFormat = GL_RGB; break;
    case kFormatRGBA: sourceFormat = GL_RGBA; break;
    case kFormatAlpha: sourceFormat = GL_ALPHA; break;
    // An unknown format is reported, and its data is read as GL_RGB.
    default: ReportError("Undefined texture format (" + KEXConvert::IntToText(GL_RGB) + ") !"); break;
  }
  // The format is stored as given, known or not.
  texture->Format = format;
  const GLenum internalFormat = InternalFormat(format, texture->Compression);
  CreateAndBind(texture);
  UploadLevels(internalFormat, width, height, sourceFormat, bytes);
  SetFilter(texture->Name, DefaultFilter);
}

// ---- loading ---------------------------------------------------------------------------------

void GLTextureEngine::LoadTexture(const std::string& path, KRTexture* texture) {
  ResetBindings();
  KEXEngine* engine = KEXEngine::Current();
  KEXFileSystem* files = engine->FileSystem;
  const std::string base = files->RelativeName(path, false);
  std::string found;
  // Extensions are tried in this order and the first file found wins: with both .bmp and .png
  // present, the BMP loads.
  for (const char* extension : {"bmp", "jpg", "png", "tga"}) {
    if (files->FileExists(files->Path.Root + base + "." + extension, false)) {
      found = extension;
      break;
    }
  }
  if (found.empty()) {
    engine->ReportError("KX_FILE", "File \"" + base + "\" not found!");
    return;
  }
  if (found == "bmp") {
    LoadBMPTexture(path, texture);
  } else {
    KRImage image(base, nullptr);
    if (image.IsLoaded()) {
      if (found == "jpg") {
        // JPEG bitmap rows and PNG data rows are flipped before upload; TGA data goes up as
        // decoded.
        image.FlipBitmapRows();
        UploadImageBitmap(image, texture);
      } else if (found == "png") {
        image.FlipDataRows();
        UploadImageData(image, texture);
      } else {
        UploadImageData(image, texture);
      }
    }
  }
  // The size is read back from GL's level 0, so the texture records the size GL actually holds.
  GetTextureSize(texture->Name, texture->Width, texture->Height);
  // The BMP path has no filter of its own, so the default filter is set here for every format.
  SetFilter(texture->Name, DefaultFilter);
}

void GLTextureEngine::LoadBMPTexture(const std::string& path, KRTexture* texture) {
  std::vector<uint8_t> bytes;
  platform::DecodedPicture picture;
  std::string error;
  if (!KEXFileSystem::ReadWholeFile(path, bytes, error) ||
      !platform::DecodeBMP(bytes.data(), bytes.size(), picture, error)) {
    KEXEngine::Current()->ReportError("KR_IMAGE", "Cannot read picture \"" + path + "\": " + error);
    return;
  }
  // GL takes the bottom row first, in red-green-blue order.
  const size_t rowBytes = static_cast<size_t>(picture.Width) * 3;
  // Example: with 4 rows, output row 0 comes from input row 3, and each pixel's first and third
  // bytes swap places.
  std::vector<uint8_t> rows(picture.Pixels.size());
  for (int32_t y = 0; y < picture.Height; ++y) {
    const uint8_t* from = picture.Pixels.data() + rowBytes * (picture.Height - 1 - y);
    uint8_t* to = rows.data() + rowBytes * y;
    for (size_t i = 0; i < rowBytes; i += 3) {
      to[i] = from[i + 2];
      to[i + 1] = from[i + 1];
      to[i + 2] = from[i];
    }
  }
  texture->Format = kFormatRGB;
  CreateAndBind(texture);
  UploadLevels(InternalFormat(kFormatRGB, texture->Compression), picture.Width, picture.Height, GL_RGB, rows.data());
}

// ---- texture parameters ----------------------------------------------------------------------

void GLTextureEngine::SetWrap(KRTexture* texture, bool clampS, bool clampT) {
  BindBehindCache(texture->Name);
  // Clamping to the edge keeps linear sampling at the border from blending in the opposite edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, clampS ? GL_CLAMP_TO_EDGE : GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, clampT ? GL_CLAMP_TO_EDGE : GL_REPEAT);
}

void GLTextureEngine::SetFilter(GLuint name, int32_t mode) {
  BindBehindCache(name);
  static constexpr GLint kFilters[4][2] = {{GL_NEAREST, GL_NEAREST},
                                           {GL_LINEAR, GL_LINEAR},
                                           {GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST},
                                           {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR}};
  // A mode outside 0 to 3 leaves both filters untouched, but still sets the anisotropy below.
  if (mode >= 0 && mode < 4) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, kFilters[mode][0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kFilters[mode][1]);
  }
  if (AnisotropySupported) {
    // Nearest filtering (mode 0) or anisotropy switched off gives degree 1; otherwise fractions
    // are dropped, so 2.5 gives 2 and 4.0 gives 4.
    const float degree = UseAnisotropy && mode > 0 ? std::floor(Anisotropy) : 1.0f;
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, degree);
  }
}

void GLTextureEngine::GetTextureSize(GLuint name, int32_t& width, int32_t& height) {
  BindBehindCache(name);
  GLint w = 0;
  GLint h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  width = w;
  height = h;
}

void GLTextureEngine::DeleteTexture(GLuint name) {
  // Name 0 and names GL does not recognise as textures are skipped.
  if (name != 0 && glIsTexture(name)) glDeleteTextures(1, &name);
}
