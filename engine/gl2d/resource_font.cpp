/*
 * Loads a bitmap font: its texture from the given path and, where a description file exists for
 * that path, the blend style and a 16 x 16 table of character widths. Load unloads first, and the
 * font counts as loaded only when its description was read. Unload deletes the texture object even
 * when the font is already unloaded, so every Load makes a new one.
 */
#include "engine/gl2d/resource_font.h"

#include <cctype>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl/resource_texture.h"
#include "engine/services/file_file.h"
#include "engine/services/kex_file.h"

namespace {
constexpr const char* kDefaultName = "RESOURCE FONT";
constexpr int kRowLength = 16;
constexpr int kRows = 16;

std::string WithoutCarriageReturn(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// One two-character width field; anything that is not a number gives 255.
uint8_t WidthField(const std::string& row, size_t start) {
  // Fields are two characters wide and start three apart, so there are at most two digits and the
  // value fits in a byte. Example: the row " 8 12" gives 8 at start 0 and 12 at start 3.
  if (start + 2 > row.size()) return 255;
  std::string field = row.substr(start, 2);
  while (!field.empty() && field.front() == ' ') field.erase(field.begin());
  if (field.empty()) return 255;
  for (char c : field) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 255;
  }
  return static_cast<uint8_t>(std::stoi(field));
}
}  // namespace

KRFont::KRFont(const std::string& path, int32_t tag, KEXObject* owner) : KEXResource(nullptr, kDefaultName) {
  FilterMode = 1;
  Style = kFontAdditive;
  // A texture object exists from construction, even for a font built without a path.
  Texture = new KRTexture(this);
  SetTag(tag);
  if (owner != nullptr) SetParent(owner);
  if (!path.empty()) Load(path);
  InitHook();
}

KRFont::~KRFont() { Unload(); }

void KRFont::Load(const std::string& path) {
  Unload();
  SourcePath = path;
  Settings.Name = path;
  // Only a font that still has the default name takes the file's name; any other name is kept.
  if (GetName() == kDefaultName) SetName(KEXFileSystem::ExtractName(path));
  kex()->Console->AddLine("Creating Font: \"" + GetName() + "\"");
  Texture = new KRTexture(this);
  Texture->Load(path);
  Texture->SetFilter(FilterMode);
  KEXFileSystem* files = kex()->FileSystem;
  const std::string description = files->DataPath(path, "txt");
  if (files->FileExists(description, true) && ReadDescription(description)) Unloaded = false;
}

bool KRFont::ReadDescription(const std::string& fileName) {
  std::vector<std::string> lines;
  try {
    KEXFile file(nullptr, fileName, 1, 0);
    // All lines are read before any are applied, so a read error leaves the style and widths as
    // they were.
    if (!file.IsOpen()) return false;
    while (!file.Eof()) lines.push_back(WithoutCarriageReturn(file.ReadLine()));
  } catch (const KEXIOError& error) {
    KEXFileSystem::ReportUnreadable(error.what());
    return false;
  }
  ApplyDescription(lines);
  return true;
}

void KRFont::ApplyDescription(const std::vector<std::string>& lines) {
  size_t next = 0;
  while (next < lines.size()) {
    const std::string& line = lines[next++];
    if (line == "[FONT_STYLE]" && next < lines.size()) {
      // The word on the next line sets the style; an unknown word leaves it as it was.
      const std::string& word = lines[next++];
      if (word == "ADDITIVE") Style = kFontAdditive;
      if (word == "AVERAGE") Style = kFontAverage;
      if (word == "NEGATIVE") Style = kFontNegative;
    } else if (line == "[FONT_CHARWIDTH]") {
      // Width rows run until an empty line or the end. Rows past kRows are read but not applied,
      // and each row sets all 16 of its entries, with 255 for missing fields. Example: the field
      // at k 5 on row 2 sets Widths[37].
      for (int row = 0; next < lines.size(); ++row) {
        const std::string& widths = lines[next++];
        if (widths.empty()) break;
        if (row >= kRows) continue;  // rows past the table are ignored
        for (int k = 0; k < kRowLength; ++k) Widths[row * kRowLength + k] = WidthField(widths, 3 * k);
      }
    }
  }
}

void KRFont::Unload() {
  if (!Unloaded) {
    if (GetName() != kDefaultName) kex()->Console->AddLine("Deleting Font: \"" + GetName() + "\"");
    if (Texture != nullptr) Texture->Unload();
    Unloaded = true;
  }
  delete Texture;
  Texture = nullptr;
}

void KRFont::SetFilterMode(int32_t mode) {
  FilterMode = mode;
  if (Texture != nullptr && Texture->IsLoaded()) Texture->SetFilter(mode);
}
