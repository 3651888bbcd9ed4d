#pragma once
// A replay: what a match needs to be played again exactly (the version that played it, the rules
// that shape the simulation, the random seed, the sides' names and control types, and per step what
// the step ran on), and the final score and state checksum once the match has ended.
//
// The file: a header block (checked by its CRC), then the steps in chunks compressed on their own
// (each with its CRC), then an end block with the result. A file cut by a crash holds every whole
// chunk before the cut and reads as a replay without an end ("cut").
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/app_game_match.h"

// One simulation step as it ran.
struct KAGReplayStep {
  // A local match: the step's length in ticks of kReplayTicksPerSecond (the match runs on exactly
  // this). Online: 0, the step's length follows from the match's own time scale.
  uint32_t Ticks = 0;
  // Each side's paddle drive, -127 ... 127.
  int8_t Drive[2] = {0, 0};
  // Which sides a human steers as the step begins: bit 0 the left side, bit 1 the right.
  uint8_t Humans = 0;
  // The front end changed the match's state between the last step and this one (a visit to the help
  // screen restarts the serve's clock): State and StateTime as this step begins, its time already
  // added.
  bool Restamped = false;
  int32_t State = kStateNone;
  float StateTime = 0.0f;
  // Index + 1 of a saved state in KAGReplay::States that replaces the match's before this step (the
  // host's state taken online after a resynchronisation or a reconnection); 0: none.
  uint32_t StateIndex = 0;
};

enum class KAGReplayKind : uint8_t { Local = 0, Online = 1 };

struct KAGReplay {
  // The file format's number, and the simulation's: a replay of another simulation is refused.
  static constexpr uint16_t kFormat = 1;
  static constexpr uint16_t kSimulation = 1;

  std::string Version = KAROM_VERSION;
  uint16_t Simulation = kSimulation;
  KAGReplayKind Kind = KAGReplayKind::Local;
  // Online: the side this machine played (1 hosting, 2 joining); 0 in a local match.
  int32_t LocalSide = 0;
  TMatchRules Rules;
  // The match's random seed as it began.
  uint32_t Seed = 0;
  // The names the sides are shown under: as the match began, and as it ended once it has.
  std::string Names[2];
  // The names a human who takes a side over plays under (the match's, for the simulation).
  std::string HumanNames[2];
  // Which sides a human steered as the match began (bits as in KAGReplayStep::Humans).
  uint8_t Humans = 0;
  // Seconds since 1970 (UTC) when the match began.
  int64_t StartTime = 0;
  // Online: the saved state the match began from (the host's); empty in a local match.
  std::vector<uint8_t> StartState;
  // Saved states that replaced the match's during it, referred to by the steps.
  std::vector<std::vector<uint8_t>> States;
  std::vector<KAGReplayStep> Steps;
  // What the chunks' own headers say, also when only the header was read (a listing): the steps and
  // their ticks.
  size_t ChunkSteps = 0;
  uint64_t ChunkTicks = 0;

  // Set once the match has ended and the file was finished; a file cut short has none.
  bool Ended = false;
  int32_t Score[2] = {0, 0};
  uint32_t Checksum = 0;
  // Which sides a human steered as the match ended.
  uint8_t FinalHumans = 0;

  // Seconds of match the steps ran (slow motion counts at its own pace); from the chunks' headers when
  // the steps were not read.
  double Seconds() const;
};

// A local step's time is a whole number of ticks: a tenth of a millisecond, fine enough for any frame
// rate and coarse enough that a frame's jitter takes few bits.
inline constexpr double kReplayTicksPerSecond = 10000.0;
// The seconds a local step of that many ticks runs, the same on every build.
float ReplayStepSeconds(uint32_t ticks);
// Seconds as the nearest whole number of ticks (0 ... 10 s).
uint32_t ReplayTicks(double seconds);
// A drive of -1 ... 1 (more is held to the end) as the step input it is recorded as.
int8_t ReplayDrive(float drive);

// Why a file was refused.
enum class KAGReplayRefusal : uint8_t {
  None = 0,
  Unreadable,     // the file could not be opened or read
  NotAReplay,     // no replay's mark at its start
  OtherFormat,    // a format this program does not know
  OtherVersion,   // made by another version of the game
  OtherRules,     // another simulation, or rules this version cannot play
  Damaged,        // sizes, counts or checksums that do not add up
};

struct KAGReplayReadResult {
  KAGReplayRefusal Refusal = KAGReplayRefusal::None;
  // What is wrong, for the player ("made by Karom 1.2.0; this is 1.3.0"); empty when read.
  std::string Reason;
  // The file ended before its end block: the replay holds the steps of every whole chunk.
  bool Cut = false;
  bool Ok() const { return Refusal == KAGReplayRefusal::None; }
};

// Reads a replay from bytes, trusting nothing in them. With headerOnly the steps are not read
// (a listing of many files), but the header's checks still apply.
KAGReplayReadResult ReadReplay(const uint8_t* data, size_t size, KAGReplay& replay, bool headerOnly = false);
// Reads a replay file.
KAGReplayReadResult ReadReplayFile(const std::string& path, KAGReplay& replay, bool headerOnly = false);
// The whole file of a replay, as the recorder writes it piece by piece.
std::vector<uint8_t> WriteReplay(const KAGReplay& replay);

// Writes a replay as its match goes: the header at once, the steps in chunks, the end when it ends.
// The file is written under a name of its own (".part") and put in place of the final name when
// finished, atomically; a file left by a crash still reads up to its last whole chunk.
class KAGReplayWriter {
 public:
  ~KAGReplayWriter();
  // Creates the file and writes the header; false with the reason when it cannot be written.
  bool Open(const std::string& partPath, const KAGReplay& replay, std::string& error);
  // Appends steps [from, to) of the replay as one chunk. After a failure the writer writes nothing more.
  bool WriteChunk(const KAGReplay& replay, size_t from, size_t to, std::string& error);
  // Writes the end block, puts the bytes on the disk and the file in place of finalPath.
  bool Finish(const KAGReplay& replay, const std::string& finalPath, std::string& error);
  // Closes and deletes the part file (a match too short to keep).
  void Discard();
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& PartPath() const { return partPath_; }

 private:
  bool WriteOut(std::string& error);

  std::FILE* file_ = nullptr;
  std::string partPath_;
  // Kept between chunks: no allocation once grown.
  std::vector<uint8_t> out_;
  std::vector<uint8_t> raw_;
  std::vector<uint8_t> packed_;
  bool failed_ = false;
};
