#include "app/app_ini.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "engine/core/kex_main.h"
#include "engine/services/file_file.h"
#include "engine/services/kex_file.h"

namespace {

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// An ini file held in memory: section lines "[name]" and key lines "key=value"; names are matched
// without regard to case, blanks around names and values are dropped, lines starting with ';' or '#'
// are comments, and the first of several equal keys in a section wins.
class TIniFile {
 public:
  void AddLine(const std::string& rawLine) {
    std::string line = Trim(rawLine);
    if (!sawFirstLine_ && line.rfind("\xEF\xBB\xBF", 0) == 0) line = Trim(line.substr(3));
    sawFirstLine_ = true;
    if (line.empty() || line[0] == ';' || line[0] == '#') return;
    if (line.front() == '[' && line.back() == ']') {
      section_ = Lower(Trim(line.substr(1, line.size() - 2)));
      return;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return;
    values_.emplace(section_ + '\n' + Lower(Trim(line.substr(0, equals))), Trim(line.substr(equals + 1)));
  }

  std::optional<std::string> Value(const std::string& section, const std::string& key) const {
    const auto it = values_.find(Lower(section) + '\n' + Lower(key));
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }

  void Read(const char* section, const char* key, int32_t& value) const {
    const auto text = Value(section, key);
    if (!text) return;
    std::string digits = *text;
    if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
    int32_t parsed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty()) value = parsed;
  }

  // Booleans are integers: 0 is false, any other number true.
  void Read(const char* section, const char* key, bool& value) const {
    int32_t number = value ? 1 : 0;
    Read(section, key, number);
    value = number != 0;
  }

  void Read(const char* section, const char* key, float& value) const {
    const auto text = Value(section, key);
    if (!text || text->empty()) return;
    double parsed = 0.0;
    const char* first = text->data();
    if (*first == '+') ++first;
    const auto [end, error] = std::from_chars(first, text->data() + text->size(), parsed);
    if (error != std::errc() || end != text->data() + text->size() || !std::isfinite(parsed)) return;
    if (std::fabs(parsed) > std::numeric_limits<float>::max()) return;
    value = static_cast<float>(parsed);
  }

  // Strings are taken as written; one pair of enclosing quotes is removed.
  void Read(const char* section, const char* key, std::string& value) const {
    const auto text = Value(section, key);
    if (!text) return;
    value = *text;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
  }

 private:
  std::map<std::string, std::string> values_;
  std::string section_;
  bool sawFirstLine_ = false;
};

// A value that is not one of the choices is reported and the setting keeps its value.
void ReadMatch(const TIniFile& ini, TMatchSettings& match) {
  if (ini.Value("MATCH", "Difficulty")) {
    std::string name;
    ini.Read("MATCH", "Difficulty", name);
    if (const auto difficulty = ka::match::DifficultyNamed(name)) {
      match.Difficulty = *difficulty;
    } else {
      kex()->ReportError("KA_INI", "MATCH Difficulty \"" + name + "\" is not Easy, Normal or Classic; " +
                                       std::string(ka::match::DifficultyName(match.Difficulty)) + " is used");
    }
  }
  if (const auto text = ini.Value("MATCH", "ScoreLimit")) {
    int32_t limit = -1;
    ini.Read("MATCH", "ScoreLimit", limit);
    if (ka::match::IsScoreLimitChoice(limit)) {
      match.ScoreLimit = limit;
    } else {
      kex()->ReportError("KA_INI", "MATCH ScoreLimit \"" + *text + "\" is not 0 (off), 5, 10 or 15; it stays " +
                                       ka::match::ScoreLimitName(match.ScoreLimit));
    }
  }
}

void ReadPlayer(const TIniFile& ini, const char* section, TPlayerSettings& player) {
  ini.Read(section, "Name", player.Name);
  ini.Read(section, "Keyboard", player.Keyboard);
  ini.Read(section, "KeyUp", player.KeyUp);
  ini.Read(section, "KeyDown", player.KeyDown);
  ini.Read(section, "Joypad", player.Joypad);
}

}  // namespace

KAIni::KAIni(KEXObject* parent) : KEXObject(parent, "Ini") {}

void KAIni::Load(const std::string& baseName) {
  KEXFileSystem* fileSystem = kex()->FileSystem;
  const std::string path = fileSystem->DataPath(baseName, "ini");
  if (!fileSystem->FileExists(path, true)) return;

  TIniFile ini;
  KEXFile* file = nullptr;
  try {
    file = fileSystem->OpenRead(path, 1);
    while (!file->Eof()) ini.AddLine(file->ReadLine());
  } catch (const KEXIOError&) {
    // Whatever was read before the failure still counts; everything else keeps its default.
    kex()->ReportError("KX_FILE", "File \"" + path + "\" could not be read!");
  }
  delete file;

  ini.Read("DISPLAY", "Width", Width);
  ini.Read("DISPLAY", "Height", Height);
  ini.Read("DISPLAY", "Hz", Hz);
  ini.Read("DISPLAY", "Fullscreen", Fullscreen);
  ini.Read("DISPLAY", "VSync", VSync);
  ini.Read("DISPLAY", "Gamma", Gamma);
  ini.Read("DISPLAY", "MotionBlur", MotionBlur);
  ini.Read("SOUND", "Volume", Volume);
  ReadPlayer(ini, "PLAYER1", Player1);
  ReadPlayer(ini, "PLAYER2", Player2);
  ini.Read("JOYPAD", "Rumble", Rumble);
  ini.Read("KAROM", "ColorR", Color.x);
  ini.Read("KAROM", "ColorG", Color.y);
  ini.Read("KAROM", "ColorB", Color.z);
  ini.Read("GAMEPLAY", "MaxPaddleSpeed", MaxPaddleSpeed);
  ini.Read("GAMEPLAY", "HitZoneAngleDeviation", HitZoneAngleDeviation);
  ini.Read("GAMEPLAY", "TopSpinIntensity", TopSpinIntensity);
  ini.Read("GAMEPLAY", "BallStartSpeed", BallStartSpeed);
  ini.Read("GAMEPLAY", "BallSpeedUpTimer", BallSpeedUpTimer);
  ini.Read("GAMEPLAY", "BallSpeedUpIncrease", BallSpeedUpIncrease);
  ini.Read("GAMEPLAY", "BallSteepestAngle", BallSteepestAngle);
  ini.Read("GAMEPLAY", "BallSteepestAngleHitPaddle", BallSteepestAngleHitPaddle);
  ini.Read("GAMEPLAY", "BallMaximumAngularSpeed", BallMaximumAngularSpeed);
  ini.Read("GAMEPLAY", "BallAngularSpeedDecrease", BallAngularSpeedDecrease);
  ReadMatch(ini, Match);
}
