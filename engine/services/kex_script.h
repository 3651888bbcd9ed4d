#pragma once
// Scripts: records of short lines, and the operations on them.
#include <string>
#include <vector>

#include "engine/core/kex_object.h"

struct TScript {
  std::vector<std::string> Items;
  int32_t Last = -1;
};

class KEXScript : public KEXObject {
 public:
  explicit KEXScript(KEXObject* parent);
  static constexpr size_t kMaxLineLength = 55;

  static void AddLine(TScript& script, const std::string& line);
  static void Clear(TScript& script);
  static void Release(TScript& script);
  void StartUp();
};
