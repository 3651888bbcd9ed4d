/*
 * Manages the replays folder on disk. List scans for names ending in the replay extension, reads
 * only each file's header and sorts the entries newest first; Prune walks that listing and deletes
 * entries that are not kept once the newest kNewest of them have been passed. SetKept renames a
 * file between the plain and kept extensions in the same folder, and RecoverParts turns leftover
 * part files into replays. NewPathFor builds a stem from time, names and score and adds a number
 * until the path is free. Every path is built as folder_ plus the file name, so a listed path
 * compares equal to one NewPathFor gave.
 */
#include "game/app_game_replay_library.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/services/file_file.h"

namespace {

namespace fs = std::filesystem;

// False when the text is shorter than the ending, so compare never starts before the text's first
// character.
bool EndsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

std::string FileNameOf(const fs::path& path) { return path.filename().string(); }

// A name as a file name may hold it: letters, digits, '-' and '_'; others become '-'.
std::string FileNamePart(const std::string& name) {
  // At most the first 24 bytes are kept. Each byte of 128 or more becomes its own '-', so a
  // character of two bytes gives "--". An empty name gives "-", so no field of the stem is empty.
  std::string part;
  for (const char c : name.substr(0, 24)) {
    const auto byte = static_cast<unsigned char>(c);
    part.push_back(byte < 128 && (std::isalnum(byte) || c == '-' || c == '_') ? c : '-');
  }
  return part.empty() ? std::string("-") : part;
}

// The file name's time is UTC. When gmtime cannot convert the value, the placeholder of zeros
// stays in the name.
std::string Timestamp(int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  const std::tm* parts = std::gmtime(&time);  // one thread asks: its static result is safe here
  char text[32] = "0000-00-00_00-00-00";
  if (parts != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", parts);
  return text;
}

}  // namespace

KAGReplayLibrary::KAGReplayLibrary(std::string folder) : folder_(std::move(folder)) {
  // The trailing separator lets folder_ + name form a path. An empty folder stays empty, and names
  // then stand alone.
  if (!folder_.empty() && folder_.back() != '/' && folder_.back() != '\\') folder_ += '/';
}

std::string KAGReplayLibrary::DefaultFolder() {
  // Beside the high-score table: the player's data folder, or the program's data folder in a portable run.
  const std::string table = KEXFileSystem::NativePath(kex()->FileSystem->UserDataPath("data\\highscore", "data"));
  // The folder that holds the high-score file, plus "replays", ending in "/".
  return (fs::path(table).parent_path() / "replays").string() + "/";
}

std::vector<KAGReplayLibrary::TEntry> KAGReplayLibrary::List() const {
  std::vector<TEntry> entries;
  std::error_code error;
  // An error ends the scan quietly: a missing folder lists nothing.
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = FileNameOf(it->path());
    // Kept names also end in kExtension, so both kinds pass this test. Part names end in ".part"
    // and do not.
    if (!EndsWith(name, kExtension) || !it->is_regular_file(error)) continue;
    TEntry entry;
    entry.Path = folder_ + name;  // the folder as given, so a listed path equals NewPathFor's
    entry.FileName = name;
    entry.Kept = EndsWith(name, kKeptExtension);
    KAGReplay replay;
    // A refused file is still listed. Whatever the read did not fill in keeps the defaults of a
    // fresh KAGReplay.
    const KAGReplayReadResult read = ReadReplayFile(entry.Path, replay, true);
    entry.Refusal = read.Refusal;
    entry.Reason = read.Reason;
    entry.Cut = read.Cut;
    entry.StartTime = replay.StartTime;
    entry.Names[0] = replay.Names[0];
    entry.Names[1] = replay.Names[1];
    entry.Score[0] = replay.Score[0];
    entry.Score[1] = replay.Score[1];
    entry.Seconds = replay.Seconds();
    entry.Kind = replay.Kind;
    entries.push_back(std::move(entry));
  }
  // The order is newest start time first, with equal times ordered by file name descending, so two
  // listings always give the same order.
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
    return a.StartTime != b.StartTime ? a.StartTime > b.StartTime : a.FileName > b.FileName;
  });
  return entries;
}

bool KAGReplayLibrary::SetKept(const std::string& path, bool kept, std::string& newPath, std::string& error) const {
  const std::string name = FileNameOf(fs::path(path));
  if (!EndsWith(name, kExtension)) {
    error = "not a replay's file: " + name;
    return false;
  }
  const bool isKept = EndsWith(name, kKeptExtension);
  newPath = path;
  // Already in the asked state: success, and the path stays as it is.
  if (isKept == kept) return true;
  // The kept extension is tested first because it also ends in the plain one. For example,
  // "a.kept.karomreplay" gives the stem "a", and kept=false turns it into "a.karomreplay".
  const std::string stem = name.substr(0, name.size() - (isKept ? std::string(kKeptExtension) : std::string(kExtension)).size());
  // The new name in the same folder, written with the path's own separators.
  const std::string target = path.substr(0, path.size() - name.size()) + stem + (kept ? kKeptExtension : kExtension);
  std::error_code failure;
  // fs::rename would replace an existing target, so a taken name is refused first.
  if (fs::exists(target, failure)) {
    error = stem + (kept ? kKeptExtension : kExtension) + " is there already";
    return false;
  }
  fs::rename(path, target, failure);
  if (failure) {
    error = failure.message();
    return false;
  }
  newPath = target;
  return true;
}

bool KAGReplayLibrary::Delete(const std::string& path, std::string& error) const {
  std::error_code failure;
  // remove returns false both for a missing file (no error code) and for a failure; the error code
  // tells the two apart.
  if (!fs::remove(path, failure)) {
    error = failure ? failure.message() : "no such file";
    return false;
  }
  return true;
}

int32_t KAGReplayLibrary::Prune() const {
  int32_t removed = 0;
  size_t seen = 0;
  // List is newest first, so the first kNewest unkept entries survive. Kept files never count
  // towards the limit, and unreadable ones do. For example, 53 unkept files lose their 3 oldest.
  for (const TEntry& entry : List()) {
    if (entry.Kept) continue;
    if (++seen <= kNewest) continue;
    std::string error;
    if (Delete(entry.Path, error)) {
      ++removed;
    } else {
      KEXConsole::Log("Replay: " + entry.FileName + " cannot be removed: " + error);
    }
  }
  return removed;
}

void KAGReplayLibrary::RecoverParts(const std::string& skipPath) const {
  std::error_code error;
  std::vector<fs::path> parts;
  // The names are collected first and renamed afterwards, so the folder does not change while it
  // is being iterated.
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = FileNameOf(it->path());
    // skipPath must be in the form folder_ + name to match, as NewPathFor builds it.
    if (EndsWith(name, kPartExtension) && folder_ + name != skipPath) parts.push_back(it->path());
  }
  for (const fs::path& part : parts) {
    const std::string name = FileNameOf(part);
    // The name without ".part". When that name is taken, the part stays where it is with no
    // message.
    const fs::path target = part.parent_path() / name.substr(0, name.size() - std::string(".part").size());
    std::error_code failure;
    if (!fs::exists(target, failure)) fs::rename(part, target, failure);
    if (failure) KEXConsole::Log("Replay: the cut recording " + name + " cannot be kept: " + failure.message());
  }
}

std::string KAGReplayLibrary::StemFor(const KAGReplay& replay) {
  return Timestamp(replay.StartTime) + "_" + FileNamePart(replay.Names[0]) + "_vs_" + FileNamePart(replay.Names[1]) +
         "_" + std::to_string(replay.Score[0]) + "-" + std::to_string(replay.Score[1]);
}

std::string KAGReplayLibrary::NewPathFor(const KAGReplay& replay, const std::string& ownPart) const {
  const std::string stem = folder_ + StemFor(replay);
  std::string path = stem + kExtension;
  std::error_code error;
  // A name counts as taken when the file or its part exists, except for the asking recording's own
  // part.
  const auto taken = [&](const std::string& candidate) {
    const std::string part = candidate + ".part";
    return fs::exists(candidate, error) || (part != ownPart && fs::exists(part, error));
  };
  // The numbering starts at 2: "stem.karomreplay", then "stem_2.karomreplay", "stem_3.karomreplay"
  // and so on.
  for (int32_t number = 2; taken(path); ++number) {
    path = stem + "_" + std::to_string(number) + kExtension;
  }
  return path;
}
