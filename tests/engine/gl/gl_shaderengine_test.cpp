/*
 * Runs the GL shader engine and KRShader against the live GL context that GLTest provides. Each
 * test writes program text into the fixture's folder and loads it by a path without extension. It
 * then binds the program through the engine's per-target binding cache and reads back real GL
 * state or framebuffer pixels. The tests cover kind detection from the program header, the log
 * line each failure writes, that parameters are shared between programs, and that the cache skips
 * repeated binds until ResetBindings or an upload. A program the driver rejects ends the process,
 * so it runs as a death test.
 */
#include "engine/gl/gl_shaderengine.h"

#include <GL/glext.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/gl/resource_shader.h"
#include "support/gl_fixture.h"
#include "support/unreadable_file.h"
#include "support/says_in_order.h"

namespace karom_test {
namespace {

using ::testing::Contains;

// Fragment program that writes environment parameter 3 unchanged as the colour.
constexpr const char* kEnvColourProgram =
    "!!ARBfp1.0\n"
    "PARAM colour = program.env[3];\n"
    "MOV result.color, colour;\n"
    "END\n";

// Same input as kEnvColourProgram, but it multiplies the parameter by 0.5, so a second program can
// show it reads the same environment slot.
constexpr const char* kHalfEnvColourProgram =
    "!!ARBfp1.0\n"
    "PARAM colour = program.env[3];\n"
    "MUL result.color, colour, 0.5;\n"
    "END\n";

// Vertex program that transforms the position by the modelview-projection rows and passes the
// vertex colour through.
constexpr const char* kVertexProgramText =
    "!!ARBvp1.0\n"
    "DP4 result.position.x, state.matrix.mvp.row[0], vertex.position;\n"
    "DP4 result.position.y, state.matrix.mvp.row[1], vertex.position;\n"
    "DP4 result.position.z, state.matrix.mvp.row[2], vertex.position;\n"
    "DP4 result.position.w, state.matrix.mvp.row[3], vertex.position;\n"
    "MOV result.color, vertex.color;\n"
    "END\n";

class ShaderTest : public GLTest {
 protected:
  // Dereferences the GL subsystem's ShaderEngine without a check, so it assumes the fixture
  // created one.
  GLShaderEngine& Engine() { return *GL().ShaderEngine; }
  // Reads GL_PROGRAM_BINDING_ARB from the driver, not from the engine's cache, so a test can tell
  // whether a bind call really reached GL. The entry point is looked up on every call.
  static GLint BoundProgram(GLenum target) {
    GLint name = 0;
    reinterpret_cast<PFNGLGETPROGRAMIVARBPROC>(platform::GLProcAddress("glGetProgramivARB"))(
        target, GL_PROGRAM_BINDING_ARB, &name);
    return name;
  }
};

TEST_F(ShaderTest, FragmentProgramDrawsWithTheSharedEnvironmentParameter) {
  ASSERT_TRUE(Engine().FragmentSupported);
  Folder().WriteFile("shaders\\colour.txt", kEnvColourProgram);
  Folder().WriteFile("shaders\\half.txt", kHalfEnvColourProgram);
  // The name is what follows the last backslash: "shaders\\colour" gives "colour", as the next
  // checks expect.
  KRShader colour("shaders\\colour", nullptr);
  KRShader half("shaders\\half", nullptr);
  ASSERT_TRUE(colour.IsLoaded());
  EXPECT_EQ(colour.Kind, kFragmentProgram);
  EXPECT_EQ(colour.GetName(), "colour");
  EXPECT_THAT(LogLines(), Contains("Fragment Shader created and uploaded to GL!"));

  // Texturing is off, so the quad's colour comes from the program alone.
  glDisable(GL_TEXTURE_2D);
  // The parameter is set once, through the first shader only.
  colour.SetParameter(3, vec3{0.25f, 0.5f, 1.0f});
  Engine().BindFragmentProgram(&colour);
  DrawQuad(0, 0, 100, 100);
  // The half program gets no parameter of its own. Its output shows that env parameter 3 is shared
  // by every fragment program.
  Engine().BindFragmentProgram(&half);
  DrawQuad(100, 0, 200, 100);
  // Binding null must also switch GL_FRAGMENT_PROGRAM_ARB off, which the next line checks.
  Engine().BindFragmentProgram(nullptr);
  EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));

  // Expected bytes are the parameter times 255: 0.25 gives 64, 0.5 gives 128 and 1.0 gives 255.
  // For the half program, blue is 1.0 × 0.5 × 255, about 128.
  const Pixel full = ReadPixel(50, 50);
  EXPECT_NEAR(full[0], 64, 1);
  EXPECT_NEAR(full[1], 128, 1);
  EXPECT_NEAR(full[2], 255, 1);
  EXPECT_NEAR(ReadPixel(150, 50)[2], 128, 1) << "the other program sees the same parameter";
}

// The engine's own program draws what fixed-function modulation draws: a texture of varied colours and
// alphas, magnified, times several colours, written as it is, added and averaged over a coloured frame.
TEST_F(ShaderTest, TexelTimesColourDrawsWhatFixedFunctionModulationDraws) {
  // The engine builds this program itself. A second call must return the same pointer.
  KRShader* program = Engine().TexelTimesColour();
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(Engine().TexelTimesColour(), program) << "made once";
  constexpr int32_t kTexels = 16, kSquare = 100;
  std::vector<uint8_t> texels(kTexels * kTexels * 4);
  // 16 × 16 × 4 = 1024 bytes filled with a varied pattern, so colour and alpha change from texel
  // to texel.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>((i * 37 + i / 64 * 11) % 256);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Linear filtering while 16 texels are stretched over 100 pixels, so both paths must match on
  // interpolated texels too.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTexels, kTexels, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  // GL_MODULATE is the fixed-function reference: texel times primary colour.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_TEXTURE_2D);
  // Each case gives a primary colour and alpha, and whether to blend with source alpha against the
  // given destination factor.
  const struct {
    vec3 Colour;
    float Alpha;
    bool Blend;
    GLenum Destination;
  } cases[] = {
      {{1.0f, 1.0f, 1.0f}, 1.0f, false, GL_ZERO},
      {{0.13f, 0.13f, 0.13f}, 1.0f, false, GL_ZERO},
      {{0.3f, 0.6f, 0.9f}, 0.5f, true, GL_ONE},
      {{1.0f, 0.5f, 0.25f}, 0.75f, true, GL_ONE_MINUS_SRC_ALPHA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "colour " << c.Colour.x << ", " << c.Colour.y << ", " << c.Colour.z
                                    << " alpha " << c.Alpha);
    // The clear colour has alpha 0.5, so the GL_ONE and GL_ONE_MINUS_SRC_ALPHA cases blend against
    // a frame that is neither black nor opaque white.
    glClearColor(0.2f, 0.4f, 0.6f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (c.Blend) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, c.Destination);
    } else {
      glDisable(GL_BLEND);
    }
    glColor4f(c.Colour.x, c.Colour.y, c.Colour.z, c.Alpha);
    // The left square is drawn with no program and the right one with the engine's program, under
    // identical state.
    Engine().BindFragmentProgram(nullptr);
    DrawQuad(0, 0, kSquare, kSquare);
    Engine().BindFragmentProgram(program);
    DrawQuad(kSquare, 0, 2 * kSquare, kSquare);
    Engine().BindFragmentProgram(nullptr);
    std::vector<uint8_t> frame(2 * kSquare * kSquare * 4);
    // Alignment 1 keeps rows packed at 200 × 4 bytes, which the index arithmetic below relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 2 * kSquare, kSquare, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    int largest = 0, lowest = 255, highest = 0;
    for (int32_t y = 0; y < kSquare; ++y) {
      for (int32_t x = 0; x < kSquare; ++x) {
        for (int32_t channel = 0; channel < 4; ++channel) {
          // A row holds 2 × kSquare pixels. The programmed pixel is the same x shifted right by
          // kSquare.
          const int fixed = frame[((y * 2 * kSquare) + x) * 4 + channel];
          const int programmed = frame[((y * 2 * kSquare) + x + kSquare) * 4 + channel];
          largest = std::max(largest, std::abs(fixed - programmed));
          if (channel == 0) {
            lowest = std::min(lowest, fixed);
            highest = std::max(highest, fixed);
          }
        }
      }
    }
    // At most one step per channel between the two paths, across all four channels.
    EXPECT_LE(largest, 1);
    // The red range of the fixed-function half must exceed 10. Otherwise a uniformly coloured
    // result would pass the comparison without the texture playing any part.
    EXPECT_GT(highest - lowest, 10) << "the texture shows";
  }
  // Restores the blend, texture and clear state that the loop changed.
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &texture);
  glClearColor(0, 0, 0, 1);
}

// Only the leading "!!ARBvp" or "!!ARBfp" picks the kind. A leading space, the unknown "!!ARBfs"
// and an empty file are all rejected, and the log shows three unknown-format lines. CRLF line ends
// still load.
TEST_F(ShaderTest, KindComesFromTheFirstSevenCharacters) {
  struct Case {
    const char* text;
    bool loaded;
    int32_t kind;
  };
  const Case table[] = {
      {kVertexProgramText, true, kVertexProgram},
      {"!!ARBfp1.0\r\nMOV result.color, fragment.color;\r\nEND\r\n", true, kFragmentProgram},
      {" !!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n", false, 0},
      {"!!ARBfs1.0\nEND\n", false, 0},
      {"", false, 0},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.text);
    // The same file is rewritten for each row and loaded afresh.
    Folder().WriteFile("shaders\\s.txt", c.text);
    KRShader shader("shaders\\s", nullptr);
    EXPECT_EQ(shader.IsLoaded(), c.loaded);
    if (c.loaded) {
      EXPECT_EQ(shader.Kind, c.kind);
      // A loaded shader has been uploaded, so its GL program name is nonzero.
      EXPECT_NE(shader.ProgramName, 0u);
    }
  }
  // The report names the full path under Root(), with ".txt" appended and backslashes as given.
  const std::string unknown = "  ERROR: KR_SHADER: Unknown shader format in file \"" + Root() + "shaders\\s.txt\"!";
  const auto log = LogLines();
  EXPECT_EQ(std::count(log.begin(), log.end(), unknown), 3);
}

TEST_F(ShaderTest, MissingFileIsReportedByTheFileSystem) {
  // The shader code writes no log line of its own here; the report comes from KX_FILE with the
  // full ".txt" path.
  KRShader shader("shaders\\none", nullptr);
  EXPECT_FALSE(shader.IsLoaded());
  EXPECT_THAT(LogLines(), Contains("  ERROR: KX_FILE: File \"" + Root() + "shaders\\none.txt\" not found!"));
}

TEST_F(ShaderTest, AnUnreadableFileIsReportedWithItsReasonNotAsAnUnknownFormat) {
  // The fixture path uses a forward slash, while the shader is asked for it with a backslash. The
  // report shows the backslash form.
  const karom_test::UnreadableFile unreadable(Root() + "shaders/u.txt");
  KRShader shader("shaders\\u", nullptr);
  EXPECT_FALSE(shader.IsLoaded());
  const std::vector<std::string> lines = LogLines();
  const std::string report = "  ERROR: KX_FILE: Cannot read \"" + Root() +
                             "shaders\\u.txt\": " + unreadable.Reason() + "; the file is taken as missing";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), report), 1) << ::testing::PrintToString(lines);
  // An unreadable file is treated as missing, so the format check never runs on empty text.
  for (const std::string& line : lines) EXPECT_EQ(line.find("Unknown shader format"), std::string::npos);
}

TEST_F(ShaderTest, BindingTheSameProgramTwiceInOneFrameBindsOnce) {
  Folder().WriteFile("shaders\\a.txt", kEnvColourProgram);
  Folder().WriteFile("shaders\\v.txt", kVertexProgramText);
  KRShader fragment("shaders\\a", nullptr);
  KRShader vertex("shaders\\v", nullptr);
  // Clears the engine's record of bound programs, so the first binds below are real.
  Engine().ResetBindings();

  Engine().BindFragmentProgram(&fragment);
  Engine().BindVertexProgram(&vertex);
  EXPECT_EQ(BoundProgram(GL_FRAGMENT_PROGRAM_ARB), static_cast<GLint>(fragment.ProgramName));
  EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
  // Unbinds through the engine's raw entry point, so the cache still records the fragment program.
  Engine().glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);  // behind the cache's back
  Engine().BindFragmentProgram(&fragment);
  // The cached bind is skipped, so GL keeps the 0 just set.
  EXPECT_EQ(BoundProgram(GL_FRAGMENT_PROGRAM_ARB), 0) << "the second bind issued no glBindProgramARB";

  // The subsystem-wide reset also clears the shader engine's cache, so the next bind reaches GL.
  GL().ResetBindings();
  Engine().BindFragmentProgram(&fragment);
  EXPECT_EQ(BoundProgram(GL_FRAGMENT_PROGRAM_ARB), static_cast<GLint>(fragment.ProgramName));

  // With Enabled false, a bind turns the target off instead of binding.
  Engine().Enabled = false;
  Engine().BindFragmentProgram(&fragment);
  EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB)) << "a disabled engine switches programs off";
}

TEST_F(ShaderTest, AProgramBoundBeforeAnUploadIsBoundAgainAfterIt) {
  Folder().WriteFile("shaders\\a.txt", kEnvColourProgram);
  Folder().WriteFile("shaders\\b.txt", kHalfEnvColourProgram);
  Folder().WriteFile("shaders\\v.txt", kVertexProgramText);
  Folder().WriteFile("shaders\\w.txt", kVertexProgramText);
  KRShader fragment("shaders\\a", nullptr);
  KRShader vertex("shaders\\v", nullptr);
  Engine().ResetBindings();
  Engine().BindFragmentProgram(&fragment);
  Engine().BindVertexProgram(&vertex);
  KRShader laterFragment("shaders\\b", nullptr);  // each upload binds its own program
  KRShader laterVertex("shaders\\w", nullptr);
  // The cache still records these two programs. The upload's own bind changed GL, so these binds
  // must reach GL again, as the next two checks show.
  Engine().BindFragmentProgram(&fragment);
  Engine().BindVertexProgram(&vertex);
  EXPECT_EQ(BoundProgram(GL_FRAGMENT_PROGRAM_ARB), static_cast<GLint>(fragment.ProgramName));
  EXPECT_EQ(BoundProgram(GL_VERTEX_PROGRAM_ARB), static_cast<GLint>(vertex.ProgramName));
  // A program first bound after the uploads is bound as usual.
  Engine().BindFragmentProgram(&laterFragment);
  EXPECT_EQ(BoundProgram(GL_FRAGMENT_PROGRAM_ARB), static_cast<GLint>(laterFragment.ProgramName));
}

TEST_F(ShaderTest, UnloadDeletesTheProgram) {
  Folder().WriteFile("shaders\\a.txt", kEnvColourProgram);
  KRShader shader("shaders\\a", nullptr);
  const GLuint name = shader.ProgramName;
  // glIsProgramARB tells whether the name still denotes a program after Unload.
  auto isProgram = reinterpret_cast<PFNGLISPROGRAMARBPROC>(platform::GLProcAddress("glIsProgramARB"));
  EXPECT_TRUE(isProgram(name));
  shader.Unload();
  EXPECT_FALSE(isProgram(name));
  // Unload also drops the source text kept on the shader.
  EXPECT_TRUE(shader.Text.empty());
  EXPECT_THAT(LogLines(), Contains("Deleting Shader: \"a\""));
}

using ShaderDeathTest = ShaderTest;

TEST_F(ShaderDeathTest, RejectedProgramEndsTheProcessWithTheDriversText) {
  // The threadsafe style runs the death test in a freshly started copy of the test binary, away
  // from the parent's GL threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Folder().WriteFile("shaders\\bad.txt", "!!ARBfp1.0\nMOV result.color, nothing;\nEND\n");
  // The process must exit with code 2. Its output must give the shutdown header first, then the
  // shader name with the driver's line position and error text.
  EXPECT_EXIT(KRShader("shaders\\bad", nullptr), ::testing::ExitedWithCode(2),
              karom_test::SaysInOrder(std::vector<std::string>{"KX_ERRORSHUTDOWN: Error Code: 2",
                                                               "Shader \"bad\": line 2, char ", ": error"}));
}

}  // namespace
}  // namespace karom_test
