#pragma once
// The game's settings, read once from karom.ini in the program folder.
#include <string>

#include "app/app_constant.h"
#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"
#include "game/app_game_settings.h"

struct TPlayerSettings {
  std::string Name;
  bool Keyboard = false;
  int32_t KeyUp = -1;
  int32_t KeyDown = -1;
  int32_t Joypad = 0;
};

// The fields start at their defaults. Load reads every key of the file; a key that is missing or cannot be
// read keeps its field's value, so a missing or unreadable file leaves every setting at its default.
// The game reads its match settings through KAGameSettings.
class KAIni : public KEXObject, public KAGameSettings {
 public:
  explicit KAIni(KEXObject* parent);

  // Reads Root + baseName + ".ini"; section and key names are matched without regard to case.
  void Load(const std::string& baseName);
  void LoadDefault() { Load(ka::kSettingsName); }

  // DISPLAY
  int32_t Width = 640;
  int32_t Height = 480;
  int32_t Hz = 60;
  bool Fullscreen = true;
  bool VSync = true;
  float Gamma = 1.0f;
  bool MotionBlur = true;
  // SOUND
  float Volume = 1.0f;
  // PLAYER1, PLAYER2
  TPlayerSettings Player1;
  TPlayerSettings Player2;
  // JOYPAD
  bool Rumble = true;  // pads rumble on a goal and a paddle hit
  // KAROM
  vec3 Color = {1.0f, 0.0f, 1.0f};
  // GAMEPLAY
  float MaxPaddleSpeed = 400.0f;
  float HitZoneAngleDeviation = 0.4f;
  float TopSpinIntensity = 0.18f;
  float BallStartSpeed = 400.0f;
  float BallSpeedUpTimer = 1.0f;
  float BallSpeedUpIncrease = 25.0f;
  float BallSteepestAngle = 0.0f;
  float BallSteepestAngleHitPaddle = 30.0f;
  float BallMaximumAngularSpeed = 500.0f;
  float BallAngularSpeedDecrease = 10.0f;
  // MATCH: Difficulty (Easy, Normal, Classic), ScoreLimit (0 off, 5, 10, 15)
  TMatchSettings Match;

  const TMatchSettings& MatchSettings() const override { return Match; }
};
