/*
 * Builds the one table of settings that KAIni walks with std::visit to set defaults, read files,
 * clamp or report values, and copy options. Each row ties a section and key to a KAIni field, an
 * optional place in TOptions, a default and a range. Fields are reached through function pointers
 * made from paths of member pointers, so each row names its field once. The row order matters:
 * ChangeOptions adds changed entries to the player's file in this order.
 */
#include "app/app_ini_table.h"

#include "app/app_ini.h"

namespace ka_ini {
namespace {
// The member a path of members leads to: Member<&KAIni::Player1, &TPlayerOptions::Name>.
template <auto... Path>
auto* Member(KAIni& settings) {
  // A left fold of .* over the path: Member<&KAIni::Player1, &P::Name> gives
  // &((settings.*&KAIni::Player1).*&P::Name), that is &settings.Player1.Name.
  return &(settings.*....*Path);
}
template <auto... Path>
auto* Option(TOptions& options) {
  return &(options.*....*Path);
}
template <int Side, auto Path>
auto* PlayerOption(TOptions& options) {
  // Players is an array in TOptions, so the side (0 for PLAYER1, 1 for PLAYER2) is indexed before
  // the member.
  return &(options.Players[Side].*Path);
}

// The range in which a gameplay setting still gives a game; the shipped values lie well inside.
constexpr TReportedOutside Gameplay(double low, double high) { return {low, high}; }
// Volumes are clamped to 0 to 1 without a report.
constexpr TKeptWithin kVolume = {0.0, 1.0};
// Holds the choice test, the text of choices for reports and the function naming a value.
constexpr TOneOf kScoreLimit = {ka::match::IsScoreLimitChoice, "0 (off), 5, 10 or 15", ka::match::ScoreLimitName};

using P = TPlayerOptions;
}  // namespace

std::span<const TSetting> Settings() {
  // A function-local static, built once on the first call; the returned span refers to it for the
  // whole run. Rows with nullptr as Option are left out of Options and are never written by
  // ChangeOptions.
  static const TSetting settings[] = {
      Setting("PLAYER1", "Name", Member<&KAIni::Player1, &P::Name>, PlayerOption<0, &P::Name>, ""),
      Setting("PLAYER1", "Keyboard", Member<&KAIni::Player1, &P::Keyboard>, PlayerOption<0, &P::Keyboard>, false),
      Setting("PLAYER1", "KeyUp", Member<&KAIni::Player1, &P::KeyUp>, PlayerOption<0, &P::KeyUp>, -1),
      Setting("PLAYER1", "KeyDown", Member<&KAIni::Player1, &P::KeyDown>, PlayerOption<0, &P::KeyDown>, -1),
      Setting("PLAYER1", "Joypad", Member<&KAIni::Player1, &P::Joypad>, PlayerOption<0, &P::Joypad>, 0),
      Setting("PLAYER2", "Name", Member<&KAIni::Player2, &P::Name>, PlayerOption<1, &P::Name>, ""),
      Setting("PLAYER2", "Keyboard", Member<&KAIni::Player2, &P::Keyboard>, PlayerOption<1, &P::Keyboard>, false),
      Setting("PLAYER2", "KeyUp", Member<&KAIni::Player2, &P::KeyUp>, PlayerOption<1, &P::KeyUp>, -1),
      Setting("PLAYER2", "KeyDown", Member<&KAIni::Player2, &P::KeyDown>, PlayerOption<1, &P::KeyDown>, -1),
      Setting("PLAYER2", "Joypad", Member<&KAIni::Player2, &P::Joypad>, PlayerOption<1, &P::Joypad>, 0),
      Setting("SOUND", "Volume", Member<&KAIni::Volume>, Option<&TOptions::Volume>, 1.0f, kVolume),
      Setting("SOUND", "EffectsVolume", Member<&KAIni::EffectsVolume>, Option<&TOptions::EffectsVolume>, 1.0f, kVolume),
      Setting("SOUND", "MusicVolume", Member<&KAIni::MusicVolume>, Option<&TOptions::MusicVolume>, 1.0f, kVolume),
      Setting("SOUND", "Mute", Member<&KAIni::Mute>, Option<&TOptions::Mute>, false),
      Setting("JOYPAD", "Rumble", Member<&KAIni::Rumble>, Option<&TOptions::Rumble>, true),
      Setting("DISPLAY", "Fullscreen", Member<&KAIni::Fullscreen>, Option<&TOptions::Fullscreen>, true),
      Setting("DISPLAY", "Width", Member<&KAIni::Width>, Option<&TOptions::WindowWidth>, 640),
      Setting("DISPLAY", "Height", Member<&KAIni::Height>, Option<&TOptions::WindowHeight>, 480),
      Setting("DISPLAY", "VSync", Member<&KAIni::VSync>, Option<&TOptions::VSync>, true),
      Setting("DISPLAY", "MaxFPS", Member<&KAIni::MaxFPS>, Option<&TOptions::MaxFPS>, -1),
      Setting("DISPLAY", "MotionBlur", Member<&KAIni::MotionBlur>, Option<&TOptions::MotionBlur>, true),
      Setting("DISPLAY", "Flashes", Member<&KAIni::Flashes>, Option<&TOptions::Flashes>, true),
      Setting("KAROM", "Tint", Member<&KAIni::Tint>, Option<&TOptions::Tint>, true),
      Setting("MATCH", "Difficulty", Member<&KAIni::Match, &TMatchSettings::Difficulty>,
              Option<&TOptions::Match, &TMatchSettings::Difficulty>, KADifficulty::Classic),
      Setting("MATCH", "ScoreLimit", Member<&KAIni::Match, &TMatchSettings::ScoreLimit>,
              Option<&TOptions::Match, &TMatchSettings::ScoreLimit>, ka::match::kNoScoreLimit, kScoreLimit),
      Setting("ONLINE", "Server", Member<&KAIni::Server>, Option<&TOptions::Server>, ""),
      Setting("DISPLAY", "Hz", Member<&KAIni::Hz>, nullptr, 60),
      Setting("DISPLAY", "Gamma", Member<&KAIni::Gamma>, nullptr, 1.0f),
      Setting("DISPLAY", "PauseOnFocusLoss", Member<&KAIni::PauseOnFocusLoss>, nullptr, true),
      Setting("KAROM", "ColorR", Member<&KAIni::Color, &vec3::x>, nullptr, 1.0f),
      Setting("KAROM", "ColorG", Member<&KAIni::Color, &vec3::y>, nullptr, 0.0f),
      Setting("KAROM", "ColorB", Member<&KAIni::Color, &vec3::z>, nullptr, 1.0f),
      Setting("GAMEPLAY", "MaxPaddleSpeed", Member<&KAIni::MaxPaddleSpeed>, nullptr, 400.0f, Gameplay(0, 5000)),
      Setting("GAMEPLAY", "HitZoneAngleDeviation", Member<&KAIni::HitZoneAngleDeviation>, nullptr, 0.4f,
              Gameplay(-2.5, 2.5)),
      Setting("GAMEPLAY", "TopSpinIntensity", Member<&KAIni::TopSpinIntensity>, nullptr, 0.18f, Gameplay(-10, 10)),
      Setting("GAMEPLAY", "BallStartSpeed", Member<&KAIni::BallStartSpeed>, nullptr, 400.0f, Gameplay(0, 5000)),
      Setting("GAMEPLAY", "BallSpeedUpTimer", Member<&KAIni::BallSpeedUpTimer>, nullptr, 1.0f, Gameplay(0.1, 3600)),
      Setting("GAMEPLAY", "BallSpeedUpIncrease", Member<&KAIni::BallSpeedUpIncrease>, nullptr, 25.0f,
              Gameplay(0, 1000)),
      Setting("GAMEPLAY", "BallSteepestAngle", Member<&KAIni::BallSteepestAngle>, nullptr, 0.0f, Gameplay(0, 90)),
      Setting("GAMEPLAY", "BallSteepestAngleHitPaddle", Member<&KAIni::BallSteepestAngleHitPaddle>, nullptr, 30.0f,
              Gameplay(0, 90)),
      Setting("GAMEPLAY", "BallMaximumAngularSpeed", Member<&KAIni::BallMaximumAngularSpeed>, nullptr, 500.0f,
              Gameplay(0, 3600)),
      Setting("GAMEPLAY", "BallAngularSpeedDecrease", Member<&KAIni::BallAngularSpeedDecrease>, nullptr, 10.0f,
              Gameplay(0, 3600)),
      Setting("REPLAYS", "KeyKeep", Member<&KAIni::ReplayKeyKeep>, nullptr, 37),
      Setting("REPLAYS", "KeyDelete", Member<&KAIni::ReplayKeyDelete>, nullptr, 211),
  };
  return settings;
}

}  // namespace ka_ini
