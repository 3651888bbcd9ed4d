/*
 * Declares the line parser. Parse fills Tokens, sets Last to the index of the last token (-1 for a
 * blank line) and returns it. The getters read that result by index, and GetToken gives an empty
 * string outside 0..Last.
 */
#pragma once
// Splits one script line into tokens and converts tokens to values.
#include <string>
#include <vector>

#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"

class KEXParser : public KEXObject {
 public:
  explicit KEXParser(KEXObject* parent);
  ~KEXParser() override;

  int32_t Parse(const std::string& line);
  void Clear();
  std::string GetToken(int32_t index) const;
  bool IsToken(int32_t index, const std::string& text) const;
  bool IsBlockStart() const;
  bool IsBlockEnd() const;
  int32_t GetInt(int32_t index) const;
  float GetFloat(int32_t index) const;
  bool GetBool(int32_t index) const;
  vec3 GetVector(int32_t index) const;
  int32_t GetPrefixedInt(int32_t index, const std::string& prefix) const;
  void StartUp();

  std::vector<std::string> Tokens;
  int32_t Last = -1;
};
