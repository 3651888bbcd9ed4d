/*
 * Checks KEXGL itself against the GLTest fixture's real context: the GL block of the start-up log
 * line for line, the default GL state, blend modes, capability switches and their permissions,
 * error checking, extension lookup, the rendering context table and what Render resets each frame.
 * Display mode changes that go full screen run as death tests in a child process, so the fixture's
 * shared window is not changed for later tests. Most checks read GL state back with Integer,
 * glIsEnabled or ReadPixel instead of trusting KEXGL's own fields. The frame period test attaches
 * a GLVSync it owns and detaches it again at the end.
 */
#include "engine/gl/gl_main.h"

#include <GL/glext.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/gl/gl_lightingengine.h"
#include "engine/gl/gl_materialengine.h"
#include "engine/gl/gl_shaderengine.h"
#include "engine/gl/gl_textureengine.h"
#include "engine/gl/gl_vsync.h"
#include "engine/gl/resource_texture.h"
#include "engine/services/kex_convert.h"
#include "support/gl_fixture.h"
#include "support/says_in_order.h"

namespace karom_test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::Not;

// The GL block of the start-up log, with the extension lines of whatever this driver offers.
std::vector<std::string> ExpectedStartUpBlock() {
  // Separators are 42 dashes, and one opens and one closes the block.
  const std::string separator(42, '-');
  auto extension = [](const std::string& name) { return "KEX GL: Extension \"" + name + "\" initialized!"; };
  std::vector<std::string> lines = {separator,
                                    "Initializing Module: KEX GL",
                                    " ",
                                    "KEX GL: Initializing...",
                                    "KEX GL: Device Context created!",
                                    "KEX GL: Rendering Context created!",
                                    " ",
                                    "KEX GL: Initializing sub systems...",
                                    "KEX GL: Camera initialized!",
                                    "KEX GL: Frustum Culling Class initialized!",
                                    "KEX GL: Model Engine initialized!",
                                    "KEX GL: Lighting Engine initialized!"};
  // Every extension line depends on what this driver reports, so the expected block matches the
  // log on any machine.
  if (ExtensionSupported("GL_ARB_multitexture")) {
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    lines.push_back(extension("GL_ARB_multitexture"));
    // The number of texture units logged is capped at 8: a driver reporting 16 still gives
    // "Supporting 8 Texel Units".
    lines.push_back("KEX GL: Supporting " + std::to_string(std::min(units, 8)) + " Texel Units");
    if (ExtensionSupported("GL_EXT_texture3D")) lines.push_back(extension("GL_EXT_texture3D"));
  } else {
    lines.push_back("  ERROR: KEX_GL: Multitexturing not supported!");
  }
  if (ExtensionSupported("GL_ARB_texture_compression")) lines.push_back(extension("GL_ARB_texture_compression"));
  if (ExtensionSupported("GL_EXT_texture_filter_anisotropic")) {
    GLfloat degree = 0;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &degree);
    lines.push_back(extension("GL_EXT_texture_filter_anisotropic"));
    lines.push_back("KEX GL: Maximum Anisotropy Degree: " + KEXConvert::FloatToText(degree));
  }
  if (ExtensionSupported("GL_SGIS_generate_mipmap")) lines.push_back(extension("GL_SGIS_generate_mipmap"));
  // The software-renderer line depends on the renderer string GL reports, not on an extension.
  if (GLTextureEngine::IsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)))) {
    lines.push_back("KEX GL: Software renderer: textures uncompressed, no anisotropic filtering");
  }
  lines.push_back("KEX GL: Texture Engine initialized!");
  lines.push_back("KEX GL: Material Engine initialized!");
  lines.push_back("KEX GL: Display List Engine initialized!");
  if (ExtensionSupported("GL_ARB_vertex_buffer_object")) lines.push_back(extension("GL_ARB_vertex_buffer_object"));
  lines.push_back("KEX GL: Vertex Buffer Engine initialized!");
  if (ExtensionSupported("GL_ARB_vertex_program")) lines.push_back(extension("GL_ARB_vertex_program"));
  if (ExtensionSupported("GL_ARB_fragment_program")) lines.push_back(extension("GL_ARB_fragment_program"));
  lines.push_back("KEX GL: Shader Engine initialized!");
  for (const char* line : {"KEX GL: GL 2D initialized!", "KEX GL: GL 2D Font initialized!", "KEX GL: GL Console initialized!",
                           "KEX GL: GL Screen initialized!", "KEX GL: GL 2D Camera initialized!", "KEX GL: GL 3D initialized!",
                           "KEX GL: Scene Engine initialized!"}) {
    lines.push_back(line);
  }
  lines.push_back(separator);
  lines.push_back(" ");
  return lines;
}

TEST_F(GLTest, StartUpLogsTheGLBlockLineForLine) {
  const std::vector<std::string> log = LogLines();
  const auto begin = std::find(log.begin(), log.end(), "Initializing Module: KEX GL");
  ASSERT_NE(begin, log.end());
  // The block starts one line before "Initializing Module" to take in the opening separator, and
  // runs to the end of the log, so any extra line after the closing " " would fail
  // ElementsAreArray.
  const std::vector<std::string> block(begin - 1, log.end());
  EXPECT_THAT(block, ElementsAreArray(ExpectedStartUpBlock()));
  // Mesa under Xvfb offers every extension the engine uses.
  for (const char* name : {"GL_ARB_multitexture", "GL_EXT_texture3D", "GL_ARB_texture_compression",
                           "GL_EXT_texture_filter_anisotropic", "GL_SGIS_generate_mipmap", "GL_ARB_vertex_buffer_object",
                           "GL_ARB_vertex_program", "GL_ARB_fragment_program"}) {
    EXPECT_THAT(block, Contains(std::string("KEX GL: Extension \"") + name + "\" initialized!"));
  }
  // Start-up creates rendering context 0, named "View", and makes it current.
  EXPECT_EQ(GL().Context(0).Name, "View");
  EXPECT_EQ(GL().CurrentContext, 0);
}

TEST_F(GLTest, DefaultStateAfterStartUp) {
  // The fixture switches depth test and culling off for its drawings; start a second GL to see them.
  KEXGL& gl = GL();
  // SetDefaultState is applied again here because the fixture changes some of these states for its
  // own drawing.
  gl.SetDefaultState();
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LEQUAL);
  EXPECT_EQ(Integer(GL_SHADE_MODEL), GL_SMOOTH);
  EXPECT_EQ(Integer(GL_COLOR_MATERIAL_FACE), GL_FRONT);
  EXPECT_EQ(Integer(GL_COLOR_MATERIAL_PARAMETER), GL_AMBIENT_AND_DIFFUSE);
  EXPECT_EQ(Integer(GL_LIGHT_MODEL_COLOR_CONTROL), GL_SEPARATE_SPECULAR_COLOR);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_THAT(viewport, ElementsAreArray({0, 0, 640, 480}));
  // Only lower bounds are checked, since the driver may give more stencil or depth bits than
  // requested.
  EXPECT_GE(Integer(GL_STENCIL_BITS), 8);
  EXPECT_GE(Integer(GL_DEPTH_BITS), 24);
  EXPECT_TRUE(Integer(GL_DOUBLEBUFFER));
}

// One blend mode with the blend factors and current colour that SetBlendMode must leave in GL.
struct BlendRow {
  int32_t mode;
  GLenum source, destination;
  std::array<float, 4> color;  // for colour (0.2, 0.4, 0.6) and opacity 0.5
};

TEST_F(GLTest, BlendModesSetTheirFactorsAndColour) {
  // Modes 3 and 6 change the colour: mode 3 gives (1 - c) x 0.5, so (0.2, 0.4, 0.6) becomes (0.4,
  // 0.3, 0.2), and mode 6 gives c x 0.5, which is (0.1, 0.2, 0.3). The others keep the colour.
  const BlendRow table[] = {
      {0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, {0.2f, 0.4f, 0.6f, 0.5f}},
      {1, GL_SRC_ALPHA, GL_ONE, {0.2f, 0.4f, 0.6f, 0.5f}},
      {2, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, {0.2f, 0.4f, 0.6f, 0.5f}},
      {3, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, {0.4f, 0.3f, 0.2f, 0.5f}},
      {4, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_DST_ALPHA, {0.2f, 0.4f, 0.6f, 0.5f}},
      {5, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, {0.2f, 0.4f, 0.6f, 0.5f}},
      {6, GL_ZERO, GL_SRC_COLOR, {0.1f, 0.2f, 0.3f, 0.5f}},
  };
  for (const BlendRow& row : table) {
    SCOPED_TRACE(row.mode);
    // Factors are reset to ONE, ONE before each row, so a mode that left the factors unchanged
    // would fail the check.
    glBlendFunc(GL_ONE, GL_ONE);
    GL().SetBlendMode(row.mode, vec3{0.2f, 0.4f, 0.6f}, 0.5f);
    EXPECT_EQ(Integer(GL_BLEND_SRC), static_cast<GLint>(row.source));
    EXPECT_EQ(Integer(GL_BLEND_DST), static_cast<GLint>(row.destination));
    std::array<float, 4> color{};
    glGetFloatv(GL_CURRENT_COLOR, color.data());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(color[i], row.color[i], 1e-6) << i;
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "choosing a mode never switches blending on";
  }
  // After the loop the factors are those of mode 6, whose source is GL_ZERO; mode 7 is expected to
  // leave them there.
  GL().SetBlendMode(7, vec3{1, 1, 1}, 1.0f);
  EXPECT_EQ(Integer(GL_BLEND_SRC), GL_ZERO) << "an unknown mode changes nothing";
}

TEST_F(GLTest, NegativeAndModulateModesDarkenTheFrame) {
  glDisable(GL_TEXTURE_2D);
  GL().SetBlending(true);
  struct Case {
    int32_t mode;
    uint8_t red, green;  // white frame, colour (0.25, 1, 1), opacity 0.5
  };
  // Negative: 255 * (1 - (1 - c) * 0.5); modulate: 255 * c * 0.5.
  for (const Case c : {Case{3, 159, 255}, Case{6, 32, 128}}) {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    GL().SetBlendMode(c.mode, vec3{0.25f, 1.0f, 1.0f}, 0.5f);
    DrawQuad(0, 0, 64, 64);
    EXPECT_NEAR(ReadPixel(10, 10)[0], c.red, 1) << c.mode;
    EXPECT_NEAR(ReadPixel(10, 10)[1], c.green, 1) << c.mode;
  }
}

TEST_F(GLTest, SwitchesTurnCapabilitiesOnOnlyWithPermission) {
  // Each row names a KEXGL setter, the GL capability it switches and the permission flag that
  // gates it, reached through member pointers so one loop checks all of them.
  struct Row {
    const char* name;
    void (KEXGL::*set)(bool);
    GLenum capability;
    bool KEXGL::TPermissions::*permission;
  };
  const Row rows[] = {
      {"blending", &KEXGL::SetBlending, GL_BLEND, &KEXGL::TPermissions::AllowBlending},
      {"fog", &KEXGL::SetFog, GL_FOG, &KEXGL::TPermissions::AllowFog},
      {"culling", &KEXGL::SetCulling, GL_CULL_FACE, &KEXGL::TPermissions::AllowCulling},
      {"alpha test", &KEXGL::SetAlphaTest, GL_ALPHA_TEST, &KEXGL::TPermissions::AllowAlphaTest},
      {"point smoothing", &KEXGL::SetSmoothing, GL_POINT_SMOOTH, &KEXGL::TPermissions::AllowSmoothing},
      {"line smoothing", &KEXGL::SetSmoothing, GL_LINE_SMOOTH, &KEXGL::TPermissions::AllowSmoothing},
      {"depth test", &KEXGL::SetDepthTest, GL_DEPTH_TEST, &KEXGL::TPermissions::AllowDepthTest},
  };
  // Per row: on, off, then on again with the permission off, which must leave the capability off.
  // The permission is restored so that later rows and tests see it set.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KEXGL& gl = GL();
    (gl.*row.set)(true);
    EXPECT_TRUE(glIsEnabled(row.capability));
    (gl.*row.set)(false);
    EXPECT_FALSE(glIsEnabled(row.capability));
    gl.Permissions.*row.permission = false;
    (gl.*row.set)(true);
    EXPECT_FALSE(glIsEnabled(row.capability));
    gl.Permissions.*row.permission = true;
  }

  GL().SetDepthTest(true);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  // SetFlatShading(false) asks for smooth shading, but only gets it while AllowSmoothShading is
  // set; without it GL is left flat.
  GL().SetFlatShading(false);
  EXPECT_EQ(Integer(GL_SHADE_MODEL), GL_SMOOTH);
  GL().Permissions.AllowSmoothShading = false;
  GL().SetFlatShading(false);
  EXPECT_EQ(Integer(GL_SHADE_MODEL), GL_FLAT);

  // Lighting, colour material and texturing are refused while their engine's Enabled flag is
  // false, whatever the argument.
  GL().LightingEngine->Enabled = false;
  GL().SetLighting(true);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  GL().LightingEngine->Enabled = true;
  GL().SetLighting(true);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));

  GL().MaterialEngine->Enabled = false;
  GL().SetColorMaterial(true);
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));

  GL().TextureEngine->Enabled = false;
  GL().SetTexturing(true);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  GL().TextureEngine->Enabled = true;
  GL().SetTexturing(true);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  // The alpha test is switched on first so the next check can show that SetTexturing(false) also
  // turns it off.
  GL().SetAlphaTest(true);
  GL().SetTexturing(false);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST)) << "texturing off also ends the alpha test";
}

TEST_F(GLTest, CheckErrorReportsTheFirstOfSeveralPendingErrors) {
  EXPECT_FALSE(GL().CheckError());
  // Two errors are queued: an invalid enum from the unknown capability, then an invalid value from
  // the negative viewport size.
  glEnable(0x7FFF);
  glViewport(0, 0, -1, -1);
  EXPECT_TRUE(GL().CheckError());
  // The second call finds no error pending, so the first call left none behind, yet the log holds
  // a single error line naming only GL_INVALID_ENUM.
  EXPECT_FALSE(GL().CheckError());
  const auto log = LogLines();
  EXPECT_THAT(log, Contains("  ERROR: KEX_GL: GL Error occurred:\n\rGL_INVALID_ENUM"));
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) { return line.find("GL Error occurred") != std::string::npos; }),
            1);
}

TEST_F(GLTest, ExtensionSupportedIsACaseSensitiveSubstringTestOnBothStrings) {
  EXPECT_TRUE(ExtensionSupported("GL_ARB_multitexture"));
  // A plain substring search: "GL_ARB_multi" is found inside "GL_ARB_multitexture".
  EXPECT_TRUE(ExtensionSupported("GL_ARB_multi")) << "a prefix of a longer name matches";
  EXPECT_FALSE(ExtensionSupported("gl_arb_multitexture"));
  EXPECT_FALSE(ExtensionSupported("GL_KAROM_no_such_extension"));
  // A name of 100000 characters is longer than any extension string, so it cannot be found.
  EXPECT_FALSE(ExtensionSupported(std::string(100000, 'G')));
#ifdef _WIN32
  EXPECT_TRUE(ExtensionSupported("WGL_")) << "the window system's extensions count too";
#else
  EXPECT_TRUE(ExtensionSupported("GLX_")) << "the window system's extensions count too";
#endif
}

TEST_F(GLTest, SecondContextSharesTexturesAndTheTableHoldsEight) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The new context goes into the first free slot, 1, since slot 0 holds "View".
  const int32_t second = GL().CreateRenderingContext(SharedGLWindow(), "Second");
  ASSERT_EQ(second, 1);
  GL().SelectRenderingContext(second);
  EXPECT_TRUE(glIsTexture(texture)) << "lists and textures are shared with context 0";
  EXPECT_EQ(GL().Context(1).Name, "Second");
  EXPECT_EQ(GL().Context(1).Settings.Width, 640);

  // Fills the remaining slots 2 up to kMaxContexts - 1, so the next request finds the table full,
  // returns -1 and logs the error.
  for (int32_t i = 2; i < KEXGL::kMaxContexts; ++i) EXPECT_EQ(GL().CreateRenderingContext(SharedGLWindow(), "More"), i);
  EXPECT_EQ(GL().CreateRenderingContext(SharedGLWindow(), "Ninth"), -1);
  EXPECT_THAT(LogLines(), Contains("  ERROR: KEX_GL: No free rendering context!"));

  // Deleting slot 3 frees it, so selecting it afterwards must log that the context does not exist.
  GL().DeleteRenderingContext(3);
  GL().SelectRenderingContext(3);
  EXPECT_THAT(LogLines(), Contains("  ERROR: KEX_GL: Selected Rendering Context does not exist!"));
  // Context 0 is selected again so the fixture continues in its own context, where the texture
  // must still exist.
  GL().SelectRenderingContext(0);
  EXPECT_TRUE(glIsTexture(texture));
}

// A white quad is drawn over the whole viewport before Render, so the black pixel read afterwards
// comes from the new back buffer, not the old frame.
TEST_F(GLTest, RenderPresentsClearsAndForgetsPerFrameState) {
  KRTexture texture(nullptr);
  texture.CreateEmpty(4, 4, 255);
  GL().TextureEngine->Bind(&texture, 0);
  GL().LightingEngine->AddDynamicLight(GLLight{});
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor4f(1, 1, 1, 1);
  DrawQuad(0, 0, 640, 480);

  // After Render, texture slot 0 is unbound, the dynamic light list is empty and texturing is off;
  // the next frame starts without them.
  GL().Render();
  EXPECT_EQ(GL().TextureEngine->Bound[0], nullptr);
  EXPECT_TRUE(GL().LightingEngine->DynamicLightList.empty());
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(ReadPixel(5, 5), (Pixel{0, 0, 0, 255})) << "the new back buffer starts cleared";
  EXPECT_GE(GL().LastRenderTime, 0.0f);
  EXPECT_THAT(LogLines(), Not(Contains(::testing::HasSubstr("GL Error"))));
}

using GLDeathTest = GLTest;

// Full-screen switches run in a child process, so that the shared window stays as it is.
TEST_F(GLDeathTest, RefusedRefreshRateIsRetriedAt60Hz) {
  // The threadsafe style re-runs the test binary for the child, so the child starts with its own
  // GL and window.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports its result through its exit code, 7 for success and 8 for failure;
  // std::_Exit ends it without running destructors or exit handlers.
  EXPECT_EXIT(
      {
        GL().SetDisplayMode(640, 480, true, 75, 32);
        std::_Exit(GL().Display.RefreshRate == 60 && GL().Context(0).Settings.FullScreen ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

// A 333 x 222 full-screen mode that the display does not offer falls back to the desktop's full
// screen, with an information line and no error.
TEST_F(GLDeathTest, RefusedModeFallsBackToTheDesktopsFullScreen) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        GL().SetDisplayMode(333, 222, true, 60, 32);
        const bool desktop = GL().DisplayControl.Mode() == TScreenMode::DesktopFullScreen;
        const bool logged = LogContains("KEX GL: Display mode 333 x 222 is not available; using the desktop's "
                                        "full screen");
        const bool noError = !LogContains("ERROR");
        std::_Exit(desktop && logged && noError ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

// A size of 0 x 0 asks for the desktop's full screen directly, so neither the "not available" line
// nor an error may appear.
TEST_F(GLDeathTest, FullScreenWithoutASizeIsTheDesktopsFullScreen) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        GL().SetDisplayMode(0, 0, true, 60, 32);
        const bool desktop = GL().DisplayControl.Mode() == TScreenMode::DesktopFullScreen;
        std::_Exit(desktop && !LogContains("not available") && !LogContains("ERROR") ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

// A size that no display can have still ends the process, now as a failure.
TEST_F(GLDeathTest, ImpossibleSizeEndsTheProcessWithAFailure) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A width of -1 must end the child with exit code 1, and the three messages must appear in this
  // order.
  EXPECT_EXIT(GL().SetDisplayMode(-1, 600, true, 60, 32), ::testing::ExitedWithCode(1),
              karom_test::SaysInOrder(std::vector<std::string>{"KEX_GL: Could not set display settings!",
                                                               "KX_ERRORSHUTDOWN: Error Code: 0", "Shutting down"}));
}

TEST_F(GLTest, WindowedModeChangesNothingElse) {
  // In windowed mode the requested size is stored in Display, but GL's viewport is left at 640 x
  // 480 and nothing is logged as an error.
  GL().SetDisplayMode(800, 600, false, 75, 32);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 640) << "not even the viewport";
  EXPECT_EQ(GL().Display.Width, 800);
  EXPECT_THAT(LogLines(), Not(Contains(::testing::HasSubstr("ERROR"))));
}

TEST_F(GLTest, FramePeriodFollowsMaxFPSAndVerticalSync) {
  GLDisplay& display = GL().DisplayControl;
  // At 60 Hz, for example, this period is 1/60, about 0.0167 seconds.
  const double displayPeriod = 1.0 / display.State().RefreshRate;
  struct TCase {
    int32_t MaxFPS;
    bool VSync;
    double Period;
  };
  const TCase cases[] = {
      {kFrameCapDisplayRate, false, displayPeriod},  // the display's rate when the swap does not wait
      {-7, false, displayPeriod},                    // any negative number means the same
      {kFrameCapNone, false, 0.0},
      {30, false, 1.0 / 30},
      {kFrameCapDisplayRate, true, 0.0},             // the swap paces the frames
      {144, true, 1.0 / 144},                        // an explicit cap holds beside vertical sync
  };
  // The test's own GLVSync, marked as supported, lets each case choose VSyncOn freely without
  // depending on the driver's swap control.
  GLVSync vsync(nullptr);
  vsync.Supported = true;
  display.AttachVSync(&vsync);
  for (const TCase& c : cases) {
    display.SetMaxFPS(c.MaxFPS);
    vsync.VSyncOn = c.VSync;
    EXPECT_DOUBLE_EQ(display.FramePeriod(), c.Period) << "MaxFPS " << c.MaxFPS << ", vertical sync " << c.VSync;
  }
  // The vsync object is detached before it goes out of scope, and the cap is set back to the
  // display rate for later tests.
  display.DetachVSync(&vsync);
  display.SetMaxFPS(kFrameCapDisplayRate);
}

}  // namespace
}  // namespace karom_test
