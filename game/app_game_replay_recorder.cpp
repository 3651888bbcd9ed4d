/*
 * Gathers a replay in memory as a match runs and streams it to a part file through the writer.
 * Begin copies the header, clears steps and states, and opens a part file named by the library.
 * Local steps arrive in order through AddStep; online steps arrive by number through PutStep,
 * which may replace a tail not yet written, and PutState ties a saved state to the step it waits
 * for. WriteSettled writes the settled steps as a chunk, holding back the last kUnsettledSteps
 * online steps. Finish writes the rest and the end block, moves the file to its final name and
 * prunes the folder.
 */
#include "game/app_game_replay_recorder.h"

#include <filesystem>
#include <system_error>

#include "engine/core/kex_console.h"
#include "game/app_game_replay_library.h"
#include "platform/platform_files.h"

namespace {
// Room for ten minutes at 100 steps a second before the list first grows.
constexpr size_t kReservedSteps = 60'000;
}  // namespace

void KAGReplayRecorder::Begin(const KAGReplay& header, int32_t firstStep) {
  // A recording under way is dropped with its part file, so Begin never finishes one itself.
  Abandon();
  replay_.Version = header.Version;
  replay_.Simulation = header.Simulation;
  replay_.Kind = header.Kind;
  replay_.LocalSide = header.LocalSide;
  replay_.Rules = header.Rules;
  replay_.Seed = header.Seed;
  for (int32_t side : {0, 1}) {
    replay_.Names[side] = header.Names[side];
    replay_.HumanNames[side] = header.HumanNames[side];
  }
  replay_.Humans = header.Humans;
  replay_.StartTime = header.StartTime;
  replay_.StartState = header.StartState;
  replay_.States.clear();
  replay_.Steps.clear();
  replay_.Steps.reserve(kReservedSteps);
  replay_.Ended = false;
  active_ = true;
  firstStep_ = firstStep;
  written_ = 0;
  unwrittenTicks_ = 0;
  // -1: no state waits for a step.
  stateStep_ = -1;
  stateIndex_ = 0;
  // With no folder the writer stays closed; WriteSettled then only advances written_.
  if (folder_.empty()) return;
  const KAGReplayLibrary library(folder_);
  std::error_code error;
  std::filesystem::create_directories(library.Folder(), error);
  const std::string part = library.NewPathFor(replay_) + ".part";
  // RecoverParts runs before Open, while the new part does not exist yet, so it is not taken for a
  // part left by a crash.
  library.RecoverParts();
  std::string why;
  // A file that cannot be opened is only logged; recording goes on in memory.
  if (!writer_.Open(part, replay_, why)) KEXConsole::Log("Replay: the match is not recorded to a file: " + why);
}

void KAGReplayRecorder::AddStep(const KAGReplayStep& step) {
  if (!active_) return;
  replay_.Steps.push_back(step);
  unwrittenTicks_ += step.Ticks;
  // A chunk is written every 5 s × 10000 = 50000 ticks of match. For example, at 100 ticks a step
  // that is every 500 steps.
  if (static_cast<double>(unwrittenTicks_) >= kChunkSeconds * kReplayTicksPerSecond) WriteSettled();
}

void KAGReplayRecorder::PutStep(int32_t number, KAGReplayStep step) {
  if (!active_ || number < firstStep_) return;
  // The index is counted from firstStep.
  const auto index = static_cast<size_t>(number - firstStep_);
  // Steps already in the file stay as they are; the window kept back makes this not happen in play.
  if (index < written_) return;
  // Steps skipped (this side was behind the host, whose state it takes) run on nothing: the state
  // put in replaces what they did.
  if (index > replay_.Steps.size() && number != stateStep_) return;
  // resize drops the steps from index on (a tail simulated again). For the step a state waits for,
  // it fills the gap with default steps (no ticks, no drive).
  replay_.Steps.resize(index);
  if (number == stateStep_) step.StateIndex = stateIndex_;
  replay_.Steps.push_back(step);
  // The last kUnsettledSteps steps may still change, so only the steps before them count. A chunk
  // is written once they span kChunkSeconds of steps not yet written.
  const size_t settled = replay_.Steps.size() > kUnsettledSteps ? replay_.Steps.size() - kUnsettledSteps : 0;
  if (static_cast<double>(settled - std::min(settled, written_)) * kStepSeconds >= kChunkSeconds) WriteSettled();
}

void KAGReplayRecorder::PutState(int32_t number, const uint8_t* data, size_t size) {
  if (!active_ || number < firstStep_ || size == 0) return;
  replay_.States.emplace_back(data, data + size);
  stateStep_ = number;
  // Counts from 1, as StateIndex does. A later PutState moves the waiting step to its own number.
  stateIndex_ = static_cast<uint32_t>(replay_.States.size());
}

void KAGReplayRecorder::WriteSettled() {
  size_t to = replay_.Steps.size();
  // Local steps are final at once. Online, the last kUnsettledSteps are held back.
  if (replay_.Kind == KAGReplayKind::Online) to = to > kUnsettledSteps ? to - kUnsettledSteps : 0;
  if (to <= written_) return;
  unwrittenTicks_ = 0;
  // Without a file, written_ still advances so the same steps are not taken up again.
  if (!writer_.IsOpen()) {
    written_ = to;
    return;
  }
  std::string error;
  // After a failure the writer writes nothing more, but the steps stay in memory.
  if (!writer_.WriteChunk(replay_, written_, to, error)) {
    KEXConsole::Log("Replay: the recording's file cannot be written further: " + error);
  }
  written_ = to;
}

std::string KAGReplayRecorder::Finish(const std::string* names, int32_t score1, int32_t score2, uint32_t checksum,
                                      uint8_t finalHumans) {
  if (!active_) return {};
  active_ = false;
  replay_.Ended = true;
  replay_.Names[0] = names[0];
  replay_.Names[1] = names[1];
  replay_.Score[0] = score1;
  replay_.Score[1] = score2;
  replay_.Checksum = checksum;
  replay_.FinalHumans = finalHumans;
  if (!writer_.IsOpen()) return {};
  // A short match deletes its part and keeps nothing; the time is taken from the steps in memory.
  if (replay_.Seconds() < KAGReplayLibrary::kShortestSeconds) {
    writer_.Discard();
    return {};
  }
  std::string error;
  // The match has ended, so no step will be simulated again: the online steps held back are
  // written too.
  if (written_ < replay_.Steps.size() && !writer_.WriteChunk(replay_, written_, replay_.Steps.size(), error)) {
    KEXConsole::Log("Replay: the recording's file cannot be written further: " + error);
  }
  written_ = replay_.Steps.size();
  const KAGReplayLibrary library(folder_);
  // The final name uses the names and score as the match ended; the recording's own part does not
  // count as taken.
  const std::string path = library.NewPathFor(replay_, writer_.PartPath());
  if (!writer_.Finish(replay_, path, error)) {
    KEXConsole::Log("Replay: the replay cannot be saved: " + error);
    return {};
  }
  library.Prune();
  return path;
}

void KAGReplayRecorder::Abandon() {
  active_ = false;
  writer_.Discard();
}

bool KAGReplayRecorder::WriteSnapshot(const std::string& path, size_t steps, const uint32_t* checksum,
                                      std::string& error) const {
  // A whole copy, written to its own file, so the recording and its part file are untouched.
  KAGReplay snapshot = replay_;
  if (steps < snapshot.Steps.size()) snapshot.Steps.resize(steps);
  snapshot.Ended = checksum != nullptr;
  snapshot.Checksum = checksum != nullptr ? *checksum : 0;
  // Online, the sides' control changes only between recordings: as the last step began.
  snapshot.FinalHumans = snapshot.Steps.empty() ? snapshot.Humans : snapshot.Steps.back().Humans;
  const std::vector<uint8_t> bytes = WriteReplay(snapshot);
  // The bytes go to path.new and onto the disk first, so a file at path is replaced only by a
  // complete one. On any failure the .new file is removed.
  const std::string fresh = path + ".new";
  std::FILE* file = platform::OpenFile(fresh, "wb");
  if (file == nullptr) {
    error = "cannot write " + fresh;
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && platform::FlushToDisk(file);
  if (std::fclose(file) != 0 || !written) {
    std::remove(fresh.c_str());
    error = "cannot write " + fresh;
    return false;
  }
  if (platform::PutInPlace(fresh, path, error) == platform::TReplaced::Failed) {
    std::remove(fresh.c_str());
    return false;
  }
  return true;
}
