#pragma once
// The texture engine: texture extensions, internal formats, mipmaps, filters and anisotropy, the
// per-unit bind cache, the alpha test for textures with alpha, and loading pictures into textures.
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/kex_object.h"

class KRTexture;
class KRImage;
struct TBitmap24;

class GLTextureEngine : public KEXObject {
 public:
  static constexpr int32_t kMaxUnits = 8;

  explicit GLTextureEngine(KEXObject* parent);
  ~GLTextureEngine() override;

  void StartUp();

  static bool IsPowerOfTwo(int32_t n);
  static int32_t NextPowerOfTwo(int32_t n);

  void ResetBindings();
  // Drops every reference to a texture that is going away (bind cache and shared textures).
  void Forget(const KRTexture* texture);
  void Bind(KRTexture* texture, int32_t unit);
  void BindSingle(KRTexture* texture);
  void SelectUnit(int32_t unit);
  // The unit that texture-coordinate arrays feed.
  void SelectClientUnit(int32_t unit);
  void DisableUnit(int32_t unit);
  void DisableAllUnits();
  void SetAlphaTestState(bool on);
  void SetAlphaTestState(bool on, float reference);
  void EnableSphereMapping();
  void MultiTexCoord2(int32_t unit, float s, float t);

  void LoadTexture(const std::string& path, KRTexture* texture);
  void UploadBitmap(const TBitmap24& bitmap, KRTexture* texture);
  void UploadImageBitmap(const KRImage& image, KRTexture* texture);
  void UploadImageData(const KRImage& image, KRTexture* texture);
  // One black RGBA level of the texture's size, without mipmaps, for frame copies and drawing into.
  void CreateTarget(KRTexture* texture);
  void UploadData(const uint8_t* bytes, KRTexture* texture, int32_t format, int32_t height, int32_t width);

  void SetWrap(KRTexture* texture, bool clampS, bool clampT);
  void SetFilter(GLuint name, int32_t mode);
  void GetTextureSize(GLuint name, int32_t& width, int32_t& height);
  void DeleteTexture(GLuint name);
  GLenum InternalFormat(int32_t format, int32_t compression) const;
  // True for the renderer names of Mesa's CPU rasterisers (llvmpipe, softpipe, swrast).
  static bool IsSoftwareRenderer(const char* renderer);

  void SetDefaultFilter(int32_t mode) { DefaultFilter = mode; }
  void SetSharedTexture1(KRTexture* texture) { SharedTexture1 = texture; }
  void SetSharedTexture2(KRTexture* texture) { SharedTexture2 = texture; }

  bool Enabled = true;
  int32_t LastUnit = 0;
  bool MultitextureSupported = false;
  bool Texture3DSupported = false;
  bool CompressionSupported = false;
  bool UseCompression = true;
  bool AnisotropySupported = false;
  float MaxAnisotropy = 0.0f;
  bool UseAnisotropy = true;
  float Anisotropy = 4.0f;
  bool GenerateMipmapSupported = false;
  bool UseGenerateMipmap = false;
  int32_t DefaultFilter = 3;
  KRTexture* SharedTexture1 = nullptr;
  KRTexture* SharedTexture2 = nullptr;
  bool AlphaTestForRGBA = true;
  bool NoAlphaTestWhenBlending = true;
  float AlphaReference = 0.5f;
  std::array<KRTexture*, kMaxUnits> Bound{};
  int32_t ActiveUnit = 0;

  PFNGLMULTITEXCOORD1FARBPROC glMultiTexCoord1fARB = nullptr;
  PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB = nullptr;
  PFNGLMULTITEXCOORD3FARBPROC glMultiTexCoord3fARB = nullptr;
  PFNGLMULTITEXCOORD4FARBPROC glMultiTexCoord4fARB = nullptr;
  PFNGLMULTITEXCOORD2FVARBPROC glMultiTexCoord2fvARB = nullptr;
  PFNGLACTIVETEXTUREARBPROC glActiveTextureARB = nullptr;
  PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB = nullptr;
  PFNGLTEXIMAGE3DEXTPROC glTexImage3D = nullptr;

 private:
  void ProbeMultitexture();
  void ProbeCompression();
  void ProbeAnisotropy();
  void ProbeGenerateMipmap();
  void SpareSoftwareRenderer();
  // Uploads level 0 and every mipmap level of the bound texture.
  void UploadLevels(GLenum internalFormat, int32_t width, int32_t height, GLenum sourceFormat, const void* pixels);
  void CreateAndBind(KRTexture* texture);
  void LoadBMPTexture(const std::string& path, KRTexture* texture);
  // Binds a texture name outside Bind; the active unit's cached binding no longer holds.
  void BindBehindCache(GLuint name);
  void ReportError(const std::string& text);
};
