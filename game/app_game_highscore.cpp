/*
 * Keeps the ten-entry high-score table in a file under the user data folder. Load reads records of
 * a two-byte little-endian name length, the name's bytes and a four-byte little-endian score;
 * Insert and SetDefaults edit the table in memory. Save writes the table to a .new file and
 * renames it over the old one. Load sets flags that steer later saves: an unreadable file is never
 * saved over, and a damaged file's bytes are first copied to a numbered .damaged file beside it.
 * The destructor saves only when the table was loaded or changed, so an object never used leaves
 * the disk untouched.
 */
#include "game/app_game_highscore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/services/file_file.h"
#include "engine/services/kex_file.h"
#include "platform/platform_files.h"

namespace {
// Mode arguments passed to KEXFile::Open below: binary, and open for writing.
constexpr int32_t kBinary = 0;
constexpr int32_t kWrite = 1;
// Damaged copies already kept are never written over; further ones get a number.
constexpr int32_t kMaxDamagedCopies = 100;

std::string TablePath() { return kex()->FileSystem->UserDataPath("data\\highscore", "data"); }

// A path whose existence cannot be checked counts as present, so DamagedCopyPath passes over it
// instead of writing where something may already be.
bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(KEXFileSystem::NativePath(path), error) || error;
}

// Tries path.damaged, then path.damaged.2 and so on up to path.damaged.100, and returns the first
// free name; when all 100 are taken it returns an empty string, which KeepDamagedBytes reports as
// a failure.
std::string DamagedCopyPath(const std::string& path) {
  for (int32_t number = 1; number <= kMaxDamagedCopies; ++number) {
    std::string copy = path + ".damaged";
    if (number > 1) copy += "." + std::to_string(number);
    if (!Exists(copy)) return copy;
  }
  return {};
}

void ReportFile(const std::string& path, const std::string& what) {
  kex()->ReportError("KX_FILE", "High-score file \"" + path + "\" " + what);
}
}  // namespace

KAGHighScore::KAGHighScore(KEXObject* parent) : KEXObject(parent, "Game Highscore") {
  // SetDefaults fills the table through Insert, which sets changed_; the next line clears it
  // again.
  SetDefaults();
  changed_ = false;  // the defaults are no change of the file's table
}

KAGHighScore::~KAGHighScore() {
  // A table never read nor changed (a headless game, a replay check) leaves the file alone.
  if (loaded_ || changed_) Save();
}

std::string KAGHighScore::FilePath() { return KEXFileSystem::NativePath(TablePath()); }

// Expects the table to run from highest to lowest, as Insert keeps it. A score equal to an entry
// ranks above it: with 500 and 300 at ranks 0 and 1, a score of 300 gets rank 1. The result is -1
// only when the score is below all ten entries.
int32_t KAGHighScore::RankOf(int32_t score) const {
  for (int32_t i = 0; i < kEntries; ++i) {
    if (score >= Entries[i].EntryValue) return i;
  }
  return -1;
}

// Entries from rank on move down one place and the last one drops out. A score below every entry
// changes nothing and leaves changed_ as it was.
void KAGHighScore::Insert(const std::string& name, int32_t score) {
  const int32_t rank = RankOf(score);
  if (rank < 0) return;
  changed_ = true;
  for (int32_t i = kEntries - 1; i > rank; --i) Entries[i] = Entries[i - 1];
  Entries[rank] = {name, score};
}

void KAGHighScore::SetDefaults() {
  // All ten slots start at score 0, so each Insert finds its rank among them: 9999999 goes to rank
  // 0, then 1 goes to rank 1, and eight empty slots follow.
  for (TEntry& entry : Entries) entry = {"empty", 0};
  Insert("Meister", 9999999);
  Insert("HAL", 1);
}

void KAGHighScore::Load() {
  // Set first, so the destructor will save even when a step below fails; Save itself declines when
  // the file proved unreadable.
  loaded_ = true;
  const std::string path = TablePath();
  // Flags and bytes from an earlier Load are dropped, so they cannot steer this one's saves.
  unreadable_ = false;
  damaged_ = false;
  damagedBytes_.clear();
  if (!kex()->FileSystem->FileExists(path, false)) {
    SetDefaults();
    Save();  // a failure is reported; play on with the defaults
    return;
  }
  std::vector<uint8_t> bytes;
  std::string error;
  if (!KEXFileSystem::ReadWholeFile(path, bytes, error)) {
    SetDefaults();
    unreadable_ = true;
    ReportFile(path, "cannot be read (" + error + "); the default table is played with and the file is left as it is");
    return;
  }
  std::array<TEntry, kEntries> entries;
  const int32_t count = ParseRecords(bytes, entries);
  KeepRecords(entries, count);
  if (count == kEntries) return;  // bytes after the ten records are not part of the table
  // Fewer than ten whole records. The bytes are held so that the first Save copies them beside the
  // file before it writes over it.
  damaged_ = true;
  damagedBytes_ = std::move(bytes);
  ReportFile(path, "is damaged (" + std::to_string(count) + " whole records of 10); " +
                       (count > 0 ? "the records before the damage are kept" : "the default table is used instead"));
}

// A record is read only when its name and score fit in what is left, so a cut-off record ends the
// count. Example: the bytes 03 00 'A' 'B' 'C' 10 00 00 00 give the name "ABC" and the score 16.
int32_t KAGHighScore::ParseRecords(const std::vector<uint8_t>& bytes, std::array<TEntry, kEntries>& entries) {
  size_t at = 0;
  for (int32_t count = 0; count < kEntries; ++count) {
    if (bytes.size() - at < 2) return count;
    const size_t length = bytes[at] | bytes[at + 1] << 8;
    if (bytes.size() - at - 2 < length + 4) return count;
    at += 2;
    entries[count].EntryName.assign(reinterpret_cast<const char*>(bytes.data() + at), length);
    at += length;
    const uint32_t value = static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
                           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    // The unsigned bits are reinterpreted, so a stored 0xFFFFFFFF reads back as -1.
    entries[count].EntryValue = static_cast<int32_t>(value);
    at += 4;
  }
  return kEntries;
}

void KAGHighScore::KeepRecords(const std::array<TEntry, kEntries>& entries, int32_t count) {
  // With no whole record the default table is used, not ten empty slots.
  if (count == 0) {
    SetDefaults();
    return;
  }
  // Slots past the damage become empty entries with score 0.
  for (int32_t i = 0; i < kEntries; ++i) Entries[i] = i < count ? entries[i] : TEntry{"empty", 0};
}

bool KAGHighScore::Save() {
  if (unreadable_) return false;  // reported at load
  const std::string path = TablePath();
  // A damaged file is written over only after its bytes were copied away; when that copy fails,
  // nothing is written.
  if (damaged_ && !KeepDamagedBytes(path)) return false;
  return WriteTable(path);
}

bool KAGHighScore::KeepDamagedBytes(const std::string& path) {
  const std::string copy = DamagedCopyPath(path);
  try {
    if (copy.empty()) throw KEXIOError("no free name for a copy beside it");
    KEXFile file(this);
    file.Open(copy, kBinary, kWrite, 0);
    file.WriteBlock(damagedBytes_.data(), damagedBytes_.size());
    file.Sync();
    file.Close();
  } catch (const KEXIOError& error) {
    // A partly written copy is removed so that its name stays free.
    std::remove(KEXFileSystem::NativePath(copy).c_str());
    ReportFile(path, std::string("is damaged and its bytes could not be kept (") + error.what() +
                         "); it is left as it is and the table is not saved");
    return false;
  }
  // Cleared only once the copy is made, so later saves write the table straight away.
  damaged_ = false;
  damagedBytes_.clear();
  kex()->Console->AddLine("Game Highscore: the damaged file \"" + path + "\" is kept as \"" + copy + "\"");
  return true;
}

bool KAGHighScore::WriteTable(const std::string& path) {
  // The table goes into path.new first; the real file is touched only by the rename below.
  const std::string fresh = path + ".new";
  const std::filesystem::path folder = std::filesystem::path(KEXFileSystem::NativePath(path)).parent_path();
  try {
    std::error_code ignored;  // a missing data folder is made; failing that, the open below reports
    std::filesystem::create_directories(folder, ignored);
    KEXFile file(this);
    file.Open(fresh, kBinary, kWrite, 0);
    for (const TEntry& entry : Entries) {
      file.WriteString(entry.EntryName);
      file.WriteInt(entry.EntryValue);
    }
    file.Sync();
    file.Close();
  } catch (const KEXIOError& error) {
    // The partial .new file is dropped; the old table on disk is untouched.
    std::remove(KEXFileSystem::NativePath(fresh).c_str());
    ReportFile(path, std::string("could not be written (") + error.what() + "); the previous table is kept");
    return false;
  }
  // The old table is replaced only by a completely written new one.
  std::string error;
  switch (platform::PutInPlace(KEXFileSystem::NativePath(fresh), KEXFileSystem::NativePath(path), error)) {
    case platform::TReplaced::Done: return true;
    // The new table is in place and only its folder entry may not have reached the disk, so this
    // still counts as saved.
    case platform::TReplaced::NotOnDisk:
      ReportFile(path, "was replaced, but its folder could not be flushed to disk (" + error + ")");
      return true;
    case platform::TReplaced::Failed: break;
  }
  std::remove(KEXFileSystem::NativePath(fresh).c_str());
  ReportFile(path, "could not be replaced (" + error + "); the previous table is kept");
  return false;
}
