#pragma once
// The match's own settings (how well the computer plays, the score that wins a match, how the ball and
// paddles move), the options, and the small interface through which the game reads them from whoever
// holds the settings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/kex_constant.h"

// How a computer paddle plays. Classic follows the ball at once; Easy and Normal play as a person
// would, with a reaction time, a lower top speed and an aim error.
enum class KADifficulty : int32_t { Easy = 0, Normal = 1, Classic = 2 };

struct TMatchSettings {
  KADifficulty Difficulty = KADifficulty::Classic;
  // Goals that win a match; 0: the match lasts until it is quit.
  int32_t ScoreLimit = 0;
  bool operator==(const TMatchSettings&) const = default;
};

namespace ka::match {
inline constexpr int32_t kNoScoreLimit = 0;
// The score limits a player can choose, "off" first.
inline constexpr int32_t kScoreLimits[] = {kNoScoreLimit, 5, 10, 15};

// "Easy", "Normal", "Classic".
std::string_view DifficultyName(KADifficulty difficulty);
// The level of that name, matched without regard to case; none for any other text.
std::optional<KADifficulty> DifficultyNamed(std::string_view name);
bool IsScoreLimitChoice(int32_t limit);
// "off" or the number of goals.
std::string ScoreLimitName(int32_t limit);
// "difficulty Normal, score limit 10" or "difficulty Classic, score limit off".
std::string Describe(const TMatchSettings& settings);
}  // namespace ka::match

// How the ball and the paddles move: the same on both machines of an online match (the handshake
// compares their checksum).
struct TGameplaySettings {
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
  bool operator==(const TGameplaySettings&) const = default;
};

// How the picture is made beyond the options: the display's gamma, and the colour every frame is
// multiplied by while the tint is on.
struct TPictureSettings {
  float Gamma = 1.0f;
  vec3 Color = {1.0f, 0.0f, 1.0f};
};

// One side's controls and name.
struct TPlayerOptions {
  std::string Name;       // empty: the game's own text
  bool Keyboard = false;  // the side's keys may take it over
  int32_t KeyUp = -1;     // DirectInput scan codes, -1 none
  int32_t KeyDown = -1;
  int32_t Joypad = 0;  // 1 ... 4, 0 none
  bool operator==(const TPlayerOptions&) const = default;
};

// Everything the options screen shows and changes.
struct TOptions {
  TPlayerOptions Players[2];
  // Volumes 0 ... 1; the master volume applies to effects and music alike.
  float Volume = 1.0f;
  float EffectsVolume = 1.0f;
  float MusicVolume = 1.0f;
  bool Mute = false;
  bool Rumble = true;  // pads rumble on a goal and a paddle hit
  bool Fullscreen = false;
  int32_t WindowWidth = 640;
  int32_t WindowHeight = 480;
  bool VSync = true;
  int32_t MaxFPS = -1;  // -1 the display's refresh rate, 0 no cap
  bool MotionBlur = true;
  bool Flashes = true;  // the white flashes of a goal and a serve
  bool Tint = true;     // the picture multiplied by the tint colour
  TMatchSettings Match;
  // The meeting server's "HOST[:PORT]" for playing by room code; empty: none, and no rooms offered.
  std::string Server;
  bool operator==(const TOptions&) const = default;
};

// What the game reads of its settings, and the options it changes. The application's settings
// object offers it; a game without one plays with the defaults and changes nothing.
class KAGameSettings {
 public:
  virtual ~KAGameSettings() = default;
  virtual const TMatchSettings& MatchSettings() const = 0;
  virtual const TGameplaySettings& Gameplay() const = 0;
  virtual const TPictureSettings& Picture() const = 0;
  virtual const TOptions& Options() const = 0;
  // Takes effect at once (sound, display, keys) and is kept in the player's own settings file.
  virtual void ChangeOptions(const TOptions& options) = 0;
};
