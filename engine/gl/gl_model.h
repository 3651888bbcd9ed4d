/*
 * GLModel holds a model's material and attachment pointer lists and its placement settings.
 * GLModelEngine keeps kModelCount such records in fixed slots plus ExtraModel, and CurrentModel
 * starts at -1, which names none of them.
 */
#pragma once
// The model engine: a fixed pool of model records.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"

class KRMaterial;

class GLModel : public KEXObject {
 public:
  using TSMaterial = std::vector<KRMaterial*>;
  using TSAttachments = std::vector<GLModel*>;
  // Reset assigns a default-built TSettings, so these initialisers are the reset state: disabled,
  // visible, at the origin, unrotated, at unit scale.
  struct TSettings {
    bool Enabled = false;
    bool Visible = true;
    vec3 Position{0, 0, 0};
    vec3 Rotation{0, 0, 0};
    vec3 Scale{1, 1, 1};
  };

  explicit GLModel(KEXObject* parent);
  void Reset();

  TSMaterial Materials;
  TSAttachments Attachments;
  TSettings Settings;
};

class GLModelEngine : public KEXObject {
 public:
  static constexpr int32_t kModelCount = 16;

  explicit GLModelEngine(KEXObject* parent);
  ~GLModelEngine() override;

  void StartUp();

  bool Enabled = true;
  std::array<GLModel*, kModelCount> Models{};
  GLModel* ExtraModel = nullptr;
  int32_t CurrentModel = -1;
  int32_t Counter = 0;
};
