#include "engine/gl2d/gl_scene_generic.h"

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl/gl_main.h"
#include "engine/gl2d/gl_scene_main.h"

GLScene::GLScene(KEXObject* owner, const std::string& name)
    : KEXObject(owner, name.substr(0, kx::kShortStringLength)), Owner(owner) {}

void GLScene::Initialize() {
  kex()->Console->AddLine("KEX GL: Scene initialized: \"" + GetName() + "\"!");
  kexgl()->SceneEngine->SetCurrentScene(this);
}
