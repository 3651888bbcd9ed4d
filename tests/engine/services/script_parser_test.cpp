/*
 * Checks KEXParser, which splits one script line into Tokens with Last as the index of the final
 * token, and the TScript helpers. Spaces, tabs, commas, parentheses and semicolons separate
 * tokens; a quote that opens a token keeps everything up to the closing quote in one token. Block
 * lines are judged from the resulting tokens. The Get functions convert tokens by index, give
 * neutral results out of range, and cut tokens to 32 characters first.
 */
#include "engine/services/script_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/kex_script.h"

namespace {

using ::testing::ElementsAre;

// Parse returns Last, or -1 when there are no tokens. A quote inside a token stays literal
// ("ab\"c"). An unclosed quote takes the rest of the line and ends with one extra space. A pair of
// quotes with nothing between them gives an empty token.
TEST(Parser, SplitsLinesIntoTokens) {
  struct Case {
    std::string line;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"", {}},
      {" \t  \t", {}},
      {"color (1, 0.5, 0.25)", {"color", "1", "0.5", "0.25"}},
      {"a,b", {"a", "b"}},
      {"f(x);g\t(y)", {"f", "x", "g", "y"}},
      {"texture \"textures\\my ball, (big).png\" 2", {"texture", "textures\\my ball, (big).png", "2"}},
      {"name \"\" x", {"name", "", "x"}},
      {"ab\"c", {"ab\"c"}},
      {"say \"unclosed text", {"say", "unclosed text "}},
      {"name {", {"name", "{"}},
      {"  lead   and trail  ", {"lead", "and", "trail"}},
  };
  KEXParser parser(nullptr);
  for (const Case& c : cases) {
    EXPECT_EQ(parser.Parse(c.line), static_cast<int32_t>(c.tokens.size()) - 1) << c.line;
    EXPECT_EQ(parser.Tokens, c.tokens) << c.line;
  }
}

// A block start is exactly two tokens ending in "{", and a block end is a lone "}". Because quotes
// are gone after parsing, a quoted "{" also counts as a start.
TEST(Parser, RecognisesBlockLines) {
  KEXParser parser(nullptr);
  struct Case {
    const char* line;
    bool start, end;
  };
  for (const Case& c : {Case{"material {", true, false}, Case{"}", false, true}, Case{"{", false, false},
                        Case{"a { b", false, false}, Case{"} }", false, false}, Case{"a \"{\"", true, false}}) {
    parser.Parse(c.line);
    EXPECT_EQ(parser.IsBlockStart(), c.start) << c.line;
    EXPECT_EQ(parser.IsBlockEnd(), c.end) << c.line;
  }
}

// Index 10 and -1 give "" from GetToken, and IsToken is false out of range and case-sensitive.
// GetInt refuses "abc" and "0.25" with -1. GetBool takes only "TRUE". GetPrefixedInt needs the
// prefix followed by a number: "tex12" gives 12, while "texture", a bare "tex" and a missing token
// give -1. GetVector reads three floats from the given index on.
TEST(Parser, ConvertsTokens) {
  KEXParser parser(nullptr);
  parser.Parse("blend 12 -3 abc 0.25 TRUE true tex12 texture tex");
  EXPECT_EQ(parser.GetToken(0), "blend");
  EXPECT_EQ(parser.GetToken(10), "");
  EXPECT_EQ(parser.GetToken(-1), "");
  EXPECT_TRUE(parser.IsToken(0, "blend"));
  EXPECT_FALSE(parser.IsToken(0, "Blend"));
  EXPECT_FALSE(parser.IsToken(20, ""));
  EXPECT_EQ(parser.GetInt(1), 12);
  EXPECT_EQ(parser.GetInt(2), -3);
  EXPECT_EQ(parser.GetInt(3), -1);
  EXPECT_EQ(parser.GetInt(4), -1);
  EXPECT_FLOAT_EQ(parser.GetFloat(4), 0.25f);
  EXPECT_FLOAT_EQ(parser.GetFloat(3), -1.0f);
  EXPECT_TRUE(parser.GetBool(5));
  EXPECT_FALSE(parser.GetBool(6));
  EXPECT_EQ(parser.GetPrefixedInt(7, "tex"), 12);
  EXPECT_EQ(parser.GetPrefixedInt(8, "tex"), -1);
  EXPECT_EQ(parser.GetPrefixedInt(9, "tex"), -1);
  EXPECT_EQ(parser.GetPrefixedInt(10, "tex"), -1);

  parser.Parse("position 1 -2.5 3");
  const vec3 v = parser.GetVector(1);
  EXPECT_FLOAT_EQ(v.x, 1.0f);
  EXPECT_FLOAT_EQ(v.y, -2.5f);
  EXPECT_FLOAT_EQ(v.z, 3.0f);
}

// Thirty zeros plus "42" fill 32 characters, so "junk" is cut before GetInt sees it. The cut
// applies to the whole token, prefix included: "tex" plus 28 zeros plus "7" is 32 characters.
TEST(Parser, CutsLongTokensToShortStringsBeforeConverting) {
  KEXParser parser(nullptr);
  parser.Parse(std::string(30, '0') + "42junk");
  EXPECT_EQ(parser.GetInt(0), 42);
  parser.Parse("tex" + std::string(28, '0') + "7junk");
  EXPECT_EQ(parser.GetPrefixedInt(0, "tex"), 7);
}

TEST(Parser, ClearDropsTheTokens) {
  KEXParser parser(nullptr);
  parser.Parse("a b");
  parser.Clear();
  EXPECT_EQ(parser.Last, -1);
  EXPECT_TRUE(parser.Tokens.empty());
}

// AddLine cuts a line to 55 characters and leaves short lines alone. Clear and Release both leave
// Last at -1 and no items.
TEST(Script, AddLineCutsTo55CharactersAndClearEmpties) {
  TScript script;
  KEXScript::AddLine(script, std::string(70, 'a'));
  KEXScript::AddLine(script, "short");
  EXPECT_THAT(script.Items, ElementsAre(std::string(55, 'a'), "short"));
  EXPECT_EQ(script.Last, 1);
  KEXScript::Clear(script);
  EXPECT_EQ(script.Last, -1);
  EXPECT_TRUE(script.Items.empty());
  KEXScript::AddLine(script, "again");
  KEXScript::Release(script);
  EXPECT_EQ(script.Last, -1);
  EXPECT_TRUE(script.Items.empty());
}

}  // namespace
