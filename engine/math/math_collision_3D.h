#pragma once
#include "engine/core/kex_object.h"

// Created with the maths object; carries no operations yet.
class KMC3DResponse : public KEXObject {
 public:
  explicit KMC3DResponse(KEXObject* parent);
};

class KMCollision3D : public KEXObject {
 public:
  explicit KMCollision3D(KEXObject* parent);
  KMC3DResponse* Response = nullptr;
};
