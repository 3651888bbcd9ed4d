/*
 * Builds GL state for each draw from a working material. Callers reset it to the initial material,
 * change it through the setters and add texture passes; then Apply sends colour, depth, blending,
 * culling, lighting, fog, geometry, shader and texturing state to GL through the KEXGL switches.
 * Before any GL call, Apply folds the time-driven pulsate effect, the predefined density, colour
 * and texture tables and the global tint into the working material itself. StartUp must run first,
 * because it creates both materials that most methods dereference. CurrentColor and CurrentDensity
 * keep the colour and density last applied.
 */
#include "engine/gl/gl_materialengine.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl/gl_main.h"
#include "engine/gl/gl_shaderengine.h"
#include "engine/gl/gl_textureengine.h"
#include "engine/gl/resource_material.h"
#include "engine/math/kex_math.h"

namespace {

constexpr float kMaxShininess = 128.0f;

// Component-wise product, used for the colour filter and the tint.
vec3 Multiply(const vec3& a, const vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// f weights a: f = 1 returns a unchanged, f = 0 returns b, and f = 0.25 with a.x = 1, b.x = 0
// gives 0.25.
vec3 Mix(const vec3& a, const vec3& b, float f) {
  return {a.x * f + b.x * (1 - f), a.y * f + b.y * (1 - f), a.z * f + b.z * (1 - f)};
}

void SetMaterialColor(GLenum name, const vec3& color) {
  const GLfloat value[4] = {color.x, color.y, color.z, 1.0f};
  glMaterialfv(GL_FRONT, name, value);
}

// Valid slots are 0 to kPredefinedCount - 1. The setters and ApplyPredefined silently ignore
// negative or larger indices.
bool InTable(int32_t index) { return index >= 0 && index < GLMaterialEngine::kPredefinedCount; }

// The blend factor of a pulsating material at time t.
float PulsateFactor(const TMaterialEffects& effects, float t) {
  // Every mode gives a value in 0 ... 1. Any mode outside 1 to 4 gives 1, which leaves colour and
  // density as they are.
  switch (effects.PulsateMode) {
    case 1:
      // Sine mapped from -1 ... 1 onto 0 ... 1.
      return std::sin(t * effects.PulsateSpeed + effects.PulsateOffset) * 0.5f + 0.5f;
    case 2: {
      // Triangle wave rising 0 to 1 and back once every 2 / PulsateSpeed seconds. With speed 1 and
      // offset 0: t = 1 gives frac 0.5, so 1.0; t = 1.5 gives frac 0.75, folded to 0.25, so 0.5.
      float x = KEXMath::FracPart(t * effects.PulsateSpeed * 0.5f + effects.PulsateOffset);
      if (x > 0.5f) x = 1.0f - x;
      return 2.0f * x;
    }
    case 3:
      // Rectified sine, which touches 0 twice as often as mode 1.
      return std::fabs(std::sin(t * effects.PulsateSpeed + effects.PulsateOffset));
    case 4:
      // Square wave switching between 0 and 1, with a period of 1 / (10 * PulsateSpeed).
      return KEXMath::FracPart(t * effects.PulsateSpeed * 10.0f + effects.PulsateOffset) > 0.5f ? 1.0f : 0.0f;
    default:
      return 1.0f;
  }
}

}  // namespace

GLMaterialEngine::GLMaterialEngine(KEXObject* parent) : KEXObject(parent, "KEX GL Material Engine") {}

// Both materials are created by StartUp with this engine as their parent object, and this
// destructor deletes them.
GLMaterialEngine::~GLMaterialEngine() {
  delete WorkingMaterial;
  delete InitialMaterial;
}

void GLMaterialEngine::StartUp() {
  // Guarded so that a repeated StartUp keeps the existing materials and only restores their
  // values.
  if (WorkingMaterial == nullptr) {
    WorkingMaterial = new KRMaterial(this);
    WorkingMaterial->SetName("ENGINE MATERIAL");
    InitialMaterial = new KRMaterial(this);
    InitialMaterial->SetName("INITIAL ENGINE MATERIAL");
  }
  // Must come before Reset, which copies InitialMaterial into WorkingMaterial.
  SetInitialValues();
  // A draw list of a few passes per primitive never reallocates inside the frame loop.
  Passes.reserve(8);
  Reset();
  ResetPredefinedTables();
  NoBlendWhenDisabled = true;
  SetTint(false, {1, 1, 1}, 1.0f);
  KEXEngine::Current()->Console->AddLine("KEX GL: Material Engine initialized!");
}

// The initial material is unlit, with no shininess and with the colour filter in use.
void GLMaterialEngine::SetInitialValues() {
  KRMaterial& m = *InitialMaterial;
  m.Color = {};
  m.Color.Shininess = 0.0f;
  m.Color.Unlit = true;
  m.Color.UseColorFilter = true;
  m.Blending = {true, 0, 1.0f};
  m.Depth = {true, true, true};
  m.Culling = {true, true, false};
  m.Lighting = {true, false, false};
  m.Fog = {true, 0, {1, 1, 1}, 0.1f, 10.0f, 20.0f};
  m.Geometry = {true, 0, false, 1.0f, 1.0f, false};
  m.Shaders = {true, nullptr, nullptr};
  m.Effects = {};
}

void GLMaterialEngine::ResetPredefinedTables() {
  PredefinedDensityTable.fill(1.0f);
  PredefinedColorTable.fill({1, 1, 1});
  PredefinedTextureTable.fill(nullptr);
}

void GLMaterialEngine::Reset() {
  Passes.clear();
  WorkingMaterial->CopyStateFrom(*InitialMaterial);
}

// A blended surface also stops writing depth and is drawn from both sides.
void GLMaterialEngine::SetBlend(int32_t mode, const vec3& color, float opacity) {
  KRMaterial& m = *WorkingMaterial;
  m.Blending.BlendMode = mode;
  m.Color.Diffuse = color;
  m.Blending.Density = opacity;
  m.Depth.DepthWrite = false;
  m.Culling.CullFace = false;
}

// Resets the filter to white, so ApplyColor passes the diffuse colour through as it is.
void GLMaterialEngine::SetUnlit() {
  KRMaterial& m = *WorkingMaterial;
  m.Color.Unlit = true;
  m.Color.ColorFilter = {1, 1, 1};
  m.Depth.DepthTest = false;
  m.Culling.CullFace = false;
}

void GLMaterialEngine::AddTexture(KRTexture* texture) {
  AddPass(texture, 0, 0, 0, 0, 1.0f, 1.0f, WorkingMaterial->Color.Diffuse, 1.0f, false, false);
}

int32_t GLMaterialEngine::AddPass(KRTexture* texture, uint8_t texCoordSet, int32_t style, float offsetX,
                                  float offsetY, float scaleX, float scaleY, const vec3& color, float density,
                                  bool option1, bool option2) {
  // Only a style 5 pass with neither option set can share a draw with the pass before it. Any
  // other added pass flags its predecessor to be drawn on its own.
  const bool plainMultiply = style == 5 && !option1 && !option2;
  if (!Passes.empty() && !plainMultiply) Passes.back().SeparateDraw = true;
  Passes.push_back({texture, texCoordSet, style, offsetX, offsetY, scaleX, scaleY, color, density, option1, option2,
                    false});
  // The returned number is six times LastPass().
  return LastPass() * 6;
}

void GLMaterialEngine::SetPrograms(KRShader* vertexProgram, KRShader* fragmentProgram) {
  TMaterialShaders& shaders = WorkingMaterial->Shaders;
  shaders.UseShaders = true;
  shaders.VertexProgram = vertexProgram;
  shaders.FragmentProgram = fragmentProgram;
}

void GLMaterialEngine::SetTexelTimesColour() {
  SetPrograms(nullptr, KEXGL::Current()->ShaderEngine->TexelTimesColour());
}

void GLMaterialEngine::SetPredefinedDensity(int32_t index, float value) {
  if (InTable(index)) PredefinedDensityTable[index] = value;
}

void GLMaterialEngine::SetPredefinedColor(int32_t index, const vec3& color) {
  if (InTable(index)) PredefinedColorTable[index] = color;
}

void GLMaterialEngine::SetPredefinedTexture(int32_t index, KRTexture* texture) {
  if (InTable(index)) PredefinedTextureTable[index] = texture;
}

void GLMaterialEngine::SetTint(bool on, const vec3& color, float alpha) {
  UseTint = on;
  TintColor = color;
  TintAlpha = alpha;
}

// Gives 0 (opaque) before StartUp has created the working material.
int32_t GLMaterialEngine::CurrentBlendMode() const {
  return WorkingMaterial == nullptr ? 0 : WorkingMaterial->Blending.BlendMode;
}

void GLMaterialEngine::Apply() {
  // ApplyDisabled sets colour and optional blending only; every other GL switch keeps its last
  // state.
  if (!Enabled) return ApplyDisabled();
  const KRMaterial& m = *WorkingMaterial;
  KEXGL* gl = KEXGL::Current();
  // Pulsate runs first, so a predefined density or colour overrides the pulsating one.
  if (m.Effects.HasEffects) {
    if (m.Effects.UsePulsate) ApplyPulsate();
    if (m.Effects.UsePredefined) ApplyPredefined();
  }
  // ApplyTint may override this, and ApplyBlending overrides it again when the blend mode is
  // non-zero.
  CurrentDensity = 1.0f;
  // These effects write into WorkingMaterial. A second Apply without a Reset in between therefore
  // multiplies the tint, and mixes the pulsate colour, a second time.
  if (UseTint) ApplyTint();
  ApplyColor();
  gl->SetDepthTest(m.Depth.DepthTest);
  glDepthMask(m.Depth.DepthWrite ? GL_TRUE : GL_FALSE);
  ApplyBlending();
  gl->SetCulling(m.Culling.CullFace);
  glCullFace(m.Culling.DrawOnlyBackFaces ? GL_FRONT : GL_BACK);
  gl->SetLighting(m.Lighting.StaticLights || m.Lighting.DynamicLights);
  UseStaticLights = m.Lighting.StaticLights;
  UseDynamicLights = m.Lighting.DynamicLights;
  ApplyFog();
  ApplyGeometry();
  gl->ShaderEngine->BindVertexProgram(m.Shaders.VertexProgram);
  gl->ShaderEngine->BindFragmentProgram(m.Shaders.FragmentProgram);
  ApplyTexturing();
  // Runs after ApplyTexturing, so a material without passes draws untextured in its diffuse
  // colour.
  if (Passes.empty()) AddPass(nullptr, 0, 0, 0, 0, 1.0f, 1.0f, m.Color.Diffuse, 1.0f, false, false);
}

void GLMaterialEngine::ApplyDisabled() {
  const KRMaterial& m = *WorkingMaterial;
  glColor3f(1, 1, 1);
  glNormal3f(0, 0, 0);
  // StartUp sets NoBlendWhenDisabled, so by default a disabled engine never blends.
  if (m.Blending.BlendMode != 0 && !NoBlendWhenDisabled) {
    KEXGL* gl = KEXGL::Current();
    gl->SetBlending(true);
    gl->SetBlendMode(m.Blending.BlendMode, m.Color.Diffuse, m.Blending.Density);
    CurrentDensity = m.Blending.Density;
  }
}

void GLMaterialEngine::ApplyPulsate() {
  KRMaterial& m = *WorkingMaterial;
  const float f = PulsateFactor(m.Effects, m.GetTime());
  m.Color.Diffuse = Mix(m.Color.Diffuse, m.Effects.PulsateColor, f);
  // Same weighting as Mix. Density 1 with PulsateDensity 0 and f = 0.25 gives 0.25.
  m.Blending.Density = m.Blending.Density * f + m.Effects.PulsateDensity * (1 - f);
}

void GLMaterialEngine::ApplyPredefined() {
  KRMaterial& m = *WorkingMaterial;
  const TMaterialEffects& effects = m.Effects;
  if (InTable(effects.PredefinedDensity)) m.Blending.Density = PredefinedDensityTable[effects.PredefinedDensity];
  if (InTable(effects.PredefinedColor)) m.Color.Diffuse = PredefinedColorTable[effects.PredefinedColor];
  // Up to four table textures replace the textures of passes 0 to 3; slots whose pass does not
  // exist are skipped.
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t entry = effects.PredefinedTextures[k];
    if (InTable(entry) && k <= LastPass()) Passes[k].Texture = PredefinedTextureTable[entry];
  }
}

void GLMaterialEngine::ApplyTint() {
  KRMaterial& m = *WorkingMaterial;
  m.Color.Ambient = Multiply(m.Color.Ambient, TintColor);
  m.Color.Diffuse = Multiply(m.Color.Diffuse, TintColor);
  // The tint alpha scales the material's density. For example, density 0.8 with TintAlpha 0.5
  // gives 0.4.
  m.Blending.Density *= TintAlpha;
  CurrentDensity = TintAlpha;
}

void GLMaterialEngine::ApplyColor() {
  const TMaterialColor& color = WorkingMaterial->Color;
  // A white filter keeps the diffuse colour; a filter of (1, 0, 0) keeps only its red part.
  CurrentColor = Multiply(color.Diffuse, color.ColorFilter);
  glColor3f(CurrentColor.x, CurrentColor.y, CurrentColor.z);
  KEXGL* gl = KEXGL::Current();
  // Unlit surfaces take only glColor. The glMaterial values below apply to front faces only.
  if (color.Unlit) {
    gl->SetColorMaterial(false);
    return;
  }
  gl->SetColorMaterial(true);
  SetMaterialColor(GL_AMBIENT, color.Ambient);
  SetMaterialColor(GL_DIFFUSE, color.Diffuse);
  SetMaterialColor(GL_SPECULAR, color.Specular);
  // GL takes shininess in 0 ... 128 only; a script's invalid number (-1) gives none.
  glMaterialf(GL_FRONT, GL_SHININESS, std::clamp(color.Shininess, 0.0f, kMaxShininess));
  SetMaterialColor(GL_EMISSION, color.Emissive);
}

void GLMaterialEngine::ApplyBlending() {
  const KRMaterial& m = *WorkingMaterial;
  KEXGL* gl = KEXGL::Current();
  if (m.Blending.BlendMode == 0) {
    gl->SetBlending(false);
    return;
  }
  gl->SetBlending(true);
  gl->SetBlendMode(m.Blending.BlendMode, m.Color.Diffuse, m.Blending.Density);
  CurrentDensity = m.Blending.Density;
}

void GLMaterialEngine::ApplyFog() {
  const TMaterialFog& fog = WorkingMaterial->Fog;
  KEXGL* gl = KEXGL::Current();
  static const GLint kModes[] = {GL_LINEAR, GL_EXP, GL_EXP2};
  // FogType 1, 2 and 3 select linear, exponential and squared exponential fog. Any other value,
  // including the initial material's, turns fog off.
  if (fog.FogType < 1 || fog.FogType > 3) {
    gl->SetFog(false);
    return;
  }
  gl->SetFog(true);
  glFogi(GL_FOG_MODE, kModes[fog.FogType - 1]);
  glFogf(GL_FOG_START, fog.FogNear);
  glFogf(GL_FOG_END, fog.FogFar);
  // GL refuses a negative density; a script's invalid number (-1) gives no exponential fog.
  glFogf(GL_FOG_DENSITY, std::max(fog.FogDensity, 0.0f));
  const GLfloat color[4] = {fog.FogColor.x, fog.FogColor.y, fog.FogColor.z, 1.0f};
  glFogfv(GL_FOG_COLOR, color);
}

void GLMaterialEngine::ApplyGeometry() {
  const TMaterialGeometry& geometry = WorkingMaterial->Geometry;
  KEXGL* gl = KEXGL::Current();
  static const GLenum kModes[] = {GL_FILL, GL_LINE, GL_POINT};
  const bool known = geometry.GeometryType >= 0 && geometry.GeometryType <= 2;
  // An unknown GeometryType falls back to filled polygons.
  glPolygonMode(GL_FRONT_AND_BACK, known ? kModes[geometry.GeometryType] : GL_FILL);
  gl->SetSmoothing(geometry.Smooth);
  gl->SetFlatShading(geometry.FlatShade);
  // GL refuses sizes of zero or less; a script's invalid number (-1) keeps the current size.
  if (geometry.PointSize > 0) glPointSize(geometry.PointSize);
  if (geometry.LineWidth > 0) glLineWidth(geometry.LineWidth);
}

void GLMaterialEngine::ApplyTexturing() {
  KEXGL* gl = KEXGL::Current();
  // Only a single textured pass is bound here. With several passes, or with no texture, texturing
  // is switched off.
  if (Passes.size() == 1 && Passes[0].Texture != nullptr) {
    gl->SetTexturing(true);
    gl->TextureEngine->BindSingle(Passes[0].Texture);
  } else {
    gl->SetTexturing(false);
  }
}
