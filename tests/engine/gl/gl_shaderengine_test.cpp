#include "engine/gl/gl_shaderengine.h"

#include <GL/glext.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/gl/resource_shader.h"
#include "support/gl_fixture.h"

namespace karom_test {
namespace {

using ::testing::Contains;

constexpr const char* kEnvColourProgram =
    "!!ARBfp1.0\n"
    "PARAM colour = program.env[3];\n"
    "MOV result.color, colour;\n"
    "END\n";

constexpr const char* kHalfEnvColourProgram =
    "!!ARBfp1.0\n"
    "PARAM colour = program.env[3];\n"
    "MUL result.color, colour, 0.5;\n"
    "END\n";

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
  GLShaderEngine& Engine() { return *GL().ShaderEngine; }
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
  KRShader colour("shaders\\colour", nullptr);
  KRShader half("shaders\\half", nullptr);
  ASSERT_TRUE(colour.IsLoaded());
  EXPECT_EQ(colour.Kind, kFragmentProgram);
  EXPECT_EQ(colour.GetName(), "colour");
  EXPECT_THAT(LogLines(), Contains("Fragment Shader created and uploaded to GL!"));

  glDisable(GL_TEXTURE_2D);
  colour.SetParameter(3, vec3{0.25f, 0.5f, 1.0f});
  Engine().BindFragmentProgram(&colour);
  DrawQuad(0, 0, 100, 100);
  Engine().BindFragmentProgram(&half);
  DrawQuad(100, 0, 200, 100);
  Engine().BindFragmentProgram(nullptr);
  EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));

  const Pixel full = ReadPixel(50, 50);
  EXPECT_NEAR(full[0], 64, 1);
  EXPECT_NEAR(full[1], 128, 1);
  EXPECT_NEAR(full[2], 255, 1);
  EXPECT_NEAR(ReadPixel(150, 50)[2], 128, 1) << "the other program sees the same parameter";
}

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
    Folder().WriteFile("shaders\\s.txt", c.text);
    KRShader shader("shaders\\s", nullptr);
    EXPECT_EQ(shader.IsLoaded(), c.loaded);
    if (c.loaded) {
      EXPECT_EQ(shader.Kind, c.kind);
      EXPECT_NE(shader.ProgramName, 0u);
    }
  }
  const std::string unknown = "  ERROR: KR_SHADER: Unknown shader format in file \"" + Root() + "shaders\\s.txt\"!";
  const auto log = LogLines();
  EXPECT_EQ(std::count(log.begin(), log.end(), unknown), 3);
}

TEST_F(ShaderTest, MissingFileIsReportedByTheFileSystem) {
  KRShader shader("shaders\\none", nullptr);
  EXPECT_FALSE(shader.IsLoaded());
  EXPECT_THAT(LogLines(), Contains("  ERROR: KX_FILE: File \"" + Root() + "shaders\\none.txt\" not found!"));
}

TEST_F(ShaderTest, AnUnreadableFileIsReportedWithItsReasonNotAsAnUnknownFormat) {
  karom_test::MakeUnreadableFile(Root() + "shaders/u.txt");
  KRShader shader("shaders\\u", nullptr);
  EXPECT_FALSE(shader.IsLoaded());
  const std::vector<std::string> lines = LogLines();
  const std::string report = "  ERROR: KX_FILE: Cannot read \"" + Root() +
                             "shaders\\u.txt\": Input/output error; the file is taken as missing";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), report), 1) << ::testing::PrintToString(lines);
  for (const std::string& line : lines) EXPECT_EQ(line.find("Unknown shader format"), std::string::npos);
}

TEST_F(ShaderTest, BindingTheSameProgramTwiceInOneFrameBindsOnce) {
  Folder().WriteFile("shaders\\a.txt", kEnvColourProgram);
  Folder().WriteFile("shaders\\v.txt", kVertexProgramText);
  KRShader fragment("shaders\\a", nullptr);
  KRShader vertex("shaders\\v", nullptr);
  Engine().ResetBindings();

  Engine().BindFragmentProgram(&fragment);
  Engine().BindVertexProgram(&vertex);
  EXPECT_EQ(BoundProgram(GL_FRAGMENT_PROGRAM_ARB), static_cast<GLint>(fragment.ProgramName));
  EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
  Engine().glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);  // behind the cache's back
  Engine().BindFragmentProgram(&fragment);
  EXPECT_EQ(BoundProgram(GL_FRAGMENT_PROGRAM_ARB), 0) << "the second bind issued no glBindProgramARB";

  GL().ResetBindings();
  Engine().BindFragmentProgram(&fragment);
  EXPECT_EQ(BoundProgram(GL_FRAGMENT_PROGRAM_ARB), static_cast<GLint>(fragment.ProgramName));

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
  Engine().BindFragmentProgram(&fragment);
  Engine().BindVertexProgram(&vertex);
  EXPECT_EQ(BoundProgram(GL_FRAGMENT_PROGRAM_ARB), static_cast<GLint>(fragment.ProgramName));
  EXPECT_EQ(BoundProgram(GL_VERTEX_PROGRAM_ARB), static_cast<GLint>(vertex.ProgramName));
  Engine().BindFragmentProgram(&laterFragment);
  EXPECT_EQ(BoundProgram(GL_FRAGMENT_PROGRAM_ARB), static_cast<GLint>(laterFragment.ProgramName));
}

TEST_F(ShaderTest, UnloadDeletesTheProgram) {
  Folder().WriteFile("shaders\\a.txt", kEnvColourProgram);
  KRShader shader("shaders\\a", nullptr);
  const GLuint name = shader.ProgramName;
  auto isProgram = reinterpret_cast<PFNGLISPROGRAMARBPROC>(platform::GLProcAddress("glIsProgramARB"));
  EXPECT_TRUE(isProgram(name));
  shader.Unload();
  EXPECT_FALSE(isProgram(name));
  EXPECT_TRUE(shader.Text.empty());
  EXPECT_THAT(LogLines(), Contains("Deleting Shader: \"a\""));
}

using ShaderDeathTest = ShaderTest;

TEST_F(ShaderDeathTest, RejectedProgramEndsTheProcessWithTheDriversText) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Folder().WriteFile("shaders\\bad.txt", "!!ARBfp1.0\nMOV result.color, nothing;\nEND\n");
  EXPECT_EXIT(KRShader("shaders\\bad", nullptr), ::testing::ExitedWithCode(2),
              "KX_ERRORSHUTDOWN: Error Code: 2.*Shader \"bad\": line 2, char [0-9]+: error");
}

}  // namespace
}  // namespace karom_test
