#pragma once
// A GL texture as a resource: loaded from a picture file found by base name, or created empty.
// Without a GL subsystem (headless tools and tests) a texture records its name and stays texture 0.
#include <GL/gl.h>

#include <cstdint>
#include <string>

#include "engine/services/resource_main.h"

class KRTexture : public KEXResource {
 public:
  static constexpr const char* kDefaultName = "RESOURCE TEXTURE";

  KRTexture();
  explicit KRTexture(KEXObject* parent);
  KRTexture(const std::string& fileName, KEXObject* parent);
  ~KRTexture() override;

  void Load(const std::string& name) override;
  void Unload() override;
  // An RGBA texture of the given size with every byte set to fill.
  void CreateEmpty(int32_t width, int32_t height, uint8_t fill);
  // A black RGBA texture of one level, as large as the next powers of two of the content size (or as
  // the content, when exact), to copy and draw pictures into; its lower-left corner of the content
  // size holds the picture. Announced in the log as an empty texture unless quiet.
  void CreateTarget(int32_t contentWidth, int32_t contentHeight, bool quiet = false, bool exact = false);

  // Source 1 binds one of the texture engine's shared textures (chosen by texGen) instead of this one.
  void SetSource(int32_t texGen, int32_t source);
  void SetWrap(bool clampS, bool clampT);
  void SetFilter(int32_t mode);
  void SetCompression(int32_t value) { Compression = value; }

  GLuint Name = 0;
  GLuint BoundName = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t ContentWidth = 0;
  int32_t ContentHeight = 0;
  int32_t Format = 0;
  int32_t Compression = -1;
  int32_t TexGen = 0;
  int32_t Source = 0;
  bool ClampS = false;
  bool ClampT = false;
};
