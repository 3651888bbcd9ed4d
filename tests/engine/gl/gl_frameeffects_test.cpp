/*
 * Checks the GL engine's frame effects against a real context from the GLTest fixture:
 * render-to-texture targets and nested drawing into them, the stencil buffer's modes, vertical
 * sync, gamma ramps and the vertex buffer engine's entry points. Most tests draw quads with
 * DrawQuad and read the result back with ReadPixel, Integer or glGetTexImage, so they check what
 * GL holds rather than the objects' own fields. Where a feature depends on the driver, such as
 * framebuffer objects or swap control, the test skips or takes a narrower branch when the engine
 * or ExtensionSupported reports it absent.
 */
#include <GL/gl.h>
#include <GL/glext.h>
#include <array>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/gl/gl_gammacorrection.h"
#include "engine/gl/gl_rendertotexture.h"
#include "engine/gl/gl_stencilbuffer.h"
#include "engine/gl/gl_textureengine.h"
#include "engine/gl/gl_vertexbufferengine.h"
#include "engine/gl/gl_vsync.h"
#include "engine/gl/resource_image.h"
#include "engine/gl/resource_texture.h"
#include "support/gl_fixture.h"

namespace karom_test {
namespace {

using ::testing::Contains;
using ::testing::IsSupersetOf;

// With the fixture's 640 x 480 viewport, each side of the target rounds up to the next power of
// two: 640 becomes 1024 and 480 becomes 512.
TEST_F(GLTest, RenderTargetCoversTheViewportInPowersOfTwo) {
  GLRenderToTexture renderer(nullptr);
  KRTexture* target = nullptr;
  // CreateTarget takes the pointer by reference and fills it in, so the test starts it at nullptr
  // and asserts it was set.
  renderer.CreateTarget(target);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->Width, 1024);
  EXPECT_EQ(target->Height, 512);
  EXPECT_EQ(target->Format, kFormatRGBA);
  glBindTexture(GL_TEXTURE_2D, target->Name);
  GLint value = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &value);
  // The internal format is read back from GL itself, so a compressed format would show here even
  // if the KRTexture fields said RGBA.
  EXPECT_EQ(value, GL_RGBA) << "never compressed";
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
  EXPECT_EQ(value, GL_NEAREST);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
  EXPECT_EQ(value, GL_CLAMP_TO_EDGE);

  // A 1024 x 768 viewport gives 1024 x 1024: 1024 is already a power of two and stays, and 768
  // rounds up to 1024.
  GL().SetViewport(0, 0, 1024, 768);
  renderer.CreateTarget(target);  // replaces (and frees) the first target
  EXPECT_EQ(target->Width, 1024);
  EXPECT_EQ(target->Height, 1024);
}

// The lower half of the frame is red and the upper half green. Drawn back at 1024 x 512, one texel
// per pixel, the texture must show red at y 20 and green at y 460, so texture row 0 holds the
// bottom frame row and nothing is flipped.
TEST_F(GLTest, CopiedFrameReadsBackUpright) {
  GLRenderToTexture renderer(nullptr);
  KRTexture* target = nullptr;
  renderer.CreateTarget(target);
  glDisable(GL_TEXTURE_2D);
  glColor3f(1, 0, 0);
  DrawQuad(0, 0, 640, 240);  // lower half red
  glColor3f(0, 1, 0);
  DrawQuad(0, 240, 640, 480);  // upper half green
  renderer.CopyFrame(target);

  ClearFrame();
  GL().TextureEngine->BindSingle(target);
  glColor3f(1, 1, 1);
  // GL_REPLACE makes the texel colour replace the current colour, so the read-back pixels are the
  // copied texels unchanged.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  DrawQuad(0, 0, 1024, 512);  // the texture drawn back one texel per pixel
  EXPECT_EQ(ReadPixel(20, 20)[0], 255);
  EXPECT_EQ(ReadPixel(20, 20)[1], 0);
  EXPECT_EQ(ReadPixel(600, 460)[1], 255);
  EXPECT_EQ(ReadPixel(600, 460)[0], 0);
}

// Drawing into a target begun inside another returns to the outer one when it ends, and the outer one to
// the frame with the picture's viewport; a target drawn with its own stencil buffer keeps the stencil's
// effect (two overlapping additive quads lit once where they overlap).
TEST_F(GLTest, DrawingIntoTargetsNestsAndReturnsToTheTargetBefore) {
  GLRenderToTexture renderer(nullptr);
  // Both capabilities come from the renderer, and without them the nesting below cannot be tested
  // at all.
  if (!renderer.CanDrawIntoTextures() || !renderer.CanDrawWithStencil()) GTEST_SKIP() << "no framebuffer objects";
  KRTexture* outer = nullptr;
  KRTexture* inner = nullptr;
  renderer.CreateTarget(outer, 640, 480, false, true);
  renderer.CreateTarget(inner, 64, 64, false, true);
  GLStencilBuffer stencil(nullptr);
  stencil.StartUp();
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  // The second argument is given only for the outer target; the inner one is begun with the
  // default.
  renderer.BeginDrawing(outer, true);
  EXPECT_TRUE(renderer.Complete());
  glColor3f(0.25f, 0, 0);
  // Mode 1 passes where the stencil equals 0 and then increments it, so each pixel takes the
  // additive colour once: 0.25 x 255 gives about 64.
  stencil.Enable();
  stencil.Clear();
  stencil.SetMode(1);
  DrawQuad(0, 0, 200, 100);
  // Beginning the inner target while the outer is active is the nesting under test; EndDrawing
  // below must return to the outer target and not to the frame.
  renderer.BeginDrawing(inner);
  glColor3f(0, 1, 0);
  DrawQuad(0, 0, 640, 480);  // the viewport covers the inner target: all of it
  renderer.EndDrawing();
  glColor3f(0.25f, 0, 0);
  DrawQuad(100, 0, 300, 100);  // overlaps the first in x 100..200: into the outer target, lit once
  stencil.Disable();
  // Ending the outer target must restore the picture's 640 x 480 viewport, as checked next, and
  // not keep the 640 x 480 of the target by chance alone, which is why the blue quad and the frame
  // reads follow.
  renderer.EndDrawing();
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 480);
  glColor3f(0, 0, 1);
  DrawQuad(0, 0, 10, 10);  // into the frame again

  // Reads the whole level 0 image as RGBA bytes and picks one texel at offset (y x width + x) x 4.
  // For (150, 50) in the 640-wide outer target that is (50 x 640 + 150) x 4 = 128600.
  auto texel = [](const KRTexture& texture, int32_t x, int32_t y) {
    std::vector<uint8_t> texels(static_cast<size_t>(texture.Width) * texture.Height * 4);
    glBindTexture(GL_TEXTURE_2D, texture.Name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    const size_t at = (static_cast<size_t>(y) * texture.Width + x) * 4;
    return std::array<int, 3>{texels[at], texels[at + 1], texels[at + 2]};
  };
  // Both quads overlap at x 150, yet red is about 64 (0.25 x 255 = 63.75) and not 128, because the
  // stencil set there by the first quad failed the second.
  EXPECT_NEAR(texel(*outer, 150, 50)[0], 64, 1) << "the overlap is lit once";
  EXPECT_NEAR(texel(*outer, 250, 50)[0], 64, 1) << "the second quad went into the outer target";
  EXPECT_EQ(texel(*outer, 150, 50)[1], 0) << "the inner target's green stayed there";
  EXPECT_EQ(texel(*inner, 60, 60)[1], 255);
  // The blue 10 x 10 quad drawn after both EndDrawing calls must land in the frame at (5, 5).
  EXPECT_EQ(ReadPixel(5, 5)[2], 255) << "the frame is drawn into after the outer target ends";
  EXPECT_EQ(ReadPixel(150, 50)[0], 0) << "nothing of the targets reached the frame";
  // The test created both targets, so it deletes them itself.
  delete outer;
  delete inner;
}

// Runs the same two overlapping quads twice, once with stencil mode 1 and once without, so the
// overlap shows the difference: 64 against 2 x 64 = 128.
TEST_F(GLTest, StencilModeOneDrawsEveryPixelOnce) {
  GLStencilBuffer stencil(nullptr);
  stencil.StartUp();
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glColor3f(0.25f, 0, 0);
  stencil.Enable();
  stencil.Clear();
  // Clear comes before SetMode so that every pixel starts at stencil 0, which mode 1 needs in
  // order to draw each pixel the first time.
  stencil.SetMode(1);
  DrawQuad(0, 0, 200, 100);
  DrawQuad(100, 0, 300, 100);  // overlaps the first in x 100..200
  stencil.Disable();
  DrawQuad(0, 200, 200, 300);
  DrawQuad(100, 200, 300, 300);
  EXPECT_NEAR(ReadPixel(50, 50)[0], 64, 1);
  EXPECT_NEAR(ReadPixel(150, 50)[0], 64, 1) << "the overlap was drawn once";
  EXPECT_NEAR(ReadPixel(150, 250)[0], 128, 1) << "without the stencil it is drawn twice";
}

TEST_F(GLTest, StencilModesAndWrapping) {
  GLStencilBuffer stencil(nullptr);
  stencil.StartUp();
  // The table below expects the wrap operations, so the test cannot run without the extension.
  ASSERT_TRUE(stencil.WrapSupported);
  EXPECT_THAT(LogLines(), IsSupersetOf({"KEX GL: Extension \"GL_EXT_stencil_wrap\" initialized!",
                                        "KEX GL: Stencil Buffer initialized!"}));
  // One row per mode: the wrap setting given before the mode, then the stencil function,
  // reference, value mask and the three stencil operations GL must hold afterwards.
  struct Case {
    int32_t mode;
    bool wrap;
    GLenum function;
    GLint reference, mask;
    GLenum fail, depthFail, depthPass;
  };
  // Rows with wrap on expect the _WRAP_EXT increment or decrement; rows with wrap off expect plain
  // GL_INCR or GL_DECR for the same mode, as the mode 1 pair shows.
  const Case table[] = {
      {0, true, GL_ALWAYS, 1, 1, GL_KEEP, GL_KEEP, GL_REPLACE},
      {1, true, GL_EQUAL, 0, 1, GL_KEEP, GL_KEEP, GL_INCR_WRAP_EXT},
      {1, false, GL_EQUAL, 0, 1, GL_KEEP, GL_KEEP, GL_INCR},
      {3, true, GL_NOTEQUAL, 0, 255, GL_KEEP, GL_KEEP, GL_KEEP},
      {4, true, GL_ALWAYS, 0, 255, GL_KEEP, GL_INCR_WRAP_EXT, GL_KEEP},
      {5, false, GL_ALWAYS, 0, 255, GL_KEEP, GL_DECR, GL_KEEP},
      {7, true, GL_ALWAYS, 0, 255, GL_KEEP, GL_KEEP, GL_DECR_WRAP_EXT},
      {8, true, GL_ALWAYS, 0, 255, GL_KEEP, GL_KEEP, GL_DECR_WRAP_EXT},  // unknown: unchanged
  };
  // The order of the rows matters: mode 8 is expected to leave GL as mode 7 set it, so its row
  // repeats mode 7's values.
  for (const Case& c : table) {
    SCOPED_TRACE(c.mode);
    stencil.SetUseWrap(c.wrap);
    stencil.SetMode(c.mode);
    EXPECT_EQ(Integer(GL_STENCIL_FUNC), static_cast<GLint>(c.function));
    EXPECT_EQ(Integer(GL_STENCIL_REF), c.reference);
    EXPECT_EQ(Integer(GL_STENCIL_VALUE_MASK), c.mask);
    EXPECT_EQ(Integer(GL_STENCIL_FAIL), static_cast<GLint>(c.fail));
    EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_FAIL), static_cast<GLint>(c.depthFail));
    EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_PASS), static_cast<GLint>(c.depthPass));
  }
}

TEST_F(GLTest, VSyncFollowsTheSettingWhereSwapControlExists) {
  GLVSync vsync(nullptr);
  // Starts with vertical sync off, so VSyncOn must be false whether or not swap control exists.
  vsync.StartUpWith(false);
  const auto log = LogLines();
  EXPECT_THAT(log, Contains("KEX GL: VSync initialized!"));
  EXPECT_FALSE(vsync.VSyncOn);
  // Without the swap control extension, the test only checks that the failure is logged and that
  // SetVSync leaves VSyncOn false.
  if (!ExtensionSupported("WGL_EXT_swap_control")) {
    // A virtual frame buffer has no swap control: reported once, and switching does nothing.
    EXPECT_FALSE(vsync.Supported);
    EXPECT_THAT(log, Contains("  ERROR: KEX_GL: VSync not supported!"));
    vsync.SetVSync(true);
    EXPECT_FALSE(vsync.VSyncOn);
    return;
  }
  ASSERT_TRUE(vsync.Supported);
  // A swap interval of 0 is the driver-side sign that StartUpWith(false) turned waiting off.
  EXPECT_EQ(platform::GetSwapInterval(), 0);
  EXPECT_THAT(log, Contains("KEX GL: Extension \"WGL_EXT_swap_control\" initialized!"));
  // Exactly one of the two default lines is logged, whichever the setting was.
  EXPECT_EQ(std::count(log.begin(), log.end(), "KEX GL: VSync is enabled by default") +
                std::count(log.begin(), log.end(), "KEX GL: VSync is disabled by default"),
            1);
  // SetVSync(true) must reach the driver as a swap interval of 1.
  vsync.SetVSync(true);
  EXPECT_EQ(platform::GetSwapInterval(), 1);
}

// The ramp is read as 256-entry blocks, so the identity check covers the first and third blocks
// and the gamma 2 check the first and second.
TEST(GammaRamp, FollowsThePowerOfOneOverGamma) {
  const GLGammaCorrection::TRamp identity = GLGammaCorrection::MakeRamp(1.0f);
  const GLGammaCorrection::TRamp brighter = GLGammaCorrection::MakeRamp(2.0f);
  // With gamma 1 each entry equals its index: 0 maps to 0 and 255 to 255.
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(identity[i], i);
    ASSERT_EQ(identity[512 + i], i);
  }
  // Gamma 2 raises to the power 1/2: 255 x (64 / 255)^0.5 is about 127.7, so entry 64 holds 128,
  // and entry 255 stays 255.
  EXPECT_EQ(brighter[64], 128);
  EXPECT_EQ(brighter[256 + 64], 128);
  EXPECT_EQ(brighter[255], 255);
  // Gamma 0 would give an exponent of 1/0; entry 128 is expected to be 0.
  EXPECT_EQ(GLGammaCorrection::MakeRamp(0.0f)[128], 0) << "a gamma of 0 clamps instead of overflowing";
}

TEST_F(GLTest, GammaCorrectionStartsWithoutADeviceRamp) {
  GLGammaCorrection gamma(nullptr);
  gamma.StartUpWith(2.0f);
  EXPECT_THAT(LogLines(), Contains("KEX GL: Gamma Correction initialized!"));
  // CurrentRamp after StartUpWith(2.0f) holds the same values as MakeRamp(2.0f), 128 at entry 64.
  EXPECT_EQ(gamma.CurrentRamp[64], 128);
}

TEST_F(GLTest, VertexBufferEngineFetchesItsEntryPoints) {
  GLVertexBufferEngine& engine = *GL().VertexBufferEngine;
  // The entry points are checked only when the engine reports support.
  ASSERT_TRUE(engine.Supported);
  // Each function pointer is cast to const void* so that all five, of different types, fit in one
  // initializer list.
  for (const void* entry : {reinterpret_cast<const void*>(engine.glClientActiveTextureARB),
                            reinterpret_cast<const void*>(engine.glBindBufferARB),
                            reinterpret_cast<const void*>(engine.glMapBufferARB),
                            reinterpret_cast<const void*>(engine.glUnmapBufferARB),
                            reinterpret_cast<const void*>(engine.glGetBufferParameterivARB)}) {
    EXPECT_NE(entry, nullptr);
  }
}

}  // namespace
}  // namespace karom_test
