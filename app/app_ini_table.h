#pragma once
// Every setting of karom.ini in one table: its section and key, the KAIni member it fills, its default,
// the range its value is kept in and, for a setting of the options screen, its place in TOptions. Reading
// the files, writing the player's file, the reports of values out of range and the options all follow it.
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "game/app_game_settings.h"

class KAIni;

namespace ka_ini {

// Any value the type can hold.
struct TAnyValue {};
// A value outside Low to High is brought to the nearer end without a word.
struct TKeptWithin {
  double Low, High;
};
// A value outside Low to High is reported ("Setting [GAMEPLAY] Key=... is outside Low to High") and brought
// to the nearer end.
struct TReportedOutside {
  double Low, High;
};
// Only the listed numbers: another value is reported ("... is not Choices; it stays Name") and the setting
// keeps its value.
struct TOneOf {
  bool (*IsChoice)(int32_t value);
  const char* Choices;
  std::string (*Name)(int32_t value);
};
using TRange = std::variant<TAnyValue, TKeptWithin, TReportedOutside, TOneOf>;

// One setting whose value is a T. Member finds it in a KAIni; Option in the options, or is null for a
// setting the options screen does not show.
template <typename T>
struct TSettingOf {
  const char* Section;
  const char* Key;
  T* (*Member)(KAIni& settings);
  T* (*Option)(TOptions& options);
  T Default;
  TRange Range;
};

// Booleans are written 0 and 1; KADifficulty by its name.
using TSetting = std::variant<TSettingOf<int32_t>, TSettingOf<bool>, TSettingOf<float>, TSettingOf<std::string>,
                              TSettingOf<KADifficulty>>;

template <typename T>
concept TNumber = std::is_same_v<T, int32_t> || std::is_same_v<T, float>;
template <typename T, typename Range>
concept TRangeOf = std::is_same_v<Range, TAnyValue> ||
                   (TNumber<T> && (std::is_same_v<Range, TKeptWithin> || std::is_same_v<Range, TReportedOutside>)) ||
                   (std::is_same_v<T, int32_t> && std::is_same_v<Range, TOneOf>);

// A row of the table: the default and the range must suit the member's type.
template <typename T, typename Range = TAnyValue>
  requires TRangeOf<T, Range>
TSetting Setting(const char* section, const char* key, T* (*member)(KAIni&),
                 std::type_identity_t<T* (*)(TOptions&)> option, std::type_identity_t<T> value, Range range = {}) {
  return TSettingOf<T>{section, key, member, option, std::move(value), range};
}

// Every setting, in the order a change of several options at once enters the player's file.
std::span<const TSetting> Settings();

}  // namespace ka_ini
