/*
 * Builds the glow sub-scene, named "GL Glow", under the given scene.
 */
#include "game/screens/app_glscene_glow.h"

#include "game/screens/app_glscene_main.h"

KAGLSGlow::KAGLSGlow(KAGLScene* scene) : KEXObject(scene, "GL Glow") {}
