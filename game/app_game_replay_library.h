#pragma once
// The folder of replays: the listing (newest first, each with what its file says of itself), keeping,
// deleting and pruning. A kept replay's name ends in ".kept.karomreplay"; pruning leaves kept ones alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/app_game_replay.h"

class KAGReplayLibrary {
 public:
  static constexpr const char* kExtension = ".karomreplay";
  static constexpr const char* kKeptExtension = ".kept.karomreplay";
  static constexpr const char* kPartExtension = ".karomreplay.part";
  // The newest replays kept when pruning; older ones go unless kept.
  static constexpr size_t kNewest = 50;
  // A match shorter than this is not kept.
  static constexpr double kShortestSeconds = 5.0;

  struct TEntry {
    std::string Path;      // native path of the file
    std::string FileName;  // its name without the folder
    bool Kept = false;
    // Read from the file: the refusal says why it cannot be played (Reason for the player).
    KAGReplayRefusal Refusal = KAGReplayRefusal::None;
    std::string Reason;
    bool Cut = false;  // ended without an end block (a crash): plays up to the cut
    int64_t StartTime = 0;
    std::string Names[2];
    int32_t Score[2] = {0, 0};
    double Seconds = 0.0;
    KAGReplayKind Kind = KAGReplayKind::Local;
  };

  // A folder given as a native path; created when a replay is written into it.
  explicit KAGReplayLibrary(std::string folder);
  // The player's replays folder: "replays" beside the high-score table (in the player's data folder,
  // or beside the program in a portable run).
  static std::string DefaultFolder();
  const std::string& Folder() const { return folder_; }

  // Every replay in the folder, newest first (by the start time the file holds, then by name). Files
  // that cannot be read are listed with their reason.
  std::vector<TEntry> List() const;
  // Marks a replay kept or no longer kept (it is renamed); the new path in newPath. False with the
  // reason when it cannot be renamed.
  bool SetKept(const std::string& path, bool kept, std::string& newPath, std::string& error) const;
  bool Delete(const std::string& path, std::string& error) const;
  // Removes the replays beyond the newest kNewest that are not kept. Returns how many were removed.
  int32_t Prune() const;
  // Parts a crash left behind (".part") become replays of their own: they play up to their cut.
  // skipPath: the part a recording writes now.
  void RecoverParts(const std::string& skipPath = {}) const;

  // "2026-12-13_20-15-03_Alice_vs_CPU-2_5-3": when, who and the score; names reduced to letters,
  // digits, '-' and '_'.
  static std::string StemFor(const KAGReplay& replay);
  // The path of a new replay's file in this folder (with a number added when the name or its part is
  // taken; ownPart: the part of the recording that asks, which does not count).
  std::string NewPathFor(const KAGReplay& replay, const std::string& ownPart = {}) const;

 private:
  std::string folder_;  // with a trailing separator
};
