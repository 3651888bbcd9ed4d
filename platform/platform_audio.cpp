/*
 * Decodes sound files with libsndfile into float frames held in memory and mixes them in TMixer,
 * whose Mix the SDL audio callback calls on the audio thread. Each sample owns a fixed set of
 * playback slots. A handle is the sample's index in samples_ plus one, and a channel is a number
 * given to a playback when it starts and cleared to 0 when it ends. The free functions keep one
 * process-wide player and a last-error code, and lock the device while they read or change the
 * mixer. Init must succeed before any sample or channel call.
 */
#include "platform/platform_audio.h"

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace platform::audio {
namespace {

// Longest sample kept in memory: about six minutes at 44100 Hz; longer files are cut there.
constexpr int64_t kMaxFrames = int64_t(1) << 24;
constexpr int32_t kMinFrequency = 100;
constexpr int32_t kMaxFrequency = 200000;
constexpr int kDeviceFrames = 512;

}  // namespace

// --- decoding ---

bool DecodeFile(const std::string& path, TSampleData& data, TError& error) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    // sf_error with a null handle reports the failure of the last open. A system error means the
    // file could not be opened, and anything else counts as a format the library cannot read.
    error = sf_error(nullptr) == SF_ERR_SYSTEM ? TError::FileOpen : TError::FileFormat;
    return false;
  }
  if (info.channels < 1 || info.samplerate < 1) {
    sf_close(file);
    error = TError::FileFormat;
    return false;
  }
  // Only the first two channels are kept; the header's frame count is a hint, not trusted.
  const int channels = info.channels;
  data.Channels = std::min(channels, 2);
  data.Frequency = info.samplerate;
  data.Frames.clear();
  // The header's count is clamped to 0 ... kMaxFrames before reserving, so a negative or huge
  // value cannot ask for too much. The loop below still stops at what the file really holds.
  data.Frames.reserve(static_cast<size_t>(std::clamp<sf_count_t>(info.frames, 0, kMaxFrames)) * data.Channels);
  constexpr sf_count_t kChunk = 4096;
  // libsndfile reads whole interleaved frames, so the chunk has room for every channel of the
  // file. Only the first Channels of each frame are copied: a 6-channel file keeps channels 0 and
  // 1.
  std::vector<float> chunk(static_cast<size_t>(kChunk) * channels);
  int64_t total = 0;
  while (total < kMaxFrames) {
    // Each read is capped so that total never passes kMaxFrames, and a read of 0 or an error ends
    // the loop.
    sf_count_t read = sf_readf_float(file, chunk.data(), std::min<sf_count_t>(kChunk, kMaxFrames - total));
    if (read <= 0) break;
    for (sf_count_t frame = 0; frame < read; ++frame) {
      for (int c = 0; c < data.Channels; ++c) data.Frames.push_back(chunk[frame * channels + c]);
    }
    total += read;
  }
  sf_close(file);
  // A file that yields no frames still succeeds, as an empty sample.
  error = TError::None;
  return true;
}

// --- mixer ---

TMixer::TMixer(int32_t outputFrequency) : outputFrequency_(outputFrequency) {}

TMixer::~TMixer() { RemoveAll(); }

uint32_t TMixer::AddSample(TSampleData data, int32_t maxPlaybacks, uint32_t flags) {
  auto* sample = new TSample();
  sample->Info.Frequency = data.Frequency;
  sample->Info.Flags = flags;
  // Length counts bytes of float data over all kept channels and saturates at UINT32_MAX.
  sample->Info.Length = static_cast<uint32_t>(
      std::min<size_t>(data.Frames.size() * sizeof(float), UINT32_MAX));
  // At least one slot is made, so Play can always start from Playbacks.front().
  sample->Info.MaxPlaybacks = std::max(1, maxPlaybacks);
  sample->Data = std::move(data);
  sample->Playbacks.resize(sample->Info.MaxPlaybacks);
  samples_.push_back(sample);
  // The handle is the new size, that is index + 1, so 0 never names a sample. New samples are
  // always appended and freed ones leave holes, so no handle is given out twice.
  return static_cast<uint32_t>(samples_.size());
}

TMixer::TSample* TMixer::Find(uint32_t handle) {
  // 0 and handles past the end give nullptr, and so do freed handles, whose entries are null.
  return handle == 0 || handle > samples_.size() ? nullptr : samples_[handle - 1];
}

const TMixer::TSample* TMixer::Find(uint32_t handle) const {
  return handle == 0 || handle > samples_.size() ? nullptr : samples_[handle - 1];
}

bool TMixer::RemoveSample(uint32_t handle) {
  TSample* sample = Find(handle);
  if (sample == nullptr) return false;
  delete sample;
  // The entry stays as a null hole so later handles keep their indices. Any running playbacks of
  // the sample are deleted with it.
  samples_[handle - 1] = nullptr;
  return true;
}

void TMixer::RemoveAll() {
  // samples_ keeps its length, so handles given out earlier are not handed out again.
  for (TSample*& sample : samples_) {
    delete sample;
    sample = nullptr;
  }
}

bool TMixer::GetInfo(uint32_t handle, TSampleInfo& info) const {
  const TSample* sample = Find(handle);
  if (sample == nullptr) return false;
  info = sample->Info;
  return true;
}

bool TMixer::SetInfo(uint32_t handle, const TSampleInfo& info) {
  TSample* sample = Find(handle);
  if (sample == nullptr) return false;
  // Length and the number of playbacks belong to the loaded data and stay as they are.
  TSampleInfo& kept = sample->Info;
  // Values are clamped as they are stored: a frequency of 50 becomes 100 and a volume of 150
  // becomes 100. Running playbacks keep the step and gain they started with.
  kept.Frequency = std::clamp(info.Frequency, kMinFrequency, kMaxFrequency);
  kept.Volume = std::clamp(info.Volume, 0, 100);
  kept.Pan = std::clamp(info.Pan, -100, 100);
  kept.Flags = info.Flags;
  kept.Mode3D = info.Mode3D;
  kept.MinDistance = info.MinDistance;
  kept.MaxDistance = info.MaxDistance;
  return true;
}

uint32_t TMixer::Play(uint32_t handle, int32_t frequency, int32_t volume, bool loop) {
  TSample* sample = Find(handle);
  if (sample == nullptr) return 0;
  // A free slot (Channel 0) is taken at once. Otherwise the busy slot with the smallest Started
  // wins: slots started at 5, 2 and 7 give the one started at 2.
  TPlayback* slot = &sample->Playbacks.front();
  for (TPlayback& playback : sample->Playbacks) {
    if (playback.Channel == 0) {
      slot = &playback;
      break;
    }
    if (playback.Started < slot->Started) slot = &playback;
  }
  // After UINT32_MAX the channel number wraps to 0, which is skipped so that 0 keeps meaning free
  // or failed.
  if (nextChannel_ == 0) nextChannel_ = 1;
  slot->Channel = nextChannel_++;
  slot->Started = ++playCounter_;
  slot->Position = 0.0;
  // A negative frequency or volume takes the sample's default, and either value is clamped. Step
  // is source frames per output frame, so 22050 Hz at a 44100 Hz output gives 0.5.
  slot->Frequency = std::clamp(frequency < 0 ? sample->Info.Frequency : frequency, kMinFrequency, kMaxFrequency);
  slot->Step = static_cast<double>(slot->Frequency) / outputFrequency_;
  slot->Gain = static_cast<float>(std::clamp(volume < 0 ? sample->Info.Volume : volume, 0, 100)) / 100.0f;
  slot->Loop = loop;
  return slot->Channel;
}

TMixer::TPlayback* TMixer::FindPlayback(uint32_t channel) {
  // Reuses the const lookup and casts the result back, the playback itself not being const.
  return const_cast<TPlayback*>(static_cast<const TMixer*>(this)->FindPlayback(channel));
}

const TMixer::TPlayback* TMixer::FindPlayback(uint32_t channel) const {
  if (channel == 0) return nullptr;
  // Every slot of every sample is searched. A channel that has ended, or whose slot was taken over
  // by a newer Play, is not found.
  for (const TSample* sample : samples_) {
    if (sample == nullptr) continue;
    for (const TPlayback& playback : sample->Playbacks) {
      if (playback.Channel == channel) return &playback;
    }
  }
  return nullptr;
}

bool TMixer::Stop(uint32_t channel) {
  TPlayback* playback = FindPlayback(channel);
  if (playback == nullptr) return false;
  // Channel 0 frees the slot, and the next Play overwrites its other fields.
  playback->Channel = 0;
  return true;
}

void TMixer::StopAll() {
  for (TSample* sample : samples_) {
    if (sample == nullptr) continue;
    for (TPlayback& playback : sample->Playbacks) playback.Channel = 0;
  }
}

bool TMixer::IsPlaying(uint32_t channel) const { return FindPlayback(channel) != nullptr; }

int32_t TMixer::ChannelFrequency(uint32_t channel) const {
  const TPlayback* playback = FindPlayback(channel);
  return playback != nullptr ? playback->Frequency : 0;
}

int32_t TMixer::ChannelVolume(uint32_t channel) const {
  const TPlayback* playback = FindPlayback(channel);
  // Gain is turned back into 0 ... 100 by rounding: 0.5 gives 50.
  return playback != nullptr ? static_cast<int32_t>(std::lrint(playback->Gain * 100.0f)) : 0;
}

bool TMixer::SetChannelVolume(uint32_t channel, int32_t volume) {
  TPlayback* playback = FindPlayback(channel);
  if (playback == nullptr) return false;
  playback->Gain = static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f;
  return true;
}

int32_t TMixer::ActivePlaybacks() const {
  int32_t active = 0;
  for (const TSample* sample : samples_) {
    if (sample == nullptr) continue;
    for (const TPlayback& playback : sample->Playbacks) active += playback.Channel != 0;
  }
  return active;
}

void TMixer::Mix(float* out, int32_t frames) {
  // Every playback adds into the buffer, so it is cleared first, and the master volume is folded
  // into each playback's gain.
  std::fill(out, out + 2 * frames, 0.0f);
  const float master = static_cast<float>(masterVolume_) / 100.0f;
  for (TSample* sample : samples_) {
    if (sample == nullptr) continue;
    for (TPlayback& playback : sample->Playbacks) {
      if (playback.Channel != 0) MixPlayback(*sample, playback, out, frames, master * playback.Gain);
    }
  }
  // Clamping only the final sum keeps values outside -1 ... 1 from reaching the device when loud
  // playbacks overlap.
  for (int32_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// Linear interpolation between neighbouring frames; the position advances by the playback's
// frequency over the output frequency per output frame.
void TMixer::MixPlayback(const TSample& sample, TPlayback& playback, float* out, int32_t frames, float gain) {
  const float* data = sample.Data.Frames.data();
  const int channels = sample.Data.Channels;
  const int64_t count = sample.Data.FrameCount();
  // The flag is read on every mix, so a SetInfo that changes it takes effect on running playbacks.
  const bool loop = playback.Loop || (sample.Info.Flags & kSampleLoop) != 0;
  double position = playback.Position;
  for (int32_t i = 0; i < frames; ++i) {
    // Past the end, a playback that does not loop ends and frees its slot, and an empty sample
    // ends even when looping. fmod wraps a looping position: with 1000 frames, 1000.5 becomes 0.5.
    if (position >= static_cast<double>(count)) {
      if (!loop || count == 0) {
        playback.Channel = 0;
        return;
      }
      position = std::fmod(position, static_cast<double>(count));
    }
    const int64_t first = static_cast<int64_t>(position);
    int64_t second = first + 1;
    // For the last frame the neighbour is frame 0 when looping and the frame itself otherwise, so
    // the read stays inside the data.
    if (second >= count) second = loop ? 0 : first;
    const float frac = static_cast<float>(position - static_cast<double>(first));
    const float* a = data + first * channels;
    const float* b = data + second * channels;
    const float left = a[0] + (b[0] - a[0]) * frac;
    // Mono data feeds the same value to both outputs.
    const float right = channels == 1 ? left : a[1] + (b[1] - a[1]) * frac;
    out[2 * i] += left * gain;
    out[2 * i + 1] += right * gain;
    position += playback.Step;
  }
  // The position is stored only when the playback is still running after this block.
  playback.Position = position;
}

// --- the device and the process-wide player ---

namespace {

// Device and mixer are set together by Init and cleared together by Free, and Ready looks only at
// Mixer.
struct TPlayer {
  SDL_AudioDeviceID Device = 0;
  std::unique_ptr<TMixer> Mixer;
};

TPlayer g_player;
// The volume outlives the player, so a volume set before Init, or between Free and Init, reaches
// the next mixer.
int32_t g_volume = 100;
// Holds the outcome of the last call that sets it; ChannelIsActive and the channel getters leave
// it as it was when the player is ready.
TError g_error = TError::None;

// Holds the audio callback off while the main thread changes the mixer.
class TDeviceLock {
 public:
  TDeviceLock() { SDL_LockAudioDevice(g_player.Device); }
  ~TDeviceLock() { SDL_UnlockAudioDevice(g_player.Device); }
  TDeviceLock(const TDeviceLock&) = delete;
  TDeviceLock& operator=(const TDeviceLock&) = delete;
};

// The stream is float stereo, so its byte length divided by two floats gives the frame count: 4096
// bytes is 512 frames.
void SDLCALL AudioCallback(void* userdata, Uint8* stream, int length) {
  auto* mixer = static_cast<TMixer*>(userdata);
  mixer->Mix(reinterpret_cast<float*>(stream), length / static_cast<int>(2 * sizeof(float)));
}

bool Ready() {
  if (g_player.Mixer) return true;
  g_error = TError::NotInitialized;
  return false;
}

bool Succeeded(bool ok) {
  // Any false from the mixer is reported as BadHandle.
  g_error = ok ? TError::None : TError::BadHandle;
  return ok;
}

}  // namespace

uint32_t GetVersion() { return kVersion; }

TError ErrorGetCode() { return g_error; }

bool Init(int32_t device, int32_t frequency, int32_t flags, void* window) {
  (void)device;  // only the default device is offered
  (void)flags;   // 3D positioning is not supported; sounds play unpositioned
  (void)window;
  if (g_player.Mixer) {
    g_error = TError::AlreadyInitialized;
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    g_error = TError::NoDevice;
    return false;
  }
  // A frequency of 0 or less picks 44100 Hz.
  auto mixer = std::make_unique<TMixer>(frequency > 0 ? frequency : 44100);
  mixer->SetMasterVolume(g_volume);
  SDL_AudioSpec want{};
  want.freq = mixer->OutputFrequency();
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kDeviceFrames;
  want.callback = AudioCallback;
  // The callback gets the mixer's address, which moving the unique_ptr into g_player leaves
  // unchanged.
  want.userdata = mixer.get();
  // With no changes allowed, SDL converts to the float stereo format that was asked for. The
  // device opens paused and stays silent until Start.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (id == 0) {
    // Undoes the subsystem start, so a failed Init leaves SDL audio as it found it.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_error = TError::NoDevice;
    return false;
  }
  g_player.Device = id;
  g_player.Mixer = std::move(mixer);
  g_error = TError::None;
  return true;
}

bool Start() {
  if (!Ready()) return false;
  SDL_PauseAudioDevice(g_player.Device, 0);
  return Succeeded(true);
}

bool Stop() {
  if (!Ready()) return false;
  // The lock waits for a running callback to finish before the playbacks are cleared.
  SDL_PauseAudioDevice(g_player.Device, 1);
  TDeviceLock lock;
  g_player.Mixer->StopAll();
  return Succeeded(true);
}

bool Free() {
  if (!Ready()) return false;
  // Once the device is closed the callback no longer runs, so the mixer is destroyed without the
  // lock.
  SDL_CloseAudioDevice(g_player.Device);
  g_player.Device = 0;
  g_player.Mixer.reset();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return Succeeded(true);
}

bool SetVolume(int32_t volume) {
  // The volume is stored before the Ready check, so it is kept even when this call fails with
  // NotInitialized.
  g_volume = std::clamp(volume, 0, 100);
  if (!Ready()) return false;
  TDeviceLock lock;
  g_player.Mixer->SetMasterVolume(g_volume);
  return Succeeded(true);
}

int32_t GetVolume() { return g_volume; }

uint32_t SampleLoad(const std::string& path, int32_t maxPlaybacks, uint32_t flags) {
  if (!Ready()) return 0;
  TSampleData data;
  // Decoding runs outside the lock, so a long file does not hold up the callback. DecodeFile sets
  // g_error on success as well as on failure.
  if (!DecodeFile(path, data, g_error)) return 0;
  TDeviceLock lock;
  // AddSample cannot fail, so the handle returned here is never 0, and g_error stays None.
  return g_player.Mixer->AddSample(std::move(data), maxPlaybacks, flags);
}

bool SampleFree(uint32_t sample) {
  if (!Ready()) return false;
  TDeviceLock lock;
  return Succeeded(g_player.Mixer->RemoveSample(sample));
}

bool SampleGetInfo(uint32_t sample, TSampleInfo& info) {
  if (!Ready()) return false;
  TDeviceLock lock;
  return Succeeded(g_player.Mixer->GetInfo(sample, info));
}

bool SampleSetInfo(uint32_t sample, const TSampleInfo& info) {
  if (!Ready()) return false;
  TDeviceLock lock;
  return Succeeded(g_player.Mixer->SetInfo(sample, info));
}

uint32_t SamplePlayEx(uint32_t sample, int32_t frequency, int32_t volume, bool loop) {
  if (!Ready()) return 0;
  TDeviceLock lock;
  uint32_t channel = g_player.Mixer->Play(sample, frequency, volume, loop);
  // A 0 channel, from an unknown or freed sample, sets BadHandle.
  Succeeded(channel != 0);
  return channel;
}

bool ChannelStop(uint32_t channel) {
  if (!Ready()) return false;
  TDeviceLock lock;
  return Succeeded(g_player.Mixer->Stop(channel));
}

bool ChannelIsActive(uint32_t channel) {
  if (!Ready()) return false;
  TDeviceLock lock;
  // An unknown channel reads as not active and does not touch g_error.
  return g_player.Mixer->IsPlaying(channel);
}

int32_t ChannelGetFrequency(uint32_t channel) {
  if (!Ready()) return 0;
  TDeviceLock lock;
  return g_player.Mixer->ChannelFrequency(channel);
}

int32_t ChannelGetVolume(uint32_t channel) {
  if (!Ready()) return 0;
  TDeviceLock lock;
  return g_player.Mixer->ChannelVolume(channel);
}

bool ChannelSetVolume(uint32_t channel, int32_t volume) {
  if (!Ready()) return false;
  TDeviceLock lock;
  return Succeeded(g_player.Mixer->SetChannelVolume(channel, volume));
}

}  // namespace platform::audio
