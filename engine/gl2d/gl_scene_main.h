#pragma once
// The scene engine (holds the current scene) and the 3D system placeholder of the GL subsystem.
#include <cstdint>
#include <vector>

#include "engine/core/kex_object.h"

class GLScene;

class GLSceneEngine : public KEXObject {
 public:
  explicit GLSceneEngine(KEXObject* owner);
  ~GLSceneEngine() override;

  void SetCurrentScene(GLScene* scene) { CurrentScene = scene; }
  GLScene* GetCurrentScene() const { return CurrentScene; }
  // Renders the current scene when enabled; called once per frame by the GL subsystem.
  void RenderCurrentScene();
  // Adds a scene to the list the engine owns (freed by RemoveScene and Clear).
  void AddScene(GLScene* scene);
  void RemoveScene(int32_t index);
  void Clear();
  // Drops every reference to a scene that is going away: the current scene and its list entries.
  void Forget(const GLScene* scene);
  void AnnounceInitialized();

  GLScene* CurrentScene = nullptr;
  std::vector<GLScene*> Scenes;
  int32_t LastScene = -1;
  bool Enabled = true;

 private:
  void DropEmptyTail();
};

class GL_3DSystem : public KEXObject {
 public:
  explicit GL_3DSystem(KEXObject* owner);
  void AnnounceInitialized();
};
