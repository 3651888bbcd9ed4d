/*
 * Gives the 2D collision object its name under its parent; it holds nothing else.
 */
#include "engine/math/math_collision_2D.h"

KMCollision2D::KMCollision2D(KEXObject* parent) : KEXObject(parent, "KEX Engine Math Collision 2D") {}
