#pragma once
// The game's settings: the shipped karom.ini in the program folder, then the player's own file
// $XDG_CONFIG_HOME/karom/karom.ini, which holds only the settings the player changed.
#include <functional>
#include <string>
#include <vector>

#include "app/app_constant.h"
#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"
#include "game/app_game_settings.h"

using TPlayerSettings = TPlayerOptions;
namespace ka_ini {
class TIniFile;
}

// The fields start at their defaults. Load reads every key of the file; a key that is missing or cannot be
// read keeps its field's value, so a missing or unreadable file leaves every setting at its default.
// The game reads its match settings and its options through KAGameSettings.
class KAIni : public KEXObject, public KAGameSettings {
 public:
  explicit KAIni(KEXObject* parent);

  // Reads Root + baseName + ".ini"; section and key names are matched without regard to case.
  void Load(const std::string& baseName);
  // The shipped file, then the player's own file in the user's settings folder.
  void LoadDefault();
  // Reads the player's own settings over the shipped ones. A damaged file (a line that is no
  // section, key, comment or blank, or a control character) is reported once and ignored whole; it
  // is kept beside as karom.ini.damaged before the first change replaces it.
  void LoadUser(const std::string& path);
  // Sets a key of the player's file to that text and writes the file (to a temporary file that is
  // then renamed over it). A failed write is reported once.
  void Remember(const std::string& section, const std::string& key, const std::string& text);
  // The player's file: its path, and its keys as written.
  const std::string& UserPath() const { return userPath_; }
  std::string UserFileText() const;

  // The settings' defaults and ranges are in the table of app_ini_table.cpp, which the constructor applies.
  // DISPLAY
  int32_t Width;
  int32_t Height;
  int32_t Hz;
  bool Fullscreen;
  bool VSync;
  float Gamma;
  bool MotionBlur;
  // Frames per second when vertical sync does not pace the frames: -1 the display's refresh rate, 0 no cap.
  int32_t MaxFPS;
  // A match with a human pauses when the window loses the focus.
  bool PauseOnFocusLoss;
  // Fullscreen came from the player's own file (Alt+Enter, F11, the options): the desktop's full
  // screen rather than a display mode of Width x Height.
  bool DesktopFullscreen = false;
  // The window's position on the desktop when the player moved it (WindowX, WindowY).
  bool WindowPlaced = false;
  int32_t WindowX = 0;
  int32_t WindowY = 0;
  // The white flashes of a goal and a serve.
  bool Flashes;
  // SOUND
  float Volume;
  float EffectsVolume;
  float MusicVolume;
  bool Mute;
  // PLAYER1, PLAYER2
  TPlayerSettings Player1;
  TPlayerSettings Player2;
  // JOYPAD
  bool Rumble;  // pads rumble on a goal and a paddle hit
  // KAROM
  vec3 Color;
  bool Tint;  // off: the colour is not applied
  // GAMEPLAY
  float MaxPaddleSpeed;
  float HitZoneAngleDeviation;
  float TopSpinIntensity;
  float BallStartSpeed;
  float BallSpeedUpTimer;
  float BallSpeedUpIncrease;
  float BallSteepestAngle;
  float BallSteepestAngleHitPaddle;
  float BallMaximumAngularSpeed;
  float BallAngularSpeedDecrease;
  // MATCH: Difficulty (Easy, Normal, Classic), ScoreLimit (0 off, 5, 10, 15)
  TMatchSettings Match;
  // ONLINE: the meeting server, "HOST[:PORT]"; empty: none
  std::string Server;
  // REPLAYS: the keys (scan codes) that keep a replay from the pruning and delete one, on the replays
  // screen and while one plays
  int32_t ReplayKeyKeep;
  int32_t ReplayKeyDelete;

  const TMatchSettings& MatchSettings() const override { return Match; }
  const TOptions& Options() const override;
  const TGameplaySettings& Gameplay() const override;
  const TPictureSettings& Picture() const override;
  void ChangeOptions(const TOptions& options) override;
  // Called by ChangeOptions with the options before and after, to make them take effect.
  std::function<void(const TOptions& before, const TOptions& after)> OptionsChanged;

 private:
  struct TUserEntry {
    std::string Section, Key, Value;
  };
  // Every key a file gives; path names the file in reports.
  void Read(const ka_ini::TIniFile& ini, const std::string& path);
  // Settings out of their range (gameplay values far outside sense) are reported once each, path naming
  // the file, and brought to their working range.
  void KeepInRange(const std::string& path);
  void SetUserEntry(const std::string& section, const std::string& key, const std::string& text);
  void ForgetUserEntry(const std::string& section, const std::string& key);
  bool WriteUserFile();
  void KeepDamagedUserFile();
  std::string userPath_;
  std::vector<TUserEntry> user_;
  bool userDamaged_ = false;
  bool writeReported_ = false;
  mutable TOptions options_;
  mutable TGameplaySettings gameplay_;
  mutable TPictureSettings picture_;
  TOptions shipped_;  // the options of the shipped file
};
