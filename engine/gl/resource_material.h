#pragma once
// A material: how a surface is drawn (colours, blending, depth, culling, lighting, fog, polygon
// mode, programs, effects, texture slots and rendering layers), loadable from a material script.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/kex_constant.h"
#include "engine/services/kex_script.h"
#include "engine/services/resource_main.h"

class KRTexture;
class KRShader;

// Layer styles and slot indices share the 8-bit "no texture" marker.
inline constexpr uint8_t kNoTexture = 255;
// Highest slot and layer index a script may address; keeps a hostile file from growing them unbounded.
inline constexpr int32_t kMaxMaterialIndex = 254;

struct TextureSlot {
  KRTexture* Texture = nullptr;
  float ScaleX = 1.0f, ScaleY = 1.0f;
  bool HasEffects = false;
  bool UseEnvironmentMap = false;
  int32_t EnvironmentType = 0;    // 1 sphere map, 2 cube map
  int32_t EnvironmentSource = 0;  // 0 chrome, 1 reflection
  bool UseRoll = false;
  float RollOffsetX = 0.0f, RollOffsetY = 0.0f;
  float RollSpeedX = 1.0f, RollSpeedY = 1.0f;
  bool UseAnimation = false;
  int32_t AnimationType = 0;  // 1 pattern, 2 textures
  float AnimationSpeed = 10.0f;
  float PatternSizeX = 0.25f, PatternSizeY = 0.25f;
  float AnimationOffsetX = 0.0f, AnimationOffsetY = 0.0f;
  int32_t AnimationStart = 0;
  int32_t AnimationCount = 16;
};

// A freshly grown layer has every field zero; Reset gives it the usable defaults.
struct RenderLayer {
  uint8_t TextureIndex = 0;
  uint8_t TexCoordSet = 0;
  int32_t Style = 0;  // 0 opaque, 1 additive, 5 multiply
  vec3 LayerColor{0, 0, 0};
  float LayerDensity = 0.0f;
  bool UseLayerColor = false;
  bool UseLayerDensity = false;

  // Keeps TexCoordSet.
  void Reset();
};

struct TMaterialColor {
  bool UseColor = true;
  vec3 Ambient{0, 0, 0};
  vec3 Diffuse{1, 1, 1};
  vec3 Specular{0, 0, 0};
  float Shininess = 1.0f;
  vec3 Emissive{0, 0, 0};
  bool Unlit = false;
  bool UseColorFilter = false;
  vec3 ColorFilter{1, 1, 1};
};

struct TMaterialBlending {
  bool UseBlending = false;
  int32_t BlendMode = 0;
  float Density = 1.0f;
};

struct TMaterialDepth {
  bool UseDepthTest = false;
  bool DepthTest = true;
  bool DepthWrite = true;
};

struct TMaterialCulling {
  bool UseCulling = false;
  bool CullFace = true;
  bool DrawOnlyBackFaces = false;
};

struct TMaterialLighting {
  bool UseLighting = false;
  bool StaticLights = true;
  bool DynamicLights = true;
};

struct TMaterialFog {
  bool UseFog = false;
  int32_t FogType = 0;  // 0 none, 1 linear, 2 exp, 3 exp2
  vec3 FogColor{1, 1, 1};
  float FogDensity = 0.05f;
  float FogNear = 10.0f;
  float FogFar = 20.0f;
};

struct TMaterialGeometry {
  bool UseGeometry = false;
  int32_t GeometryType = 0;  // 0 filled, 1 wireframe, 2 points
  bool FlatShade = false;
  float PointSize = 1.0f;
  float LineWidth = 1.0f;
  bool Smooth = false;
};

struct TMaterialShaders {
  bool UseShaders = false;
  KRShader* VertexProgram = nullptr;
  KRShader* FragmentProgram = nullptr;
};

struct TMaterialEffects {
  bool HasEffects = false;
  bool UsePulsate = false;
  int32_t PulsateMode = 0;  // 1 sine, 2 triangle, 3 absolute sine, 4 blink
  vec3 PulsateColor{0, 0, 0};
  float PulsateDensity = 1.0f;
  float PulsateSpeed = 1.0f;
  float PulsateOffset = 0.0f;
  bool UsePredefined = false;
  int32_t PredefinedDensity = -1;
  int32_t PredefinedColor = -1;
  std::array<int32_t, 4> PredefinedTextures{-1, -1, -1, -1};
};

class KRMaterial : public KEXResource {
 public:
  explicit KRMaterial(KEXObject* parent = nullptr, const std::string& fileName = "");
  ~KRMaterial() override;

  void Load(const std::string& name) override;
  void Unload() override;

  // Resets every group but colour, frees the textures, re-creates slots 0 to 3 and parses Script.
  void Rebuild();
  void ResetState();
  void FreeTextures();
  void SetTimerSource(int32_t source, float time);
  float GetTime() const;
  // Copies every state group (not slots, layers, script or timer) from another material.
  void CopyStateFrom(const KRMaterial& other);

  int32_t LastSlot() const { return static_cast<int32_t>(Slots.size()) - 1; }
  int32_t LastLayer() const { return static_cast<int32_t>(Layers.size()) - 1; }
  // Slot i with defaults; grows the array when needed. The slot's old texture is freed when owned.
  void ResetSlot(int32_t index);
  // Grows the layer list to index (new layers zeroed) and returns the old length.
  int32_t GrowLayers(int32_t index);

  // Creates the texture or program a script imports; the material owns the result.
  virtual KRTexture* ImportTexture(const std::string& file);
  virtual KRShader* ImportShader(const std::string& file);
  // Puts a program imported from file in place of one of the programs (the vertex or the
  // fragment program), freeing the old one when this material imported it.
  void ImportProgram(KRShader*& program, const std::string& file);

  TMaterialColor Color;
  TMaterialBlending Blending;
  TMaterialDepth Depth;
  TMaterialCulling Culling;
  TMaterialLighting Lighting;
  TMaterialFog Fog;
  TMaterialGeometry Geometry;
  TMaterialShaders Shaders;
  TMaterialEffects Effects;

  std::vector<TextureSlot> Slots;
  std::vector<RenderLayer> Layers;
  TScript Script;
  int32_t TimerSource = 0;  // 0 frame timer, 1 OwnTime
  float OwnTime = 0.0f;

 private:
  void FreeOwnedTexture(TextureSlot& slot);
  void FreeOwnedProgram(KRShader*& program);
  void FreeOwnedPrograms();
  void ClampLayerTextures();

  // The programs this material imported. Programs copied in from another material are borrowed
  // and may be freed by their owner at any time, so ownership is never asked of the program.
  std::vector<KRShader*> ownedPrograms_;
};
