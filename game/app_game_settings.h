#pragma once
// The match's own settings (how well the computer plays, the score that wins a match) and the small
// interface through which the game reads them from whoever holds the settings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How a computer paddle plays. Classic follows the ball at once; Easy and Normal play as a person
// would, with a reaction time, a lower top speed and an aim error.
enum class KADifficulty : int32_t { Easy = 0, Normal = 1, Classic = 2 };

struct TMatchSettings {
  KADifficulty Difficulty = KADifficulty::Classic;
  // Goals that win a match; 0: the match lasts until it is quit.
  int32_t ScoreLimit = 0;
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

// What the game reads of its settings. The application's settings object offers it; a game without
// one plays with the defaults.
class KAGameSettings {
 public:
  virtual ~KAGameSettings() = default;
  virtual const TMatchSettings& MatchSettings() const = 0;
};
