/*
 * Runs the GL texture engine and the texture, image and shader resources. It covers rounding sides
 * to powers of two, uploads of JPEG, PNG, TGA and BMP pictures with their row order and padding,
 * and the log lines for missing or unreadable files. It also covers the per-unit binding cache and
 * its reset, the alpha test chosen from the material's blend mode, and internal formats from
 * layout and compression. Mipmap chains, filters, anisotropy and software-renderer defaults are
 * checked too. The fixture helpers read GL's own state (bound name, texture and level parameters,
 * texels), so each check sees what reached the driver rather than the engine's records.
 */
#include "engine/gl/gl_textureengine.h"

#include <GL/glext.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gl/gl_materialengine.h"
#include "engine/gl/resource_image.h"
#include "engine/gl/resource_shader.h"
#include "engine/gl/resource_texture.h"
#include "support/gl_fixture.h"
#include "support/picture_files.h"
#include "support/unreadable_file.h"

namespace karom_test {
namespace {

using ::testing::Contains;

class TextureTest : public GLTest {
 protected:
  // Dereferences the subsystem's TextureEngine without a check.
  GLTextureEngine& Engine() { return *GL().TextureEngine; }

  // Level 0 of a texture as rows of red-green-blue texels, GL row 0 first.
  static std::vector<uint8_t> Texels(GLuint name, int32_t width, int32_t height) {
    // The size is computed in size_t so that width × height × 3 cannot overflow int.
    std::vector<uint8_t> texels(static_cast<size_t>(width) * height * 3);
    // Leaves name bound to GL_TEXTURE_2D; later parameter queries in a test read whatever was
    // bound last.
    glBindTexture(GL_TEXTURE_2D, name);
    // Packed rows with no padding, so texel (x, row) is at (row × width + x) × 3.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    return texels;
  }
  // Reads a parameter of whatever texture is currently bound to GL_TEXTURE_2D.
  static GLint TextureInteger(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
  }
  // Reads a per-level value, such as width or internal format, of the bound texture.
  static GLint LevelInteger(GLint level, GLenum name) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
  }
  static GLuint BoundTexture() { return static_cast<GLuint>(Integer(GL_TEXTURE_BINDING_2D)); }
};

TEST(TextureSizes, PowersOfTwoStartAtFourAndStopAt4096) {
  struct Case {
    int32_t n, next;
    bool power;
  };
  // NextPowerOfTwo rounds up, never goes below 4 and never above 4096: 200 gives 256 and 5000
  // gives 4096. IsPowerOfTwo is false for 1 and 2, so it also counts only from 4.
  for (const Case c : {Case{1, 4, false}, Case{2, 4, false}, Case{4, 4, true}, Case{200, 256, false},
                       Case{256, 256, true}, Case{300, 512, false}, Case{2048, 2048, true}, Case{4096, 4096, true},
                       Case{5000, 4096, false}}) {
    EXPECT_EQ(GLTextureEngine::NextPowerOfTwo(c.n), c.next) << c.n;
    EXPECT_EQ(GLTextureEngine::IsPowerOfTwo(c.n), c.power) << c.n;
  }
}

TEST_F(EngineTest, TexturesAndShadersWithoutAGLSubsystemUploadNothing) {
  // EngineTest has no GL subsystem: every call below must run without a context and create no GL
  // names.
  Folder().WriteFile("p.jpg", JPEGBytes(TestPicture::Solid(4, 4, 1, 2, 3)));
  Folder().WriteFile("s.txt", "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n");
  KRTexture texture("p", nullptr);
  texture.SetFilter(1);
  texture.CreateEmpty(4, 4, 0);
  // The texture counts as loaded although no GL texture exists.
  EXPECT_TRUE(texture.IsLoaded());
  EXPECT_EQ(texture.Name, 0u);
  KRShader shader("s", nullptr);
  // The kind still comes from the text, but nothing is uploaded.
  EXPECT_EQ(shader.Kind, kFragmentProgram);
  EXPECT_EQ(shader.ProgramName, 0u);
}

TEST_F(TextureTest, JpegIsPaddedIntoTheCornerOfABlackTextureUpright) {
  // Top half red, bottom half blue: the picture must arrive upright (GL row 0 is its bottom row).
  TestPicture picture = TestPicture::Solid(300, 200, 0, 0, 255);
  // Picture rows 0 to 99 are the top half. Setting red there and clearing blue leaves the lower
  // half blue.
  for (int32_t y = 0; y < 100; ++y) {
    for (int32_t x = 0; x < 300; ++x) {
      uint8_t* p = picture.Pixels.data() + (static_cast<size_t>(y) * 300 + x) * 3;
      p[0] = 255;
      p[2] = 0;
    }
  }
  Folder().WriteFile("textures\\wall.jpg", JPEGBytes(picture));
  // 300 × 200 is rounded to 512 × 256. The picture fills columns 0 to 299 and GL rows 0 to 199,
  // and the rest must be black.
  KRTexture texture("textures\\wall", nullptr);
  ASSERT_NE(texture.Name, 0u);
  EXPECT_EQ(texture.Width, 512);
  EXPECT_EQ(texture.Height, 256);
  const std::vector<uint8_t> texels = Texels(texture.Name, 512, 256);
  auto at = [&](int32_t x, int32_t row) { return texels.data() + (static_cast<size_t>(row) * 512 + x) * 3; };
  // JPEG is lossy, so channels are checked within 4 of their target.
  EXPECT_NEAR(at(10, 10)[2], 255, 4) << "bottom of the picture (blue) in GL row 10";
  EXPECT_NEAR(at(10, 10)[0], 0, 4);
  EXPECT_NEAR(at(290, 190)[0], 255, 4) << "top of the picture (red) in GL row 190";
  // Points in the padding: right of the picture, above it, and the far corner.
  for (const auto& [x, row] : {std::pair{300, 0}, std::pair{511, 100}, std::pair{0, 200}, std::pair{511, 255}}) {
    EXPECT_EQ(std::vector<uint8_t>(at(x, row), at(x, row) + 3), (std::vector<uint8_t>{0, 0, 0})) << x << "," << row;
  }
  EXPECT_THAT(LogLines(), Contains("Creating Texture: \"textures\\wall\""));
}

TEST_F(TextureTest, OnlySidesThatAreNoPowerOfTwoGrow) {
  struct Case {
    int32_t width, height, textureWidth, textureHeight;
  };
  // 256 × 256 is kept; 2 × 2 grows to the minimum 4 × 4; for 64 × 48 only the height grows, to 64.
  for (const Case c : {Case{256, 256, 256, 256}, Case{2, 2, 4, 4}, Case{64, 48, 64, 64}}) {
    Folder().WriteFile("p.jpg", JPEGBytes(TestPicture::Solid(c.width, c.height, 9, 9, 9)));
    KRTexture texture("p", nullptr);
    EXPECT_EQ(texture.Width, c.textureWidth) << c.width;
    EXPECT_EQ(texture.Height, c.textureHeight) << c.height;
  }
}

TEST_F(TextureTest, PngTgaAndBmpArriveUprightInTheirOwnLayout) {
  TestPicture picture = TestPicture::Solid(4, 2, 0, 0, 255);  // bottom row blue
  // Picture row 0 is the top, so this makes the top row red.
  for (int32_t x = 0; x < 4; ++x) picture.Pixels[x * 3] = 255, picture.Pixels[x * 3 + 2] = 0;  // top row red
  struct Case {
    const char* name;
    std::string bytes;
    int32_t format;
  };
  for (const Case& c : {Case{"p.png", PNGBytes(picture), kFormatRGB}, Case{"t.tga", TGABytes(picture), kFormatRGB},
                        Case{"b.bmp", BMPBytes(picture), kFormatRGB}}) {
    SCOPED_TRACE(c.name);
    Folder().WriteFile(c.name, c.bytes);
    // The resource is named by the first letter alone, without extension, and the loader finds the
    // file.
    KRTexture texture(std::string(c.name).substr(0, 1), nullptr);
    ASSERT_NE(texture.Name, 0u);
    EXPECT_EQ(texture.Format, c.format);
    ASSERT_EQ(texture.Width, 4) << "these loaders never pad";
    ASSERT_EQ(texture.Height, 2);
    const std::vector<uint8_t> texels = Texels(texture.Name, 4, 2);
    // texels[2] is the blue byte of the first texel of GL row 0. texels[12] is the red byte of the
    // first texel of GL row 1, four texels on.
    EXPECT_EQ(texels[2], 255) << "GL row 0 is the bottom (blue) row";
    EXPECT_EQ(texels[4 * 3], 255) << "GL row 1 is the top (red) row";
  }
}

TEST_F(TextureTest, MissingPictureIsReportedAndLeavesTextureZero) {
  // Unlike the shader case, the report shows the path as given, with no root and no extension.
  KRTexture texture("textures\\nothing", nullptr);
  EXPECT_TRUE(texture.IsLoaded());
  EXPECT_EQ(texture.Name, 0u);
  EXPECT_THAT(LogLines(), Contains("  ERROR: KX_FILE: File \"textures\\nothing\" not found!"));
}

TEST_F(TextureTest, AnUnreadableBmpIsReportedWithItsReason) {
  // The reason text comes from the fixture, so the check does not depend on the platform's
  // wording.
  const karom_test::UnreadableFile unreadable(Root() + "textures/unreadable.bmp");
  KRTexture texture("textures\\unreadable", nullptr);
  EXPECT_EQ(texture.Name, 0u);
  EXPECT_THAT(LogLines(), Contains("  ERROR: KR_IMAGE: Cannot read picture \"" + Root() +
                                   "textures\\unreadable.bmp\": " + unreadable.Reason()));
}

TEST_F(TextureTest, BindingTwiceInOneFrameBindsOnce) {
  KRTexture first(nullptr);
  KRTexture second(nullptr);
  // The third argument fills every byte, as the empty-texture test shows with 0x7F.
  first.CreateEmpty(4, 4, 1);
  second.CreateEmpty(4, 4, 2);
  // Starts from an empty cache, so the first bind is real.
  Engine().ResetBindings();

  Engine().Bind(&first, 0);
  EXPECT_EQ(BoundTexture(), first.Name);
  // Rebinds in GL directly, so the engine still records first on unit 0.
  glBindTexture(GL_TEXTURE_2D, second.Name);  // behind the cache's back
  Engine().Bind(&first, 0);
  EXPECT_EQ(BoundTexture(), second.Name) << "the second bind of the frame issued no glBindTexture";
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));

  // After a reset, the engine no longer relies on what it recorded, and binds first again.
  Engine().ResetBindings();
  Engine().Bind(&first, 0);
  EXPECT_EQ(BoundTexture(), first.Name) << "a new frame binds again";

  // Binding on unit 1 records the texture in Bound[1] and leaves unit 1 active.
  Engine().Bind(&second, 1);
  EXPECT_EQ(Engine().Bound[1], &second);
  EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE1_ARB);
}

TEST_F(TextureTest, BindingsMadeOutsideTheCacheAreNotTrusted) {
  KRTexture first(nullptr);
  KRTexture second(nullptr);
  first.CreateEmpty(4, 4, 1);
  second.CreateEmpty(4, 4, 2);
  Engine().ResetBindings();
  Engine().Bind(&first, 0);
  // Changing a texture's settings binds it on unit 0. The engine must not keep treating first as
  // bound there.
  second.SetFilter(1);  // binds the second texture on unit 0
  Engine().Bind(&first, 0);
  EXPECT_EQ(BoundTexture(), first.Name);
}

TEST_F(TextureTest, RGBATexturesSwitchTheAlphaTestByTheMaterialsBlendMode) {
  KRTexture rgba(nullptr);
  // An empty texture is RGBA and a JPEG is RGB, as the asserts confirm.
  rgba.CreateEmpty(4, 4, 0);
  Folder().WriteFile("rgb.jpg", JPEGBytes(TestPicture::Solid(4, 4, 1, 2, 3)));
  KRTexture rgb("rgb", nullptr);
  ASSERT_EQ(rgba.Format, kFormatRGBA);
  ASSERT_EQ(rgb.Format, kFormatRGB);

  struct Case {
    KRTexture* texture;
    int32_t blendMode;
    bool alphaTest;
  };
  // Only RGBA under blend mode 0 turns the alpha test on. Blend mode 2, or an RGB texture, turns
  // it off.
  for (const Case c : {Case{&rgba, 0, true}, Case{&rgba, 2, false}, Case{&rgb, 0, false}}) {
    // Each case starts from a reset material state and a cleared binding cache, so Bind decides
    // afresh.
    GL().MaterialEngine->Reset();
    GL().MaterialEngine->SetBlend(c.blendMode, vec3{1, 1, 1}, 1.0f);
    Engine().ResetBindings();
    // Sets the alpha test to the opposite of the expected result, so the check proves Bind changed
    // it.
    GL().SetAlphaTest(!c.alphaTest);
    Engine().Bind(c.texture, 0);
    EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), c.alphaTest) << c.blendMode << " " << c.texture->Format;
    if (c.alphaTest) {
      // When on, the test passes texels with alpha greater than 0.5.
      EXPECT_EQ(Integer(GL_ALPHA_TEST_FUNC), GL_GREATER);
      GLfloat reference = 0;
      glGetFloatv(GL_ALPHA_TEST_REF, &reference);
      EXPECT_FLOAT_EQ(reference, 0.5f);
    }
  }
}

TEST_F(TextureTest, InternalFormatsFollowLayoutAndCompression) {
  struct Case {
    bool useCompression;
    int32_t compression, format;
    GLenum expected;
  };
  // With compression off: RGB gives GL_RGB8 and RGBA gives unsized GL_RGBA, even when mode 2 is
  // requested. With compression on: mode 0 gives uncompressed formats, mode 2 gives DXT5 for any
  // layout, and modes -1 and 1 give the generic ARB compressed format of the layout. Layout 7
  // gives GL_RGB under mode 0 and GL_RGB8 under mode -1.
  const Case table[] = {
      {false, -1, kFormatRGB, GL_RGB8},
      {false, 2, kFormatRGBA, GL_RGBA},
      {true, 0, kFormatAlpha, GL_ALPHA},
      {true, 0, 7, GL_RGB},
      {true, 2, kFormatRGB, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
      {true, 2, kFormatAlpha, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
      {true, -1, kFormatRGB, GL_COMPRESSED_RGB_ARB},
      {true, 1, kFormatRGBA, GL_COMPRESSED_RGBA_ARB},
      {true, -1, kFormatAlpha, GL_COMPRESSED_ALPHA_ARB},
      {true, -1, 7, GL_RGB8},
  };
  for (const Case& c : table) {
    // The flag is set on the engine itself, so it decides every later upload as well.
    Engine().UseCompression = c.useCompression;
    EXPECT_EQ(Engine().InternalFormat(c.format, c.compression), c.expected)
        << c.useCompression << " " << c.compression << " " << c.format;
  }
}

TEST_F(TextureTest, UploadsBuildAFullMipmapChainInTheChosenFormat) {
  ASSERT_TRUE(Engine().CompressionSupported);
  Engine().UseCompression = true;  // a software renderer starts without it
  Folder().WriteFile("p.jpg", JPEGBytes(TestPicture::Gradient(64, 32)));
  KRTexture compressed(nullptr);
  compressed.SetCompression(2);
  // The compression mode must be set before Load for the upload to use it.
  compressed.Load("p");
  glBindTexture(GL_TEXTURE_2D, compressed.Name);
  EXPECT_EQ(LevelInteger(0, GL_TEXTURE_INTERNAL_FORMAT), GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
  // 64 × 32 halves to 1 wide at level 6. The height reaches 1 at level 5 and stays there.
  EXPECT_EQ(LevelInteger(6, GL_TEXTURE_WIDTH), 1) << "level 6 of 64 x 32 is the last";

  // With generated mipmaps off, the chain must still reach level 6.
  Engine().UseGenerateMipmap = false;  // the CPU builds the levels instead
  KRTexture plain(nullptr);
  plain.SetCompression(0);
  plain.Load("p");
  glBindTexture(GL_TEXTURE_2D, plain.Name);
  EXPECT_EQ(LevelInteger(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB8);
  EXPECT_EQ(LevelInteger(6, GL_TEXTURE_WIDTH), 1);
}

TEST_F(TextureTest, FiltersAndAnisotropyByMode) {
  ASSERT_TRUE(Engine().AnisotropySupported);
  ASSERT_GE(Engine().MaxAnisotropy, 4.0f);
  Engine().UseAnisotropy = true;  // a software renderer starts without it
  KRTexture texture(nullptr);
  texture.CreateEmpty(4, 4, 0);
  struct Case {
    int32_t mode;
    GLint mag, min;
    float anisotropy;
  };
  // Mode 0 is nearest with anisotropy 1. Mode 1 is bilinear, 2 uses the nearest mipmap, and 3 or
  // any higher mode, such as 9, is trilinear. Modes 1 and up use anisotropy 4, which the assert
  // above keeps within the driver's maximum.
  for (const Case c : {Case{0, GL_NEAREST, GL_NEAREST, 1}, Case{1, GL_LINEAR, GL_LINEAR, 4},
                       Case{2, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, 4}, Case{3, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, 4},
                       Case{9, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, 4}}) {
    // SetFilter leaves the texture bound, so the queries below read it.
    texture.SetFilter(c.mode);
    EXPECT_EQ(TextureInteger(GL_TEXTURE_MAG_FILTER), c.mag) << c.mode;
    EXPECT_EQ(TextureInteger(GL_TEXTURE_MIN_FILTER), c.min) << c.mode;
    GLfloat anisotropy = 0;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    EXPECT_FLOAT_EQ(anisotropy, c.anisotropy) << c.mode;
  }
  // The first flag clamps S to the edge. The second, false, leaves T repeating.
  texture.SetWrap(true, false);
  EXPECT_EQ(TextureInteger(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(TextureInteger(GL_TEXTURE_WRAP_T), GL_REPEAT);
}

TEST(TextureRenderers, MesasCpuRasterisersAreSoftware) {
  // Mesa's CPU rasterisers count as software. Hardware strings do not, even ones containing "Mesa"
  // or "LLVM". Empty strings and null return false.
  for (const char* software : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast",
                               "Software Rasterizer"}) {
    EXPECT_TRUE(GLTextureEngine::IsSoftwareRenderer(software)) << software;
  }
  for (const char* hardware : {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", "Mesa Intel(R) UHD Graphics 620",
                               "NVIDIA GeForce GTX 1080/PCIe/SSE2", ""}) {
    EXPECT_FALSE(GLTextureEngine::IsSoftwareRenderer(hardware)) << hardware;
  }
  EXPECT_FALSE(GLTextureEngine::IsSoftwareRenderer(nullptr));
}

// The test machine draws with llvmpipe: the game's textures load uncompressed and without anisotropy.
TEST_F(TextureTest, SoftwareRendererGetsPlainTexturesWithoutAnisotropy) {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // Skips instead of failing when a GPU runs the tests.
  if (!GLTextureEngine::IsSoftwareRenderer(renderer)) GTEST_SKIP() << "hardware renderer: " << renderer;
  EXPECT_FALSE(Engine().UseCompression);
  EXPECT_FALSE(Engine().UseAnisotropy);
  EXPECT_THAT(LogLines(), Contains("KEX GL: Software renderer: textures uncompressed, no anisotropic filtering"));
  Folder().WriteFile("p.jpg", JPEGBytes(TestPicture::Gradient(64, 32)));
  KRTexture texture(nullptr);
  texture.Load("p");
  glBindTexture(GL_TEXTURE_2D, texture.Name);
  // The JPEG upload is plain GL_RGB8 rather than compressed.
  EXPECT_EQ(LevelInteger(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB8);
  GLfloat anisotropy = 0;
  glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
  EXPECT_FLOAT_EQ(anisotropy, 1.0f);
}

TEST_F(TextureTest, SharedSourceBindsTheSharedTexture) {
  KRTexture shared(nullptr);
  KRTexture own(nullptr);
  shared.CreateEmpty(4, 4, 0);
  own.CreateEmpty(4, 4, 0);
  // Registers shared as the engine's first shared texture.
  Engine().SetSharedTexture1(&shared);
  // Source 1 makes own bind the shared texture's name instead of its own.
  own.SetSource(1, 1);
  EXPECT_EQ(own.BoundName, shared.Name);
  // BindSingle binds BoundName, not Name.
  Engine().BindSingle(&own);
  EXPECT_EQ(BoundTexture(), shared.Name);
  // Source 2 has no texture registered, so the earlier binding is kept.
  own.SetSource(2, 1);
  EXPECT_EQ(own.BoundName, shared.Name) << "no second shared texture: the binding stays";
  // Source 0 returns own to its own name.
  own.SetSource(0, 0);
  EXPECT_EQ(own.BoundName, own.Name);
}

TEST_F(TextureTest, EmptyTextureAndUnknownFormat) {
  KRTexture texture(nullptr);
  texture.SetCompression(0);
  // Every byte of the 8 × 2 RGBA texture is filled with 0x7F; compression mode 0 keeps the bytes
  // exact.
  texture.CreateEmpty(8, 2, 0x7F);
  EXPECT_THAT(LogLines(), Contains("Creating Empty RGBA Texture with Dimensions 8*2"));
  glBindTexture(GL_TEXTURE_2D, texture.Name);
  std::vector<uint8_t> texels(8 * 2 * 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  EXPECT_EQ(texels, std::vector<uint8_t>(8 * 2 * 4, 0x7F));

  KRImage odd(nullptr);
  // Layout 5 is not one the engine knows.
  odd.CreateBlankData(4, 4, 0, 5);
  KRTexture other(nullptr);
  // The upload still creates a GL name, and logs the unknown format in place of failing.
  Engine().UploadImageData(odd, &other);
  EXPECT_NE(other.Name, 0u);
  EXPECT_THAT(LogLines(), Contains("  ERROR: KEX_GL: Undefined texture format (6407) !"));

  const GLuint name = texture.Name;
  // Unload deletes the GL texture, so the name no longer denotes one.
  texture.Unload();
  EXPECT_FALSE(glIsTexture(name));
}

}  // namespace
}  // namespace karom_test
