/*
 * Constructs the quaternion object as a named child of its parent.
 */
#include "engine/math/math_quaternion.h"

KMQuaternion::KMQuaternion(KEXObject* parent) : KEXObject(parent, "KEX Engine Math Quaternion") {}
