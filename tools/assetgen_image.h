// Pictures of the asset generator: a Cairo canvas with glow helpers and writers for the four
// picture types the game reads (PNG, JPEG, uncompressed TGA, 24-bit BMP).
#pragma once

#include <cairo.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace assetgen {

struct Rgb {
  double r, g, b;
};

// One drawing surface (premultiplied ARGB, transparent at start) with its Cairo context.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Adds a Gaussian-like blur of `source` times `strength` to this canvas (colour and coverage).
  void AddGlow(const Canvas& source, double radius, double strength);
  // Adds `source` times `strength` without blurring.
  void Add(const Canvas& source, double strength);

  // Straight (not premultiplied) RGBA bytes, rows top first. Fully transparent pixels take the
  // colour of their nearest visible neighbours, so filtered edges do not darken.
  std::vector<unsigned char> StraightRgba() const;
  // RGB bytes of the picture composed over black, rows top first.
  std::vector<unsigned char> RgbOverBlack() const;

 private:
  int width_;
  int height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

enum class PictureType { PngAlpha, PngOpaque, Jpeg, Bmp, Tga24, Tga32 };

// Writes `canvas` as the texture `resource` ("textures\objects\ball") below `run_dir`: the file
// name is the resource name in lower case with "/" separators plus the type's extension.
// Sizes must be powers of two (the BMP path of the game uploads without padding).
void WritePicture(const std::filesystem::path& run_dir, const std::string& resource,
                  const Canvas& canvas, PictureType type);

// The native path of a resource name below `run_dir`, with `extension` appended.
std::filesystem::path ResourcePath(const std::filesystem::path& run_dir, const std::string& resource,
                                   const std::string& extension);

// Removes the files of `resource` in every type but `kept`: the game's loaders take the first type
// they find, so a file left from an older generator could shadow the new one.
void RemoveOtherTypes(const std::filesystem::path& run_dir, const std::string& resource,
                      std::initializer_list<const char*> types, const std::string& kept);

// Plain drawing helpers on a Cairo context.
void SetColor(cairo_t* cr, Rgb c, double alpha = 1.0);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
Rgb Mix(Rgb a, Rgb b, double t);

// The DejaVu fonts of the system, loaded from their files so that the result does not depend on
// the font configuration of the machine.
cairo_font_face_t* DejaVuFace(const std::string& file_name);

// The program's icon for Windows: the picture at 256 x 256 as PNG inside an icon file.
void WriteWindowsIcon(const std::filesystem::path& file, const Canvas& canvas);

}  // namespace assetgen
