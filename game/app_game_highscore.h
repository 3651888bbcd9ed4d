#pragma once
// The persistent table of the ten best scores, kept in data/highscore.data.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/kex_object.h"

class KAGHighScore : public KEXObject {
 public:
  struct TEntry {
    std::string EntryName;
    int32_t EntryValue = 0;
  };
  static constexpr int32_t kEntries = 10;

  explicit KAGHighScore(KEXObject* parent);
  // Saves the table, once it was loaded or changed.
  ~KAGHighScore() override;

  // The first index whose score the given score reaches, or -1.
  int32_t RankOf(int32_t score) const;
  void Insert(const std::string& name, int32_t score);
  void SetDefaults();
  // Reads the file. A missing file is written with the defaults. A file that cannot be read is
  // reported and never written over; the defaults are played with. A damaged file is reported, the
  // records before the damage are kept (the defaults when there are none), and its bytes are kept
  // beside it before the first save over it.
  void Load();
  // Writes a new file, puts it on the disk and renames it over the old one, so a failed save never
  // damages the table on disk; a failure is reported and answered with false.
  bool Save();
  // The native path of the table's file.
  static std::string FilePath();

  std::array<TEntry, kEntries> Entries;

 private:
  // Whole records read from the start of the bytes (at most ten) into entries; returns their count.
  static int32_t ParseRecords(const std::vector<uint8_t>& bytes, std::array<TEntry, kEntries>& entries);
  void KeepRecords(const std::array<TEntry, kEntries>& entries, int32_t count);
  // Copies a damaged file's bytes to a file of their own beside it; false when that failed.
  bool KeepDamagedBytes(const std::string& path);
  bool WriteTable(const std::string& path);

  bool loaded_ = false;
  bool changed_ = false;
  bool unreadable_ = false;            // the file on disk could not be read: it is never written over
  bool damaged_ = false;               // the file on disk is damaged and not yet kept beside it
  std::vector<uint8_t> damagedBytes_;  // its bytes
};
