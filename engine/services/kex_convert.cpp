/*
 * Converts between numbers and text. Each parsing or comparing call first cuts its text to
 * kx::kShortStringLength characters. Number texts use one process-wide decimal separator, which
 * TextToFloat accepts in place of the point and FloatToText writes. Parsing failures return -1,
 * which cannot be told apart from a parsed -1.
 */
#include "engine/services/kex_convert.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/kex_console.h"

namespace {
char g_decimalSeparator = '.';

std::string ShortString(const std::string& text) { return text.substr(0, kx::kShortStringLength); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

KEXConvert::KEXConvert(KEXObject* parent) : KEXObject(parent, "KEX Engine Convert") {}

void KEXConvert::SetDecimalSeparator(char separator) { g_decimalSeparator = separator; }

char KEXConvert::DecimalSeparator() { return g_decimalSeparator; }

std::string KEXConvert::IntToText(int64_t value) { return std::to_string(value); }

int64_t KEXConvert::TextToInt(const std::string& text) {
  const std::string shortText = ShortString(text);
  const char* first = shortText.data();
  const char* last = first + shortText.size();
  // from_chars takes "-" but not "+", so "+" is skipped only before a digit: "+5" parses, while
  // "+" and "+-5" fail.
  if (first != last && *first == '+' && first + 1 != last && IsDigit(first[1])) ++first;
  int32_t value = 0;
  // Parsing into int32_t makes out-of-range values an error, and so -1.
  const auto [end, error] = std::from_chars(first, last, value);
  // Trailing characters fail too, so "12a" and "" give -1.
  if (error != std::errc() || end != last) return -1;
  return value;
}

double KEXConvert::TextToFloat(const std::string& text) {
  std::string number = ShortString(text);
  for (char& c : number) {
    if (c == g_decimalSeparator) {
      // With ',' set, "3,5" becomes "3.5" and parses as 3.5.
      c = '.';
    } else if (!IsDigit(c) && c != '-' && c != '+' && c != 'e' && c != 'E') {
      return -1.0;  // also refuses "inf", "nan" and a point where another separator is set
    }
  }
  const char* first = number.data();
  const char* last = first + number.size();
  if (first != last && *first == '+') ++first;
  double value = 0.0;
  const auto [end, error] = std::from_chars(first, last, value);
  // first == last catches a text of only "+", which is left empty once the sign is skipped.
  if (error != std::errc() || end != last || first == last) return -1.0;
  return value;
}

std::string KEXConvert::FloatToText(float value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buffer[64];
  // Fixed notation keeps at most ten significant digits; larger numbers switch to an exponent.
  if (std::fabs(value) >= 1e10f) {
    // Ten significant digits as in the fixed form: 1e10 becomes "1.000000000E+10".
    std::snprintf(buffer, sizeof buffer, "%.9E", static_cast<double>(value));
  } else {
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
  }
  std::string text = buffer;
  for (char& c : text) {
    // Only the point printf writes is replaced, so finite values written here are accepted by
    // TextToFloat under the same separator.
    if (c == '.') c = g_decimalSeparator;
  }
  return text;
}

// Only the exact uppercase "TRUE" is true; "true" and "1" are false.
bool KEXConvert::TextToBool(const std::string& text) { return ShortString(text) == "TRUE"; }

bool KEXConvert::TextEquals(const std::string& a, const std::string& b) { return ShortString(a) == ShortString(b); }

std::string KEXConvert::NewLine() { return "\n\r"; }

int32_t KEXConvert::ColorToRGB(const vec3& color) {
  // Each component is clamped to a byte so that an out-of-range value cannot spill into its neighbour.
  auto channel = [](float component) {
    const double scaled = std::nearbyint(static_cast<double>(component) * 255.0);
    // nearbyint rounds ties to even by default, so 0.5 gives 127.5, which becomes 128. NaN and
    // negative values fail the test and give 0.
    if (!(scaled > 0.0)) return 0;
    return scaled > 255.0 ? 255 : static_cast<int32_t>(scaled);
  };
  // Red is the low byte, then green, then blue: (1, 0.5, 0) gives 255 | 128 << 8 = 33023.
  return channel(color.x) | channel(color.y) << 8 | channel(color.z) << 16;
}

void KEXConvert::StartUp() { KEXConsole::Log("KEX Main: Convert Class initialized!"); }
