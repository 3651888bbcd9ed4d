#pragma once
// Test support: a matcher for a death test's message, the texts in this order. The regular
// expressions of googletest on Windows cannot span the message's lines nor hold character classes.
//
//   EXPECT_EXIT(statement, ::testing::ExitedWithCode(2), karom_test::SaysInOrder({"first", "then"}));
#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace karom_test {

MATCHER_P(SaysInOrder, texts, "says in this order: " + ::testing::PrintToString(texts)) {
  size_t at = 0;
  for (const std::string& text : texts) {
    at = arg.find(text, at);
    if (at == std::string::npos) return false;
    at += text.size();
  }
  return true;
}

}  // namespace karom_test
