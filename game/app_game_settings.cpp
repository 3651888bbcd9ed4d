/*
 * Turns match settings into text and back. DifficultyNamed compares the given name with
 * DifficultyName of each level in kDifficulties, IsScoreLimitChoice checks a limit against
 * kScoreLimits, and Describe joins both names into one line.
 */
#include "game/app_game_settings.h"

namespace ka::match {
namespace {
constexpr KADifficulty kDifficulties[] = {KADifficulty::Easy, KADifficulty::Normal, KADifficulty::Classic};

// Only 'A' to 'Z' are lowered, so every other byte must match exactly; "NORMAL" matches "normal",
// and texts of different lengths fail at once.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}
}  // namespace

std::string_view DifficultyName(KADifficulty difficulty) {
  switch (difficulty) {
    case KADifficulty::Easy: return "Easy";
    case KADifficulty::Normal: return "Normal";
    case KADifficulty::Classic: return "Classic";
  }
  // Reached only by a value outside the three levels, such as one cast from an int; it is named
  // Classic.
  return "Classic";
}

std::optional<KADifficulty> DifficultyNamed(std::string_view name) {
  for (KADifficulty difficulty : kDifficulties) {
    if (SameLetters(name, DifficultyName(difficulty))) return difficulty;
  }
  return std::nullopt;
}

bool IsScoreLimitChoice(int32_t limit) {
  for (int32_t choice : kScoreLimits) {
    if (limit == choice) return true;
  }
  return false;
}

// kNoScoreLimit gives "off" and 10 gives "10"; any other number is printed as it is, whether it is
// a choice or not.
std::string ScoreLimitName(int32_t limit) { return limit == kNoScoreLimit ? "off" : std::to_string(limit); }

std::string Describe(const TMatchSettings& settings) {
  std::string text = "difficulty ";
  text.append(DifficultyName(settings.Difficulty)).append(", score limit ").append(ScoreLimitName(settings.ScoreLimit));
  return text;
}
}  // namespace ka::match
