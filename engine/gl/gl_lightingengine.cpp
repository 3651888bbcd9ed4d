/*
 * StartUp empties both light lists before announcing itself on the console.
 */
#include "engine/gl/gl_lightingengine.h"

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"

GLLightingEngine::GLLightingEngine(KEXObject* parent) : KEXObject(parent, "KEX GL Lighting Engine") {}

void GLLightingEngine::StartUp() {
  ClearStaticLights();
  ClearDynamicLights();
  KEXEngine::Current()->Console->AddLine("KEX GL: Lighting Engine initialized!");
}
