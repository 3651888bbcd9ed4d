#pragma once
// The persistent table of the ten best scores, kept in data/highscore.data.
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/kex_object.h"

class KAGHighScore : public KEXObject {
 public:
  struct TEntry {
    std::string EntryName;
    int32_t EntryValue = 0;
  };
  static constexpr int32_t kEntries = 10;

  explicit KAGHighScore(KEXObject* parent);
  // Saves the table.
  ~KAGHighScore() override;

  // The first index whose score the given score reaches, or -1.
  int32_t RankOf(int32_t score) const;
  void Insert(const std::string& name, int32_t score);
  void SetDefaults();
  // Reads the file; a missing file is written with the defaults, a damaged one is reported
  // and the defaults are used instead.
  void Load();
  // Writes a new file and renames it over the old one, so a failed save never damages the
  // table on disk; a failure is reported and answered with false.
  bool Save();
  // The native path of the table's file.
  static std::string FilePath();

  std::array<TEntry, kEntries> Entries;

 private:
  void ReadFile(const std::string& path);
};
