/*
 * Reads and writes match replays as one binary file. The file holds a checksummed header with the
 * rules, seed, names and any start state, then blocks of compressed steps with their own counts
 * and CRC32, then an optional checksummed result block. WriteReplay builds a whole file in memory,
 * while KAGReplayWriter appends the same blocks to a part file during play and moves it into place
 * in Finish. ReadReplay bounds each size before trusting it and refuses other formats, versions
 * and rules. A file that stops inside or before a block is reported as cut rather than damaged.
 */
#include "game/app_game_replay.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/services/file_file.h"
#include "platform/platform_compress.h"
#include "platform/platform_files.h"

namespace {

// The file's first bytes; ReadHeader refuses anything that does not start with them as NotAReplay.
constexpr char kMark[8] = {'K', 'A', 'R', 'O', 'M', 'R', 'P', 'L'};
// After the header, each chunk of steps starts with kChunkTag and the optional result block with
// kEndTag; any other tag is damage.
constexpr uint8_t kChunkTag = 'C';
constexpr uint8_t kEndTag = 'E';
constexpr size_t kLongestVersion = 32;
constexpr size_t kLongestName = 64;
// Limits the reader checks before trusting a size; kLargestHeader leaves room beside the largest
// start state for the fixed fields and names.
constexpr size_t kLargestState = 1u << 20;
constexpr size_t kLargestHeader = kLargestState + 4096;
// Largest end block: two names of one length byte plus up to 64 characters each, then 17 fixed
// bytes (two scores, checksum and step count of 4 bytes each, and one humans byte).
constexpr size_t kLargestEnd = 2 * (kLongestName + 1) + 17;
constexpr size_t kLargestChunk = 16u << 20;  // raw bytes of one chunk's steps
constexpr size_t kMostSteps = 50'000'000;    // some six days at 100 steps a second
constexpr uint32_t kLongestStepTicks = 100'000;  // 10 s
// Bound on the size of every float rule and of a restamped step's time; larger or non-finite
// values are refused.
constexpr float kLargestRule = 1.0e6f;

// Step flags: bits 0 and 1 the human sides, then what else the record holds.
constexpr uint8_t kHumanBits = 0x03;
// kRestamped means the step carries a game state and its time (int32 then float); kStateFollows
// means a saved state blob follows; any bit above kKnownFlags makes ReadSteps fail.
constexpr uint8_t kRestamped = 0x04;
constexpr uint8_t kStateFollows = 0x08;
constexpr uint8_t kKnownFlags = 0x0f;

// ---------------------------------------------------------------------------------------------
// Writing bytes

void PutBytes(std::vector<uint8_t>& out, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

template <class T>
void Put(std::vector<uint8_t>& out, T value) {
  // Values go out as the machine's own bytes, which TReader::Get copies back with memcpy.
  static_assert(std::is_trivially_copyable_v<T>);
  PutBytes(out, &value, sizeof value);
}

void PutString(std::vector<uint8_t>& out, const std::string& text, size_t limit) {
  // Longer text is cut to the limit; one length byte holds it, since the limits used here are 32
  // and 64.
  const size_t length = text.size() < limit ? text.size() : limit;
  Put<uint8_t>(out, static_cast<uint8_t>(length));
  PutBytes(out, text.data(), length);
}

void PutVarint(std::vector<uint8_t>& out, uint32_t value) {
  // Seven bits per byte, lowest first, with the high bit set on every byte but the last: 300
  // becomes 0xAC 0x02, and any value takes one to five bytes.
  while (value >= 0x80) {
    out.push_back(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<uint8_t>(value));
}

// ZigZag folds signed changes into small unsigned values so PutVarint keeps them short: 0, -1, 1,
// -2 become 0, 1, 2, 3; UnZigZag reverses it.
uint32_t ZigZag(int32_t value) { return (static_cast<uint32_t>(value) << 1) ^ static_cast<uint32_t>(value >> 31); }
int32_t UnZigZag(uint32_t value) { return static_cast<int32_t>(value >> 1) ^ -static_cast<int32_t>(value & 1); }

void PutHeader(std::vector<uint8_t>& out, const KAGReplay& replay) {
  // The header is built on its own first, so its length can precede it and a CRC32 over exactly
  // those bytes can follow it.
  std::vector<uint8_t> header;
  Put<uint16_t>(header, replay.Simulation);
  PutString(header, replay.Version, kLongestVersion);
  Put<uint8_t>(header, static_cast<uint8_t>(replay.Kind));
  Put<uint8_t>(header, static_cast<uint8_t>(replay.LocalSide));
  const TGameplaySettings& rules = replay.Rules;
  // The ten float rules in a fixed order; ReadHeader reads them back in the same order, so
  // changing one list alone misreads the rules of every file.
  for (float value : {rules.MaxPaddleSpeed, rules.HitZoneAngleDeviation, rules.TopSpinIntensity, rules.BallStartSpeed,
                      rules.BallSpeedUpTimer, rules.BallSpeedUpIncrease, rules.BallSteepestAngle,
                      rules.BallSteepestAngleHitPaddle, rules.BallMaximumAngularSpeed, rules.BallAngularSpeedDecrease}) {
    Put(header, value);
  }
  Put<int32_t>(header, static_cast<int32_t>(replay.Rules.Match.Difficulty));
  Put<int32_t>(header, replay.Rules.Match.ScoreLimit);
  Put<uint32_t>(header, replay.Seed);
  for (const std::string* name : {&replay.Names[0], &replay.Names[1], &replay.HumanNames[0], &replay.HumanNames[1]}) {
    PutString(header, *name, kLongestName);
  }
  Put<uint8_t>(header, replay.Humans);
  Put<int64_t>(header, replay.StartTime);
  Put<uint32_t>(header, static_cast<uint32_t>(replay.StartState.size()));
  PutBytes(header, replay.StartState.data(), replay.StartState.size());

  // Layout: mark, format number, header length, header bytes, then the CRC32 of the header bytes.
  PutBytes(out, kMark, sizeof kMark);
  Put<uint16_t>(out, KAGReplay::kFormat);
  Put<uint32_t>(out, static_cast<uint32_t>(header.size()));
  PutBytes(out, header.data(), header.size());
  Put<uint32_t>(out, platform::Crc32(header.data(), header.size()));
}

// The raw bytes of steps [from, to): a flag byte, then (local) the step's ticks as a change
// from the step before, the drives, and what the flags announce.
void PutSteps(std::vector<uint8_t>& raw, const KAGReplay& replay, size_t from, size_t to, uint64_t& ticks) {
  raw.clear();
  ticks = 0;
  uint32_t previous = 0;
  for (size_t i = from; i < to; ++i) {
    const KAGReplayStep& step = replay.Steps[i];
    // StateIndex counts from 1 into States, 0 meaning none; an index past States writes the step
    // without a state.
    const bool hasState = step.StateIndex != 0 && step.StateIndex <= replay.States.size();
    raw.push_back(static_cast<uint8_t>((step.Humans & kHumanBits) | (step.Restamped ? kRestamped : 0) |
                                       (hasState ? kStateFollows : 0)));
    // Only local replays store ticks, as the change from the step before: ticks 100, 102, 101 give
    // changes 100, 2, -1, zigzagged to 200, 4, 1, written 0xC8 0x01, 0x04, 0x01. The sum goes into
    // the chunk's block header.
    if (replay.Kind == KAGReplayKind::Local) {
      PutVarint(raw, ZigZag(static_cast<int32_t>(step.Ticks - previous)));
      previous = step.Ticks;
      ticks += step.Ticks;
    }
    raw.push_back(static_cast<uint8_t>(step.Drive[0]));
    raw.push_back(static_cast<uint8_t>(step.Drive[1]));
    if (step.Restamped) {
      Put<int32_t>(raw, step.State);
      Put<float>(raw, step.StateTime);
    }
    if (hasState) {
      const std::vector<uint8_t>& state = replay.States[step.StateIndex - 1];
      Put<uint32_t>(raw, static_cast<uint32_t>(state.size()));
      PutBytes(raw, state.data(), state.size());
    }
  }
}

bool PutChunk(std::vector<uint8_t>& out, std::vector<uint8_t>& raw, std::vector<uint8_t>& packed,
              const KAGReplay& replay, size_t from, size_t to) {
  uint64_t ticks = 0;
  PutSteps(raw, replay, from, to, ticks);
  // A compression failure returns before anything is added to out, so out still ends after the
  // last whole block.
  if (!platform::Compress(raw.data(), raw.size(), packed)) return false;
  Put<uint8_t>(out, kChunkTag);
  // Chunk block: tag, step count, summed ticks, raw and packed sizes, CRC32 of the packed bytes,
  // then those bytes. The reader checks these numbers before decompressing, and a header-only read
  // uses them without decompressing.
  Put<uint32_t>(out, static_cast<uint32_t>(to - from));
  Put<uint64_t>(out, ticks);
  Put<uint32_t>(out, static_cast<uint32_t>(raw.size()));
  Put<uint32_t>(out, static_cast<uint32_t>(packed.size()));
  Put<uint32_t>(out, platform::Crc32(packed.data(), packed.size()));
  PutBytes(out, packed.data(), packed.size());
  return true;
}

// The end: the names as the match ended, then the result; the fixed fields last, so that a tool finds
// them at a fixed distance from the file's end.
void PutEnd(std::vector<uint8_t>& out, const KAGReplay& replay) {
  std::vector<uint8_t> end;
  PutString(end, replay.Names[0], kLongestName);
  PutString(end, replay.Names[1], kLongestName);
  Put<int32_t>(end, replay.Score[0]);
  Put<int32_t>(end, replay.Score[1]);
  Put<uint32_t>(end, replay.Checksum);
  Put<uint8_t>(end, replay.FinalHumans);
  Put<uint32_t>(end, static_cast<uint32_t>(replay.Steps.size()));
  // End block: tag, length, the fields, then the CRC32 of the fields.
  Put<uint8_t>(out, kEndTag);
  Put<uint32_t>(out, static_cast<uint32_t>(end.size()));
  PutBytes(out, end.data(), end.size());
  Put<uint32_t>(out, platform::Crc32(end.data(), end.size()));
}

// ---------------------------------------------------------------------------------------------
// Reading bytes: every read checks what is left; a failed one leaves the reader failed.

class TReader {
 public:
  // Reads from a buffer the caller keeps alive; at_ never passes size_, so size_ - at_ cannot
  // wrap.
  TReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  template <class T>
  T Get() {
    T value{};
    // After the first failure every read returns a zero value, so a parser can read on and check
    // Failed once at the end.
    if (failed_ || size_ - at_ < sizeof value) {
      failed_ = true;
      return value;
    }
    std::memcpy(&value, data_ + at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  const uint8_t* Take(size_t size) {
    if (failed_ || size_ - at_ < size) {
      failed_ = true;
      return nullptr;
    }
    const uint8_t* bytes = data_ + at_;
    at_ += size;
    return bytes;
  }
  std::string GetString(size_t limit) {
    const size_t length = Get<uint8_t>();
    // A length over the limit fails the reader; Take then takes nothing and the string comes back
    // empty.
    if (length > limit) failed_ = true;
    const uint8_t* bytes = Take(length);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string();
  }
  uint32_t GetVarint() {
    uint32_t value = 0;
    // At most five bytes. The fifth may hold only the top 4 of the 32 bits, so a larger fifth
    // byte, or a high bit that asks for a sixth byte, fails the read.
    for (int shift = 0; shift < 35; shift += 7) {
      const uint8_t byte = Get<uint8_t>();
      if (failed_) return 0;
      if (shift == 28 && byte > 0x0f) break;
      value |= static_cast<uint32_t>(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    failed_ = true;
    return 0;
  }
  bool Failed() const { return failed_; }
  bool AtEnd() const { return at_ == size_; }
  size_t Left() const { return size_ - at_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  bool failed_ = false;
};

KAGReplayReadResult Refuse(KAGReplayRefusal refusal, std::string reason) {
  KAGReplayReadResult result;
  result.Refusal = refusal;
  result.Reason = std::move(reason);
  return result;
}

KAGReplayReadResult Damaged(const std::string& what) { return Refuse(KAGReplayRefusal::Damaged, "damaged: " + what); }

// Every float rule must be finite and within kLargestRule; the difficulty must lie from Easy to
// Classic, and the score limit must be one the match offers.
bool RulesPlayable(const TMatchRules& rules) {
  for (float value : {rules.MaxPaddleSpeed, rules.HitZoneAngleDeviation, rules.TopSpinIntensity, rules.BallStartSpeed,
                      rules.BallSpeedUpTimer, rules.BallSpeedUpIncrease, rules.BallSteepestAngle,
                      rules.BallSteepestAngleHitPaddle, rules.BallMaximumAngularSpeed, rules.BallAngularSpeedDecrease}) {
    if (!std::isfinite(value) || std::fabs(value) > kLargestRule) return false;
  }
  const auto difficulty = static_cast<int32_t>(rules.Match.Difficulty);
  return difficulty >= static_cast<int32_t>(KADifficulty::Easy) &&
         difficulty <= static_cast<int32_t>(KADifficulty::Classic) && ka::match::IsScoreLimitChoice(rules.Match.ScoreLimit);
}

// Sizes and the CRC are checked before any field is parsed, and all fields are parsed before the
// version, simulation and rule checks, so a refusal for another version still fills replay's
// fields from an intact header.
KAGReplayReadResult ReadHeader(TReader& file, KAGReplay& replay) {
  const uint8_t* mark = file.Take(sizeof kMark);
  if (mark == nullptr || std::memcmp(mark, kMark, sizeof kMark) != 0) {
    return Refuse(KAGReplayRefusal::NotAReplay, "not a replay (no replay's mark at its start)");
  }
  const auto format = file.Get<uint16_t>();
  if (file.Failed()) return Damaged("the file ends inside its header");
  if (format != KAGReplay::kFormat) {
    return Refuse(KAGReplayRefusal::OtherFormat, "a replay of another file format (" + std::to_string(format) +
                                                     "; this version reads " + std::to_string(KAGReplay::kFormat) + ")");
  }
  const auto length = file.Get<uint32_t>();
  // A length above kLargestHeader counts as damage even when the file holds that many bytes.
  if (file.Failed() || length > kLargestHeader) return Damaged("its header's size is impossible");
  const uint8_t* bytes = file.Take(length);
  const auto crc = file.Get<uint32_t>();
  if (file.Failed()) return Damaged("the file ends inside its header");
  // A failed Take also fails the Get after it, so bytes is valid once the check above passes.
  if (platform::Crc32(bytes, length) != crc) return Damaged("its header does not match its checksum");

  TReader header(bytes, length);
  replay.Simulation = header.Get<uint16_t>();
  replay.Version = header.GetString(kLongestVersion);
  const auto kind = header.Get<uint8_t>();
  replay.LocalSide = header.Get<uint8_t>();
  TGameplaySettings& rules = replay.Rules;
  for (float* value : {&rules.MaxPaddleSpeed, &rules.HitZoneAngleDeviation, &rules.TopSpinIntensity,
                       &rules.BallStartSpeed, &rules.BallSpeedUpTimer, &rules.BallSpeedUpIncrease,
                       &rules.BallSteepestAngle, &rules.BallSteepestAngleHitPaddle, &rules.BallMaximumAngularSpeed,
                       &rules.BallAngularSpeedDecrease}) {
    *value = header.Get<float>();
  }
  replay.Rules.Match.Difficulty = static_cast<KADifficulty>(header.Get<int32_t>());
  replay.Rules.Match.ScoreLimit = header.Get<int32_t>();
  replay.Seed = header.Get<uint32_t>();
  for (std::string* name : {&replay.Names[0], &replay.Names[1], &replay.HumanNames[0], &replay.HumanNames[1]}) {
    *name = header.GetString(kLongestName);
  }
  replay.Humans = header.Get<uint8_t>();
  replay.StartTime = header.Get<int64_t>();
  const auto stateSize = header.Get<uint32_t>();
  if (header.Failed() || stateSize > kLargestState) return Damaged("its header does not add up");
  const uint8_t* state = header.Take(stateSize);
  // The header must end exactly after the start state; leftover bytes are damage.
  if (header.Failed() || !header.AtEnd()) return Damaged("its header does not add up");
  replay.StartState.assign(state, state + stateSize);

  if (replay.Version != KAROM_VERSION) {
    return Refuse(KAGReplayRefusal::OtherVersion,
                  "made by Karom " + replay.Version + "; this is Karom " + std::string(KAROM_VERSION));
  }
  if (replay.Simulation != KAGReplay::kSimulation) {
    return Refuse(KAGReplayRefusal::OtherRules, "recorded with other simulation rules (simulation " +
                                                    std::to_string(replay.Simulation) + "; this version plays " +
                                                    std::to_string(KAGReplay::kSimulation) + ")");
  }
  if (kind > static_cast<uint8_t>(KAGReplayKind::Online) || !RulesPlayable(replay.Rules) || replay.Humans > kHumanBits) {
    return Refuse(KAGReplayRefusal::OtherRules, "recorded with rules this version cannot play");
  }
  replay.Kind = static_cast<KAGReplayKind>(kind);
  const bool online = replay.Kind == KAGReplayKind::Online;
  // An online replay must name the local side as 1 or 2 and carry a start state; a local replay
  // must have side 0 and no start state.
  if (online ? (replay.LocalSide != 1 && replay.LocalSide != 2) || replay.StartState.empty()
             : replay.LocalSide != 0 || !replay.StartState.empty()) {
    return Damaged("its header does not add up");
  }
  return {};
}

// Decodes count steps from one decompressed chunk, appending them to replay.Steps and any state
// blobs to replay.States; the chunk's bytes must be used up exactly.
bool ReadSteps(const std::vector<uint8_t>& raw, uint32_t count, KAGReplay& replay) {
  TReader steps(raw.data(), raw.size());
  // Tick changes restart from 0 in each chunk, as in PutSteps.
  uint32_t previous = 0;
  for (uint32_t i = 0; i < count; ++i) {
    KAGReplayStep step;
    const auto flags = steps.Get<uint8_t>();
    if ((flags & ~kKnownFlags) != 0) return false;
    step.Humans = flags & kHumanBits;
    if (replay.Kind == KAGReplayKind::Local) {
      // Unsigned addition wraps the same way as the writer's subtraction, and the result is then
      // bounded by kLongestStepTicks.
      step.Ticks = previous + static_cast<uint32_t>(UnZigZag(steps.GetVarint()));
      if (step.Ticks > kLongestStepTicks) return false;
      previous = step.Ticks;
    }
    step.Drive[0] = steps.Get<int8_t>();
    step.Drive[1] = steps.Get<int8_t>();
    // ReplayDrive never produces -128, so that value marks a damaged step.
    if (step.Drive[0] == -128 || step.Drive[1] == -128) return false;
    if ((flags & kRestamped) != 0) {
      step.Restamped = true;
      step.State = steps.Get<int32_t>();
      step.StateTime = steps.Get<float>();
      // A restamped step may only move the game to play or serve, with a finite time inside
      // kLargestRule.
      const bool playing = step.State == kStatePlay || step.State == kStateServe;
      if (!playing || !std::isfinite(step.StateTime) || std::fabs(step.StateTime) > kLargestRule) return false;
    }
    if ((flags & kStateFollows) != 0) {
      const auto size = steps.Get<uint32_t>();
      if (size == 0 || size > kLargestState) return false;
      const uint8_t* bytes = steps.Take(size);
      if (bytes == nullptr) return false;
      replay.States.emplace_back(bytes, bytes + size);
      // Counts from 1, matching PutSteps' StateIndex rule.
      step.StateIndex = static_cast<uint32_t>(replay.States.size());
    }
    if (steps.Failed()) return false;
    replay.Steps.push_back(step);
  }
  return steps.AtEnd();
}

}  // namespace

// A header-only read leaves Steps empty and fills ChunkSteps and ChunkTicks from the block
// headers, so the length comes from those. Online steps each last kStepSeconds; local steps last
// their own ticks.
double KAGReplay::Seconds() const {
  if (Steps.empty() && ChunkSteps > 0) {
    return Kind == KAGReplayKind::Online ? static_cast<double>(ChunkSteps) * kStepSeconds
                                         : static_cast<double>(ChunkTicks) / kReplayTicksPerSecond;
  }
  if (Kind == KAGReplayKind::Online) return static_cast<double>(Steps.size()) * kStepSeconds;
  uint64_t ticks = 0;
  for (const KAGReplayStep& step : Steps) ticks += step.Ticks;
  return static_cast<double>(ticks) / kReplayTicksPerSecond;
}

float ReplayStepSeconds(uint32_t ticks) { return static_cast<float>(static_cast<double>(ticks) / kReplayTicksPerSecond); }

uint32_t ReplayTicks(double seconds) {
  // Zero, negative and NaN seconds all give 0, since NaN fails the comparison; long gaps are
  // clamped to kLongestStepTicks, the largest step ReadSteps accepts.
  if (!(seconds > 0.0)) return 0;
  const double ticks = std::nearbyint(seconds * kReplayTicksPerSecond);
  return ticks >= kLongestStepTicks ? kLongestStepTicks : static_cast<uint32_t>(ticks);
}

int8_t ReplayDrive(float drive) {
  // Maps -1..1 to -127..127 by rounding half away from zero, so 0.5 gives 63.5 and then 64; -128
  // is never produced.
  if (!(drive > -1.0f)) return -127;  // also a drive that is no number
  if (drive >= 1.0f) return 127;
  return static_cast<int8_t>(std::lround(drive * 127.0f));
}

KAGReplayReadResult ReadReplay(const uint8_t* data, size_t size, KAGReplay& replay, bool headerOnly) {
  // The replay is cleared first, so after a refusal it holds only the fields parsed before the
  // refusal.
  replay = KAGReplay{};
  TReader file(data, size);
  KAGReplayReadResult result = ReadHeader(file, replay);
  if (!result.Ok()) return result;
  std::vector<uint8_t> raw;
  // The chunk headers' totals go straight into the replay, for Seconds and for the end block's
  // step check.
  size_t& counted = replay.ChunkSteps;
  uint64_t& ticks = replay.ChunkTicks;
  // Blocks follow until the bytes run out. Running out inside a block, or before any end block,
  // returns the result with Cut set, so an interrupted match stays readable up to its last whole
  // chunk.
  while (!file.AtEnd()) {
    const auto tag = file.Get<uint8_t>();
    if (tag == kEndTag) {
      const auto length = file.Get<uint32_t>();
      // If reading the length failed, Take and the CRC read fail too, and the break below treats
      // the file as cut.
      if (!file.Failed() && length > kLargestEnd) return Damaged("its result's size is impossible");
      const uint8_t* end = file.Take(length);
      const auto crc = file.Get<uint32_t>();
      if (file.Failed()) break;  // cut inside the end block
      if (platform::Crc32(end, length) != crc) return Damaged("its result does not match its checksum");
      TReader fields(end, length);
      std::string names[2];
      names[0] = fields.GetString(kLongestName);
      names[1] = fields.GetString(kLongestName);
      replay.Score[0] = fields.Get<int32_t>();
      replay.Score[1] = fields.Get<int32_t>();
      replay.Checksum = fields.Get<uint32_t>();
      replay.FinalHumans = fields.Get<uint8_t>();
      const auto steps = fields.Get<uint32_t>();
      // The end block's step count must equal the steps counted over the chunks, and its scores
      // and humans must be in range; the names replace the header's only after all checks pass.
      if (fields.Failed() || !fields.AtEnd() || steps != counted || replay.FinalHumans > kHumanBits ||
          replay.Score[0] < 0 || replay.Score[1] < 0) {
        return Damaged("its result does not add up");
      }
      replay.Names[0] = std::move(names[0]);
      replay.Names[1] = std::move(names[1]);
      if (!file.AtEnd()) return Damaged("bytes follow its end");
      replay.Ended = true;
      return result;
    }
    if (tag != kChunkTag) {
      if (file.Failed()) break;
      return Damaged("an unknown block in its steps");
    }
    const auto count = file.Get<uint32_t>();
    const auto chunkTicks = file.Get<uint64_t>();
    const auto rawSize = file.Get<uint32_t>();
    const auto packedSize = file.Get<uint32_t>();
    const auto crc = file.Get<uint32_t>();
    if (file.Failed()) break;
    // count * 3 is the least a chunk's steps can take (a flag byte and two drives each). The count
    // check comes first, so the product stays under 32 bits. Ticks may not exceed
    // kLongestStepTicks per step.
    if (count == 0 || count > kMostSteps - counted || rawSize > kLargestChunk || rawSize < count * 3u ||
        chunkTicks > static_cast<uint64_t>(count) * kLongestStepTicks) {
      return Damaged("a chunk of steps whose sizes are impossible");
    }
    const uint8_t* packed = file.Take(packedSize);
    if (packed == nullptr) break;  // cut inside the chunk
    if (platform::Crc32(packed, packedSize) != crc) return Damaged("a chunk of steps does not match its checksum");
    counted += count;
    ticks += chunkTicks;
    // A header-only read checks each chunk's CRC and totals but skips decompressing and decoding
    // the steps.
    if (headerOnly) continue;
    if (!platform::Decompress(packed, packedSize, rawSize, raw) || !ReadSteps(raw, count, replay)) {
      return Damaged("a chunk of steps cannot be read");
    }
  }
  result.Cut = true;
  return result;
}

// A file that cannot be read is refused as Unreadable, with the file system's error as the reason.
KAGReplayReadResult ReadReplayFile(const std::string& path, KAGReplay& replay, bool headerOnly) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!KEXFileSystem::ReadWholeFile(path, bytes, error)) return Refuse(KAGReplayRefusal::Unreadable, error);
  return ReadReplay(bytes.data(), bytes.size(), replay, headerOnly);
}

// Splits the steps into chunks of 1000: 2500 steps give [0,1000), [1000,2000) and [2000,2500).
// Only an ended replay gets an end block, so an unended one reads back as cut.
std::vector<uint8_t> WriteReplay(const KAGReplay& replay) {
  std::vector<uint8_t> out, raw, packed;
  PutHeader(out, replay);
  constexpr size_t kStepsPerChunk = 1000;
  for (size_t from = 0; from < replay.Steps.size(); from += kStepsPerChunk) {
    const size_t to = std::min(replay.Steps.size(), from + kStepsPerChunk);
    PutChunk(out, raw, packed, replay, from, to);
  }
  if (replay.Ended) PutEnd(out, replay);
  return out;
}

// ---------------------------------------------------------------------------------------------
// KAGReplayWriter

KAGReplayWriter::~KAGReplayWriter() {
  // Closes an unfinished part file but leaves it on disk, unlike Discard.
  if (file_ != nullptr) std::fclose(file_);
}

// Discard first drops any earlier unfinished part file; the header is then written and flushed at
// once.
bool KAGReplayWriter::Open(const std::string& partPath, const KAGReplay& replay, std::string& error) {
  Discard();
  failed_ = false;
  file_ = platform::OpenFile(partPath, "wb");
  if (file_ == nullptr) {
    error = "cannot write " + partPath + ": " + std::strerror(errno);
    return false;
  }
  partPath_ = partPath;
  out_.clear();
  PutHeader(out_, replay);
  return WriteOut(error);
}

bool KAGReplayWriter::WriteOut(std::string& error) {
  // Each block goes to fflush as soon as it is written, so the part file holds every whole block
  // written so far. A failure sets failed_ for good: later WriteChunk calls write nothing and
  // Finish discards the file.
  const bool written = std::fwrite(out_.data(), 1, out_.size(), file_) == out_.size() && std::fflush(file_) == 0;
  out_.clear();
  if (!written) {
    failed_ = true;
    error = "cannot write " + partPath_ + ": " + std::strerror(errno);
  }
  return written;
}

bool KAGReplayWriter::WriteChunk(const KAGReplay& replay, size_t from, size_t to, std::string& error) {
  // With no open file or an empty range nothing is written, and the result only reports an earlier
  // failure.
  if (file_ == nullptr || failed_ || to <= from) return !failed_;
  out_.clear();
  if (!PutChunk(out_, raw_, packed_, replay, from, to)) {
    failed_ = true;
    error = "cannot compress the steps";
    return false;
  }
  return WriteOut(error);
}

// Writes the end block, forces the file to disk, closes it and moves the part file to finalPath;
// any failure removes the part file and returns false.
bool KAGReplayWriter::Finish(const KAGReplay& replay, const std::string& finalPath, std::string& error) {
  if (file_ == nullptr) return false;
  if (failed_) {
    Discard();
    return false;
  }
  out_.clear();
  PutEnd(out_, replay);
  bool done = WriteOut(error) && platform::FlushToDisk(file_);
  if (!done && error.empty()) error = "cannot put " + partPath_ + " on the disk: " + std::strerror(errno);
  // fclose comes first in the expression, so the file is closed even when done is already false.
  done = std::fclose(file_) == 0 && done;
  file_ = nullptr;
  if (done && platform::PutInPlace(partPath_, finalPath, error) == platform::TReplaced::Failed) done = false;
  if (!done) std::remove(partPath_.c_str());
  partPath_.clear();
  return done;
}

// Closes and deletes the part file; without an open file it does nothing.
void KAGReplayWriter::Discard() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
  std::remove(partPath_.c_str());
  partPath_.clear();
}
