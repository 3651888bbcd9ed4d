/*
 * Builds the 3D collision object, which makes its response sub-object during construction, with
 * itself as parent.
 */
#include "engine/math/math_collision_3D.h"

KMC3DResponse::KMC3DResponse(KEXObject* parent) : KEXObject(parent, "Math Collision 3D Response") {}

KMCollision3D::KMCollision3D(KEXObject* parent) : KEXObject(parent, "KEX Engine Math Collision 3D") {
  Response = new KMC3DResponse(this);
}
