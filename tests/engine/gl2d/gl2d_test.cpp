// The 2D system, fonts, console and scene engine: headless rules and drawing read back from GL.
#include <GL/gl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/kex_timer.h"
#include "engine/gl/gl_camera.h"
#include "engine/gl/gl_main.h"
#include "engine/gl/resource_texture.h"
#include "engine/gl2d/gl_2D.h"
#include "engine/gl2d/gl_2D_console.h"
#include "engine/gl2d/gl_2D_font.h"
#include "engine/gl2d/gl_2D_screen.h"
#include "engine/gl2d/gl_scene_generic.h"
#include "engine/gl2d/gl_scene_main.h"
#include "engine/gl2d/resource_font.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/font_fixture.h"
#include "tests/support/gl2d_fixture.h"
#include "tests/support/unreadable_file.h"

using karom_test::EngineTest;
using karom_test::Rgba;
using ::testing::ElementsAre;

namespace {

// ---------------------------------------------------------------- faders and the virtual screen

struct FaderCase {
  // Label printed with every failed expectation so the failing case can be told apart.
  const char* What;
  int32_t StartMode;
  int32_t Command;  // 0 none, 1 StartRising, 2 StartFalling
  // Frame time handed to the engine timer before the single UpdateFader call; Value, Mode and Down
  // are what that call and the fader must then show.
  float FrameTime;
  float Value;
  int32_t Mode;
  bool Down;
};

class FaderTest : public EngineTest, public ::testing::WithParamInterface<FaderCase> {};

// Each case starts a fader at StartMode (0 at the minimum and 1 at the maximum, going by the idle
// case), applies at most one command, then checks one update against the expected value, mode and
// down flag.
TEST_P(FaderTest, MovesAtItsSpeedAndStopsAtItsBounds) {
  const FaderCase& c = GetParam();
  TFader fader;
  GL_2DSystem::InitFader(fader, c.StartMode);
  if (c.Command == 1) GL_2DSystem::StartRising(fader);
  if (c.Command == 2) GL_2DSystem::StartFalling(fader);
  // Set before UpdateFader, because the step the fader takes in that call follows the timer's
  // frame time.
  Engine().Timer->SetFrameTime(c.FrameTime);
  EXPECT_FLOAT_EQ(GL_2DSystem::UpdateFader(fader), c.Value) << c.What;
  EXPECT_EQ(fader.Mode, c.Mode) << c.What;
  EXPECT_EQ(GL_2DSystem::FaderIsDown(fader), c.Down) << c.What;
}

INSTANTIATE_TEST_SUITE_P(
    Faders, FaderTest,
    ::testing::Values(FaderCase{"rising a quarter", 0, 1, 0.125f, 0.25f, 1, false},
                      FaderCase{"rising past the maximum stops there", 0, 1, 0.6f, 1.0f, 0, false},
                      FaderCase{"falling past the minimum stops there", 1, 2, 0.6f, 0.0f, 0, true},
                      FaderCase{"rising from the minimum is not down", 0, 1, 0.0f, 0.0f, 1, false},
                      FaderCase{"idle at the maximum", 1, 0, 0.5f, 1.0f, 0, false}));

// The virtual width stays 640 and the height is 640 times the viewport's height over its width:
// 1280 x 1024 gives 512, 640 x 360 gives 360 and 800 x 600 gives 480.
TEST_F(EngineTest, VirtualHeightFollowsTheViewportAspect) {
  GL_2DSystem system2D(nullptr);
  const struct {
    int32_t Width, Height;
    float Expected;
  } cases[] = {{640, 480, 480}, {1280, 1024, 512}, {640, 360, 360}, {800, 600, 480}};
  for (const auto& c : cases) {
    system2D.UpdateAspect(0, 0, c.Width, c.Height);
    EXPECT_FLOAT_EQ(system2D.Height, c.Expected) << c.Width << " x " << c.Height;
    EXPECT_FLOAT_EQ(system2D.Width, 640);
  }
  // With both flags false the height no longer follows the aspect, so 1280 x 1024 leaves it at the
  // 480 passed here instead of 512.
  system2D.SetVirtualScreen(false, false, 640, 480);
  system2D.UpdateAspect(0, 0, 1280, 1024);
  EXPECT_FLOAT_EQ(system2D.Height, 480) << "without keep aspect the height stays";
}

// ---------------------------------------------------------------- font description files

struct DescriptionCase {
  const char* What;
  // Contents written to font.txt; Style is the style expected after reading it.
  std::string Text;
  int32_t Style;
  std::vector<std::pair<int, int>> Widths;  // (code, width)
};

class FontDescriptionTest : public EngineTest, public ::testing::WithParamInterface<DescriptionCase> {};

// Each case writes its text to a file in the fixture's folder, reads it as a font description and
// checks the style and the listed (code, width) pairs.
TEST_P(FontDescriptionTest, ReadsStyleAndWidths) {
  const DescriptionCase& c = GetParam();
  Folder().WriteFile("font.txt", c.Text);
  KRFont font("", 1, nullptr);
  font.SetStyle(kFontNegative);  // the previous style, kept by unknown words
  // Reading succeeds for every case, even malformed ones; content problems show up only in the
  // style and widths.
  ASSERT_TRUE(font.ReadDescription(Root() + "font.txt"));
  EXPECT_EQ(font.Style, c.Style) << c.What;
  for (const auto& [code, width] : c.Widths) EXPECT_EQ(font.Widths[code], width) << c.What << ", code " << code;
}

// Sixteen fields, 1 to 16, so row 0 gives code n the width n + 1.
const std::string kRow0 = "01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16";

// Each row of sixteen fields fills codes 16r to 16r + 15: the second row, from WidthRow(26), gives
// 26 to codes 16 and 31, and code 32 stays 0 because no third row follows. Section headers must
// match the whole line in upper case, and an empty line ends the rows, so the second kRow0 leaves
// code 16 at 0.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, FontDescriptionTest,
    ::testing::Values(
        DescriptionCase{"additive", "[FONT_STYLE]\nADDITIVE\n", kFontAdditive, {}},
        DescriptionCase{"average", "[FONT_STYLE]\nAVERAGE\n", kFontAverage, {}},
        DescriptionCase{"lower-case word keeps the style", "[FONT_STYLE]\naverage\n", kFontNegative, {}},
        DescriptionCase{"header must be the whole line", " [FONT_STYLE]\nAVERAGE\n", kFontNegative, {}},
        DescriptionCase{"widths of row 0 and row 1",
                        "[FONT_CHARWIDTH]\n" + kRow0 + "\n" + karom_test::WidthRow(26) + "\n",
                        kFontNegative,
                        {{0, 1}, {1, 2}, {15, 16}, {16, 26}, {31, 26}, {32, 0}}},
        DescriptionCase{"a short row gives 255 for the missing fields",
                        "[FONT_CHARWIDTH]\n01 02 03\n", kFontNegative, {{0, 1}, {2, 3}, {3, 255}, {15, 255}}},
        DescriptionCase{"a field that is not a number gives 255",
                        "[FONT_CHARWIDTH]\n01 xx 03\n", kFontNegative, {{1, 255}, {2, 3}}},
        DescriptionCase{"rows end at an empty line; sections in either order",
                        "[FONT_CHARWIDTH]\n" + kRow0 + "\n\n" + kRow0 + "\n[FONT_STYLE]\nAVERAGE\n", kFontAverage,
                        {{0, 1}, {16, 0}}},
        DescriptionCase{"CR LF line ends", "[FONT_STYLE]\r\nADDITIVE\r\n[FONT_CHARWIDTH]\r\n" + kRow0 + "\r\n",
                        kFontAdditive, {{0, 1}, {15, 16}}}));

// Twenty rows are written, the r-th holding r + 1; code 255, the last field of the sixteenth row,
// ends at 16, so rows 17 to 20 change nothing.
TEST_F(EngineTest, RowsPastTheSixteenthAreIgnored) {
  std::string text = "[FONT_CHARWIDTH]\n";
  for (int r = 0; r < 20; ++r) text += karom_test::WidthRow(r + 1) + "\n";
  Folder().WriteFile("font.txt", text);
  KRFont font("", 1, nullptr);
  ASSERT_TRUE(font.ReadDescription(Root() + "font.txt"));
  EXPECT_EQ(font.Widths[0], 1);
  EXPECT_EQ(font.Widths[255], 16);
}

// Each character adds half its width times the size: "AB" at size 1 is 26 / 2 + 10 / 2 = 18 and at
// size 2 is 36. Code 200 adds 4 / 2 = 2, so a char above 127 indexes the table as an unsigned
// code.
TEST_F(EngineTest, TextWidthSumsHalfTheAdvanceWidths) {
  KRFont font("", 1, nullptr);
  font.Widths['A'] = 26;
  font.Widths['B'] = 10;
  font.Widths[200] = 4;
  EXPECT_FLOAT_EQ(GLFont::TextWidth(font, "", 2), 0);
  EXPECT_FLOAT_EQ(GLFont::TextWidth(font, "AB", 1), 18);
  EXPECT_FLOAT_EQ(GLFont::TextWidth(font, "AB", 2), 36);
  EXPECT_FLOAT_EQ(GLFont::TextWidth(font, std::string(1, static_cast<char>(200)), 1), 2) << "codes above 127";
}

// ---------------------------------------------------------------- console lines

TEST_F(EngineTest, ConsoleKeepsTheNewestLinesAndListensToTheLog) {
  // A console with no parent; SetUp leaves only its own start-up line.
  GLConsole console(nullptr);
  console.SetUp();
  EXPECT_EQ(console.ShownLineCount(), 1) << "blank but for its own start-up line";
  EXPECT_EQ(console.Lines.back().Text, "KEX GL: GL Console initialized!");
  for (int i = 1; i <= 16; ++i) console.AddLine("line " + std::to_string(i));
  EXPECT_EQ(console.Lines.front().Text, "line 2");
  EXPECT_EQ(console.Lines.back().Text, "line 16");

  // A line sent to the engine's console reaches this console too.
  Engine().Console->AddLine("from the log");
  EXPECT_EQ(console.Lines.back().Text, "from the log");

  // A disabled console ignores new lines, so the last line is still the one from the log.
  console.Enabled = false;
  console.AddLine("ignored");
  EXPECT_EQ(console.Lines.back().Text, "from the log");
}

// After SetCapacity(15) and three lines, one of them empty, only the two non-empty ones are
// counted; with ShowEmptyLines the count is the whole capacity of 15.
TEST_F(EngineTest, ConsoleCountsOnlyNonEmptyLinesUnlessAskedTo) {
  GLConsole console(nullptr);
  console.SetUp();
  console.SetCapacity(15);
  console.AddLine("a");
  console.AddLine("");
  console.AddLine("b");
  EXPECT_EQ(console.ShownLineCount(), 2);
  console.ShowEmptyLines = true;
  EXPECT_EQ(console.ShownLineCount(), 15);
}

// ---------------------------------------------------------------- scene engine

class CountingScene : public GLScene {
 public:
  using GLScene::GLScene;
  // Counts how often the scene engine asks this scene to render.
  void Render() override { ++Frames; }
  int Frames = 0;
};

// Initialize makes a scene the current one, so the later-initialized second scene is the one
// rendered; names are cut to their first 32 characters.
TEST_F(EngineTest, SceneEngineRendersOnlyTheCurrentScene) {
  KEXGL gl(nullptr);
  GLSceneEngine& engine = *gl.SceneEngine;
  engine.RenderCurrentScene();  // no scene: nothing happens

  CountingScene first(nullptr, "First");
  CountingScene second(nullptr, "A scene name that is longer than thirty-two characters");
  first.Initialize();
  second.Initialize();
  engine.RenderCurrentScene();
  EXPECT_EQ(first.Frames, 0);
  EXPECT_EQ(second.Frames, 1);
  EXPECT_EQ(second.GetName(), "A scene name that is longer than");
  EXPECT_THAT(LogLines(), ::testing::IsSupersetOf({"KEX GL: Scene initialized: \"First\"!",
                                                   "KEX GL: Scene initialized: \"A scene name that is longer than\"!"}));
  // A disabled scene engine renders nothing, so the count stays at 1.
  engine.Enabled = false;
  engine.RenderCurrentScene();
  EXPECT_EQ(second.Frames, 1);
  // Clear leaves no current scene.
  engine.Clear();
  EXPECT_EQ(engine.CurrentScene, nullptr);
}

// RemoveScene frees the scene in a slot and clears CurrentScene if it was that scene; LastScene is
// the highest index still holding a scene, -1 when none is left.
TEST_F(EngineTest, RemovingScenesFreesThemAndShortensTheList) {
  KEXGL gl(nullptr);
  GLSceneEngine& engine = *gl.SceneEngine;
  // Allocated with new because the scene engine frees the scenes it removes.
  auto* a = new CountingScene(nullptr, "a");
  auto* b = new CountingScene(nullptr, "b");
  engine.AddScene(a);
  engine.AddScene(b);
  engine.SetCurrentScene(a);
  engine.RemoveScene(0);
  EXPECT_EQ(engine.CurrentScene, nullptr);
  EXPECT_EQ(engine.LastScene, 1) << "an empty slot before the last scene stays";
  engine.RemoveScene(1);
  EXPECT_EQ(engine.LastScene, -1) << "trailing empty slots are dropped";
}

// Deleting a scene takes it out of the scene engine: as the current scene it stops being current,
// and as a listed scene its slot is dropped.
TEST_F(EngineTest, ASceneFreedByItsCreatorLeavesTheSceneEngine) {
  KEXGL gl(nullptr);
  GLSceneEngine& engine = *gl.SceneEngine;
  auto* current = new CountingScene(nullptr, "current");
  current->Initialize();
  delete current;
  EXPECT_EQ(engine.CurrentScene, nullptr);
  // Rendering now must not reach the deleted scene.
  engine.RenderCurrentScene();

  auto* kept = new CountingScene(nullptr, "kept");
  auto* listed = new CountingScene(nullptr, "listed");
  engine.AddScene(kept);
  engine.AddScene(listed);
  engine.SetCurrentScene(listed);
  delete listed;
  EXPECT_EQ(engine.CurrentScene, nullptr);
  // The deleted scene was in slot 1, so only slot 0 with the kept scene remains.
  EXPECT_EQ(engine.LastScene, 0);
  EXPECT_EQ(engine.Scenes[0], kept);
  engine.Clear();  // frees the kept scene only
  EXPECT_EQ(engine.LastScene, -1);
}

// ---------------------------------------------------------------- drawing, read back from GL

class Draw2DTest : public EngineTest {
 protected:
  // The surface is built over gl_, so gl_ must exist first; Begin2D runs last so every test starts
  // in 2D drawing with the test font files already on disk.
  void SetUp() override {
    EngineTest::SetUp();
    gl_ = new KEXGL(nullptr);
    surface_ = std::make_unique<karom_test::GLSurface>(gl_);
    karom_test::WriteTestFont(Folder(), "textures\\fonts\\test");
    System2D().Begin2D();
  }
  // The reverse of SetUp: 2D drawing ends while the surface and GL system still exist, then the
  // surface goes before the GL system it was built over.
  void TearDown() override {
    System2D().End2D();
    surface_.reset();
    delete gl_;
    EngineTest::TearDown();
  }
  GL_2DSystem& System2D() { return *gl_->System2D; }
  karom_test::GLSurface& Surface() { return *surface_; }
  // Loads the font written in SetUp under the name "Test", the name DrawText looks fonts up by.
  KRFont& LoadTestFont() { return *System2D().Font->LoadFont("textures\\fonts\\test", "Test"); }

  KEXGL* gl_ = nullptr;
  std::unique_ptr<karom_test::GLSurface> surface_;
};

// Keeps only the start-up announcements of the GL parts and the scene engine, then checks their
// order: the 2D parts, the 2D camera, the 3D part and the scene engine last.
TEST_F(Draw2DTest, StartUpAnnouncesTheTwoDimensionalPartsInOrder) {
  std::vector<std::string> lines;
  for (const std::string& line : LogLines()) {
    // rfind with position 0 is a prefix test.
    if (line.rfind("KEX GL: GL ", 0) == 0 || line.rfind("KEX GL: Scene Engine", 0) == 0) {
      lines.push_back(line);
    }
  }
  EXPECT_THAT(lines, ElementsAre("KEX GL: GL 2D initialized!", "KEX GL: GL 2D Font initialized!",
                                 "KEX GL: GL Console initialized!", "KEX GL: GL Screen initialized!",
                                 "KEX GL: GL 2D Camera initialized!", "KEX GL: GL 3D initialized!",
                                 "KEX GL: Scene Engine initialized!"));
}

// All three cases put "AB" over x 100 to 152: left starts at 100, right ends at 152 and centre
// centres on 126, so the first glyph's centre is at 100 + 13 = 113 and the second's at 139.
TEST_F(Draw2DTest, TextStandsWhereItsAlignmentPutsIt) {
  LoadTestFont();
  // Size 2: each glyph is a 26-unit square and advances the pen by 26 units.
  const struct {
    int32_t Alignment;
    float X;
    int FirstCentre;
  } cases[] = {{kAlignLeft, 100, 113}, {kAlignRight, 152, 113}, {kAlignCentre, 126, 113}};
  for (const auto& c : cases) {
    Surface().Clear();
    System2D().DrawText("Test", c.Alignment, c.X, 200, {1, 1, 1}, 1, 2, "AB");
    EXPECT_TRUE(karom_test::NearColour(Surface().At(c.FirstCentre, 200), karom_test::GlyphColour('A')))
        << "alignment " << c.Alignment;
    EXPECT_TRUE(karom_test::NearColour(Surface().At(c.FirstCentre + 26, 200), karom_test::GlyphColour('B')))
        << "alignment " << c.Alignment;
    // The square is centred on the line's y of 200, so y 188 is inside it and 186 is outside.
    EXPECT_TRUE(karom_test::NearColour(Surface().At(c.FirstCentre, 188), karom_test::GlyphColour('A')))
        << "the glyph square reaches 13 units above the line";
    EXPECT_EQ(karom_test::Brightness(Surface().At(c.FirstCentre, 186)), 0) << "and no further";
    // 113 + 52 = 165 lies past the text's end at 152.
    EXPECT_EQ(karom_test::Brightness(Surface().At(c.FirstCentre + 52, 200)), 0) << "nothing after the text";
  }
}

// Code 0xC8 is 200, which at sixteen codes per row is row 12, column 8.
TEST_F(Draw2DTest, HighCharacterCodesComeFromTheLowerRowsOfTheGrid) {
  LoadTestFont();
  System2D().DrawText("Test", kAlignLeft, 100, 200, {1, 1, 1}, 1, 2, std::string(1, static_cast<char>(0xC8)));
  EXPECT_TRUE(karom_test::NearColour(Surface().At(113, 200), karom_test::GlyphColour(0xC8)));
}

// Neither an unknown font name nor empty text may draw; every third pixel around the text position
// is sampled.
TEST_F(Draw2DTest, UnknownFontsAndEmptyTextDrawNothing) {
  LoadTestFont();
  System2D().DrawText("Missing", kAlignLeft, 100, 200, {1, 1, 1}, 1, 2, "AB");
  System2D().DrawText("Test", kAlignRight, 100, 200, {1, 1, 1}, 1, 2, "");
  // One read-back of the frame, sampled many times below.
  const karom_test::Picture frame = Surface().Frame();
  for (int y = 180; y < 220; y += 3) {
    for (int x = 60; x < 160; x += 3) ASSERT_EQ(karom_test::Brightness(frame.At(x, y)), 0) << x << ", " << y;
  }
}

// A font picture without its description file: the font is created and registered but not loaded,
// keeps the additive style, has no widths so any text measures 0, and the missing file is logged
// once.
TEST_F(Draw2DTest, FontWithoutDescriptionIsReportedOnceAndKeepsNoWidths) {
  karom_test::WritePNG(Root() + "textures/fonts/bare.png",
                       karom_test::Picture(16, 16, [](int32_t, int32_t) { return Rgba{255, 255, 255, 255}; }));
  KRFont& font = *System2D().Font->LoadFont("textures\\fonts\\bare", "Bare");
  EXPECT_FALSE(font.IsLoaded());
  EXPECT_EQ(font.Style, kFontAdditive);
  EXPECT_FLOAT_EQ(GLFont::TextWidth(font, "some text", 1), 0);
  // The reported path keeps the backslashes of the name given to LoadFont.
  const std::string report = "  ERROR: KX_FILE: File \"" + Root() + "textures\\fonts\\bare.txt\" not found!";
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), report), 1);
  EXPECT_EQ(System2D().Font->FindFont("Bare"), &font);
}

// The description file exists but cannot be read; it is reported once, with the reason, and then
// handled as a missing file.
TEST_F(Draw2DTest, AnUnreadableFontDescriptionIsReportedOnceAndCountsAsMissing) {
  karom_test::WritePNG(Root() + "textures/fonts/locked.png",
                       karom_test::Picture(16, 16, [](int32_t, int32_t) { return Rgba{255, 255, 255, 255}; }));
  // Kept in scope while the font loads.
  const karom_test::UnreadableFile unreadable(Root() + "textures/fonts/locked.txt");
  KRFont& font = *System2D().Font->LoadFont("textures\\fonts\\locked", "Locked");
  EXPECT_FALSE(font.IsLoaded());
  EXPECT_FLOAT_EQ(GLFont::TextWidth(font, "some text", 1), 0);
  const std::string report = "  ERROR: KX_FILE: " + unreadable.FileError() + " \"" + Root() +
                             "textures\\fonts\\locked.txt\": " + unreadable.Reason() + "; the file is taken as missing";
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), report), 1) << ::testing::PrintToString(lines);
}

// A quad from (100, 100) to (200, 200): y 110 lies in its top part and must be red, y 190 in its
// bottom part and must be blue, so the picture is not drawn flipped.
TEST_F(Draw2DTest, TexturedQuadShowsAPictureUpright) {
  // Red in the top half of the picture, blue in the bottom half.
  const karom_test::Picture picture(8, 8, [](int32_t, int32_t y) {
    return y < 4 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
  });
  karom_test::WritePNG(Root() + "textures/updown.png", picture);
  KRTexture texture("textures\\updown", nullptr);
  System2D().DrawTexturedQuad(&texture, 2, 100, 100, 200, 200, {1, 1, 1}, 1);
  EXPECT_GT(Surface().At(150, 110).r, 200);
  EXPECT_GT(Surface().At(150, 190).b, 200);
}

// Blend mode 6 multiplies the 0.8 grey frame: the left half by (1, 0.5, 0.25) gives 204, 102 and
// 51; the right half by white at alpha 0.5 gives 0.8 x 0.5 = 0.4, or 102.
TEST_F(Draw2DTest, BlendModeSixMultipliesTheFrameByColourTimesAlpha) {
  Surface().Clear(0.8f, 0.8f, 0.8f);
  System2D().DrawQuad(6, {1.0f, 0.5f, 0.25f}, 0, 0, 320, 480, 1.0f);
  System2D().DrawQuad(6, {1.0f, 1.0f, 1.0f}, 320, 0, 640, 480, 0.5f);
  const Rgba tinted = Surface().At(100, 100);
  EXPECT_NEAR(tinted.r, 204, 3);
  EXPECT_NEAR(tinted.g, 102, 3);
  EXPECT_NEAR(tinted.b, 51, 3);
  EXPECT_NEAR(Surface().At(500, 100).g, 102, 3);
}

// The surface is not cleared between the first draws, so each overlay works on the last result:
// colour (0.5, 1, 1) turns red 204 into 102, then brightness 0.25 turns green 204 into 51. After a
// fresh clear, the camera filter's 0.5 green gives 102.
TEST_F(Draw2DTest, ScreenOverlayAppliesColourAndBrightness) {
  GLScreen& screen = *System2D().Screen;
  Surface().Clear(0.8f, 0.8f, 0.8f);
  screen.Draw();  // white colour, white camera filter, brightness 1: nothing
  EXPECT_NEAR(Surface().At(320, 240).r, 204, 2);

  screen.SetColour({0.5f, 1.0f, 1.0f});
  screen.Draw();
  EXPECT_NEAR(Surface().At(320, 240).r, 102, 3);
  EXPECT_NEAR(Surface().At(320, 240).g, 204, 3);

  screen.SetColour({1, 1, 1});
  screen.Brightness.Value = 0.25f;
  Engine().Timer->SetFrameTime(0);
  screen.Draw();
  EXPECT_NEAR(Surface().At(320, 240).g, 51, 3) << "a quarter of the picture is left";

  screen.Brightness.Value = 1.0f;
  gl_->Camera->SetColorFilter({1.0f, 0.5f, 1.0f});
  Surface().Clear(0.8f, 0.8f, 0.8f);
  screen.Draw();
  EXPECT_NEAR(Surface().At(320, 240).g, 102, 3) << "the camera's colour filter";
}

// The band is 34 high, so y 5 is inside it and y 40 below it; its blue over black is 0.3 x 0.7 x
// 255, about 54. Lines A and B sit 11 apart, at y 10 and 21.
TEST_F(Draw2DTest, ConsoleDrawsItsBandAndLinesOnlyWhileVisible) {
  GLConsole& console = *System2D().Console;
  console.SetStyle(&LoadTestFont(), {1, 1, 1}, 1, 1, 11, 10, 10, false);
  console.SetCapacity(15);
  console.AddLine("A");
  console.AddLine("B");
  Engine().Timer->SetFrameTime(0.5f);
  console.Draw();  // hidden: the fade-out ends at once
  EXPECT_EQ(karom_test::Brightness(Surface().At(300, 5)), 0);

  console.Show();
  console.Draw();
  // Band over (0, 0)-(640, 2 x 11 + 12): colour (0.1, 0.2, 0.3) at 0.7.
  EXPECT_NEAR(Surface().At(300, 5).b, 54, 3);
  EXPECT_EQ(karom_test::Brightness(Surface().At(300, 40)), 0);
  EXPECT_TRUE(karom_test::NearColour(Surface().At(16, 10), karom_test::GlyphColour('A')));
  EXPECT_TRUE(karom_test::NearColour(Surface().At(16, 21), karom_test::GlyphColour('B')));
}

}  // namespace
