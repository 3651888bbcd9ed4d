/*
 * Loads a material's script and rebuilds the material's state from it, and frees the textures and
 * programs the material created. Load reads the script into Script and then calls Rebuild. Rebuild
 * runs the parser and afterwards drops layer texture indices that point past the last slot. A
 * texture is freed only when its parent is this material, and a program only when it is listed in
 * ownedPrograms_. Pointers copied from another material are therefore cleared without being
 * deleted.
 */
#include "engine/gl/resource_material.h"

#include <algorithm>
#include <memory>

#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/gl/material_parser.h"
#include "engine/gl/resource_shader.h"
#include "engine/gl/resource_texture.h"
#include "engine/services/file_file.h"
#include "engine/services/kex_file.h"

namespace {
constexpr const char* kDefaultName = "RESOURCE MATERIAL";
// Slots 0 to 3 exist before parsing, so the parser always finds them present.
constexpr int32_t kFirstSlots = 4;
}  // namespace

void RenderLayer::Reset() {
  TextureIndex = kNoTexture;
  Style = 0;
  LayerColor = {1, 1, 1};
  LayerDensity = 1.0f;
  UseLayerColor = false;
  UseLayerDensity = false;
}

KRMaterial::KRMaterial(KEXObject* parent, const std::string& fileName) : KEXResource(parent, kDefaultName) {
  Rebuild();
  if (!fileName.empty()) Load(fileName);
  InitHook();
}

KRMaterial::~KRMaterial() { Unload(); }

void KRMaterial::Load(const std::string& name) {
  Unload();
  Settings.Name = name;
  if (GetName() == kDefaultName) SetName(name);
  KEXFileSystem* files = KEXEngine::Current()->FileSystem;
  const std::string path = files->DataPath(name, "txt");
  // A missing script still rebuilds to defaults but leaves Unloaded set.
  if (!files->FileExists(path, true)) {
    Rebuild();
    return;
  }
  try {
    KEXFile file(this);
    file.LoadScript(path, Script);
  } catch (const KEXIOError& error) {
    KEXFileSystem::ReportUnreadable(error.what());
    Script.Items = {};
    Script.Last = -1;
    Rebuild();
    return;
  }
  Rebuild();
  Unloaded = false;
}

void KRMaterial::Unload() {
  if (!Unloaded) Unloaded = true;
  FreeTextures();
  Slots = {};
  Layers = {};
  Script.Items = {};
  Script.Last = -1;
}

void KRMaterial::ResetState() {
  Blending = {};
  Depth = {};
  Culling = {};
  Lighting = {};
  Fog = {};
  Geometry = {};
  FreeOwnedPrograms();
  Shaders = {};
  Effects = {};
  Layers.clear();
}

void KRMaterial::Rebuild() {
  ResetState();
  FreeTextures();
  for (int32_t i = 0; i < kFirstSlots; ++i) ResetSlot(i);
  {
    KRMaterialParser parser(this);
    parser.SetMaterial(this);
    parser.ParseMaterial();
  }
  ClampLayerTextures();
}

void KRMaterial::ClampLayerTextures() {
  for (RenderLayer& layer : Layers) {
    // Example: with 4 slots (LastSlot 3), a layer pointing at slot 6 becomes kNoTexture.
    if (layer.TextureIndex != kNoTexture && layer.TextureIndex > LastSlot()) layer.TextureIndex = kNoTexture;
  }
}

void KRMaterial::FreeOwnedTexture(TextureSlot& slot) {
  KRTexture* texture = slot.Texture;
  slot.Texture = nullptr;
  // The slot is cleared first; a texture parented elsewhere is left to its owner.
  if (texture == nullptr || texture->GetParent() != this) return;
  if (texture->IsLoaded()) texture->Unload();
  delete texture;
}

void KRMaterial::FreeTextures() {
  for (TextureSlot& slot : Slots) FreeOwnedTexture(slot);
  Slots.clear();
}

void KRMaterial::ResetSlot(int32_t index) {
  if (index < 0) return;
  // resize value-initialises the new slots, so their Texture is null and the free below does
  // nothing for them.
  if (index > LastSlot()) Slots.resize(index + 1);
  FreeOwnedTexture(Slots[index]);
  Slots[index] = {};
}

int32_t KRMaterial::GrowLayers(int32_t index) {
  const int32_t oldLength = static_cast<int32_t>(Layers.size());
  // Example: 2 layers and index 4 give 5 layers and return 2, so the caller knows layers 2 to 4
  // are new.
  if (index >= oldLength) Layers.resize(index + 1);
  return oldLength;
}

void KRMaterial::ImportProgram(KRShader*& program, const std::string& file) {
  FreeOwnedProgram(program);
  program = ImportShader(file);
  // Recorded so that FreeOwnedProgram deletes it later; a null result is recorded too.
  ownedPrograms_.push_back(program);
}

// Only the pointer is compared: a borrowed program may already be gone.
void KRMaterial::FreeOwnedProgram(KRShader*& program) {
  auto owned = std::find(ownedPrograms_.begin(), ownedPrograms_.end(), program);
  if (owned != ownedPrograms_.end()) {
    ownedPrograms_.erase(owned);
    delete program;
  }
  program = nullptr;
}

void KRMaterial::FreeOwnedPrograms() {
  FreeOwnedProgram(Shaders.VertexProgram);
  FreeOwnedProgram(Shaders.FragmentProgram);
}

KRTexture* KRMaterial::ImportTexture(const std::string& file) {
  auto* texture = new KRTexture(this);
  texture->InitHook();
  texture->Load(file);
  return texture;
}

KRShader* KRMaterial::ImportShader(const std::string& file) { return new KRShader(file, this); }

void KRMaterial::SetTimerSource(int32_t source, float time) {
  TimerSource = source;
  OwnTime = time;
}

float KRMaterial::GetTime() const {
  if (TimerSource == 0) return KEXEngine::Current()->Timer->GetElapsed();
  if (TimerSource == 1) return OwnTime;
  // Any source other than 0 or 1 is reported and yields -1.
  KEXEngine::Current()->ReportError("KR_MATERIAL", "Undefined material timer source!");
  return -1.0f;
}

void KRMaterial::CopyStateFrom(const KRMaterial& other) {
  Color = other.Color;
  Blending = other.Blending;
  Depth = other.Depth;
  Culling = other.Culling;
  Lighting = other.Lighting;
  Fog = other.Fog;
  Geometry = other.Geometry;
  // On self-copy the free is skipped, because it would null the very pointers about to be copied.
  // Programs from another material are not added to ownedPrograms_, so this material never deletes
  // them.
  if (&other != this) FreeOwnedPrograms();
  Shaders = other.Shaders;
  Effects = other.Effects;
}
