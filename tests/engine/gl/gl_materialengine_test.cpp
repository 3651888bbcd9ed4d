// The material engine against a real GL context: the state Apply leaves behind, read back from GL,
// and pixels drawn with it.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "engine/gl/gl_materialengine.h"
#include "engine/gl/gl_textureengine.h"
#include "engine/gl/resource_material.h"
#include "engine/gl/resource_shader.h"
#include "engine/gl/resource_texture.h"
#include "support/gl_fixture.h"

namespace {

using karom_test::GLTest;

// Reads up to four floats of a GL state; for single-value states such as the fog density only
// element 0 is meaningful.
std::array<float, 4> Floats(GLenum name) {
  std::array<float, 4> value{};
  glGetFloatv(name, value.data());
  return value;
}

bool Enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

// Gives each test the material engine of the fixture's GL and its working material, which Reset
// prepares and Apply sends to GL.
class MaterialEngine : public GLTest {
 protected:
  GLMaterialEngine& Engine() { return *GL().MaterialEngine; }
  KRMaterial& Working() { return *Engine().WorkingMaterial; }
};

TEST_F(MaterialEngine, ResetAndApplyGiveTheDefaultState) {
  // Leave GL in the opposite state first, so that Apply has to set every part.
  glEnable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glCullFace(GL_FRONT);
  glEnable(GL_FOG);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  Engine().Reset();
  // Reset is followed by Apply because Reset alone does not reach GL; only after Apply can the
  // state be read back.
  Engine().Apply();

  EXPECT_FALSE(Enabled(GL_TEXTURE_2D));
  EXPECT_TRUE(Enabled(GL_DEPTH_TEST));
  EXPECT_EQ(Integer(GL_DEPTH_WRITEMASK), GL_TRUE);
  EXPECT_TRUE(Enabled(GL_CULL_FACE));
  EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_BACK);
  EXPECT_FALSE(Enabled(GL_BLEND));
  EXPECT_FALSE(Enabled(GL_COLOR_MATERIAL));
  EXPECT_FALSE(Enabled(GL_LIGHTING));
  EXPECT_FALSE(Enabled(GL_FOG));
  std::array<GLint, 2> polygonMode{};
  glGetIntegerv(GL_POLYGON_MODE, polygonMode.data());
  EXPECT_EQ(polygonMode[0], GL_FILL);
  EXPECT_EQ(Floats(GL_CURRENT_COLOR), (std::array<float, 4>{1, 1, 1, 1}));
  // LastPass 0 means exactly one pass, and after Reset it has no texture.
  ASSERT_EQ(Engine().LastPass(), 0);
  EXPECT_EQ(Engine().Passes[0].Texture, nullptr);
  EXPECT_FLOAT_EQ(Engine().CurrentDensity, 1.0f);
}

TEST_F(MaterialEngine, AdditiveBlendAtHalfOpacity) {
  glClearColor(0.2f, 0.2f, 0.2f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  Engine().Reset();
  // Mode 1 is additive: the expected factors are SRC_ALPHA and ONE, with depth writing and culling
  // turned off.
  Engine().SetBlend(1, {1, 1, 1}, 0.5f);
  Engine().Apply();

  EXPECT_TRUE(Enabled(GL_BLEND));
  EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE);
  EXPECT_EQ(Floats(GL_CURRENT_COLOR), (std::array<float, 4>{1, 1, 1, 0.5f}));
  EXPECT_EQ(Integer(GL_DEPTH_WRITEMASK), GL_FALSE);
  EXPECT_FALSE(Enabled(GL_CULL_FACE));
  DrawQuad(0, 0, 64, 64);
  const karom_test::Pixel pixel = ReadPixel(10, 10);
  EXPECT_NEAR(pixel[0], 0.7 * 255, 2);  // 0.2 + 0.5 x 1
}

TEST_F(MaterialEngine, TintScalesOpacityOfBlendedMaterial) {
  // The tint is set before Reset and still applies afterwards: the opacity becomes 0.8 x 0.5 = 0.4
  // and the diffuse green 1 x 0.5 = 0.5.
  Engine().SetTint(true, {1, 0.5f, 1}, 0.5f);
  Engine().Reset();
  Engine().SetUnlit();
  Engine().SetBlend(2, {1, 1, 1}, 0.8f);
  Engine().Apply();

  EXPECT_FLOAT_EQ(Engine().CurrentDensity, 0.4f);
  const auto color = Floats(GL_CURRENT_COLOR);
  EXPECT_FLOAT_EQ(color[1], 0.5f);
  EXPECT_FLOAT_EQ(color[3], 0.4f);
  DrawQuad(0, 0, 64, 64);
  const karom_test::Pixel pixel = ReadPixel(10, 10);
  // Red 1 x 0.4 and green 0.5 x 0.4 are expected with nothing added from the frame: 0.4 x 255 is
  // about 102 and 0.2 x 255 about 51.
  EXPECT_NEAR(pixel[0], 0.4 * 255, 2);
  EXPECT_NEAR(pixel[1], 0.2 * 255, 2);
  // The tint changed the working material only until the next Reset.
  Engine().Reset();
  EXPECT_FLOAT_EQ(Working().Color.Diffuse.y, 1.0f);
}

TEST_F(MaterialEngine, SingleTexturePassIsBoundAndTwoPassesTurnTexturingOff) {
  // The test creates the texture with the engine as its owner argument and deletes it itself at
  // the end.
  auto* texture = new KRTexture(&Engine());
  texture->CreateEmpty(4, 4, 255);
  Engine().Reset();
  Engine().AddTexture(texture);
  Engine().Apply();
  EXPECT_TRUE(Enabled(GL_TEXTURE_2D));
  EXPECT_EQ(static_cast<GLuint>(Integer(GL_TEXTURE_BINDING_2D)), texture->Name);

  Engine().Reset();
  Engine().AddTexture(texture);
  Engine().AddTexture(texture);
  // With two passes, Apply leaves texturing off, and the first pass is marked to be drawn
  // separately from the second.
  Engine().Apply();
  EXPECT_FALSE(Enabled(GL_TEXTURE_2D));
  ASSERT_EQ(Engine().LastPass(), 1);
  EXPECT_TRUE(Engine().Passes[0].SeparateDraw);
  EXPECT_FALSE(Engine().Passes[1].SeparateDraw);
  delete texture;
}

TEST_F(MaterialEngine, PlainMultiplyPassDoesNotSeparateThePreviousOne) {
  Engine().Reset();
  // AddTexture(nullptr) creates pass 0; each AddPass then appends a pass and may mark the pass
  // before it as separate.
  Engine().AddTexture(nullptr);
  EXPECT_EQ(Engine().AddPass(nullptr, 0, 5, 0, 0, 1, 1, {1, 1, 1}, 1, false, false), 6);
  EXPECT_FALSE(Engine().Passes[0].SeparateDraw);
  // With the tenth argument true, the pass added before, Passes[1], is marked separate, while
  // Passes[0] was left joined by the first call with false.
  EXPECT_EQ(Engine().AddPass(nullptr, 0, 5, 0, 0, 1, 1, {1, 1, 1}, 1, true, false), 12);
  EXPECT_TRUE(Engine().Passes[1].SeparateDraw);
}

// The time given to the material and the expected share of diffuse colour at that time for one
// pulsate mode.
struct PulsateCase {
  int32_t mode;
  float time;
  float expectedFactor;  // share of the diffuse colour; the rest is the pulsate colour
};

class MaterialPulsate : public MaterialEngine, public ::testing::WithParamInterface<PulsateCase> {};

// NEON blinks with a period of 0.1 s at speed 1: pulsate colour in the first half, diffuse in the second.
TEST_P(MaterialPulsate, MixesDiffuseAndPulsateColour) {
  Engine().Reset();
  Engine().SetUnlit();
  Engine().SetBlend(2, {1, 1, 1}, 1.0f);
  TMaterialEffects& effects = Working().Effects;
  effects.HasEffects = true;
  effects.UsePulsate = true;
  effects.PulsateMode = GetParam().mode;
  // The pulsate colour is black and its density 0, so the red colour and the density both equal
  // the expected factor: factor x 1 + (1 - factor) x 0.
  effects.PulsateColor = {0, 0, 0};
  effects.PulsateDensity = 0.0f;
  Working().SetTimerSource(1, GetParam().time);
  Engine().Apply();
  EXPECT_NEAR(Engine().CurrentColor.x, GetParam().expectedFactor, 1e-4);
  EXPECT_NEAR(Engine().CurrentDensity, GetParam().expectedFactor, 1e-4);
  EXPECT_NEAR(Floats(GL_CURRENT_COLOR)[3], GetParam().expectedFactor, 1e-4);
}

// The mode 4 cases repeat every 0.1 s: 0.02 and 0.12 fall in the pulsate half (factor 0), 0.07 and
// 0.17 in the diffuse half (factor 1).
INSTANTIATE_TEST_SUITE_P(Modes, MaterialPulsate,
                         ::testing::Values(PulsateCase{4, 0.02f, 0}, PulsateCase{4, 0.07f, 1},
                                           PulsateCase{4, 0.12f, 0}, PulsateCase{4, 0.17f, 1},
                                           PulsateCase{1, 0.0f, 0.5f}, PulsateCase{2, 0.5f, 0.5f},
                                           PulsateCase{3, -1.5707963f, 1}, PulsateCase{0, 0.3f, 1}));

TEST_F(MaterialEngine, PredefinedEffectTakesTableEntries) {
  auto* texture = new KRTexture(&Engine());
  texture->CreateEmpty(4, 4, 128);
  // Table entries 3, 4 and 5 are filled before Reset, and the effect below picks them by index.
  Engine().SetPredefinedColor(3, {0, 1, 0});
  Engine().SetPredefinedDensity(4, 0.25f);
  Engine().SetPredefinedTexture(5, texture);
  Engine().Reset();
  Engine().SetUnlit();
  Engine().SetBlend(2, {1, 1, 1}, 1.0f);
  Engine().AddTexture(nullptr);
  TMaterialEffects& effects = Working().Effects;
  effects.HasEffects = true;
  effects.UsePredefined = true;
  effects.PredefinedColor = 3;
  effects.PredefinedDensity = 4;
  effects.PredefinedTextures = {5, 40, -1, 5};  // an index beyond the table and a missing pass are skipped
  Engine().Apply();
  // The colour comes from entry 3, (0, 1, 0), and the opacity from density entry 4, 0.25.
  EXPECT_EQ(Floats(GL_CURRENT_COLOR), (std::array<float, 4>{0, 1, 0, 0.25f}));
  EXPECT_EQ(Engine().Passes[0].Texture, texture);
  EXPECT_EQ(static_cast<GLuint>(Integer(GL_TEXTURE_BINDING_2D)), texture->Name);
  delete texture;
}

TEST_F(MaterialEngine, DisabledEngineOnlySetsWhite) {
  glDisable(GL_BLEND);
  Engine().Reset();
  Engine().SetBlend(1, {1, 0, 0}, 0.5f);
  // With the engine disabled, Apply only sets the colour to white; the blend requested above
  // reaches GL only while NoBlendWhenDisabled is false.
  Engine().Enabled = false;
  Engine().Apply();
  EXPECT_EQ(Floats(GL_CURRENT_COLOR), (std::array<float, 4>{1, 1, 1, 1}));
  EXPECT_FALSE(Enabled(GL_BLEND));

  Engine().NoBlendWhenDisabled = false;
  Engine().Apply();
  EXPECT_TRUE(Enabled(GL_BLEND));
  EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE);
  // Once blending is allowed through, the requested additive mode and opacity 0.5 are applied even
  // though the engine stays disabled.
  EXPECT_FLOAT_EQ(Engine().CurrentDensity, 0.5f);
}

TEST_F(MaterialEngine, LitMaterialWithFogAndWireframe) {
  Engine().Reset();
  KRMaterial& m = Working();
  // Each setting below is expected to reach GL as follows: fog type 2 gives GL_EXP, geometry type
  // 1 gives line polygons, and drawing only back faces culls the front ones.
  m.Color.Unlit = false;
  m.Color.Diffuse = {0.5f, 0.25f, 1};
  m.Color.Shininess = 8;
  m.Fog.FogType = 2;
  m.Fog.FogDensity = 0.3f;
  m.Fog.FogColor = {0, 0, 1};
  m.Geometry.GeometryType = 1;
  m.Geometry.LineWidth = -1;  // an invalid script number keeps the current width
  m.Culling.DrawOnlyBackFaces = true;
  // Drains any pending GL errors so that the final glGetError check sees only errors from Apply.
  while (glGetError() != GL_NO_ERROR) {
  }
  Engine().Apply();

  EXPECT_TRUE(Enabled(GL_COLOR_MATERIAL));
  std::array<float, 4> diffuse{};
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse.data());
  EXPECT_EQ(diffuse, (std::array<float, 4>{0.5f, 0.25f, 1, 1}));
  float shininess = 0;
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  EXPECT_FLOAT_EQ(shininess, 8);
  EXPECT_TRUE(Enabled(GL_FOG));
  EXPECT_EQ(Integer(GL_FOG_MODE), GL_EXP);
  EXPECT_FLOAT_EQ(Floats(GL_FOG_DENSITY)[0], 0.3f);
  EXPECT_EQ(Floats(GL_FOG_COLOR), (std::array<float, 4>{0, 0, 1, 1}));
  std::array<GLint, 2> polygonMode{};
  glGetIntegerv(GL_POLYGON_MODE, polygonMode.data());
  EXPECT_EQ(polygonMode[0], GL_LINE);
  EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_FRONT);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A script's invalid numbers are stored as -1; GL gets values in its ranges and raises no error.
TEST_F(MaterialEngine, ShininessAndFogDensityReachGLInItsRanges) {
  struct Case {
    float Shininess, FogDensity;
    float GLShininess, GLFogDensity;
  };
  // Shininess is expected in GL's 0 to 128 range and fog density at 0 or above: -1 becomes 0, 200
  // becomes 128, and 16 and 2 pass unchanged.
  for (const Case& c : {Case{-1, -1, 0, 0}, Case{200, 0.5f, 128, 0.5f}, Case{16, 2, 16, 2}}) {
    SCOPED_TRACE(testing::Message() << c.Shininess << " " << c.FogDensity);
    Engine().Reset();
    Working().Color.Unlit = false;
    Working().Color.Shininess = c.Shininess;
    Working().Fog.FogType = 3;
    Working().Fog.FogDensity = c.FogDensity;
    while (glGetError() != GL_NO_ERROR) {
    }
    Engine().Apply();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The variable starts at -5 so that a read writing nothing would fail the check.
    float shininess = -5;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(shininess, c.GLShininess);
    EXPECT_FLOAT_EQ(Floats(GL_FOG_DENSITY)[0], c.GLFogDensity);
  }
}

// A working material only borrows its programs: resetting it never looks at a program that its
// owner has freed in the meantime.
TEST_F(MaterialEngine, ResetNeverTouchesABorrowedProgramThatIsGone) {
  // The program lives in local storage so that after its destructor the bytes can be overwritten
  // while the memory stays valid to read.
  alignas(KRShader) unsigned char storage[sizeof(KRShader)];
  auto* program = new (storage) KRShader(nullptr);
  Engine().Reset();
  Engine().SetPrograms(program, program);
  program->~KRShader();
  std::fill(std::begin(storage), std::end(storage), 0xFF);  // what a reused block might hold
  // The second Reset must drop both program pointers without using them, since the storage now
  // holds overwritten bytes.
  Engine().Reset();
  EXPECT_EQ(Working().Shaders.VertexProgram, nullptr);
  EXPECT_EQ(Working().Shaders.FragmentProgram, nullptr);
}

TEST_F(MaterialEngine, FragmentProgramOfTheWorkingMaterialColoursTheQuad) {
  // The fragment program writes red with full alpha, so any pixel under the quad must read back
  // exactly 255, 0, 0, 255.
  Folder().WriteFile("shaders\\red.txt", "!!ARBfp1.0\nMOV result.color, {1, 0, 0, 1};\nEND\n");
  auto* program = new KRShader("shaders\\red", &Engine());
  Engine().Reset();
  Engine().SetUnlit();
  Engine().SetPrograms(nullptr, program);
  Engine().Apply();
  EXPECT_TRUE(Enabled(GL_FRAGMENT_PROGRAM_ARB));
  DrawQuad(0, 0, 64, 64);
  EXPECT_EQ(ReadPixel(10, 10), (karom_test::Pixel{255, 0, 0, 255}));

  // A Reset and Apply without programs must turn the fragment program off again.
  Engine().Reset();
  Engine().Apply();
  EXPECT_FALSE(Enabled(GL_FRAGMENT_PROGRAM_ARB));
  delete program;
}

}  // namespace
