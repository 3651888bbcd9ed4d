/*
 * Declares 1-based string insertion and range deletion as static calls on an engine object.
 */
#pragma once
#include <string>

#include "engine/core/kex_object.h"

// Character positions are 1-based.
class KMStrings : public KEXObject {
 public:
  explicit KMStrings(KEXObject* parent);
  static std::string InsertAt(const std::string& text, const std::string& piece, int position);
  static std::string DeleteRange(const std::string& text, int from, int to);
};
