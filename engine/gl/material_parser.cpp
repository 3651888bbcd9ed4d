/*
 * Reads a material's script line by line into the material's fields. Top-level keyword lines set
 * texture slots, shaders, blending, outline, cel shading and render layers, and a line that opens
 * a block hands the following lines to a reader chosen by its first word. Every method shares the
 * material, the engine's script parser and the current line index. Each reader calls NextLine,
 * which tokenises the next script line into the parser, and then queries tokens, so the tokens
 * always describe line_. Block readers stop at their closing line or at the end of the script, and
 * unknown keywords are ignored.
 */
#include "engine/gl/material_parser.h"

#include <initializer_list>

#include "engine/core/kex_main.h"
#include "engine/gl/resource_material.h"
#include "engine/services/script_parser.h"

namespace {

// Blend words of SET_BLENDING and of MODE in a BLENDING block; -1 for an unknown word.
int32_t BlendModeFromWord(const std::string& word) {
  // A word's array position is its blend mode, so OPAQUE is 0 and SATURATE 4; the loop bound 5 is
  // the array's length.
  static const char* const kNames[] = {"OPAQUE", "ADDITIVE", "AVERAGE", "NEGATIVE", "SATURATE"};
  for (int32_t mode = 0; mode < 5; ++mode) {
    if (word == kNames[mode]) return mode;
  }
  return -1;
}

// Layer styles: OPAQUE 0, ADDITIVE 1, MULTIPLY 5; -1 for an unknown word.
int32_t LayerStyleFromWord(const std::string& word) {
  if (word == "OPAQUE") return 0;
  if (word == "ADDITIVE") return 1;
  if (word == "MULTIPLY") return 5;
  return -1;
}

// Position of word in a list of words, or -1.
int32_t WordIndex(const std::string& word, std::initializer_list<const char*> words) {
  int32_t index = 0;
  for (const char* candidate : words) {
    if (word == candidate) return index;
    ++index;
  }
  return -1;
}

uint8_t TextureIndexFrom(int32_t index) {
  // Any index outside 0 to kMaxMaterialIndex, including the -1 a missing number reads as, becomes
  // kNoTexture; an in-range index is kept as it is.
  return index < 0 || index > kMaxMaterialIndex ? kNoTexture : static_cast<uint8_t>(index);
}

// Both ends are inclusive, so kMaxMaterialIndex itself is an accepted slot or step.
bool ValidIndex(int32_t index) { return index >= 0 && index <= kMaxMaterialIndex; }

}  // namespace

KRMaterialParser::KRMaterialParser(KRMaterial* material)
    : KEXObject(material, "KEX Material Parser"), material_(material) {}

void KRMaterialParser::ParseMaterial() {
  // Nothing is parsed without a material or without script lines.
  if (material_ == nullptr || material_->Script.Items.empty()) return;
  // The engine's parser is shared and its tokens are overwritten on each Parse, so nothing else
  // may parse between a NextLine and the reads that follow it.
  parser_ = KEXEngine::Current()->Parser;
  line_ = -1;
  while (NextLine()) {
    ParseTopLevelLine();
    // The block test uses the same tokens as the top-level dispatch; no top-level handler calls
    // NextLine, so the line is still the current one.
    if (parser_->IsBlockStart()) ParseBlock();
  }
}

bool KRMaterialParser::NextLine() {
  const TScript& script = material_->Script;
  if (line_ >= script.Last || line_ + 1 >= static_cast<int32_t>(script.Items.size())) return false;
  ++line_;
  parser_->Parse(script.Items[line_]);
  return true;
}

bool KRMaterialParser::IsKeyword(const char* keyword) const {
  // Last is the index of the last token, so -1 means an empty line; only the first token is
  // compared, and it must match the keyword exactly.
  return parser_->Last >= 0 && parser_->Tokens[0] == keyword;
}

// Missing numbers read as -1, missing booleans as false and missing words as unknown, and the
// rest of the line applies; a name or file cannot be made up, so a line without it is dropped.
bool KRMaterialParser::HasName(int32_t token) const { return parser_->Last >= token; }

// Callers pass TEX, STEP, SET or PREDEF as the prefix and treat a negative result as absent.
int32_t KRMaterialParser::ReadIndex(int32_t token, const char* prefix) const {
  return parser_->GetPrefixedInt(token, prefix);
}

// Reads to the end of a block nobody knows; its nested blocks close on their own braces. The depth is
// counted rather than recursed into, so any nesting a file holds costs no stack.
void KRMaterialParser::SkipBlock() {
  // Depth starts at 1 because the opening line is already read; for example, a nested opener, its
  // close and the outer close take depth from 1 to 2, back to 1, and then to 0, which ends the
  // loop.
  int64_t depth = 1;
  while (depth > 0 && NextLine()) {
    if (parser_->IsBlockEnd()) {
      --depth;
    } else if (parser_->IsBlockStart()) {
      ++depth;
    }
  }
}

void KRMaterialParser::ParseTopLevelLine() {
  // HasName guards tokens that cannot be defaulted: MATERIAL_NAME needs token 1, while
  // IMPORT_TEXTURE and SET_SHADER need token 2, the file.
  if (IsKeyword("MATERIAL_NAME") && HasName(1)) {
    material_->SetName(parser_->GetToken(1));
  } else if (IsKeyword("IMPORT_TEXTURE") && HasName(2)) {
    ImportTexture();
  } else if (IsKeyword("IMPORT_EMPTY_TEXTURE")) {
    ImportEmptyTexture();
  } else if (IsKeyword("SET_SHADER") && HasName(2)) {
    SetShader();
  } else if (IsKeyword("SET_BLENDING")) {
    SetBlending();
  } else if (IsKeyword("SET_OUTLINE")) {
    SetOutline();
  } else if (IsKeyword("SET_CEL")) {
    SetCel();
  } else if (IsKeyword("SET_RENDERING")) {
    SetRendering();
  } else if (IsKeyword("SET_RENDERING_TEXCOORD")) {
    SetRenderingTexCoord();
  }
}

void KRMaterialParser::ParseBlock() {
  // The first word picks the reader; any other block opener whose first token carries a TEX index
  // is treated as a texture slot block.
  if (IsKeyword("COLOR")) return ReadColorBlock();
  if (IsKeyword("BLENDING")) return ReadBlendingBlock();
  if (IsKeyword("DEPTHTEST")) return ReadDepthTestBlock();
  if (IsKeyword("CULLFACE")) return ReadCullFaceBlock();
  if (IsKeyword("LIGHTING")) return ReadLightingBlock();
  if (IsKeyword("FOG")) return ReadFogBlock();
  if (IsKeyword("GEOMETRY")) return ReadGeometryBlock();
  if (IsKeyword("EFFECT_PULSATE")) return ReadPulsateBlock();
  if (IsKeyword("EFFECT_PREDEFINED")) return ReadPredefinedBlock();
  if (IsKeyword("RENDERING")) return ReadRenderingBlock();
  const int32_t slot = ReadIndex(0, "TEX");
  if (slot >= 0) {
    // A block for a slot that does not exist is read past, so its lines do not leak to the top level.
    if (slot <= material_->LastSlot()) {
      ReadTextureBlock(slot);
    } else {
      SkipBlock();
    }
  }
}

void KRMaterialParser::ImportTexture() {
  const int32_t slot = ReadIndex(1, "TEX");
  // An invalid slot drops the line before anything is changed.
  if (!ValidIndex(slot)) return;
  const std::string file = parser_->GetToken(2);
  // The slot is reset before the import, so an import starts from a reset slot rather than from
  // earlier settings.
  material_->ResetSlot(slot);
  material_->Slots[slot].Texture = material_->ImportTexture(file);
}

void KRMaterialParser::ImportEmptyTexture() {
  const int32_t slot = ReadIndex(1, "TEX");
  if (ValidIndex(slot)) material_->ResetSlot(slot);
}

void KRMaterialParser::SetShader() {
  const std::string kind = parser_->GetToken(1);
  const std::string file = parser_->GetToken(2);
  TMaterialShaders& shaders = material_->Shaders;
  if (kind == "VERTEX") {
    material_->ImportProgram(shaders.VertexProgram, file);
  } else if (kind == "FRAGMENT") {
    material_->ImportProgram(shaders.FragmentProgram, file);
  }
  shaders.UseShaders = true;
}

void KRMaterialParser::SetBlending() {
  const int32_t mode = BlendModeFromWord(parser_->GetToken(1));
  // An unknown word keeps the previous mode, but the density and the flags still apply, and any
  // SET_BLENDING line turns the depth test on and depth writes off.
  if (mode >= 0) material_->Blending.BlendMode = mode;
  material_->Blending.Density = parser_->GetFloat(2);
  material_->Blending.UseBlending = true;
  material_->Depth.UseDepthTest = true;
  material_->Depth.DepthWrite = false;
}

void KRMaterialParser::SetOutline() {
  // The line width and the smoothing flag are read from tokens 4 and 5, after the colour that
  // starts at token 1.
  const vec3 color = parser_->GetVector(1);
  material_->Color.Ambient = color;
  material_->Color.Diffuse = color;
  material_->Color.UseColor = true;
  material_->Blending = {true, 2, 1.0f};
  TMaterialGeometry& geometry = material_->Geometry;
  geometry.GeometryType = 1;
  geometry.LineWidth = parser_->GetFloat(4);
  geometry.Smooth = parser_->GetBool(5);
  geometry.UseGeometry = true;
  material_->Culling.DrawOnlyBackFaces = true;
  material_->Culling.UseCulling = true;
  material_->Lighting = {true, false, false};
}

void KRMaterialParser::SetCel() {
  const int32_t step = ReadIndex(1, "STEP");
  // Both step and step + 1 must be valid, so the largest accepted step is kMaxMaterialIndex - 1.
  if (!ValidIndex(step) || !ValidIndex(step + 1)) return;
  const int32_t base = ReadIndex(2, "TEX");
  const int32_t cel = ReadIndex(3, "TEX");
  // Only layers that are new and below step are reset, so existing ones keep their settings; for
  // example, an old length of 1 and step 3 reset layers 1 and 2 here and layer 4 just below.
  const int32_t oldLength = material_->GrowLayers(step + 1);
  for (int32_t i = oldLength; i < step; ++i) material_->Layers[i].Reset();
  material_->Layers[step + 1].Reset();
  RenderLayer& baseLayer = material_->Layers[step];
  baseLayer.TextureIndex = TextureIndexFrom(base);
  baseLayer.Style = 0;
  RenderLayer& celLayer = material_->Layers[step + 1];
  celLayer.TextureIndex = TextureIndexFrom(cel);
  celLayer.Style = 5;
  // Only an existing slot receives the sphere-map effect, which is the EnvironmentType 1 that
  // TYPUS SPHEREMAP also sets; the layer still keeps the index when the slot is absent.
  if (cel >= 0 && cel <= material_->LastSlot()) {
    TextureSlot& slot = material_->Slots[cel];
    slot.HasEffects = true;
    slot.UseEnvironmentMap = true;
    slot.EnvironmentType = 1;
  }
  material_->Lighting = {true, false, false};
}

// Unlike SetCel and SetRenderingTexCoord, this resets the layer at step as well, so a
// SET_RENDERING line or a STEP block starts that layer afresh.
RenderLayer& KRMaterialParser::ResetLayerAt(int32_t step) {
  const int32_t oldLength = material_->GrowLayers(step);
  for (int32_t i = oldLength; i < step; ++i) material_->Layers[i].Reset();
  RenderLayer& layer = material_->Layers[step];
  layer.Reset();
  return layer;
}

void KRMaterialParser::SetRendering() {
  const int32_t step = ReadIndex(1, "STEP");
  if (!ValidIndex(step)) return;
  const int32_t texture = ReadIndex(2, "TEX");
  const int32_t style = LayerStyleFromWord(parser_->GetToken(3));
  RenderLayer& layer = ResetLayerAt(step);
  layer.TextureIndex = TextureIndexFrom(texture);
  // An unknown style falls back to 0, which is OPAQUE.
  layer.Style = style < 0 ? 0 : style;
}

void KRMaterialParser::SetRenderingTexCoord() {
  const int32_t step = ReadIndex(1, "STEP");
  if (!ValidIndex(step)) return;
  const int32_t set = ReadIndex(2, "SET");
  const int32_t oldLength = material_->GrowLayers(step);
  for (int32_t i = oldLength; i < step; ++i) material_->Layers[i].Reset();
  // Only the texture-coordinate set changes and the layer's other settings stay; a missing SET
  // index becomes kNoTexture.
  material_->Layers[step].TexCoordSet = TextureIndexFrom(set);
}

void KRMaterialParser::ReadColorBlock() {
  TMaterialColor& color = material_->Color;
  // Colour is turned on before any line is read, so even an empty COLOR block enables it.
  color.UseColor = true;
  while (NextLine() && !parser_->IsBlockEnd()) {
    if (IsKeyword("AMBIENT")) {
      color.Ambient = parser_->GetVector(1);
    } else if (IsKeyword("DIFFUSE")) {
      color.Diffuse = parser_->GetVector(1);
    } else if (IsKeyword("SPECULAR")) {
      color.Specular = parser_->GetVector(1);
    } else if (IsKeyword("SHININESS")) {
      color.Shininess = parser_->GetFloat(1);
    } else if (IsKeyword("EMISSIVE")) {
      color.Emissive = parser_->GetVector(1);
    }
  }
}

void KRMaterialParser::ReadBlendingBlock() {
  TMaterialBlending& blending = material_->Blending;
  blending.UseBlending = true;
  while (NextLine() && !parser_->IsBlockEnd()) {
    // USE can turn blending back off again; when several USE lines appear, the last one wins.
    if (IsKeyword("USE")) {
      blending.UseBlending = parser_->GetBool(1);
    } else if (IsKeyword("MODE")) {
      const int32_t mode = BlendModeFromWord(parser_->GetToken(1));
      if (mode >= 0) blending.BlendMode = mode;
    } else if (IsKeyword("DENSITY")) {
      blending.Density = parser_->GetFloat(1);
    }
  }
}

void KRMaterialParser::ReadDepthTestBlock() {
  TMaterialDepth& depth = material_->Depth;
  depth.UseDepthTest = true;
  while (NextLine() && !parser_->IsBlockEnd()) {
    if (IsKeyword("USE")) {
      depth.UseDepthTest = parser_->GetBool(1);
    } else if (IsKeyword("DEPTHTEST")) {
      depth.DepthTest = parser_->GetBool(1);
    } else if (IsKeyword("WRITETOBUFFER")) {
      depth.DepthWrite = parser_->GetBool(1);
    }
  }
}

void KRMaterialParser::ReadCullFaceBlock() {
  TMaterialCulling& culling = material_->Culling;
  culling.UseCulling = true;
  while (NextLine() && !parser_->IsBlockEnd()) {
    if (IsKeyword("USE")) {
      culling.UseCulling = parser_->GetBool(1);
    } else if (IsKeyword("CULLFACE")) {
      culling.CullFace = parser_->GetBool(1);
    } else if (IsKeyword("DRAWONLYBACKFACES")) {
      culling.DrawOnlyBackFaces = parser_->GetBool(1);
    }
  }
}

void KRMaterialParser::ReadLightingBlock() {
  TMaterialLighting& lighting = material_->Lighting;
  lighting.UseLighting = true;
  while (NextLine() && !parser_->IsBlockEnd()) {
    if (IsKeyword("USE")) {
      lighting.UseLighting = parser_->GetBool(1);
    } else if (IsKeyword("STATIC")) {
      lighting.StaticLights = parser_->GetBool(1);
    } else if (IsKeyword("DYNAMIC")) {
      lighting.DynamicLights = parser_->GetBool(1);
    }
  }
}

void KRMaterialParser::ReadFogBlock() {
  TMaterialFog& fog = material_->Fog;
  fog.UseFog = true;
  while (NextLine() && !parser_->IsBlockEnd()) {
    if (IsKeyword("USE")) {
      fog.UseFog = parser_->GetBool(1);
    } else if (IsKeyword("TYPUS")) {
      // The fog type is the word's position, from NONE 0 to EXP2 3; an unknown word keeps the
      // previous type.
      const int32_t type = WordIndex(parser_->GetToken(1), {"NONE", "LINEAR", "EXP", "EXP2"});
      if (type >= 0) fog.FogType = type;
    } else if (IsKeyword("COLOR")) {
      fog.FogColor = parser_->GetVector(1);
    } else if (IsKeyword("DENSITY")) {
      fog.FogDensity = parser_->GetFloat(1);
    } else if (IsKeyword("NEAR")) {
      fog.FogNear = parser_->GetFloat(1);
    } else if (IsKeyword("FAR")) {
      fog.FogFar = parser_->GetFloat(1);
    }
  }
}

void KRMaterialParser::ReadGeometryBlock() {
  TMaterialGeometry& geometry = material_->Geometry;
  geometry.UseGeometry = true;
  while (NextLine() && !parser_->IsBlockEnd()) {
    if (IsKeyword("USE")) {
      geometry.UseGeometry = parser_->GetBool(1);
    } else if (IsKeyword("TYPUS")) {
      const int32_t type = WordIndex(parser_->GetToken(1), {"FILL", "WIREFRAME", "POINTCLOUD"});
      if (type >= 0) geometry.GeometryType = type;
    } else if (IsKeyword("FLATSHADE")) {
      geometry.FlatShade = parser_->GetBool(1);
    } else if (IsKeyword("POINTSIZE")) {
      geometry.PointSize = parser_->GetFloat(1);
    } else if (IsKeyword("LINEWIDTH")) {
      geometry.LineWidth = parser_->GetFloat(1);
    } else if (IsKeyword("SMOOTH")) {
      geometry.Smooth = parser_->GetBool(1);
    }
  }
}

void KRMaterialParser::ReadPulsateBlock() {
  TMaterialEffects& effects = material_->Effects;
  effects.HasEffects = true;
  effects.UsePulsate = true;
  while (NextLine() && !parser_->IsBlockEnd()) {
    if (IsKeyword("USE")) {
      effects.UsePulsate = parser_->GetBool(1);
    } else if (IsKeyword("MODE")) {
      const int32_t mode = WordIndex(parser_->GetToken(1), {"SIN", "CONST", "SINPOS", "NEON"});
      // The mode is shifted by one so that the modes run from 1 for SIN to 4 for NEON.
      if (mode >= 0) effects.PulsateMode = mode + 1;
    } else if (IsKeyword("COLOR")) {
      effects.PulsateColor = parser_->GetVector(1);
    } else if (IsKeyword("DENSITY")) {
      effects.PulsateDensity = parser_->GetFloat(1);
    } else if (IsKeyword("SPEED")) {
      effects.PulsateSpeed = parser_->GetFloat(1);
    } else if (IsKeyword("OFFSET")) {
      effects.PulsateOffset = parser_->GetFloat(1);
    }
  }
}

void KRMaterialParser::ReadPredefinedBlock() {
  TMaterialEffects& effects = material_->Effects;
  effects.HasEffects = true;
  effects.UsePredefined = true;
  while (NextLine() && !parser_->IsBlockEnd()) {
    // This is read before the keyword test because every branch stores token 1 with the PREDEF
    // prefix.
    const int32_t value = ReadIndex(1, "PREDEF");
    if (IsKeyword("DENSITY")) {
      effects.PredefinedDensity = value;
    } else if (IsKeyword("COLOR")) {
      effects.PredefinedColor = value;
    } else {
      // Any other line is taken as a STEP line; only steps 0 to 3 are stored.
      const int32_t step = ReadIndex(0, "STEP");
      if (step >= 0 && step < 4) effects.PredefinedTextures[step] = value;
    }
  }
}

void KRMaterialParser::ReadTextureBlock(int32_t slot) {
  // ParseBlock has already checked the slot against LastSlot, so the Slots accesses below stay in
  // range.
  while (NextLine() && !parser_->IsBlockEnd()) {
    if (IsKeyword("SET_SCALE")) {
      material_->Slots[slot].ScaleX = parser_->GetFloat(1);
      material_->Slots[slot].ScaleY = parser_->GetFloat(2);
    } else if (parser_->IsBlockStart()) {
      if (IsKeyword("ENVIRONMENTMAP")) {
        ReadEnvironmentMapBlock(slot);
      } else if (IsKeyword("ROLL")) {
        ReadRollBlock(slot);
      } else if (IsKeyword("ANIMATION")) {
        ReadAnimationBlock(slot);
      } else {
        SkipBlock();
      }
    }
  }
}

void KRMaterialParser::ReadEnvironmentMapBlock(int32_t slot) {
  TextureSlot& s = material_->Slots[slot];
  s.HasEffects = true;
  s.UseEnvironmentMap = true;
  while (NextLine() && !parser_->IsBlockEnd()) {
    if (IsKeyword("TYPUS")) {
      const int32_t type = WordIndex(parser_->GetToken(1), {"SPHEREMAP", "CUBEMAP"});
      // The type is shifted by one so that SPHEREMAP is 1 and CUBEMAP is 2.
      if (type >= 0) s.EnvironmentType = type + 1;
    } else if (IsKeyword("SOURCE")) {
      const int32_t source = WordIndex(parser_->GetToken(1), {"CHROME", "REFLECTION"});
      if (source >= 0) s.EnvironmentSource = source;
    }
  }
}

void KRMaterialParser::ReadRollBlock(int32_t slot) {
  TextureSlot& s = material_->Slots[slot];
  s.HasEffects = true;
  s.UseRoll = true;
  while (NextLine() && !parser_->IsBlockEnd()) {
    if (IsKeyword("OFFSETX")) {
      s.RollOffsetX = parser_->GetFloat(1);
    } else if (IsKeyword("OFFSETY")) {
      s.RollOffsetY = parser_->GetFloat(1);
    } else if (IsKeyword("SPEEDX")) {
      s.RollSpeedX = parser_->GetFloat(1);
    } else if (IsKeyword("SPEEDY")) {
      s.RollSpeedY = parser_->GetFloat(1);
    }
  }
}

void KRMaterialParser::ReadAnimationBlock(int32_t slot) {
  TextureSlot& s = material_->Slots[slot];
  s.HasEffects = true;
  s.UseAnimation = true;
  while (NextLine() && !parser_->IsBlockEnd()) {
    if (IsKeyword("TYPUS")) {
      const int32_t type = WordIndex(parser_->GetToken(1), {"PATTERN", "TEXTURES"});
      // The type is shifted by one so that PATTERN is 1 and TEXTURES is 2.
      if (type >= 0) s.AnimationType = type + 1;
    } else if (IsKeyword("SPEED")) {
      s.AnimationSpeed = parser_->GetFloat(1);
    } else if (IsKeyword("PATTERNSIZEX")) {
      s.PatternSizeX = parser_->GetFloat(1);
    } else if (IsKeyword("PATTERNSIZEY")) {
      s.PatternSizeY = parser_->GetFloat(1);
    } else if (IsKeyword("OFFSETX")) {
      s.AnimationOffsetX = parser_->GetFloat(1);
    } else if (IsKeyword("OFFSETY")) {
      s.AnimationOffsetY = parser_->GetFloat(1);
    } else if (IsKeyword("OFFSET")) {
      // OFFSET sets the starting frame as an integer, unlike the float offsets that OFFSETX and
      // OFFSETY set.
      s.AnimationStart = parser_->GetInt(1);
    } else if (IsKeyword("COUNT")) {
      s.AnimationCount = parser_->GetInt(1);
    }
  }
}

void KRMaterialParser::ReadRenderingBlock() {
  while (NextLine() && !parser_->IsBlockEnd()) {
    // Lines that are neither a valid STEP nor a block opener are ignored.
    const int32_t step = ReadIndex(0, "STEP");
    if (ValidIndex(step)) {
      ReadRenderingStep(step);
    } else if (parser_->IsBlockStart()) {
      // A block with a missing or invalid step is skipped, so that its closing line does not end
      // the RENDERING block.
      SkipBlock();
    }
  }
}

void KRMaterialParser::ReadRenderingStep(int32_t step) {
  // The step's layer is grown to and reset first, so any key the block leaves out falls back to
  // its reset value.
  ResetLayerAt(step);
  while (NextLine() && !parser_->IsBlockEnd()) {
    // Re-fetched per line: nothing in a step grows the list, but a reference must not outlive a growth.
    RenderLayer& layer = material_->Layers[step];
    if (IsKeyword("TEXTURE")) {
      layer.TextureIndex = TextureIndexFrom(ReadIndex(1, "TEX"));
    } else if (IsKeyword("STYLE")) {
      const int32_t style = LayerStyleFromWord(parser_->GetToken(1));
      if (style >= 0) layer.Style = style;
    } else if (IsKeyword("COLOR")) {
      layer.LayerColor = parser_->GetVector(1);
      layer.UseLayerColor = true;
    } else if (IsKeyword("DENSITY")) {
      layer.LayerDensity = parser_->GetFloat(1);
      layer.UseLayerDensity = true;
    } else if (IsKeyword("TEXCOORD")) {
      layer.TexCoordSet = TextureIndexFrom(ReadIndex(1, "SET"));
    }
  }
}
