#pragma once
// Test support: a real GL context for tests that read GL state or pixels back.
//
// One hidden window, made through the platform layer with the game's pixel format, is shared by
// the whole test program. Every GLTest gets a fresh engine (EngineTest) and a KEXGL started on
// that window at 640 x 480, as the application starts it:
//
//   TEST_F(GLTest, ...) { GL().SetBlendMode(...); DrawQuad(...); EXPECT_EQ(ReadPixel(1, 1), ...); }
//
// Needs a display (the test command starts Xvfb when there is none).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/gl/gl_main.h"
#include "platform/platform_gl.h"
#include "support/engine_fixture.h"

namespace karom_test {

inline constexpr int32_t kGLTestWidth = 640;
inline constexpr int32_t kGLTestHeight = 480;

// The hidden window every GL test draws into; made on first use and kept until the program ends.
inline SDL_Window* SharedGLWindow() {
  static SDL_Window* window = [] {
    std::string error;
    if (!platform::InitVideo(error)) throw std::runtime_error("no display for GL tests: " + error);
    platform::SetGLPixelFormat(platform::GLPixelFormat{});
    SDL_Window* made = platform::CreateGLWindow("Karom GL tests", kGLTestWidth, kGLTestHeight, false);
    if (made == nullptr) throw std::runtime_error("cannot create the GL test window");
    return made;
  }();
  return window;
}

using Pixel = std::array<uint8_t, 4>;

class GLTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gl_ = new KEXGL(nullptr);
    gl_->StartUp(SharedGLWindow(), "View", false, 60, 32, kGLTestHeight, kGLTestWidth, 0, 0);
    // Flat drawing by default; tests of depth and culling switch them on themselves.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    ClearFrame();
  }
  void TearDown() override {
    delete gl_;
    gl_ = nullptr;
    EngineTest::TearDown();
  }

  KEXGL& GL() { return *gl_; }

  // Black colour, depth 1 and stencil 0 everywhere.
  static void ClearFrame() {
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  // Pixel units with the origin at the bottom-left corner, as glReadPixels counts them.
  static void UsePixelProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kGLTestWidth, 0, kGLTestHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }

  // A quad in pixel units, counter-clockwise (front-facing), with texture coordinates 0..s, 0..t.
  static void DrawQuad(float x1, float y1, float x2, float y2, float s = 1.0f, float t = 1.0f) {
    UsePixelProjection();
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x1, y1);
    glTexCoord2f(s, 0);
    glVertex2f(x2, y1);
    glTexCoord2f(s, t);
    glVertex2f(x2, y2);
    glTexCoord2f(0, t);
    glVertex2f(x1, y2);
    glEnd();
  }

  static Pixel ReadPixel(int32_t x, int32_t y) {
    Pixel pixel{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
  }

  static GLint Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
  }

 private:
  KEXGL* gl_ = nullptr;
};

}  // namespace karom_test
