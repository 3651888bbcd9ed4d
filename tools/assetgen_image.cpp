/*
 * Turns Cairo drawings into texture files for the game. Canvas owns an ARGB32 surface and its
 * context; Add and AddGlow read both canvases into premultiplied float buffers, optionally blur
 * the source with repeated box passes, sum them and write the result back. WritePicture rejects
 * sizes that are not powers of two, removes files of the same resource in other picture types, and
 * hands the canvas to a PNG, JPEG, BMP or TGA writer. Those writers take bytes either as straight
 * RGBA, with colour bled into transparent pixels, or as RGB composed over black. Small helpers map
 * resource names to paths, build paths and colours, cache DejaVu font faces, and pack a Windows
 * icon.
 */
#include "assetgen_image.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <cstdio>  // before jpeglib.h, which needs FILE and size_t
#include <jpeglib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <stdexcept>

namespace assetgen {

namespace {

// Also rejects 1 and 2; n & (n - 1) clears the lowest set bit, so it is zero only for a single
// bit: 128 & 127 = 0, but 96 & 95 = 64.
bool IsPowerOfTwo(int n) { return n >= 4 && (n & (n - 1)) == 0; }

// Premultiplied RGBA floats of a canvas, 0 … 1.
std::vector<float> ToFloats(cairo_surface_t* surface, int width, int height) {
  // Flushing makes pending Cairo drawing reach the memory that is read directly below.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<float> out(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    // Rows are addressed by stride, which may be more than width x 4; ARGB32 pixels are
    // native-endian words with alpha in the top byte, so reading whole words makes the shifts
    // correct on either byte order.
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      float* o = &out[(static_cast<size_t>(y) * width + x) * 4];
      o[0] = ((p >> 16) & 0xff) / 255.0f;
      o[1] = ((p >> 8) & 0xff) / 255.0f;
      o[2] = (p & 0xff) / 255.0f;
      o[3] = (p >> 24) / 255.0f;
    }
  }
  return out;
}

void FromFloats(const std::vector<float>& in, cairo_surface_t* surface, int width, int height) {
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  auto to_byte = [](float v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const float* p = &in[(static_cast<size_t>(y) * width + x) * 4];
      const float a = std::min(p[3], 1.0f);
      // Keep the premultiplied invariant colour <= coverage after additions.
      row[x] = (to_byte(a) << 24) | (to_byte(std::min(p[0], a)) << 16) |
               (to_byte(std::min(p[1], a)) << 8) | to_byte(std::min(p[2], a));
    }
  }
  // Tells Cairo that its memory was changed outside its own calls, which is needed before the
  // surface is drawn on or read through Cairo again.
  cairo_surface_mark_dirty(surface);
}

// One box pass of `radius` along rows (step 4 floats) or columns, treating outside as empty.
void BoxPass(std::vector<float>& buf, int width, int height, int radius, bool along_rows) {
  const int lines = along_rows ? height : width;
  const int length = along_rows ? width : height;
  const size_t step = along_rows ? 4 : static_cast<size_t>(width) * 4;
  // Each line is copied out first, so the running sums read the original values while `buf` is
  // being overwritten.
  std::vector<float> line(static_cast<size_t>(length) * 4);
  // The divisor is always 2r + 1, even at the edges, where the missing neighbours count as zero,
  // so edges fade toward transparent.
  const float norm = 1.0f / (2 * radius + 1);
  for (int l = 0; l < lines; ++l) {
    const size_t base = along_rows ? static_cast<size_t>(l) * width * 4 : static_cast<size_t>(l) * 4;
    for (int i = 0; i < length; ++i)
      for (int c = 0; c < 4; ++c) line[i * 4 + c] = buf[base + i * step + c];
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      // Seeds the window for position 0 with elements 0 … radius. With radius 2 the sum is
      // line[0..2]; after writing, element 3 is added, and element -2 is not there to remove, so
      // position 1 sums 0 … 3; at position 2, element 5 comes in and element 0 goes out, so
      // position 3 sums 1 … 5.
      for (int i = 0; i <= radius && i < length; ++i) sum += line[i * 4 + c];
      for (int i = 0; i < length; ++i) {
        buf[base + i * step + c] = sum * norm;
        const int add = i + radius + 1;
        const int remove = i - radius;
        if (add < length) sum += line[add * 4 + c];
        if (remove >= 0) sum -= line[remove * 4 + c];
      }
    }
  }
}

void Blur(std::vector<float>& buf, int width, int height, double radius) {
  // Three box passes approximate a Gaussian of standard deviation `radius`.
  const int box = std::max(1, static_cast<int>(std::lround(radius * 0.8)));
  for (int pass = 0; pass < 3; ++pass) {
    BoxPass(buf, width, height, box, true);
    BoxPass(buf, width, height, box, false);
  }
}

void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream state is checked after the write, so either a failed open or a failed write throws.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Little-endian, low byte first; through PutLe32, 0x12345678 becomes 78 56 34 12.
void PutLe16(std::vector<unsigned char>& out, unsigned v) {
  out.push_back(v & 0xff);
  out.push_back((v >> 8) & 0xff);
}

void PutLe32(std::vector<unsigned char>& out, uint32_t v) {
  PutLe16(out, v & 0xffff);
  PutLe16(out, v >> 16);
}

void WritePng(const std::filesystem::path& path, const Canvas& canvas, bool alpha) {
  const std::vector<unsigned char> pixels = alpha ? canvas.StraightRgba() : canvas.RgbOverBlack();
  const int channels = alpha ? 4 : 3;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here when it fails; this branch releases the structures, closes the file and
  // throws. It must run after the structures exist and before any call that can fail.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw std::runtime_error("PNG encoding failed for " + path.string());
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, canvas.width(), canvas.height(), 8,
               alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < canvas.height(); ++y)
    png_write_row(png, pixels.data() + static_cast<size_t>(y) * canvas.width() * channels);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

void WriteJpeg(const std::filesystem::path& path, const Canvas& canvas) {
  std::vector<unsigned char> pixels = canvas.RgbOverBlack();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path.string());
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // With libjpeg's standard error manager, a failure ends the process rather than returning here.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = canvas.width();
  info.image_height = canvas.height();
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // Set after jpeg_set_defaults, which would otherwise reset these fields.
  jpeg_set_quality(&info, 94, TRUE);
  // Full-resolution colour: thin neon lines would bleed with subsampled chroma.
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  info.optimize_coding = TRUE;
  jpeg_start_compress(&info, TRUE);
  // next_scanline advances with each row written, so each pass hands over the next top-first row
  // of width x 3 bytes.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = pixels.data() + static_cast<size_t>(info.next_scanline) * canvas.width() * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

// 24-bit uncompressed BMP, rows bottom first as the format stores them.
void WriteBmp(const std::filesystem::path& path, const Canvas& canvas) {
  const std::vector<unsigned char> rgb = canvas.RgbOverBlack();
  const int w = canvas.width();
  const int h = canvas.height();
  // Rows are padded to a multiple of 4 bytes: width 128 gives 384 bytes, and width 5 would give 15
  // rounded up to 16.
  const uint32_t row_bytes = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  const uint32_t image_bytes = row_bytes * h;
  std::vector<unsigned char> out;
  out.push_back('B');
  out.push_back('M');
  // File header (total size, reserved 0, pixel offset 54 = 14 + 40), then the 40-byte info header:
  // width, a positive height meaning bottom-up rows, 1 plane, 24 bits, no compression, image size,
  // 2835 pixels per metre, and no palette.
  PutLe32(out, 54 + image_bytes);
  PutLe32(out, 0);
  PutLe32(out, 54);
  PutLe32(out, 40);
  PutLe32(out, w);
  PutLe32(out, h);
  PutLe16(out, 1);
  PutLe16(out, 24);
  PutLe32(out, 0);
  PutLe32(out, image_bytes);
  PutLe32(out, 2835);
  PutLe32(out, 2835);
  PutLe32(out, 0);
  PutLe32(out, 0);
  for (int y = h - 1; y >= 0; --y) {
    const unsigned char* row = rgb.data() + static_cast<size_t>(y) * w * 3;
    for (int x = 0; x < w; ++x) {
      // BMP pixels are stored blue, green, red.
      out.push_back(row[x * 3 + 2]);
      out.push_back(row[x * 3 + 1]);
      out.push_back(row[x * 3]);
    }
    for (uint32_t pad = w * 3; pad < row_bytes; ++pad) out.push_back(0);
  }
  WriteBytes(path, out);
}

// Uncompressed true-colour TGA. Rows are stored top first and the descriptor says so; the
// game's reader ignores the origin bit and flips the rows itself, like every other picture path.
void WriteTga(const std::filesystem::path& path, const Canvas& canvas, bool alpha) {
  const std::vector<unsigned char> pixels = alpha ? canvas.StraightRgba() : canvas.RgbOverBlack();
  const int channels = alpha ? 4 : 3;
  // Twelve header bytes: no ID, no colour map, image type 2 (uncompressed true colour), then zero
  // colour-map and origin fields.
  std::vector<unsigned char> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  PutLe16(out, canvas.width());
  PutLe16(out, canvas.height());
  out.push_back(alpha ? 32 : 24);
  // 8 alpha bits for 32-bit pictures; 0x20 marks a top-left origin.
  out.push_back((alpha ? 8 : 0) | 0x20);
  for (size_t i = 0; i < pixels.size(); i += channels) {
    out.push_back(pixels[i + 2]);
    out.push_back(pixels[i + 1]);
    out.push_back(pixels[i]);
    if (alpha) out.push_back(pixels[i + 3]);
  }
  WriteBytes(path, out);
}

}  // namespace

// The context holds the surface for drawing; the destructor releases the context before the
// surface.
Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// `source` must have this canvas's size: its buffer is blurred with this canvas's width and height
// and then summed element by element. The source canvas itself is left unchanged.
void Canvas::AddGlow(const Canvas& source, double radius, double strength) {
  std::vector<float> glow = ToFloats(source.surface_, source.width_, source.height_);
  Blur(glow, width_, height_, radius);
  std::vector<float> mine = ToFloats(surface_, width_, height_);
  for (size_t i = 0; i < mine.size(); ++i) mine[i] += glow[i] * static_cast<float>(strength);
  FromFloats(mine, surface_, width_, height_);
}

void Canvas::Add(const Canvas& source, double strength) {
  std::vector<float> other = ToFloats(source.surface_, source.width_, source.height_);
  std::vector<float> mine = ToFloats(surface_, width_, height_);
  for (size_t i = 0; i < mine.size(); ++i) mine[i] += other[i] * static_cast<float>(strength);
  FromFloats(mine, surface_, width_, height_);
}

// Colours are divided by alpha, capped at 1, to undo premultiplication; fully transparent pixels
// start unknown and black.
std::vector<unsigned char> Canvas::StraightRgba() const {
  const std::vector<float> p = ToFloats(surface_, width_, height_);
  const size_t count = static_cast<size_t>(width_) * height_;
  std::vector<float> rgb(count * 3, 0.0f);
  std::vector<char> known(count, 0);
  for (size_t i = 0; i < count; ++i) {
    const float a = p[i * 4 + 3];
    if (a <= 0.0f) continue;
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = std::min(1.0f, p[i * 4 + c] / a);
    known[i] = 1;
  }
  // Spread colours into the transparent area ring by ring.
  for (int ring = 0; ring < 24; ++ring) {
    // Pixels filled in this ring are recorded in `next`, so they do not feed their neighbours
    // until the next ring, and the colour grows one pixel per ring. Each unknown pixel takes the
    // average of its known 8-neighbours; the loop stops early when a ring changes nothing, and
    // pixels more than 24 steps away stay black.
    std::vector<char> next = known;
    bool changed = false;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const size_t i = static_cast<size_t>(y) * width_ + x;
        if (known[i]) continue;
        float sum[3] = {0, 0, 0};
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
            const size_t j = static_cast<size_t>(ny) * width_ + nx;
            if (!known[j]) continue;
            for (int c = 0; c < 3; ++c) sum[c] += rgb[j * 3 + c];
            ++n;
          }
        }
        if (n == 0) continue;
        for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = sum[c] / n;
        next[i] = 1;
        changed = true;
      }
    }
    known.swap(next);
    if (!changed) break;
  }
  std::vector<unsigned char> out(count * 4);
  for (size_t i = 0; i < count; ++i) {
    for (int c = 0; c < 3; ++c) out[i * 4 + c] = static_cast<unsigned char>(std::lround(rgb[i * 3 + c] * 255.0f));
    // Alpha comes from the original coverage, so the spread colours only show where filtering
    // mixes in transparent texels.
    out[i * 4 + 3] = static_cast<unsigned char>(std::lround(std::clamp(p[i * 4 + 3], 0.0f, 1.0f) * 255.0f));
  }
  return out;
}

// A premultiplied colour is already that colour composed over black, so the colours are only
// clamped and scaled, and alpha is dropped.
std::vector<unsigned char> Canvas::RgbOverBlack() const {
  const std::vector<float> p = ToFloats(surface_, width_, height_);
  const size_t count = static_cast<size_t>(width_) * height_;
  std::vector<unsigned char> out(count * 3);
  for (size_t i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c)
      out[i * 3 + c] = static_cast<unsigned char>(std::lround(std::clamp(p[i * 4 + c], 0.0f, 1.0f) * 255.0f));
  return out;
}

std::filesystem::path ResourcePath(const std::filesystem::path& run_dir, const std::string& resource,
                                   const std::string& extension) {
  std::string relative;
  // "textures\fonts\emulator" with "txt" becomes run_dir/textures/fonts/emulator.txt.
  for (char ch : resource) relative += ch == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return run_dir / (relative + "." + extension);
}

void RemoveOtherTypes(const std::filesystem::path& run_dir, const std::string& resource,
                      std::initializer_list<const char*> types, const std::string& kept) {
  // std::filesystem::remove returns false for a file that does not exist, so missing types are not
  // an error.
  for (const char* type : types)
    if (kept != type) std::filesystem::remove(ResourcePath(run_dir, resource, type));
}

void WritePicture(const std::filesystem::path& run_dir, const std::string& resource,
                  const Canvas& canvas, PictureType type) {
  // Checked before any directory or file is touched.
  if (!IsPowerOfTwo(canvas.width()) || !IsPowerOfTwo(canvas.height()))
    throw std::runtime_error(resource + ": picture sizes must be powers of two");
  static const std::map<PictureType, std::string> extensions = {
      {PictureType::PngAlpha, "png"}, {PictureType::PngOpaque, "png"}, {PictureType::Jpeg, "jpg"},
      {PictureType::Bmp, "bmp"},      {PictureType::Tga24, "tga"},     {PictureType::Tga32, "tga"}};
  const std::filesystem::path path = ResourcePath(run_dir, resource, extensions.at(type));
  std::filesystem::create_directories(path.parent_path());
  // PngAlpha and PngOpaque share "png", and the TGA types share "tga", so the file being written
  // is never among those removed.
  RemoveOtherTypes(run_dir, resource, {"bmp", "jpg", "png", "tga"}, extensions.at(type));
  switch (type) {
    case PictureType::PngAlpha: WritePng(path, canvas, true); break;
    case PictureType::PngOpaque: WritePng(path, canvas, false); break;
    case PictureType::Jpeg: WriteJpeg(path, canvas); break;
    case PictureType::Bmp: WriteBmp(path, canvas); break;
    case PictureType::Tga24: WriteTga(path, canvas, false); break;
    case PictureType::Tga32: WriteTga(path, canvas, true); break;
  }
}

void SetColor(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Four quarter arcs, clockwise from the top-right corner; each cairo_arc draws a line from the
// current point to its start, and these lines form the straight edges.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Linear blend: t = 0 gives a, t = 1 gives b, and Mix(kViolet, kNight, 0.55) lies 55 % of the way
// to night.
Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

cairo_font_face_t* DejaVuFace(const std::string& file_name) {
  // The FreeType library and the faces are created on first use and kept in these statics, so each
  // file is opened once per run and the returned face is shared by every caller.
  static FT_Library library = nullptr;
  static std::map<std::string, cairo_font_face_t*> faces;
  if (!library && FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType did not start");
  auto found = faces.find(file_name);
  if (found != faces.end()) return found->second;
  const std::string path = "/usr/share/fonts/truetype/dejavu/" + file_name;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
    throw std::runtime_error("font " + path + " not found (package fonts-dejavu-core)");
  cairo_font_face_t* cairo_face = cairo_ft_font_face_create_for_ft_face(face, 0);
  faces[file_name] = cairo_face;
  return cairo_face;
}

void WriteWindowsIcon(const std::filesystem::path& file, const Canvas& canvas) {
  constexpr int kSize = 256;
  cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(small);
  // Scales any canvas to 256 x 256; a 512-pixel canvas gets a factor of 0.5 on each axis.
  cairo_scale(cr, static_cast<double>(kSize) / canvas.width(), static_cast<double>(kSize) / canvas.height());
  cairo_set_source_surface(cr, canvas.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::vector<unsigned char> png;
  // The PNG is encoded into memory: the callback appends each chunk to the vector passed as its
  // closure.
  cairo_surface_write_to_png_stream(
      small,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
        bytes->insert(bytes->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(small);
  // An icon file of one image: the header (reserved 0, type 1, one image), the image's entry (a size
  // of 0 means 256; no palette; 1 plane; 32 bits; the byte count and offset of its PNG), the PNG.
  auto le16 = [](std::vector<unsigned char>& out, unsigned v) {
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>(v >> 8));
  };
  auto le32 = [&](std::vector<unsigned char>& out, uint32_t v) {
    le16(out, v & 0xffff);
    le16(out, v >> 16);
  };
  std::vector<unsigned char> icon;
  le16(icon, 0);
  le16(icon, 1);
  le16(icon, 1);
  icon.insert(icon.end(), {0, 0, 0, 0});
  le16(icon, 1);
  le16(icon, 32);
  le32(icon, static_cast<uint32_t>(png.size()));
  // The PNG starts right after the 6-byte header and the single 16-byte entry, at offset 22.
  le32(icon, 6 + 16);
  icon.insert(icon.end(), png.begin(), png.end());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace assetgen
