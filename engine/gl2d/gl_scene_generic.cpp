/*
 * A scene cuts its name to the short-string length and becomes the scene engine's current scene on
 * Initialize. When destroyed, it removes itself from that engine's list and current pointer.
 */
#include "engine/gl2d/gl_scene_generic.h"

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl/gl_main.h"
#include "engine/gl2d/gl_scene_main.h"

GLScene::GLScene(KEXObject* owner, const std::string& name, TBuildSite site)
    : KEXObject(owner, name.substr(0, kx::kShortStringLength), ConstructorSite(site)), Owner(owner) {}

GLScene::~GLScene() {
  // Both kexgl() and its scene engine are checked for null before Forget.
  if (KEXGL* gl = kexgl(); gl != nullptr && gl->SceneEngine != nullptr) gl->SceneEngine->Forget(this);
}

void GLScene::Initialize() {
  kex()->Console->AddLine("KEX GL: Scene initialized: \"" + GetName() + "\"!");
  kexgl()->SceneEngine->SetCurrentScene(this);
}
