/*
 * Reads a replay file, plays all its steps on a game made only for the check, prints the final
 * score, and compares the replayed checksum with the recorded one. ReadReplayFile fills a
 * KAGReplay, and a KAGReplayPlayback then drives the game until Step reports no more steps. The
 * return value is one of the exit codes from the header.
 */
#include "game/app_game_replay_verify.h"

#include <cinttypes>

#include "game/app_game_main.h"
#include "game/app_game_player.h"
#include "game/app_game_replay.h"
#include "game/app_game_replay_playback.h"
#include "platform/platform_clock.h"

namespace {
// Turns the performance counter ticks since `counter` into seconds by dividing by the counter's
// frequency.
double SecondsSince(int64_t counter) {
  return static_cast<double>(platform::PerformanceCounter() - counter) /
         static_cast<double>(platform::PerformanceFrequency());
}
}  // namespace

int VerifyReplay(const std::string& path, std::FILE* out, std::FILE* errors) {
  const int64_t started = platform::PerformanceCounter();
  KAGReplay replay;
  const KAGReplayReadResult read = ReadReplayFile(path, replay);
  if (!read.Ok()) {
    std::fprintf(errors, "Replay %s refused: %s\n", path.c_str(), read.Reason.c_str());
    return kReplayUnreadable;
  }
  KAGame game(nullptr);
  // Starts as a difference, so a failed step, a cut file or an unequal checksum all return
  // kReplayDiffers, and only an equal checksum returns 0.
  int result = kReplayDiffers;
  {
    // The block ends the playback before the elapsed time is printed, so its teardown counts in
    // that time.
    KAGReplayPlayback playback(game, replay);
    std::string error;
    if (!playback.Begin(error)) {
      std::fprintf(errors, "Replay %s refused: damaged: %s\n", path.c_str(), error.c_str());
      return kReplayUnreadable;
    }
    // Nothing paces the loop: each call runs one recorded step at once, until Step returns false.
    while (playback.Step()) {
    }
    // A side without a player counts as 0. Side 1's score follows Names[0], and side 2's comes
    // before Names[1].
    const auto score = [&game](int32_t side) { return game.GetPlayer(side) ? game.GetPlayer(side)->Score : 0; };
    std::fprintf(out, "Replay %s: %s %d - %d %s after %.1f s of match (%zu steps)\n", path.c_str(),
                 replay.Names[0].c_str(), score(1), score(2), replay.Names[1].c_str(), playback.Seconds(),
                 playback.NextStep());
    const uint32_t checksum = playback.Checksum();
    // Failure is checked before the cut, because a checksum taken where a state could not be read
    // means nothing even in a complete file.
    if (playback.Failed()) {
      std::fprintf(out, "Checksum: not compared: a state the replay holds cannot be read at step %zu\n",
                   playback.NextStep());
    } else if (!replay.Ended) {
      std::fprintf(out, "Checksum: not compared: the file was cut before the match ended (%08" PRIx32 " at the cut)\n",
                   checksum);
    } else if (checksum == replay.Checksum) {
      std::fprintf(out, "Checksum: equal (%08" PRIx32 ")\n", checksum);
      result = kReplayEqual;
    } else {
      std::fprintf(out, "Checksum: differs (%08" PRIx32 " recorded, %08" PRIx32 " replayed)\n", replay.Checksum,
                   checksum);
    }
  }
  std::fprintf(out, "Checked in %.3f s\n", SecondsSince(started));
  return result;
}
