#pragma once
#include "engine/core/kex_object.h"

// Created with the maths object; carries no operations yet.
class KMCollision2D : public KEXObject {
 public:
  explicit KMCollision2D(KEXObject* parent);
};
