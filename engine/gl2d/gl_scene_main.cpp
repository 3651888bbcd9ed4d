/*
 * Keeps a list of owned scene pointers and a current scene. Removing or forgetting a scene nulls
 * its entries and the current pointer, then trims null entries from the tail, so that LastScene
 * stays the index of the last entry, or -1 when none is left.
 */
#include "engine/gl2d/gl_scene_main.h"

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl2d/gl_scene_generic.h"

GLSceneEngine::GLSceneEngine(KEXObject* owner) : KEXObject(owner, "KEX GL Scene Engine") {}

GLSceneEngine::~GLSceneEngine() { Clear(); }

void GLSceneEngine::RenderCurrentScene() {
  if (Enabled && CurrentScene != nullptr) CurrentScene->Render();
}

void GLSceneEngine::AddScene(GLScene* scene) {
  Scenes.push_back(scene);
  LastScene = static_cast<int32_t>(Scenes.size()) - 1;
}

void GLSceneEngine::RemoveScene(int32_t index) {
  if (index < 0 || index > LastScene) return;
  GLScene* scene = Scenes[index];
  if (scene != nullptr && scene == CurrentScene) CurrentScene = nullptr;
  // The slot is nulled before delete, so the Forget called by the scene's destructor finds nothing
  // more of it to clear.
  Scenes[index] = nullptr;
  delete scene;
  DropEmptyTail();
}

void GLSceneEngine::Forget(const GLScene* scene) {
  if (scene == nullptr) return;
  if (CurrentScene == scene) CurrentScene = nullptr;
  for (GLScene*& listed : Scenes) {
    if (listed == scene) listed = nullptr;
  }
  DropEmptyTail();
}

void GLSceneEngine::DropEmptyTail() {
  while (LastScene >= 0 && Scenes[LastScene] == nullptr) {
    Scenes.pop_back();
    --LastScene;
  }
}

void GLSceneEngine::Clear() {
  // Working from the last index down keeps each index within range while the tail shrinks; the
  // resets afterwards cover null entries left in the middle.
  for (int32_t i = LastScene; i >= 0; --i) RemoveScene(i);
  Scenes.clear();
  LastScene = -1;
  CurrentScene = nullptr;
}

void GLSceneEngine::AnnounceInitialized() { kex()->Console->AddLine("KEX GL: Scene Engine initialized!"); }

GL_3DSystem::GL_3DSystem(KEXObject* owner) : KEXObject(owner, "KEX GL 3D") {}

void GL_3DSystem::AnnounceInitialized() { kex()->Console->AddLine("KEX GL: GL 3D initialized!"); }
