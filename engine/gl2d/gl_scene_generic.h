#pragma once
// A scene: one self-contained picture producer that the scene engine renders once per frame.
#include <string>

#include "engine/core/kex_object.h"

class GLScene : public KEXObject {
 public:
  // The name is cut to the engine's short-string length.
  GLScene(KEXObject* owner, const std::string& name, TBuildSite site = TBuildSite::current());
  // Leaves the scene engine: a scene freed while current or listed is never rendered or freed again.
  ~GLScene() override;

  // Draws one frame; the base draws nothing.
  virtual void Render() {}
  // Logs the activation and becomes the scene engine's current scene; derived scenes call it first.
  virtual void Initialize();

  KEXObject* Owner = nullptr;
};
