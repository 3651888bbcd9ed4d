#pragma once
// The material engine: one working material that drawing code resets, adjusts and applies to GL
// right before it draws, the default state it resets to, predefined tables and texture passes.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"

class KRMaterial;
class KRTexture;
class KRShader;

struct MaterialPass {
  KRTexture* Texture = nullptr;
  uint8_t TexCoordSet = 0;
  int32_t Style = 0;
  float OffsetX = 0.0f, OffsetY = 0.0f;
  float ScaleX = 1.0f, ScaleY = 1.0f;
  vec3 Color{1, 1, 1};
  float Density = 1.0f;
  bool PassOption1 = false, PassOption2 = false;
  bool SeparateDraw = false;
};

class GLMaterialEngine : public KEXObject {
 public:
  static constexpr int32_t kPredefinedCount = 32;

  explicit GLMaterialEngine(KEXObject* parent);
  ~GLMaterialEngine() override;

  void StartUp();
  void Reset();
  void SetBlend(int32_t mode, const vec3& color, float opacity);
  void SetUnlit();
  void AddTexture(KRTexture* texture);
  // Returns the new pass index times 6.
  int32_t AddPass(KRTexture* texture, uint8_t texCoordSet, int32_t style, float offsetX, float offsetY,
                  float scaleX, float scaleY, const vec3& color, float density, bool option1, bool option2);
  void SetPrograms(KRShader* vertexProgram, KRShader* fragmentProgram);
  // Texture times colour, the same picture as without programs, through the shader engine's program for it
  // where the driver has one (GLShaderEngine::TexelTimesColour); unbind it after drawing.
  void SetTexelTimesColour();
  void SetPredefinedDensity(int32_t index, float value);
  void SetPredefinedColor(int32_t index, const vec3& color);
  void SetPredefinedTexture(int32_t index, KRTexture* texture);
  void SetTint(bool on, const vec3& color, float alpha);
  void Apply();

  int32_t LastPass() const { return static_cast<int32_t>(Passes.size()) - 1; }
  // The working blend mode; the texture engine asks it when it decides on the alpha test.
  int32_t CurrentBlendMode() const;

  bool Enabled = true;
  bool NoBlendWhenDisabled = true;
  KRMaterial* WorkingMaterial = nullptr;
  KRMaterial* InitialMaterial = nullptr;
  std::array<float, kPredefinedCount> PredefinedDensityTable{};
  std::array<vec3, kPredefinedCount> PredefinedColorTable{};
  std::array<KRTexture*, kPredefinedCount> PredefinedTextureTable{};
  std::vector<MaterialPass> Passes;
  vec3 CurrentColor{1, 1, 1};
  float CurrentDensity = 1.0f;
  bool UseTint = false;
  vec3 TintColor{1, 1, 1};
  float TintAlpha = 1.0f;
  bool UseStaticLights = false;
  bool UseDynamicLights = false;

 private:
  void SetInitialValues();
  void ResetPredefinedTables();
  void ApplyDisabled();
  void ApplyPulsate();
  void ApplyPredefined();
  void ApplyTint();
  void ApplyColor();
  void ApplyBlending();
  void ApplyFog();
  void ApplyGeometry();
  void ApplyTexturing();
};
