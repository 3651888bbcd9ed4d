/*
 * Gives the colour object its name under its parent. Its operations are static and need no
 * instance.
 */
#include "engine/math/math_color.h"

KMColor::KMColor(KEXObject* parent) : KEXObject(parent, "KEX Engine Math Color") {}
