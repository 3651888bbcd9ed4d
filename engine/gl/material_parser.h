/*
 * Declares the script parser that KRMaterial::Rebuild builds on the stack and runs once through
 * ParseMaterial. Rebuild calls it only after it has reset the material's state and slots 0 to 3.
 * The block readers that take a slot index fill that one texture slot. SetMaterial points an
 * existing parser at another material before it parses again.
 */
#pragma once
// Turns the lines of a material's script into the material's state.
#include <cstdint>
#include <string>

#include "engine/core/kex_object.h"

class KRMaterial;
class KEXParser;
struct RenderLayer;

class KRMaterialParser : public KEXObject {
 public:
  explicit KRMaterialParser(KRMaterial* material);

  void SetMaterial(KRMaterial* material) { material_ = material; }
  void ParseMaterial();

 private:
  bool NextLine();
  bool IsKeyword(const char* keyword) const;
  bool HasName(int32_t token) const;
  void SkipBlock();

  void ParseTopLevelLine();
  void ParseBlock();
  void ImportTexture();
  void ImportEmptyTexture();
  void SetShader();
  void SetBlending();
  void SetOutline();
  void SetCel();
  void SetRendering();
  void SetRenderingTexCoord();

  void ReadColorBlock();
  void ReadBlendingBlock();
  void ReadDepthTestBlock();
  void ReadCullFaceBlock();
  void ReadLightingBlock();
  void ReadFogBlock();
  void ReadGeometryBlock();
  void ReadPulsateBlock();
  void ReadPredefinedBlock();
  void ReadTextureBlock(int32_t slot);
  void ReadEnvironmentMapBlock(int32_t slot);
  void ReadRollBlock(int32_t slot);
  void ReadAnimationBlock(int32_t slot);
  void ReadRenderingBlock();
  void ReadRenderingStep(int32_t step);

  // Grows the layers to index, resets the new ones below it and then the layer itself.
  RenderLayer& ResetLayerAt(int32_t step);
  int32_t ReadIndex(int32_t token, const char* prefix) const;

  // Not owned: Rebuild passes the material itself, which outlives the parser it keeps on the
  // stack.
  KRMaterial* material_ = nullptr;
  KEXParser* parser_ = nullptr;
  int32_t line_ = -1;
};
