#pragma once
#include "engine/core/kex_object.h"

// Created with the maths object; carries no operations yet.
class KMMatrix : public KEXObject {
 public:
  explicit KMMatrix(KEXObject* parent);
};
