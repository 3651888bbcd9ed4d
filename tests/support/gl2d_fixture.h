#pragma once
// Test support for 2D drawing: a hidden 640 x 480 window with the GL subsystem started on it,
// pixel read-back in virtual-screen coordinates, PNG writing for fixtures and screenshots.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/gl/gl_main.h"
#include "engine/gl/gl_textureengine.h"
#include "platform/platform_gl.h"
#include "tests/support/engine_fixture.h"
#include "tools/picture_diff/picture_difference.h"

namespace karom_test {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Pictures as rows of RGBA pixels, the top row first.
struct Picture {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Pixels;

  Picture() = default;
  Picture(int32_t width, int32_t height, const std::function<Rgba(int32_t, int32_t)>& pixel)
      : Width(width), Height(height), Pixels(static_cast<size_t>(width) * height * 4) {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const Rgba p = pixel(x, y);
        uint8_t* out = &Pixels[(static_cast<size_t>(y) * width + x) * 4];
        out[0] = p.r;
        out[1] = p.g;
        out[2] = p.b;
        out[3] = p.a;
      }
    }
  }
  Rgba At(int32_t x, int32_t y) const {
    const uint8_t* p = &Pixels[(static_cast<size_t>(y) * Width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

inline bool WritePNG(const std::string& path, const Picture& picture) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, picture.Width, picture.Height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < picture.Height; ++y) {
    png_write_row(png, const_cast<png_bytep>(&picture.Pixels[static_cast<size_t>(y) * picture.Width * 4]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return true;
}

// Reads an 8-bit RGB or RGBA PNG; false when the file is missing or of another kind.
inline bool ReadPNG(const std::string& path, Picture& picture) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  const png_byte type = png_get_color_type(png, info);
  if (png_get_bit_depth(png, info) != 8 || (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_RGBA)) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  if (type == PNG_COLOR_TYPE_RGB) png_set_filler(png, 255, PNG_FILLER_AFTER);
  picture.Width = static_cast<int32_t>(png_get_image_width(png, info));
  picture.Height = static_cast<int32_t>(png_get_image_height(png, info));
  picture.Pixels.assign(static_cast<size_t>(picture.Width) * picture.Height * 4, 0);
  for (int32_t y = 0; y < picture.Height; ++y) {
    png_read_row(png, &picture.Pixels[static_cast<size_t>(y) * picture.Width * 4], nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

using PictureDifference = TPictureDifference;

inline PictureDifference Compare(const Picture& a, const Picture& b) {
  return ComparePixels(a.Pixels.data(), b.Pixels.data(), std::min(a.Pixels.size(), b.Pixels.size()) / 4);
}

// A hidden window with KEXGL started on it, 640 x 480 pixels so that one virtual unit is one pixel.
// The GL object is created with the given parent (the application layer, or none).
class GLSurface {
 public:
  static constexpr int32_t kWidth = 640;
  static constexpr int32_t kHeight = 480;

  explicit GLSurface(KEXGL* gl) : gl_(gl) {
    std::string error;
    if (!platform::InitVideo(error)) throw std::runtime_error("no display: " + error);
    platform::SetGLPixelFormat({});
    window_ = platform::CreateGLWindow("Karom test", kWidth, kHeight, false);
    if (window_ == nullptr) throw std::runtime_error("cannot create a GL window");
    gl_->StartUp(window_, "View", false, 60, 32, kHeight, kWidth, 0, 0);
    // Compressed textures blur colours by a few units; tests read exact colours back.
    gl_->TextureEngine->UseCompression = false;
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    Clear();
  }
  ~GLSurface() {
    gl_->DeleteAllRenderingContexts();
    platform::DestroyGLWindow(window_);
  }
  GLSurface(const GLSurface&) = delete;
  GLSurface& operator=(const GLSurface&) = delete;

  void Clear(float r = 0, float g = 0, float b = 0) {
    glClearColor(r, g, b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  // The pixel at a point of the virtual screen (origin top-left, y down).
  Rgba At(int32_t x, int32_t y) const {
    Rgba p;
    glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
    return p;
  }
  Picture Frame() const {
    std::vector<uint8_t> rows(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    return Picture(kWidth, kHeight, [&](int32_t x, int32_t y) {
      const uint8_t* p = &rows[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4];
      return Rgba{p[0], p[1], p[2], 255};
    });
  }
  // Saves the frame as build/screenshots/<name>.png for a person to look at.
  void SaveScreenshot(const std::string& name) const {
    WritePNG(std::string(KAROM_BUILD_DIR) + "/screenshots/" + name + ".png", Frame());
  }

 private:
  KEXGL* gl_;
  SDL_Window* window_ = nullptr;
};

inline int Brightness(const Rgba& p) { return (p.r + p.g + p.b) / 3; }

}  // namespace karom_test
