/*
 * Gives the matrix object its name under its parent; it holds nothing else.
 */
#include "engine/math/math_matrix.h"

KMMatrix::KMMatrix(KEXObject* parent) : KEXObject(parent, "KEX Engine Math Matrix") {}
