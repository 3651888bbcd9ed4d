#include "game/app_game_highscore.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/core/kex_main.h"
#include "engine/services/file_file.h"
#include "engine/services/kex_file.h"

namespace {
constexpr int32_t kBinary = 0;
constexpr int32_t kRead = 0;
constexpr int32_t kWrite = 1;

std::string TablePath() { return kex()->FileSystem->UserDataPath("data\\highscore", "data"); }
}  // namespace

KAGHighScore::KAGHighScore(KEXObject* parent) : KEXObject(parent, "Game Highscore") { SetDefaults(); }

KAGHighScore::~KAGHighScore() { Save(); }

std::string KAGHighScore::FilePath() { return KEXFileSystem::NativePath(TablePath()); }

int32_t KAGHighScore::RankOf(int32_t score) const {
  for (int32_t i = 0; i < kEntries; ++i) {
    if (score >= Entries[i].EntryValue) return i;
  }
  return -1;
}

void KAGHighScore::Insert(const std::string& name, int32_t score) {
  const int32_t rank = RankOf(score);
  if (rank < 0) return;
  for (int32_t i = kEntries - 1; i > rank; --i) Entries[i] = Entries[i - 1];
  Entries[rank] = {name, score};
}

void KAGHighScore::SetDefaults() {
  for (TEntry& entry : Entries) entry = {"empty", 0};
  Insert("Meister", 9999999);
  Insert("HAL", 1);
}

void KAGHighScore::Load() {
  const std::string path = TablePath();
  if (!kex()->FileSystem->FileExists(path, false)) {
    SetDefaults();
    if (!Save()) return;  // reported; play on with the defaults
  }
  try {
    ReadFile(path);
  } catch (const KEXIOError& error) {
    kex()->ReportError("KX_FILE", "High-score file \"" + path + "\" is damaged (" + error.what() +
                                      "); the default table is used instead");
    SetDefaults();
  }
}

void KAGHighScore::ReadFile(const std::string& path) {
  KEXFile file(this);
  file.Open(path, kBinary, kRead, 0);
  if (!file.IsOpen()) throw KEXIOError("cannot be opened");
  std::array<TEntry, kEntries> entries;
  for (TEntry& entry : entries) {
    entry.EntryName = file.ReadString();
    entry.EntryValue = file.ReadInt();
  }
  // Exactly ten records: anything after them means the file is not a table.
  if (!file.Eof()) throw KEXIOError("unexpected data after ten records");
  Entries = entries;
}

bool KAGHighScore::Save() {
  const std::string path = TablePath();
  const std::string fresh = path + ".new";
  try {
    std::error_code ignored;  // a missing data folder is made; failing that, the open below reports
    std::filesystem::create_directories(std::filesystem::path(KEXFileSystem::NativePath(path)).parent_path(), ignored);
    KEXFile file(this);
    file.Open(fresh, kBinary, kWrite, 0);
    if (!file.IsOpen()) throw KEXIOError("cannot be created");
    for (const TEntry& entry : Entries) {
      file.WriteString(entry.EntryName);
      file.WriteInt(entry.EntryValue);
    }
    file.Close();
  } catch (const KEXIOError& error) {
    std::remove(KEXFileSystem::NativePath(fresh).c_str());
    kex()->ReportError("KX_FILE", "High-score file \"" + path + "\" could not be written (" + error.what() +
                                      "); the previous table is kept");
    return false;
  }
  // The old table is replaced only by a completely written new one.
  if (std::rename(KEXFileSystem::NativePath(fresh).c_str(), KEXFileSystem::NativePath(path).c_str()) != 0) {
    std::remove(KEXFileSystem::NativePath(fresh).c_str());
    kex()->ReportError("KX_FILE", "High-score file \"" + path + "\" could not be replaced; the previous table is kept");
    return false;
  }
  return true;
}
