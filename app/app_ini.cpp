/*
 * Reads the game's settings from two ini texts, the shipped file and the player's own, into
 * KAIni's fields, and writes back only the settings the player changed. TIniFile turns lines into
 * lookups of section and key that ignore case. KAIni::Read walks the table from app_ini_table,
 * parses each entry by its type and range, and KeepInRange then clamps or reports values. Options
 * and ChangeOptions copy between the fields and a TOptions through the table's Member and Option
 * accessors. Changed options live in user_, a list of entries in file order, which WriteUserFile
 * saves through a temporary file.
 */
#include "app/app_ini.h"

#include <type_traits>
#include <variant>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>

#include "app/app_ini_table.h"
#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/services/file_file.h"
#include "engine/services/kex_file.h"
#include "platform/platform_files.h"

namespace {

// An all-blank text gives an empty string; otherwise spaces, tabs, CR and LF are cut from both
// ends, so "  a b \r" gives "a b".
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Only ASCII A to Z are changed; every other byte, including bytes above 127, stays, so names
// match without case only in ASCII.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

namespace ka_ini {
// An ini file held in memory: section lines "[name]" and key lines "key=value"; names are matched
// without regard to case, blanks around names and values are dropped, lines starting with ';' or '#'
// are comments, and the first of several equal keys in a section wins.
class TIniFile {
 public:
  // False for a line that is no section, key, comment or blank line (it is skipped).
  bool AddLine(const std::string& rawLine) {
    // Trimming first lets "[name]" and the comment marks be seen after leading blanks, and drops
    // the CR of CRLF lines.
    std::string line = Trim(rawLine);
    // Only the first line may carry this three-byte prefix; it is removed and the rest trimmed
    // again, so that line parses like any other.
    if (!sawFirstLine_ && line.rfind("\xEF\xBB\xBF", 0) == 0) line = Trim(line.substr(3));
    sawFirstLine_ = true;
    // Returning true keeps blank and comment lines from counting as damage in DamageOf.
    if (line.empty() || line[0] == ';' || line[0] == '#') return true;
    // Both spellings are kept: section_ in lower case builds lookup keys, sectionName_ as written
    // goes into Keys for rewriting the player's file. Keys before any section line fall under the
    // empty section name.
    if (line.front() == '[' && line.back() == ']') {
      section_ = Lower(Trim(line.substr(1, line.size() - 2)));
      sectionName_ = Trim(line.substr(1, line.size() - 2));
      return true;
    }
    const size_t equals = line.find('=');
    // A line with no '=' or with nothing before it is refused; an empty value, as in "key=", is
    // accepted.
    if (equals == std::string::npos || Trim(line.substr(0, equals)).empty()) return false;
    const std::string key = Trim(line.substr(0, equals));
    // emplace never overwrites, so a repeated key keeps its first value and .second is false for
    // it.
    const bool added =
        values_.emplace(section_ + '\n' + Lower(key), Trim(line.substr(equals + 1))).second;
    // Keys gets only first occurrences, so it agrees with what Value returns.
    if (added) Keys.push_back({sectionName_, key, Trim(line.substr(equals + 1))});
    return true;
  }

  // The keys in the order of the file, the first of equal keys only, with their names as written.
  struct TKey {
    std::string Section, Key, Value;
  };
  std::vector<TKey> Keys;

  // Both names are lowered here, so callers may pass any case: "display" and "WINDOWX" find
  // "[DISPLAY] WindowX=…".
  std::optional<std::string> Value(const std::string& section, const std::string& key) const {
    const auto it = values_.find(Lower(section) + '\n' + Lower(key));
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }

  // The key's whole number, or none when it is missing or holds no number of that size.
  std::optional<int32_t> Integer(const char* section, const char* key) const {
    const auto text = Value(section, key);
    if (!text) return std::nullopt;
    std::string digits = *text;
    // from_chars takes no leading '+', so one is dropped first: "+5" gives 5, "++5" gives none.
    if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
    int32_t parsed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    // The whole text must be read: "12abc" and "" give none, and a number beyond int32_t gives an
    // error code and so none.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    return parsed;
  }

  // The value is left as it was when the key is missing or unreadable, which is how fields keep
  // their defaults.
  void Read(const char* section, const char* key, int32_t& value) const {
    if (const auto number = Integer(section, key)) value = *number;
  }

  // Booleans are integers: 0 is false, any other number true.
  void Read(const char* section, const char* key, bool& value) const {
    // Seeding with the current value keeps it when the key is missing; "2" or "-1" both give true.
    int32_t number = value ? 1 : 0;
    Read(section, key, number);
    value = number != 0;
  }

  void Read(const char* section, const char* key, float& value) const {
    const auto text = Value(section, key);
    // Dereferencing the first character below needs a non-empty text.
    if (!text || text->empty()) return;
    double parsed = 0.0;
    const char* first = text->data();
    if (*first == '+') ++first;
    const auto [end, error] = std::from_chars(first, text->data() + text->size(), parsed);
    // from_chars also reads forms such as "1e3", "inf" and "nan"; the isfinite test turns away the
    // last two.
    if (error != std::errc() || end != text->data() + text->size() || !std::isfinite(parsed)) return;
    // A finite double beyond float's range, such as 1e39, is refused rather than cast to infinity.
    if (std::fabs(parsed) > std::numeric_limits<float>::max()) return;
    value = static_cast<float>(parsed);
  }

  // Strings are taken as written; one pair of enclosing quotes is removed.
  void Read(const char* section, const char* key, std::string& value) const {
    const auto text = Value(section, key);
    if (!text) return;
    value = *text;
    // "\"a b\"" gives a b; a lone quote or unlike quotes at the two ends, such as 'x", stay as
    // written.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
  }

 private:
  // Keyed by lower-case section and key joined with '\n', holding the trimmed value.
  std::map<std::string, std::string> values_;
  // Lower-case name of the current section, prefixed to the keys that follow it.
  std::string section_;
  std::string sectionName_;
  // Lets the three-byte prefix be stripped from the first line only.
  bool sawFirstLine_ = false;
};
}  // namespace ka_ini

namespace {
using ka_ini::TIniFile;

// Case-insensitive comparison used for all user_ entries, so "Sound" and "SOUND" are one section.
bool SameName(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// %g keeps six significant digits: 0.18f gives "0.18", 400 gives "400". ChangeOptions compares
// these texts, so floats that differ only beyond six digits count as equal.
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

std::string Flag(bool value) { return value ? "1" : "0"; }

// Why a player's settings file cannot be taken as it is, or nothing when it can.
std::string DamageOf(const std::vector<uint8_t>& bytes, TIniFile& ini) {
  std::string line;
  int32_t number = 1;
  for (size_t i = 0; i <= bytes.size(); ++i) {
    if (i == bytes.size() || bytes[i] == '\n') {
      if (!ini.AddLine(line)) return "line " + std::to_string(number) + " is no setting";
      line.clear();
      ++number;
      continue;
    }
    const uint8_t c = bytes[i];
    // Tab and CR are the only control bytes allowed; CR ends CRLF lines and Trim removes it. Bytes
    // from 0x80 up pass.
    if (c < 0x20 && c != '\t' && c != '\r') return "line " + std::to_string(number) + " holds a control character";
    line.push_back(static_cast<char>(c));
  }
  return {};
}

using ka_ini::TSetting;
using ka_ini::TSettingOf;

// A setting's value as the player's file has it.
std::string Text(int32_t value) { return std::to_string(value); }
// The same spelling serves for writing the player's file and for comparing old, new and shipped
// values in ChangeOptions.
std::string Text(bool value) { return Flag(value); }
std::string Text(float value) { return Number(value); }
std::string Text(const std::string& value) { return value; }
std::string Text(KADifficulty value) { return std::string(ka::match::DifficultyName(value)); }

// The "SECTION Key" prefix of reports.
std::string Named(const char* section, const char* key) { return std::string(section) + " " + key; }

// A name that is not one of the levels is reported and the setting keeps its value.
void ReadDifficulty(const TIniFile& ini, const char* section, const char* key, KADifficulty& value) {
  // A missing key returns quietly; only a name that is present but unknown is reported.
  if (!ini.Value(section, key)) return;
  std::string name;
  // Read removes one pair of quotes, so "Easy" in quotes matches too.
  ini.Read(section, key, name);
  if (const auto difficulty = ka::match::DifficultyNamed(name)) {
    value = *difficulty;
    return;
  }
  kex()->ReportError("KA_INI", Named(section, key) + " \"" + name + "\" is not Easy, Normal or Classic; " +
                                   Text(value) + " is used");
}

// A number that is not one of the choices, or no number, is reported and the setting keeps its value.
void ReadChoice(const TIniFile& ini, const char* section, const char* key, const ka_ini::TOneOf& choices,
                int32_t& value) {
  // The raw text is fetched so the report can quote it as written: ScoreLimit=7 reports "7" with
  // the list of choices and the current value's name.
  const auto text = ini.Value(section, key);
  if (!text) return;
  if (const auto number = ini.Integer(section, key); number && choices.IsChoice(*number)) {
    value = *number;
    return;
  }
  kex()->ReportError("KA_INI", Named(section, key) + " \"" + *text + "\" is not " + choices.Choices + "; it stays " +
                                   choices.Name(value));
}

// Picks the parser by T when compiled: KADifficulty by name, int32_t with a TOneOf range through
// ReadChoice, and every other case through TIniFile::Read, which ignores missing or unreadable
// text.
template <typename T>
void ReadSetting(const TIniFile& ini, const TSettingOf<T>& setting, T& value) {
  if constexpr (std::is_same_v<T, KADifficulty>) {
    ReadDifficulty(ini, setting.Section, setting.Key, value);
  } else if constexpr (std::is_same_v<T, int32_t>) {
    if (const auto* choices = std::get_if<ka_ini::TOneOf>(&setting.Range)) {
      ReadChoice(ini, setting.Section, setting.Key, *choices, value);
    } else {
      ini.Read(setting.Section, setting.Key, value);
    }
  } else {
    ini.Read(setting.Section, setting.Key, value);
  }
}

// The setting's member and option, for reading (the accessors take what they may change).
template <typename T>
const T& ValueIn(const TSettingOf<T>& setting, const KAIni& settings) {
  // The table's accessors take non-const references, so constness is cast away; the pointer is
  // only read through here.
  return *setting.Member(const_cast<KAIni&>(settings));
}
template <typename T>
const T& ValueIn(const TSettingOf<T>& setting, const TOptions& options) {
  return *setting.Option(const_cast<TOptions&>(options));
}

}  // namespace

// Each table field starts at its Default before any file is read; DesktopFullscreen, WindowPlaced,
// WindowX and WindowY keep their in-class values.
KAIni::KAIni(KEXObject* parent) : KEXObject(parent, "Ini") {
  for (const TSetting& setting : ka_ini::Settings()) {
    std::visit([this](const auto& s) { *s.Member(*this) = s.Default; }, setting);
  }
}

void KAIni::LoadDefault() {
  // The shipped file first, so the player's file then overwrites only the keys it names.
  Load(ka::kSettingsName);
  LoadUser(kex()->FileSystem->UserConfigFolder() + ka::kSettingsName + ".ini");
}

void KAIni::Load(const std::string& baseName) {
  KEXFileSystem* fileSystem = kex()->FileSystem;
  const std::string path = fileSystem->DataPath(baseName, "ini");
  // Taking the defaults now means a missing shipped file leaves shipped_ equal to the defaults.
  shipped_ = Options();
  if (!fileSystem->FileExists(path, true)) return;

  TIniFile ini;
  KEXFile* file = nullptr;
  try {
    // Unlike the player's file, a malformed line here is skipped and the rest of the file still
    // counts.
    file = fileSystem->OpenRead(path, 1);
    while (!file->Eof()) ini.AddLine(file->ReadLine());
  } catch (const KEXIOError& error) {
    // Whatever was read before the failure still counts; everything else keeps its default.
    kex()->ReportError("KX_FILE", std::string(error.what()) + "; the settings read before the error are used");
  }
  // file is null when OpenRead threw, and deleting a null pointer does nothing.
  delete file;
  // shipped_ is taken after Read and its range handling, so it holds the values actually in use;
  // ChangeOptions compares against it.
  Read(ini, path);
  shipped_ = Options();
}

// Every call resets the player's state, so a path that does not exist leaves user_ empty and
// nothing marked damaged.
void KAIni::LoadUser(const std::string& path) {
  userPath_ = path;
  user_.clear();
  userDamaged_ = false;
  std::error_code missing;
  // With the error_code overload a failing check counts as no file rather than throwing.
  if (!std::filesystem::exists(KEXFileSystem::NativePath(path), missing)) return;
  std::vector<uint8_t> bytes;
  std::string error;
  TIniFile ini;
  std::string damage;
  // The whole file is read and checked first, so a damaged file is refused before any of its
  // values reach the fields.
  if (!KEXFileSystem::ReadWholeFile(path, bytes, error)) {
    damage = error;
  } else {
    damage = DamageOf(bytes, ini);
  }
  // user_ stays empty, and userDamaged_ makes the next WriteUserFile move the file aside before
  // writing.
  if (!damage.empty()) {
    userDamaged_ = true;
    kex()->ReportError("KA_INI", "Your settings \"" + path + "\" are damaged (" + damage +
                                     "); they are ignored and the shipped settings are used");
    return;
  }
  kex()->Console->AddLine("Settings: read your settings \"" + path + "\"");
  // user_ starts as a copy of every first key in file order, so a rewrite keeps entries the player
  // wrote, even keys the table lacks.
  for (const TIniFile::TKey& key : ini.Keys) user_.push_back({key.Section, key.Key, key.Value});
  // A Fullscreen key in the player's file means the desktop's full screen, which DisplayModeWanted
  // then does not treat as a mode change.
  if (ini.Value("DISPLAY", "Fullscreen")) DesktopFullscreen = true;
  Read(ini, path);
}

void KAIni::Read(const TIniFile& ini, const std::string& path) {
  // The window is placed only when both coordinates are given; one alone is ignored.
  if (ini.Value("DISPLAY", "WindowX") && ini.Value("DISPLAY", "WindowY")) {
    ini.Read("DISPLAY", "WindowX", WindowX);
    ini.Read("DISPLAY", "WindowY", WindowY);
    WindowPlaced = true;
  }
  for (const TSetting& setting : ka_ini::Settings()) {
    std::visit([&](const auto& s) { ReadSetting(ini, s, *s.Member(*this)); }, setting);
  }
  // Runs after all keys are read, so a report gives the value the file held.
  KeepInRange(path);
}

const TOptions& KAIni::Options() const {
  TOptions& o = options_;  // assigned in place, so that reading it every frame does not allocate
  for (const TSetting& setting : ka_ini::Settings()) {
    std::visit(
        [&](const auto& s) {
          // Settings with a null Option, such as Gamma or the gameplay values, are not copied.
          if (s.Option != nullptr) *s.Option(o) = ValueIn(s, *this);
        },
        setting);
  }
  return o;
}

// Rebuilt from the fields on each call into a mutable member, so a const method can return a
// reference; the referenced values change on the next call.
const TGameplaySettings& KAIni::Gameplay() const {
  gameplay_ = {MaxPaddleSpeed,         HitZoneAngleDeviation,      TopSpinIntensity,        BallStartSpeed,
               BallSpeedUpTimer,       BallSpeedUpIncrease,        BallSteepestAngle,       BallSteepestAngleHitPaddle,
               BallMaximumAngularSpeed, BallAngularSpeedDecrease};
  return gameplay_;
}

// Like Gameplay, rebuilt on each call from Gamma and Color.
const TPictureSettings& KAIni::Picture() const {
  picture_ = {Gamma, Color};
  return picture_;
}

void KAIni::ChangeOptions(const TOptions& after) {
  const TOptions before = Options();
  // No change means no file write and no OptionsChanged call.
  if (after == before) return;
  // Each changed value goes into the player's file; one changed back to the shipped value leaves it.
  for (const TSetting& setting : ka_ini::Settings()) {
    std::visit(
        [&](const auto& s) {
          if (s.Option == nullptr) return;
          // Compared as text. Volume going from 1 to 0.5 with shipped 1: "0.5" differs from "1",
          // so SOUND Volume=0.5 is set; set back to 1 later, it equals the shipped "1" and the
          // entry is removed.
          const std::string was = Text(ValueIn(s, before)), now = Text(ValueIn(s, after));
          if (now == was) return;
          if (now == Text(ValueIn(s, shipped_))) {
            ForgetUserEntry(s.Section, s.Key);
          } else {
            SetUserEntry(s.Section, s.Key, now);
          }
        },
        setting);
  }
  // A fullscreen change from the options counts as the desktop's full screen.
  if (after.Fullscreen != before.Fullscreen) DesktopFullscreen = after.Fullscreen;
  for (const TSetting& setting : ka_ini::Settings()) {
    std::visit(
        [&](const auto& s) {
          // The fields take the new values only after the entries are settled; before is a copy
          // and stays valid.
          if (s.Option != nullptr) *s.Member(*this) = ValueIn(s, after);
        },
        setting);
  }
  // The callback runs after the file is written, with the fields already holding after.
  WriteUserFile();
  if (OptionsChanged) OptionsChanged(before, after);
}

// Used for keys that are not options, such as the window's size and place; the fields are not
// touched.
void KAIni::Remember(const std::string& section, const std::string& key, const std::string& text) {
  SetUserEntry(section, key, text);
  WriteUserFile();
}

// A match keeps the spelling already stored; a new entry goes to the end, so ChangeOptions adds
// entries in table order.
void KAIni::SetUserEntry(const std::string& section, const std::string& key, const std::string& text) {
  for (TUserEntry& entry : user_) {
    if (SameName(entry.Section, section) && SameName(entry.Key, key)) {
      entry.Value = text;
      return;
    }
  }
  user_.push_back({section, key, text});
}

void KAIni::ForgetUserEntry(const std::string& section, const std::string& key) {
  // Removes every entry that matches, whatever its case.
  std::erase_if(user_, [&](const TUserEntry& entry) { return SameName(entry.Section, section) && SameName(entry.Key, key); });
}

// Sections come in the order they first appear, and sections differing only in case merge under
// the first spelling: [SOUND]Volume, [DISPLAY]Width, [sound]Mute give [SOUND] with Volume and
// Mute, then [DISPLAY] with Width.
std::string KAIni::UserFileText() const {
  std::string text =
      "; Your Karom settings: only those you changed. They are read after the karom.ini beside the program.\n";
  std::vector<std::string> sections;
  for (const TUserEntry& entry : user_) {
    bool known = false;
    for (const std::string& section : sections) known = known || SameName(section, entry.Section);
    if (!known) sections.push_back(entry.Section);
  }
  for (const std::string& section : sections) {
    text += "\n[" + section + "]\n";
    for (const TUserEntry& entry : user_) {
      if (SameName(entry.Section, section)) text += entry.Key + "=" + entry.Value + "\n";
    }
  }
  return text;
}

void KAIni::KeepDamagedUserFile() {
  const std::string path = KEXFileSystem::NativePath(userPath_);
  const std::string copy = path + ".damaged";
  std::error_code error;
  // The error_code overload reports a failure instead of throwing.
  std::filesystem::rename(path, copy, error);
  if (error) {
    kex()->ReportError("KA_INI", "Your damaged settings \"" + userPath_ + "\" could not be kept as \"" + copy +
                                     "\" (" + error.message() + "); they are not replaced");
    return;
  }
  // Only a successful move clears the mark; otherwise WriteUserFile keeps refusing, so the damaged
  // file is never overwritten.
  userDamaged_ = false;
  kex()->Console->AddLine("Settings: your damaged settings are kept as \"" + copy + "\"");
}

bool KAIni::WriteUserFile() {
  // The path is empty when LoadUser has not run.
  if (userPath_.empty()) return false;
  if (userDamaged_) KeepDamagedUserFile();
  // Checked again because KeepDamagedUserFile clears the mark only on success.
  if (userDamaged_) return false;
  const std::filesystem::path path(KEXFileSystem::NativePath(userPath_));
  // The text goes to a ".new" file beside the target first.
  const std::string fresh = path.string() + ".new";
  std::string problem;
  try {
    std::error_code ignored;  // a missing folder is made; failing that, the open below reports
    std::filesystem::create_directories(path.parent_path(), ignored);
    KEXFile file(this);
    file.Open(fresh, 0, 1, 0);  // bytes as they are, for writing
    const std::string text = UserFileText();
    file.WriteBlock(text.data(), text.size());
    file.Sync();
    file.Close();
    // The old file is replaced only by a completely written new one.
    if (platform::PutInPlace(fresh, path.string(), problem) != platform::TReplaced::Failed) return true;
  } catch (const KEXIOError& error) {
    problem = error.what();
  }
  // The leftover ".new" file is removed on every failure; success returns before here.
  std::remove(fresh.c_str());
  // Only the first failure of this KAIni is reported; later ones return false quietly.
  if (!writeReported_) {
    writeReported_ = true;
    kex()->ReportError("KA_INI", "Your settings could not be saved to \"" + userPath_ + "\" (" + problem +
                                     "); the changes hold until the game ends");
  }
  return false;
}

namespace {
// Floats use the same %g spelling as the file, so a report shows numbers as the player would write
// them.
template <typename T>
std::string Shown(T value) {
  if constexpr (std::is_same_v<T, float>) {
    return Number(value);
  } else {
    return std::to_string(value);
  }
}

// Only int32_t and float settings are checked; TOneOf values are handled by ReadChoice. A
// TKeptWithin value is clamped silently: Volume=1.5 becomes 1.0. A TReportedOutside value is
// reported and clamped: BallSteepestAngle=120 with 0 to 90 reports and uses 90.
template <typename T>
void KeepWithin(const TSettingOf<T>& setting, T& value, const std::string& path) {
  if constexpr (ka_ini::TNumber<T>) {
    if (const auto* kept = std::get_if<ka_ini::TKeptWithin>(&setting.Range)) {
      value = std::clamp(value, static_cast<T>(kept->Low), static_cast<T>(kept->High));
    }
    if (const auto* reported = std::get_if<ka_ini::TReportedOutside>(&setting.Range)) {
      const auto low = static_cast<T>(reported->Low), high = static_cast<T>(reported->High);
      // Values in range return early, so valid values are never reported.
      if (value >= low && value <= high) return;
      const T kept = std::clamp(value, low, high);
      kex()->ReportError("KA_INI", "Setting [" + std::string(setting.Section) + "] " + setting.Key + "=" +
                                       Shown(value) + " in \"" + path + "\" is outside " + Shown(low) + " to " +
                                       Shown(high) + "; " + Shown(kept) + " is used");
      value = kept;
    }
  }
}
}  // namespace

// Visits every table field, not only keys the file named; a value clamped by an earlier file is in
// range and raises no new report.
void KAIni::KeepInRange(const std::string& path) {
  for (const TSetting& setting : ka_ini::Settings()) {
    std::visit([&](const auto& s) { KeepWithin(s, *s.Member(*this), path); }, setting);
  }
}
