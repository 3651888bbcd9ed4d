#pragma once
// The sample player: samples decoded into memory, played back at their own frequency and volume,
// mixed into the audio device's stream. Operations follow the sound library the engine was written for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::audio {

inline constexpr uint32_t kVersion = 196609;  // high word 3, low word 1
inline constexpr uint32_t kSampleLoop = 4;
inline constexpr uint32_t kSample3D = 8;
inline constexpr uint32_t kSampleSoftware = 0x10;
// Set by the engine on every sample it loads; this player gives it no meaning of its own.
inline constexpr uint32_t kSampleStandard = 0x80;
inline constexpr int32_t kInit3D = 4;

// Sample information. Frequency and volume are defaults for new playbacks; the loop flag is
// read while playing, so a sample switched to looping keeps its running playbacks going.
// Pan and the 3D fields are kept as written: this player centres every sound and does not position it.
struct TSampleInfo {
  int32_t Frequency = 44100;
  int32_t Volume = 100;  // 0 ... 100
  int32_t Pan = 0;
  uint32_t Flags = 0;
  uint32_t Length = 0;  // bytes of decoded 32-bit float data
  int32_t MaxPlaybacks = 1;
  int32_t Mode3D = 0;
  float MinDistance = 0.0f;
  float MaxDistance = 0.0f;
};
static_assert(offsetof(TSampleInfo, Volume) == 4 && offsetof(TSampleInfo, Flags) == 12 &&
                  offsetof(TSampleInfo, Mode3D) == 24 && offsetof(TSampleInfo, MinDistance) == 28 &&
                  offsetof(TSampleInfo, MaxDistance) == 32,
              "sample information layout");

enum class TError { None, NotInitialized, AlreadyInitialized, NoDevice, FileOpen, FileFormat, BadHandle };

// Decoded sample data: interleaved 32-bit float frames, one or two channels.
struct TSampleData {
  std::vector<float> Frames;
  int32_t Channels = 1;
  int32_t Frequency = 44100;
  int64_t FrameCount() const { return static_cast<int64_t>(Frames.size()) / Channels; }
};

// Decodes a wav, mp3 or ogg file; false (and the reason in error) when it cannot be read.
bool DecodeFile(const std::string& path, TSampleData& data, TError& error);

// Samples and their playbacks, mixed into stereo float frames. Not synchronised itself: the device
// glue below locks the audio device around every call made outside the audio callback.
class TMixer {
 public:
  explicit TMixer(int32_t outputFrequency);
  ~TMixer();
  TMixer(const TMixer&) = delete;
  TMixer& operator=(const TMixer&) = delete;

  uint32_t AddSample(TSampleData data, int32_t maxPlaybacks, uint32_t flags);
  bool RemoveSample(uint32_t handle);
  void RemoveAll();
  bool GetInfo(uint32_t handle, TSampleInfo& info) const;
  bool SetInfo(uint32_t handle, const TSampleInfo& info);
  // A new playback, or 0 for an unknown sample. When all of the sample's playbacks are busy,
  // the one that has played longest gives way. frequency/volume -1 take the sample's defaults.
  uint32_t Play(uint32_t handle, int32_t frequency, int32_t volume, bool loop);
  bool Stop(uint32_t channel);
  void StopAll();
  bool IsPlaying(uint32_t channel) const;
  int32_t ChannelFrequency(uint32_t channel) const;  // 0 when the channel is not playing
  int32_t ChannelVolume(uint32_t channel) const;     // 0 ... 100; 0 when the channel is not playing
  // A running playback's volume, 0 ... 100; false when the channel is not playing.
  bool SetChannelVolume(uint32_t channel, int32_t volume);
  int32_t ActivePlaybacks() const;

  void SetMasterVolume(int32_t volume) { masterVolume_ = volume; }
  int32_t MasterVolume() const { return masterVolume_; }
  int32_t OutputFrequency() const { return outputFrequency_; }
  // Fills frames stereo frames (2 * frames floats).
  void Mix(float* out, int32_t frames);

 private:
  struct TPlayback {
    uint32_t Channel = 0;  // 0: free
    uint64_t Started = 0;
    double Position = 0.0;
    double Step = 1.0;
    int32_t Frequency = 0;
    float Gain = 1.0f;
    bool Loop = false;
  };
  struct TSample {
    TSampleData Data;
    TSampleInfo Info;
    std::vector<TPlayback> Playbacks;
  };
  TSample* Find(uint32_t handle);
  const TSample* Find(uint32_t handle) const;
  TPlayback* FindPlayback(uint32_t channel);
  const TPlayback* FindPlayback(uint32_t channel) const;
  void MixPlayback(const TSample& sample, TPlayback& playback, float* out, int32_t frames, float gain);

  int32_t outputFrequency_;
  int32_t masterVolume_ = 100;
  uint32_t nextChannel_ = 1;
  uint64_t playCounter_ = 0;
  std::vector<TSample*> samples_;  // index = handle - 1; freed samples leave a hole
};

// The library-style interface over the default audio device and one process-wide mixer.
uint32_t GetVersion();
TError ErrorGetCode();
// device -1 is the default device; the window handle is not needed on this platform.
bool Init(int32_t device, int32_t frequency, int32_t flags, void* window);
bool Start();
bool Stop();  // pauses the output and ends every playback
bool Free();
bool SetVolume(int32_t volume);  // 0 ... 100; kept even before Init
int32_t GetVolume();
// Decodes the whole file into memory; 0 on failure (see ErrorGetCode).
uint32_t SampleLoad(const std::string& path, int32_t maxPlaybacks, uint32_t flags);
bool SampleFree(uint32_t sample);
bool SampleGetInfo(uint32_t sample, TSampleInfo& info);
bool SampleSetInfo(uint32_t sample, const TSampleInfo& info);
// A new playback from the start; frequency and volume -1 take the sample's defaults. loop makes this
// playback loop whatever the sample's flags say.
uint32_t SamplePlayEx(uint32_t sample, int32_t frequency, int32_t volume, bool loop);
bool ChannelStop(uint32_t channel);
bool ChannelIsActive(uint32_t channel);
int32_t ChannelGetFrequency(uint32_t channel);
int32_t ChannelGetVolume(uint32_t channel);
bool ChannelSetVolume(uint32_t channel, int32_t volume);  // 0 ... 100

}  // namespace platform::audio
