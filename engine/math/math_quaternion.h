#pragma once
#include "engine/core/kex_object.h"

// Created with the maths object; carries no operations yet.
class KMQuaternion : public KEXObject {
 public:
  explicit KMQuaternion(KEXObject* parent);
};
