/*
 * Inserts into and deletes from strings by 1-based position, returning changed copies and clamping
 * or refusing positions outside the text.
 */
#include "engine/math/math_strings.h"

#include <algorithm>

KMStrings::KMStrings(KEXObject* parent) : KEXObject(parent, "KEX Engine Math Strings") {}

std::string KMStrings::InsertAt(const std::string& text, const std::string& piece, int position) {
  // Positions of 1 or below insert at the front, and positions past the end append: on "abc", 2
  // gives "aXbc" and 9 gives "abcX".
  const size_t at = std::min(static_cast<size_t>(std::max(position, 1) - 1), text.size());
  std::string result = text;
  result.insert(at, piece);
  return result;
}

std::string KMStrings::DeleteRange(const std::string& text, int from, int to) {
  const int length = static_cast<int>(text.size());
  if (from < 1 || from > length || to < from) return text;
  std::string result = text;
  // An end past the text is cut to its length, so "abcde" from 2 to 99 gives "a".
  result.erase(static_cast<size_t>(from - 1), static_cast<size_t>(std::min(to, length) - from + 1));
  return result;
}
