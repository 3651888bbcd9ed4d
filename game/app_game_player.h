#pragma once
// One side of a match: name, score, control type and side number.
#include <cstdint>
#include <string>

#include "engine/core/kex_object.h"

class KAGMatch;

class KAGPlayer : public KEXObject {
 public:
  KAGPlayer(KAGMatch* match, int32_t control, const std::string& name, int32_t number);

  // Name (cut to 32 characters), score back to 0, control type.
  void SetIdentity(const std::string& name, int32_t control);
  bool IsHuman() const;
  bool IsComputer() const;
  int32_t GetControl() const { return Control; }
  void AddPoint() { Score += 1; }
  // A human takes this side over: both scores back to 0, the name a human plays this side under.
  void Join();

  std::string Name;
  int32_t Score = 0;
  int32_t Control = 0;
  int32_t Number = 0;

 private:
  KAGMatch* match_;
};
