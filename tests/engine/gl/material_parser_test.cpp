// The material script, read headless: each row is a script and what the material holds after it.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/kex_main.h"
#include "engine/gl/resource_material.h"
#include "engine/gl/resource_shader.h"
#include "engine/gl/resource_texture.h"
#include "engine/services/kex_script.h"
#include "support/engine_fixture.h"

namespace {

// A material whose imports are recorded instead of read through GL.
class ScriptedMaterial : public KRMaterial {
 public:
  // Records the file and returns a new, empty KRTexture parented to the material, so parsing never
  // reads a picture.
  KRTexture* ImportTexture(const std::string& file) override {
    TextureFiles.push_back(file);
    return new KRTexture(this);
  }
  // Records the file and returns an empty KRShader parented to the material; no program is read or
  // uploaded.
  KRShader* ImportShader(const std::string& file) override {
    ShaderFiles.push_back(file);
    return new KRShader(this);
  }
  // Replaces the material's script with these lines through the current engine's script service,
  // then Rebuild reads them into the material's state.
  void Parse(const std::vector<std::string>& lines) {
    KEXEngine::Current()->Script->Clear(Script);
    for (const std::string& line : lines) KEXEngine::Current()->Script->AddLine(Script, line);
    Rebuild();
  }

  std::vector<std::string> TextureFiles;
  std::vector<std::string> ShaderFiles;
};

// One parsing case: its name labels the test and its check inspects the material after Parse.
struct ScriptCase {
  const char* name;
  std::vector<std::string> lines;
  std::function<void(const ScriptedMaterial&)> check;
};

// Lets gtest print a failing case by its name alone instead of the struct's bytes.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

void ExpectColor(const vec3& actual, float r, float g, float b) {
  EXPECT_FLOAT_EQ(actual.x, r);
  EXPECT_FLOAT_EQ(actual.y, g);
  EXPECT_FLOAT_EQ(actual.z, b);
}

void ExpectLayer(const RenderLayer& layer, int textureIndex, int style) {
  EXPECT_EQ(layer.TextureIndex, textureIndex);
  EXPECT_EQ(layer.Style, style);
}

// A layer as Reset leaves it.
void ExpectResetLayer(const RenderLayer& layer) {
  // Reset leaves a layer with no texture, style 0, white colour and density 1, and both use flags
  // off.
  ExpectLayer(layer, kNoTexture, 0);
  ExpectColor(layer.LayerColor, 1, 1, 1);
  EXPECT_FLOAT_EQ(layer.LayerDensity, 1.0f);
  EXPECT_FALSE(layer.UseLayerColor);
  EXPECT_FALSE(layer.UseLayerDensity);
}

// "SET_BLENDING ADDITIVE" is 21 characters, so 55 spaces after it push the next argument to column
// 76, past the 55-character cut.
const std::string k55 = std::string(55, ' ');

// Each row is a script and a check of the state it leaves.
const ScriptCase kCases[] = {
    {"CompleteExampleFile",
     {"MATERIAL_NAME ball", "IMPORT_TEXTURE TEX0 textures\\ball", "SET_RENDERING STEP0 TEX0 OPAQUE", "BLENDING {",
      "USE TRUE", "MODE ADDITIVE", "DENSITY 0.5", "}", "TEX0 {", "ROLL {", "SPEEDX 0.1", "}", "}"},
     [](const ScriptedMaterial& m) {
       EXPECT_EQ(m.GetName(), "ball");
       ASSERT_EQ(m.TextureFiles, std::vector<std::string>{"textures\\ball"});
       EXPECT_NE(m.Slots[0].Texture, nullptr);
       ASSERT_EQ(m.LastLayer(), 0);
       ExpectLayer(m.Layers[0], 0, 0);
       EXPECT_TRUE(m.Blending.UseBlending);
       // MODE ADDITIVE is stored as 1. Across these rows AVERAGE is 2, NEGATIVE 3 and SATURATE 4,
       // and an unknown mode keeps 0.
       EXPECT_EQ(m.Blending.BlendMode, 1);
       EXPECT_FLOAT_EQ(m.Blending.Density, 0.5f);
       EXPECT_TRUE(m.Slots[0].HasEffects);
       EXPECT_TRUE(m.Slots[0].UseRoll);
       EXPECT_FLOAT_EQ(m.Slots[0].RollSpeedX, 0.1f);
       // SPEEDY is not given, so the slot keeps 1.
       EXPECT_FLOAT_EQ(m.Slots[0].RollSpeedY, 1.0f);
     }},
    {"SetBlendingTurnsDepthWritingOff",
     {"SET_BLENDING ADDITIVE 0.5"},
     [](const ScriptedMaterial& m) {
       // SET_BLENDING also turns the depth state on, with testing kept and writing turned off.
       EXPECT_EQ(m.Blending.BlendMode, 1);
       EXPECT_FLOAT_EQ(m.Blending.Density, 0.5f);
       EXPECT_TRUE(m.Blending.UseBlending);
       EXPECT_TRUE(m.Depth.UseDepthTest);
       EXPECT_FALSE(m.Depth.DepthWrite);
       EXPECT_TRUE(m.Depth.DepthTest);
     }},
    {"SetBlendingWithUnknownModeKeepsModeButSetsDensity",
     {"SET_BLENDING MULTIPLY abc"},
     [](const ScriptedMaterial& m) {
       // MULTIPLY is no blend mode, so 0 stays. The unreadable "abc" is stored as -1, yet blending
       // is still turned on.
       EXPECT_EQ(m.Blending.BlendMode, 0);
       EXPECT_FLOAT_EQ(m.Blending.Density, -1.0f);
       EXPECT_TRUE(m.Blending.UseBlending);
     }},
    {"SetCelMakesOpaqueAndMultipliedSphereMappedLayers",
     {"SET_CEL STEP0 TEX0 TEX1"},
     [](const ScriptedMaterial& m) {
       // SET_CEL gives two layers: step 0 opaque with TEX0, and step 1 with TEX1 in style 5, the
       // style MULTIPLY gives in later rows. Slot 1 is sphere-mapped (environment type 1), and
       // lighting is on with static and dynamic lights off.
       ASSERT_EQ(m.LastLayer(), 1);
       ExpectLayer(m.Layers[0], 0, 0);
       ExpectLayer(m.Layers[1], 1, 5);
       EXPECT_TRUE(m.Slots[1].HasEffects);
       EXPECT_TRUE(m.Slots[1].UseEnvironmentMap);
       EXPECT_EQ(m.Slots[1].EnvironmentType, 1);
       EXPECT_FALSE(m.Slots[0].UseEnvironmentMap);
       EXPECT_TRUE(m.Lighting.UseLighting);
       EXPECT_FALSE(m.Lighting.StaticLights);
       EXPECT_FALSE(m.Lighting.DynamicLights);
     }},
    {"SetOutlineDrawsBackFacesAsWireframe",
     {"SET_OUTLINE 1 0.5 0 3 TRUE"},
     [](const ScriptedMaterial& m) {
       // SET_OUTLINE puts the colour into both ambient and diffuse, blends by averaging at density
       // 1, and draws geometry type 1 at the given width. The final TRUE sets Smooth, and only
       // back faces are drawn.
       ExpectColor(m.Color.Ambient, 1, 0.5f, 0);
       ExpectColor(m.Color.Diffuse, 1, 0.5f, 0);
       EXPECT_EQ(m.Blending.BlendMode, 2);
       EXPECT_FLOAT_EQ(m.Blending.Density, 1.0f);
       EXPECT_EQ(m.Geometry.GeometryType, 1);
       EXPECT_FLOAT_EQ(m.Geometry.LineWidth, 3.0f);
       EXPECT_TRUE(m.Geometry.Smooth);
       EXPECT_TRUE(m.Culling.DrawOnlyBackFaces);
       EXPECT_TRUE(m.Culling.UseCulling);
       EXPECT_TRUE(m.Lighting.UseLighting);
       EXPECT_FALSE(m.Lighting.StaticLights);
     }},
    {"StepNamingMissingSlotEndsWithoutTexture",
     {"RENDERING {", "STEP0 {", "TEXTURE TEX7", "}", "STEP1 {", "TEXTURE TEX3", "}", "}"},
     [](const ScriptedMaterial& m) {
       // By default only slots 0 to 3 exist, so TEX7 names no slot and step 0 stays without a
       // texture.
       ASSERT_EQ(m.LastLayer(), 1);
       EXPECT_EQ(m.Layers[0].TextureIndex, kNoTexture);
       EXPECT_EQ(m.Layers[1].TextureIndex, 3);
     }},
    {"ImportedSlotSevenKeepsItsStep",
     {"IMPORT_EMPTY_TEXTURE TEX7", "SET_RENDERING STEP0 TEX7 ADDITIVE"},
     [](const ScriptedMaterial& m) {
       // IMPORT_EMPTY_TEXTURE grows the slots to 7 without creating a texture, and the step keeps
       // index 7.
       EXPECT_EQ(m.LastSlot(), 7);
       EXPECT_EQ(m.Slots[7].Texture, nullptr);
       ExpectLayer(m.Layers[0], 7, 1);
     }},
    {"BraceOnNextLineIsNoBlock",
     {"COLOR", "{", "DIFFUSE 0 0 0", "SET_BLENDING AVERAGE 0.25", "}"},
     [](const ScriptedMaterial& m) {
       // COLOR without a brace opens no block, so DIFFUSE changes nothing. The later top-level
       // SET_BLENDING still applies.
       ExpectColor(m.Color.Diffuse, 1, 1, 1);
       EXPECT_EQ(m.Blending.BlendMode, 2);
       EXPECT_FLOAT_EQ(m.Blending.Density, 0.25f);
     }},
    {"LowerCaseTrueIsFalse",
     {"BLENDING {", "USE true", "}", "LIGHTING {", "USE TRUE", "STATIC true", "}"},
     [](const ScriptedMaterial& m) {
       // Only upper-case TRUE is true. LIGHTING USE TRUE with STATIC true leaves static lights off
       // and dynamic lights on.
       EXPECT_FALSE(m.Blending.UseBlending);
       EXPECT_TRUE(m.Lighting.UseLighting);
       EXPECT_FALSE(m.Lighting.StaticLights);
       EXPECT_TRUE(m.Lighting.DynamicLights);
     }},
    {"KeywordsAreCaseSensitive",
     {"set_blending ADDITIVE 0.5", "Blending {", "DENSITY 0.1", "}"},
     [](const ScriptedMaterial& m) {
       // Lower-case keywords are ignored, and DENSITY outside a BLENDING block leaves the density
       // at 1.
       EXPECT_FALSE(m.Blending.UseBlending);
       EXPECT_FLOAT_EQ(m.Blending.Density, 1.0f);
     }},
    {"LineCutAt55CharactersLosesTrailingArgument",
     {"SET_BLENDING ADDITIVE" + k55 + "0.5", "MATERIAL_NAME \"glass ball\""},
     [](const ScriptedMaterial& m) {
       EXPECT_TRUE(m.Blending.UseBlending);  // the lost number is read as -1; the rest applies
       EXPECT_EQ(m.Blending.BlendMode, 1);
       EXPECT_FLOAT_EQ(m.Blending.Density, -1.0f);
       // The later line is read in full; the quotes keep "glass ball" as one token.
       EXPECT_EQ(m.GetName(), "glass ball");
     }},
    {"MissingNumbersAreStoredAsMinusOneAndTheLineApplies",
     {"SET_BLENDING ADDITIVE", "SET_RENDERING STEP1 TEX0", "SET_OUTLINE 1 0.5", "COLOR {", "SHININESS", "AMBIENT 0.5",
      "}", "FOG {", "DENSITY", "}", "TEX0 {", "SET_SCALE 2", "}", "RENDERING {", "STEP0 {", "COLOR 0.5", "DENSITY",
      "}", "}"},
     [](const ScriptedMaterial& m) {
       EXPECT_EQ(m.Blending.BlendMode, 2);  // SET_OUTLINE came later
       EXPECT_FALSE(m.Depth.DepthWrite);
       // SET_OUTLINE with two numbers stores -1 for the third colour channel and the width. The
       // missing smooth flag reads as false.
       ExpectColor(m.Color.Diffuse, 1, 0.5f, -1);
       EXPECT_FLOAT_EQ(m.Geometry.LineWidth, -1.0f);
       EXPECT_FALSE(m.Geometry.Smooth);
       EXPECT_FLOAT_EQ(m.Color.Shininess, -1.0f);
       ExpectColor(m.Color.Ambient, 0.5f, -1, -1);
       EXPECT_FLOAT_EQ(m.Fog.FogDensity, -1.0f);
       // SET_SCALE with one number sets ScaleX and stores -1 for ScaleY.
       EXPECT_FLOAT_EQ(m.Slots[0].ScaleX, 2.0f);
       EXPECT_FLOAT_EQ(m.Slots[0].ScaleY, -1.0f);
       ASSERT_EQ(m.LastLayer(), 1);
       // SET_RENDERING STEP1 without a style gives style 0, and grows the layers to include step
       // 1.
       ExpectLayer(m.Layers[1], 0, 0);
       // COLOR and DENSITY inside a step set their use flags even when their numbers are missing.
       EXPECT_TRUE(m.Layers[0].UseLayerColor);
       ExpectColor(m.Layers[0].LayerColor, 0.5f, -1, -1);
       EXPECT_TRUE(m.Layers[0].UseLayerDensity);
       EXPECT_FLOAT_EQ(m.Layers[0].LayerDensity, -1.0f);
     }},
    {"LinesWithoutTheirNameOrFileAreDropped",
     {"MATERIAL_NAME", "IMPORT_TEXTURE TEX0", "SET_SHADER FRAGMENT"},
     [](const ScriptedMaterial& m) {
       // "RESOURCE MATERIAL" is the name a material keeps when no valid MATERIAL_NAME line is
       // read.
       EXPECT_EQ(m.GetName(), "RESOURCE MATERIAL");
       EXPECT_TRUE(m.TextureFiles.empty());
       EXPECT_TRUE(m.ShaderFiles.empty());
       EXPECT_FALSE(m.Shaders.UseShaders);
     }},
    {"LineCutAt55CharactersLosesClosingQuote",
     {"MATERIAL_NAME \"" + std::string(30, 'a') + std::string(20, ' ') + "b\""},
     [](const ScriptedMaterial& m) {
       // The unclosed token runs to the end of the cut line; the object name keeps 32 characters.
       EXPECT_EQ(m.GetName(), std::string(30, 'a') + "  ");
     }},
    {"FileEndingInsideBlockEndsIt",
     {"BLENDING {", "MODE NEGATIVE", "DENSITY 0.3"},
     [](const ScriptedMaterial& m) {
       // With no closing brace the block ends at the end of the script, and its lines still apply.
       EXPECT_EQ(m.Blending.BlendMode, 3);
       EXPECT_FLOAT_EQ(m.Blending.Density, 0.3f);
     }},
    {"ColorBlockAndInvalidNumbers",
     {"COLOR {", "AMBIENT 0.1 0.2 0.3", "DIFFUSE (0.5, 0.25, 1)", "SPECULAR 1 1 1", "SHININESS abc",
      "EMISSIVE 0 x 0", "}"},
     [](const ScriptedMaterial& m) {
       ExpectColor(m.Color.Ambient, 0.1f, 0.2f, 0.3f);
       // Parentheses and commas around the numbers are accepted.
       ExpectColor(m.Color.Diffuse, 0.5f, 0.25f, 1);
       ExpectColor(m.Color.Specular, 1, 1, 1);
       EXPECT_FLOAT_EQ(m.Color.Shininess, -1.0f);
       // Only the unreadable middle value becomes -1; the other two are read.
       ExpectColor(m.Color.Emissive, 0, -1, 0);
     }},
    {"DepthCullingFogAndGeometryBlocks",
     {"DEPTHTEST {", "DEPTHTEST FALSE", "WRITETOBUFFER FALSE", "}", "CULLFACE {", "CULLFACE FALSE",
      "DRAWONLYBACKFACES TRUE", "}", "FOG {", "TYPUS EXP2", "TYPUS FOGGY", "COLOR 0.5 0.5 0.5", "DENSITY 0.2",
      "NEAR 1", "FAR 50", "}", "GEOMETRY {", "TYPUS POINTCLOUD", "FLATSHADE TRUE", "POINTSIZE 4", "LINEWIDTH 2",
      "SMOOTH TRUE", "}"},
     [](const ScriptedMaterial& m) {
       // Each block sets its use flag as well as the values inside it.
       EXPECT_TRUE(m.Depth.UseDepthTest);
       EXPECT_FALSE(m.Depth.DepthTest);
       EXPECT_FALSE(m.Depth.DepthWrite);
       EXPECT_TRUE(m.Culling.UseCulling);
       EXPECT_FALSE(m.Culling.CullFace);
       EXPECT_TRUE(m.Culling.DrawOnlyBackFaces);
       EXPECT_TRUE(m.Fog.UseFog);
       EXPECT_EQ(m.Fog.FogType, 3);
       ExpectColor(m.Fog.FogColor, 0.5f, 0.5f, 0.5f);
       EXPECT_FLOAT_EQ(m.Fog.FogDensity, 0.2f);
       EXPECT_FLOAT_EQ(m.Fog.FogNear, 1.0f);
       EXPECT_FLOAT_EQ(m.Fog.FogFar, 50.0f);
       EXPECT_TRUE(m.Geometry.UseGeometry);
       // POINTCLOUD is stored as 2; outline wireframe is 1.
       EXPECT_EQ(m.Geometry.GeometryType, 2);
       EXPECT_TRUE(m.Geometry.FlatShade);
       EXPECT_FLOAT_EQ(m.Geometry.PointSize, 4.0f);
       EXPECT_FLOAT_EQ(m.Geometry.LineWidth, 2.0f);
       EXPECT_TRUE(m.Geometry.Smooth);
     }},
    {"PulsateBlock",
     {"EFFECT_PULSATE {", "MODE NEON", "MODE STROBE", "COLOR 1 0 0", "DENSITY 0.5", "SPEED 2", "OFFSET 0.25", "}"},
     [](const ScriptedMaterial& m) {
       EXPECT_TRUE(m.Effects.HasEffects);
       EXPECT_TRUE(m.Effects.UsePulsate);
       EXPECT_EQ(m.Effects.PulsateMode, 4);
       ExpectColor(m.Effects.PulsateColor, 1, 0, 0);
       EXPECT_FLOAT_EQ(m.Effects.PulsateDensity, 0.5f);
       EXPECT_FLOAT_EQ(m.Effects.PulsateSpeed, 2.0f);
       EXPECT_FLOAT_EQ(m.Effects.PulsateOffset, 0.25f);
     }},
    {"PredefinedBlockIgnoresStepsFromFourOn",
     {"EFFECT_PREDEFINED {", "DENSITY PREDEF3", "COLOR PREDEF4", "STEP2 PREDEF5", "STEP4 PREDEF6", "STEP0 TEX1",
      "}"},
     [](const ScriptedMaterial& m) {
       // The PREDEF numbers are stored per step. STEP4 is past the four steps and is ignored.
       // STEP0 TEX1 names no PREDEF, so step 0 stays -1.
       EXPECT_TRUE(m.Effects.UsePredefined);
       EXPECT_EQ(m.Effects.PredefinedDensity, 3);
       EXPECT_EQ(m.Effects.PredefinedColor, 4);
       EXPECT_EQ(m.Effects.PredefinedTextures, (std::array<int32_t, 4>{-1, -1, 5, -1}));
     }},
    {"TextureBlockWithNestedBlocks",
     {"TEX2 {", "SET_SCALE 2 3", "ENVIRONMENTMAP {", "TYPUS CUBEMAP", "SOURCE REFLECTION", "}", "ANIMATION {",
      "TYPUS PATTERN", "SPEED 5", "PATTERNSIZEX 0.5", "PATTERNSIZEY 0.125", "OFFSETX 0.1", "OFFSETY 0.2",
      "OFFSET 3", "COUNT 4", "}", "UNKNOWN {", "SET_SCALE 9 9", "}", "SET_SCALE 4 5", "}"},
     [](const ScriptedMaterial& m) {
       const TextureSlot& s = m.Slots[2];
       // The last SET_SCALE wins over the first one, and SET_SCALE 9 9 inside the UNKNOWN block is
       // never applied.
       EXPECT_FLOAT_EQ(s.ScaleX, 4.0f);
       EXPECT_FLOAT_EQ(s.ScaleY, 5.0f);
       EXPECT_TRUE(s.HasEffects);
       EXPECT_TRUE(s.UseEnvironmentMap);
       // CUBEMAP is stored as 2, REFLECTION as source 1 and PATTERN as animation type 1.
       EXPECT_EQ(s.EnvironmentType, 2);
       EXPECT_EQ(s.EnvironmentSource, 1);
       EXPECT_TRUE(s.UseAnimation);
       EXPECT_EQ(s.AnimationType, 1);
       EXPECT_FLOAT_EQ(s.AnimationSpeed, 5.0f);
       EXPECT_FLOAT_EQ(s.PatternSizeX, 0.5f);
       EXPECT_FLOAT_EQ(s.PatternSizeY, 0.125f);
       EXPECT_FLOAT_EQ(s.AnimationOffsetX, 0.1f);
       EXPECT_FLOAT_EQ(s.AnimationOffsetY, 0.2f);
       EXPECT_EQ(s.AnimationStart, 3);
       EXPECT_EQ(s.AnimationCount, 4);
       // Blocks for slot 2 leave the other slots without effects.
       EXPECT_FALSE(m.Slots[1].HasEffects);
     }},
    {"BlockForMissingSlotIsReadPast",
     {"TEX9 {", "SET_SCALE 2 2", "SET_BLENDING ADDITIVE 0.5", "}", "SET_RENDERING STEP0 TEX1 MULTIPLY"},
     [](const ScriptedMaterial& m) {
       // The TEX9 block is skipped whole, including its SET_BLENDING, and no slot is added;
       // MULTIPLY gives style 5.
       EXPECT_EQ(m.LastSlot(), 3);
       EXPECT_FALSE(m.Blending.UseBlending);
       ExpectLayer(m.Layers[0], 1, 5);
     }},
    {"RenderingStepsSetTheirLayers",
     {"SET_RENDERING_TEXCOORD STEP1 SET2", "RENDERING {", "STEP1 {", "TEXTURE TEX2", "STYLE ADDITIVE",
      "STYLE GLOW", "COLOR 0.5 0.25 0", "DENSITY 0.75", "}", "STEP3 {", "TEXCOORD SET1", "}", "}",
      "SET_BLENDING SATURATE 1"},
     [](const ScriptedMaterial& m) {
       // The texcoord line and the step blocks grow the layers to step 3. Steps without a block
       // stay as Reset leaves them.
       ASSERT_EQ(m.LastLayer(), 3);
       ExpectResetLayer(m.Layers[0]);
       const RenderLayer& layer = m.Layers[1];
       ExpectLayer(layer, 2, 1);
       EXPECT_EQ(layer.TexCoordSet, 2);  // kept through the step's reset
       ExpectColor(layer.LayerColor, 0.5f, 0.25f, 0);
       EXPECT_TRUE(layer.UseLayerColor);
       EXPECT_FLOAT_EQ(layer.LayerDensity, 0.75f);
       EXPECT_TRUE(layer.UseLayerDensity);
       ExpectResetLayer(m.Layers[2]);
       // TEXCOORD inside a step block sets that step's set number.
       EXPECT_EQ(m.Layers[3].TexCoordSet, 1);
       // A step's closing brace does not end the RENDERING block.
       EXPECT_EQ(m.Blending.BlendMode, 4);
     }},
    {"SetRenderingGrowsAndResetsLayers",
     {"SET_RENDERING STEP2 TEX-1 MULTIPLY", "SET_RENDERING STEP0 TEX1 SHINY"},
     [](const ScriptedMaterial& m) {
       // STEP2 grows the list to three layers, and TEX-1 leaves step 2 without a texture. SHINY
       // gives style 0.
       ASSERT_EQ(m.LastLayer(), 2);
       ExpectLayer(m.Layers[0], 1, 0);
       ExpectResetLayer(m.Layers[1]);
       ExpectLayer(m.Layers[2], kNoTexture, 5);
     }},
    {"TexCoordOnNewLayerLeavesItZeroed",
     {"SET_RENDERING_TEXCOORD STEP2 SET3"},
     [](const ScriptedMaterial& m) {
       // The texcoord line grows the layers to step 2. Layers 0 and 1 are reset, but the new last
       // layer is left zeroed: texture index 0 and density 0.
       ASSERT_EQ(m.LastLayer(), 2);
       ExpectResetLayer(m.Layers[0]);
       ExpectResetLayer(m.Layers[1]);
       ExpectLayer(m.Layers[2], 0, 0);
       EXPECT_FLOAT_EQ(m.Layers[2].LayerDensity, 0.0f);
       EXPECT_EQ(m.Layers[2].TexCoordSet, 3);
     }},
    {"InvalidAndHugeIndicesAreIgnored",
     {"SET_RENDERING STEPX TEX0 OPAQUE", "SET_RENDERING STEP999999999 TEX0 OPAQUE", "SET_CEL STEP-1 TEX0 TEX1",
      "IMPORT_EMPTY_TEXTURE TEX100000", "IMPORT_TEXTURE TEX file", "SET_RENDERING_TEXCOORD STEP4000 SET1"},
     [](const ScriptedMaterial& m) {
       // Non-numeric, overflowing, negative and over-large indices are all dropped. No layer
       // exists, the slots stay at 0 to 3, and nothing is imported.
       EXPECT_EQ(m.LastLayer(), -1);
       EXPECT_EQ(m.LastSlot(), 3);
       EXPECT_TRUE(m.TextureFiles.empty());
     }},
    {"ShadersAreImportedByKind",
     {"SET_SHADER VERTEX shaders\\wave", "SET_SHADER FRAGMENT shaders\\glow", "SET_SHADER FRAGMENT shaders\\blur"},
     [](const ScriptedMaterial& m) {
       // Every SET_SHADER line with a known kind imports its file, in script order; a second
       // FRAGMENT line still leaves a fragment program set.
       EXPECT_TRUE(m.Shaders.UseShaders);
       EXPECT_EQ(m.ShaderFiles,
                 (std::vector<std::string>{"shaders\\wave", "shaders\\glow", "shaders\\blur"}));
       ASSERT_NE(m.Shaders.VertexProgram, nullptr);
       ASSERT_NE(m.Shaders.FragmentProgram, nullptr);
       EXPECT_EQ(m.Shaders.FragmentProgram->GetParent(), &m);
     }},
    {"OtherShaderKindOnlyTurnsShadersOn",
     {"SET_SHADER GEOMETRY shaders\\x"},
     [](const ScriptedMaterial& m) {
       // A kind other than VERTEX or FRAGMENT turns shaders on but imports nothing.
       EXPECT_TRUE(m.Shaders.UseShaders);
       EXPECT_TRUE(m.ShaderFiles.empty());
       EXPECT_EQ(m.Shaders.VertexProgram, nullptr);
     }},
    {"CommentsAndBlankLinesAreIgnored",
     {"// a ball", "", "   ", "# SET_BLENDING ADDITIVE 1", "}", "SET_BLENDING NEGATIVE 0.5 ; trailing"},
     [](const ScriptedMaterial& m) {
       // Comment lines, blank lines and a stray top-level brace are skipped. Text after the
       // density does not stop the line from applying.
       EXPECT_EQ(m.Blending.BlendMode, 3);
       EXPECT_FLOAT_EQ(m.Blending.Density, 0.5f);
     }},
};

class MaterialScript : public ::testing::TestWithParam<ScriptCase> {
 protected:
  // Holds the engine that Parse reaches through KEXEngine::Current() for the whole test.
  karom_test::ScopedEngine engine;
};

TEST_P(MaterialScript, ParsesToExpectedState) {
  // Each case parses into a fresh material.
  ScriptedMaterial material;
  material.Parse(GetParam().lines);
  GetParam().check(material);
}

// Each case's name becomes its test name, so names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, MaterialScript, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Reading a material on a thread whose stack holds only a few hundred nested calls: a hundred thousand
// nested blocks of no known kind are skipped without a call per level, and the lines after their
// closing braces are read as before.
void* ParseOnSmallStack(void* material) {
  // The script opens TEX0, nests 100000 unknown blocks with a SET_SCALE 9 9 at the bottom, and
  // closes them all. It then sets TEX0's scale, closes TEX0 and sets blending: 200004 lines in
  // all.
  constexpr size_t kDepth = 100000;
  std::vector<std::string> lines = {"TEX0 {"};
  lines.insert(lines.end(), kDepth, "DEEPER {");
  lines.push_back("SET_SCALE 9 9");
  lines.insert(lines.end(), kDepth, "}");
  lines.insert(lines.end(), {"SET_SCALE 2 3", "}", "SET_BLENDING NEGATIVE 0.25"});
  // pthread passes the material as void*; the test thread owns it.
  static_cast<ScriptedMaterial*>(material)->Parse(lines);
  return nullptr;
}

TEST(MaterialScriptNesting, DeeplyNestedUnknownBlocksAreSkippedWithoutRecursion) {
  karom_test::ScopedEngine engine;
  ScriptedMaterial material;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // A 64 KiB stack, far too small for a call per nested block.
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  pthread_t reader;
  ASSERT_EQ(pthread_create(&reader, &attributes, ParseOnSmallStack, &material), 0);
  // Joined before the checks, so the material is complete and the reader is done with it.
  pthread_join(reader, nullptr);
  pthread_attr_destroy(&attributes);
  // The 9 9 inside the unknown blocks is not applied, and the lines after the 100000 closing
  // braces are.
  EXPECT_FLOAT_EQ(material.Slots[0].ScaleX, 2.0f);
  EXPECT_FLOAT_EQ(material.Slots[0].ScaleY, 3.0f);
  EXPECT_EQ(material.Blending.BlendMode, 3);
  EXPECT_FLOAT_EQ(material.Blending.Density, 0.25f);
}

}  // namespace
