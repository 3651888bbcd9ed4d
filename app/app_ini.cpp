#include "app/app_ini.h"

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

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/services/file_file.h"
#include "engine/services/kex_file.h"
#include "platform/platform_files.h"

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

}  // namespace

namespace ka_ini {
// An ini file held in memory: section lines "[name]" and key lines "key=value"; names are matched
// without regard to case, blanks around names and values are dropped, lines starting with ';' or '#'
// are comments, and the first of several equal keys in a section wins.
class TIniFile {
 public:
  // False for a line that is no section, key, comment or blank line (it is skipped).
  bool AddLine(const std::string& rawLine) {
    std::string line = Trim(rawLine);
    if (!sawFirstLine_ && line.rfind("\xEF\xBB\xBF", 0) == 0) line = Trim(line.substr(3));
    sawFirstLine_ = true;
    if (line.empty() || line[0] == ';' || line[0] == '#') return true;
    if (line.front() == '[' && line.back() == ']') {
      section_ = Lower(Trim(line.substr(1, line.size() - 2)));
      sectionName_ = Trim(line.substr(1, line.size() - 2));
      return true;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos || Trim(line.substr(0, equals)).empty()) return false;
    const std::string key = Trim(line.substr(0, equals));
    const bool added =
        values_.emplace(section_ + '\n' + Lower(key), Trim(line.substr(equals + 1))).second;
    if (added) Keys.push_back({sectionName_, key, Trim(line.substr(equals + 1))});
    return true;
  }

  // The keys in the order of the file, the first of equal keys only, with their names as written.
  struct TKey {
    std::string Section, Key, Value;
  };
  std::vector<TKey> Keys;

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
  std::string sectionName_;
  bool sawFirstLine_ = false;
};
}  // namespace ka_ini

namespace {
using ka_ini::TIniFile;

bool SameName(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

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
    if (c < 0x20 && c != '\t' && c != '\r') return "line " + std::to_string(number) + " holds a control character";
    line.push_back(static_cast<char>(c));
  }
  return {};
}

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

void KAIni::LoadDefault() {
  Load(ka::kSettingsName);
  LoadUser(kex()->FileSystem->UserConfigFolder() + ka::kSettingsName + ".ini");
}

void KAIni::Load(const std::string& baseName) {
  KEXFileSystem* fileSystem = kex()->FileSystem;
  const std::string path = fileSystem->DataPath(baseName, "ini");
  shipped_ = Options();
  if (!fileSystem->FileExists(path, true)) return;

  TIniFile ini;
  KEXFile* file = nullptr;
  try {
    file = fileSystem->OpenRead(path, 1);
    while (!file->Eof()) ini.AddLine(file->ReadLine());
  } catch (const KEXIOError& error) {
    // Whatever was read before the failure still counts; everything else keeps its default.
    kex()->ReportError("KX_FILE", std::string(error.what()) + "; the settings read before the error are used");
  }
  delete file;
  Read(ini, path);
  shipped_ = Options();
}

void KAIni::LoadUser(const std::string& path) {
  userPath_ = path;
  user_.clear();
  userDamaged_ = false;
  std::error_code missing;
  if (!std::filesystem::exists(KEXFileSystem::NativePath(path), missing)) return;
  std::vector<uint8_t> bytes;
  std::string error;
  TIniFile ini;
  std::string damage;
  if (!KEXFileSystem::ReadWholeFile(path, bytes, error)) {
    damage = error;
  } else {
    damage = DamageOf(bytes, ini);
  }
  if (!damage.empty()) {
    userDamaged_ = true;
    kex()->ReportError("KA_INI", "Your settings \"" + path + "\" are damaged (" + damage +
                                     "); they are ignored and the shipped settings are used");
    return;
  }
  kex()->Console->AddLine("Settings: read your settings \"" + path + "\"");
  for (const TIniFile::TKey& key : ini.Keys) user_.push_back({key.Section, key.Key, key.Value});
  if (ini.Value("DISPLAY", "Fullscreen")) DesktopFullscreen = true;
  Read(ini, path);
}

void KAIni::Read(const TIniFile& ini, const std::string& path) {
  if (ini.Value("DISPLAY", "WindowX") && ini.Value("DISPLAY", "WindowY")) {
    ini.Read("DISPLAY", "WindowX", WindowX);
    ini.Read("DISPLAY", "WindowY", WindowY);
    WindowPlaced = true;
  }
  ini.Read("DISPLAY", "Flashes", Flashes);
  ini.Read("SOUND", "EffectsVolume", EffectsVolume);
  ini.Read("SOUND", "MusicVolume", MusicVolume);
  ini.Read("SOUND", "Mute", Mute);
  ini.Read("KAROM", "Tint", Tint);
  ini.Read("DISPLAY", "Width", Width);
  ini.Read("DISPLAY", "Height", Height);
  ini.Read("DISPLAY", "Hz", Hz);
  ini.Read("DISPLAY", "Fullscreen", Fullscreen);
  ini.Read("DISPLAY", "VSync", VSync);
  ini.Read("DISPLAY", "Gamma", Gamma);
  ini.Read("DISPLAY", "MotionBlur", MotionBlur);
  ini.Read("DISPLAY", "MaxFPS", MaxFPS);
  ini.Read("DISPLAY", "PauseOnFocusLoss", PauseOnFocusLoss);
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
  KeepGameplayInRange(path);
  for (float* volume : {&Volume, &EffectsVolume, &MusicVolume}) *volume = std::clamp(*volume, 0.0f, 1.0f);
}

const TOptions& KAIni::Options() const {
  TOptions& o = options_;  // assigned in place, so that reading it every frame does not allocate
  o.Players[0] = Player1;
  o.Players[1] = Player2;
  o.Volume = Volume;
  o.EffectsVolume = EffectsVolume;
  o.MusicVolume = MusicVolume;
  o.Mute = Mute;
  o.Rumble = Rumble;
  o.Fullscreen = Fullscreen;
  o.WindowWidth = Width;
  o.WindowHeight = Height;
  o.VSync = VSync;
  o.MaxFPS = MaxFPS;
  o.MotionBlur = MotionBlur;
  o.Flashes = Flashes;
  o.Tint = Tint;
  o.Match = Match;
  return o;
}

const TGameplaySettings& KAIni::Gameplay() const {
  gameplay_ = {MaxPaddleSpeed,         HitZoneAngleDeviation,      TopSpinIntensity,        BallStartSpeed,
               BallSpeedUpTimer,       BallSpeedUpIncrease,        BallSteepestAngle,       BallSteepestAngleHitPaddle,
               BallMaximumAngularSpeed, BallAngularSpeedDecrease};
  return gameplay_;
}

const TPictureSettings& KAIni::Picture() const {
  picture_ = {Gamma, Color};
  return picture_;
}

namespace {
// The options as the keys of a settings file, always in the same order.
struct TOptionKey {
  const char* Section;
  const char* Key;
  std::string Text;
};

std::vector<TOptionKey> OptionKeys(const TOptions& o) {
  std::vector<TOptionKey> keys;
  for (int side = 0; side < 2; ++side) {
    const char* section = side == 0 ? "PLAYER1" : "PLAYER2";
    const TPlayerOptions& player = o.Players[side];
    keys.push_back({section, "Name", player.Name});
    keys.push_back({section, "Keyboard", Flag(player.Keyboard)});
    keys.push_back({section, "KeyUp", std::to_string(player.KeyUp)});
    keys.push_back({section, "KeyDown", std::to_string(player.KeyDown)});
    keys.push_back({section, "Joypad", std::to_string(player.Joypad)});
  }
  keys.push_back({"SOUND", "Volume", Number(o.Volume)});
  keys.push_back({"SOUND", "EffectsVolume", Number(o.EffectsVolume)});
  keys.push_back({"SOUND", "MusicVolume", Number(o.MusicVolume)});
  keys.push_back({"SOUND", "Mute", Flag(o.Mute)});
  keys.push_back({"JOYPAD", "Rumble", Flag(o.Rumble)});
  keys.push_back({"DISPLAY", "Fullscreen", Flag(o.Fullscreen)});
  keys.push_back({"DISPLAY", "Width", std::to_string(o.WindowWidth)});
  keys.push_back({"DISPLAY", "Height", std::to_string(o.WindowHeight)});
  keys.push_back({"DISPLAY", "VSync", Flag(o.VSync)});
  keys.push_back({"DISPLAY", "MaxFPS", std::to_string(o.MaxFPS)});
  keys.push_back({"DISPLAY", "MotionBlur", Flag(o.MotionBlur)});
  keys.push_back({"DISPLAY", "Flashes", Flag(o.Flashes)});
  keys.push_back({"KAROM", "Tint", Flag(o.Tint)});
  keys.push_back({"MATCH", "Difficulty", std::string(ka::match::DifficultyName(o.Match.Difficulty))});
  keys.push_back({"MATCH", "ScoreLimit", std::to_string(o.Match.ScoreLimit)});
  return keys;
}
}  // namespace

void KAIni::ChangeOptions(const TOptions& after) {
  const TOptions before = Options();
  if (after == before) return;
  // Each changed value goes into the player's file; one changed back to the shipped value leaves it.
  const std::vector<TOptionKey> old = OptionKeys(before), changed = OptionKeys(after), shipped = OptionKeys(shipped_);
  for (size_t i = 0; i < changed.size(); ++i) {
    if (changed[i].Text == old[i].Text) continue;
    if (changed[i].Text == shipped[i].Text) {
      ForgetUserEntry(changed[i].Section, changed[i].Key);
    } else {
      SetUserEntry(changed[i].Section, changed[i].Key, changed[i].Text);
    }
  }

  Player1 = after.Players[0];
  Player2 = after.Players[1];
  Volume = after.Volume;
  EffectsVolume = after.EffectsVolume;
  MusicVolume = after.MusicVolume;
  Mute = after.Mute;
  Rumble = after.Rumble;
  if (after.Fullscreen != before.Fullscreen) DesktopFullscreen = after.Fullscreen;
  Fullscreen = after.Fullscreen;
  Width = after.WindowWidth;
  Height = after.WindowHeight;
  VSync = after.VSync;
  MaxFPS = after.MaxFPS;
  MotionBlur = after.MotionBlur;
  Flashes = after.Flashes;
  Tint = after.Tint;
  Match = after.Match;

  WriteUserFile();
  if (OptionsChanged) OptionsChanged(before, after);
}

void KAIni::Remember(const std::string& section, const std::string& key, const std::string& text) {
  SetUserEntry(section, key, text);
  WriteUserFile();
}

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
  std::erase_if(user_, [&](const TUserEntry& entry) { return SameName(entry.Section, section) && SameName(entry.Key, key); });
}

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
  std::filesystem::rename(path, copy, error);
  if (error) {
    kex()->ReportError("KA_INI", "Your damaged settings \"" + userPath_ + "\" could not be kept as \"" + copy +
                                     "\" (" + error.message() + "); they are not replaced");
    return;
  }
  userDamaged_ = false;
  kex()->Console->AddLine("Settings: your damaged settings are kept as \"" + copy + "\"");
}

bool KAIni::WriteUserFile() {
  if (userPath_.empty()) return false;
  if (userDamaged_) KeepDamagedUserFile();
  if (userDamaged_) return false;
  const std::filesystem::path path(KEXFileSystem::NativePath(userPath_));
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
  std::remove(fresh.c_str());
  if (!writeReported_) {
    writeReported_ = true;
    kex()->ReportError("KA_INI", "Your settings could not be saved to \"" + userPath_ + "\" (" + problem +
                                     "); the changes hold until the game ends");
  }
  return false;
}

namespace {
// The range in which a gameplay setting still gives a game; the shipped values lie well inside.
struct TWorkingRange {
  const char* Key;
  float KAIni::*Field;
  float Low, High;
};

constexpr TWorkingRange kGameplayRanges[] = {
    {"MaxPaddleSpeed", &KAIni::MaxPaddleSpeed, 0.0f, 5000.0f},
    {"HitZoneAngleDeviation", &KAIni::HitZoneAngleDeviation, -2.5f, 2.5f},
    {"TopSpinIntensity", &KAIni::TopSpinIntensity, -10.0f, 10.0f},
    {"BallStartSpeed", &KAIni::BallStartSpeed, 0.0f, 5000.0f},
    {"BallSpeedUpTimer", &KAIni::BallSpeedUpTimer, 0.1f, 3600.0f},
    {"BallSpeedUpIncrease", &KAIni::BallSpeedUpIncrease, 0.0f, 1000.0f},
    {"BallSteepestAngle", &KAIni::BallSteepestAngle, 0.0f, 90.0f},
    {"BallSteepestAngleHitPaddle", &KAIni::BallSteepestAngleHitPaddle, 0.0f, 90.0f},
    {"BallMaximumAngularSpeed", &KAIni::BallMaximumAngularSpeed, 0.0f, 3600.0f},
    {"BallAngularSpeedDecrease", &KAIni::BallAngularSpeedDecrease, 0.0f, 3600.0f},
};

}  // namespace

void KAIni::KeepGameplayInRange(const std::string& path) {
  for (const TWorkingRange& range : kGameplayRanges) {
    float& value = this->*range.Field;
    if (value >= range.Low && value <= range.High) continue;
    const float kept = std::clamp(value, range.Low, range.High);
    kex()->ReportError("KA_INI", "Setting [GAMEPLAY] " + std::string(range.Key) + "=" + Number(value) + " in \"" +
                                     path + "\" is outside " + Number(range.Low) + " to " + Number(range.High) +
                                     "; " + Number(kept) + " is used");
    value = kept;
  }
}
