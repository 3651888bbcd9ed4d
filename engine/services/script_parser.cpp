/*
 * Splits a script line into tokens and turns tokens into numbers, flags and vectors. Parse
 * rewrites separators outside double quotes as spaces, then cuts the text at spaces, keeping a
 * quoted run as one token without its quotes. Tokens and Last hold the result until the next Parse
 * or Clear, and every getter reads from them by index.
 */
#include "engine/services/script_parser.h"

#include "engine/core/kex_console.h"
#include "engine/services/kex_convert.h"

namespace {
bool IsSeparator(char c) { return c == '\t' || c == '(' || c == ')' || c == ',' || c == ';'; }

std::string ShortString(const std::string& text) { return text.substr(0, kx::kShortStringLength); }
}  // namespace

KEXParser::KEXParser(KEXObject* parent) : KEXObject(parent, "KEX Engine Parser") {}

KEXParser::~KEXParser() { Clear(); }

void KEXParser::Clear() {
  Tokens.clear();
  Last = -1;
}

// Example: a("b c",1) becomes a, then b c, then 1, and Parse returns Last = 2; a blank line
// returns -1.
int32_t KEXParser::Parse(const std::string& line) {
  Clear();
  std::string text = line;
  bool insideQuotes = false;
  for (char& c : text) {
    if (c == '"') {
      insideQuotes = !insideQuotes;
    } else if (!insideQuotes && IsSeparator(c)) {
      c = ' ';
    }
  }
  // The appended space makes every unquoted token end at a space, so the search in the loop below
  // cannot fail.
  text += ' ';

  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
    } else if (text[i] == '"') {
      const size_t close = text.find('"', i + 1);
      // An unclosed quote runs to the end of the text, so the token keeps the appended space: say
      // "hi gives the token "hi ".
      const size_t end = close == std::string::npos ? text.size() : close;
      Tokens.push_back(text.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      const size_t end = text.find(' ', i);  // always found: a space ends the text
      Tokens.push_back(text.substr(i, end - i));
      i = end + 1;
    }
  }
  Last = static_cast<int32_t>(Tokens.size()) - 1;
  return Last;
}

std::string KEXParser::GetToken(int32_t index) const {
  if (index < 0 || index > Last) return "";
  return Tokens[index];
}

bool KEXParser::IsToken(int32_t index, const std::string& text) const {
  // Only the given text is cut to kShortStringLength, so a longer text matches a token equal to
  // its first kShortStringLength characters.
  return index >= 0 && index <= Last && Tokens[index] == ShortString(text);
}

// True only for a two-token line whose second token is "{", such as name {.
bool KEXParser::IsBlockStart() const { return Last == 1 && Tokens[1] == "{"; }

bool KEXParser::IsBlockEnd() const { return Last == 0 && Tokens[0] == "}"; }

int32_t KEXParser::GetInt(int32_t index) const {
  return static_cast<int32_t>(KEXConvert::TextToInt(GetToken(index)));
}

float KEXParser::GetFloat(int32_t index) const {
  return static_cast<float>(KEXConvert::TextToFloat(GetToken(index)));
}

bool KEXParser::GetBool(int32_t index) const { return KEXConvert::TextToBool(GetToken(index)); }

// Reads three consecutive tokens, starting at index, as x, y and z.
vec3 KEXParser::GetVector(int32_t index) const { return {GetFloat(index), GetFloat(index + 1), GetFloat(index + 2)}; }

// Both token and prefix are cut to kShortStringLength before comparing, and the rest of the token
// is converted: token slot12 with prefix slot converts "12". An index out of range or a prefix
// mismatch gives -1.
int32_t KEXParser::GetPrefixedInt(int32_t index, const std::string& prefix) const {
  if (index < 0 || index > Last) return -1;
  const std::string token = ShortString(Tokens[index]);
  const std::string head = ShortString(prefix);
  if (token.compare(0, head.size(), head) != 0) return -1;
  return static_cast<int32_t>(KEXConvert::TextToInt(token.substr(head.size())));
}

void KEXParser::StartUp() { KEXConsole::Log("KEX Main: Script Parser Class initialized!"); }
