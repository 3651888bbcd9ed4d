/*
 * Checks KEXConvert's text and number conversions. Parsing returns -1 on any failure, so a parsed
 * -1 and a failure look the same. Parsing and formatting share one process-wide decimal separator.
 * Formatting uses two decimals. Comparison and parsing look at no more than 32 characters. Colors
 * pack to an integer with red in the low byte.
 */
#include "engine/services/kex_convert.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only a whole decimal with an optional sign that fits 32 bits is accepted; "2147483648" overflows
// to -1. In the last case, 31 zeros plus "7" fill exactly 32 characters, so "junk" is cut away and
// 7 remains.
TEST(Convert, TextToIntAcceptsOnlyWholeSigned32BitNumbers) {
  struct Case {
    std::string text;
    int64_t value;
  };
  const Case cases[] = {
      {"12", 12},          {"-7", -7},          {"+5", 5},    {"0", 0},
      {"2147483647", 2147483647}, {"-2147483648", -2147483648LL}, {"2147483648", -1},
      {"abc", -1},         {"", -1},            {"1.5", -1},  {"12 ", -1},
      {"-", -1},           {"0x10", -1},
      {std::string(31, '0') + "7" + "junk", 7},  // cut to 32 characters before parsing
  };
  for (const Case& c : cases) EXPECT_EQ(KEXConvert::TextToInt(c.text), c.value) << '"' << c.text << '"';
}

// Exponents and a leading dot are accepted. "inf", "nan" and a comma under the default '.'
// separator all give -1.0.
TEST(Convert, TextToFloatParsesDecimalNumbers) {
  struct Case {
    std::string text;
    double value;
  };
  const Case cases[] = {
      {"0.25", 0.25}, {"-1.5", -1.5}, {"3", 3.0},  {"+2.5", 2.5}, {".5", 0.5},
      {"1e2", 100.0}, {"x", -1.0},    {"", -1.0},  {"1.2.3", -1.0}, {"inf", -1.0},
      {"nan", -1.0},  {"1,5", -1.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(KEXConvert::TextToFloat(c.text), c.value) << '"' << c.text << '"';
}

// The separator is global state for both directions, so the test puts '.' back at its end for
// every later conversion in the process.
TEST(Convert, DecimalSeparatorIsProcessWide) {
  KEXConvert::SetDecimalSeparator(',');
  EXPECT_DOUBLE_EQ(KEXConvert::TextToFloat("1,5"), 1.5);
  EXPECT_DOUBLE_EQ(KEXConvert::TextToFloat("1.5"), -1.0);
  EXPECT_EQ(KEXConvert::FloatToText(2.5f), "2,50");
  KEXConvert::SetDecimalSeparator('.');
  EXPECT_EQ(KEXConvert::FloatToText(2.5f), "2.50");
}

// IntToText takes 64-bit values. FloatToText always shows two decimals, so 3.14159 gives "3.14".
// Even the largest float stays within 32 characters.
TEST(Convert, TextOfNumbers) {
  EXPECT_EQ(KEXConvert::IntToText(-42), "-42");
  EXPECT_EQ(KEXConvert::IntToText(9000000000LL), "9000000000");
  EXPECT_EQ(KEXConvert::FloatToText(3.14159f), "3.14");
  EXPECT_EQ(KEXConvert::FloatToText(-2.5f), "-2.50");
  EXPECT_EQ(KEXConvert::FloatToText(0.0f), "0.00");
  EXPECT_LE(KEXConvert::FloatToText(3.4e38f).size(), 32u);
}

// Only the exact "TRUE" is true. TextEquals compares just the first 32 characters, so strings that
// differ only at the 33rd are equal. NewLine is "\n\r" in that order.
TEST(Convert, BooleansAndShortStringComparison) {
  EXPECT_TRUE(KEXConvert::TextToBool("TRUE"));
  EXPECT_FALSE(KEXConvert::TextToBool("True"));
  EXPECT_FALSE(KEXConvert::TextToBool("1"));
  EXPECT_TRUE(KEXConvert::TextEquals("abc", "abc"));
  EXPECT_FALSE(KEXConvert::TextEquals("abc", "abcd"));
  EXPECT_TRUE(KEXConvert::TextEquals(std::string(32, 'a') + "x", std::string(32, 'a') + "y"));
  EXPECT_EQ(KEXConvert::NewLine(), "\n\r");
}

// Packing is red + green*256 + blue*65536, each part scaled to 0...255. For (1, 0.5, 0) that is
// 255 + 128*256 = 33023.
TEST(Convert, ColorToRgbPacksRedInTheLowByte) {
  struct Case {
    vec3 color;
    int32_t rgb;
  };
  const Case cases[] = {
      {{1.0f, 0.5f, 0.0f}, 33023},  // 127.5 rounds to the even 128
      {{0.0f, 0.0f, 1.0f}, 0xFF0000},
      {{1.0f, 1.0f, 1.0f}, 0xFFFFFF},
      {{1.5f, -0.5f, 0.0f}, 0x0000FF},  // out-of-range parts are held to a byte
  };
  for (const Case& c : cases) EXPECT_EQ(KEXConvert::ColorToRGB(c.color), c.rgb);
}

}  // namespace
