// Prints the mixer's cost for 32 simultaneous playbacks as a share of real time.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/platform_audio.h"

namespace audio = platform::audio;

int main() {
  constexpr int32_t kOutputFrequency = 44100;
  constexpr int kPlaybacks = 32;
  constexpr int kBlockFrames = 512;  // one audio callback
  constexpr double kAudioSeconds = 20.0;

  audio::TSampleData tone;
  tone.Channels = 2;
  tone.Frequency = kOutputFrequency;
  // Two channels at the output rate, so twice that many values make one second of tone.
  tone.Frames.resize(2 * kOutputFrequency);
  for (size_t i = 0; i < tone.Frames.size(); ++i) tone.Frames[i] = 0.2f * std::sin(0.01f * static_cast<float>(i));

  audio::TMixer mixer(kOutputFrequency);
  const uint32_t sample = mixer.AddSample(std::move(tone), kPlaybacks, audio::kSampleStandard);
  // Every playback at its own rate, from half to one and a half times the output rate, all looping.
  for (int i = 0; i < kPlaybacks; ++i) {
    // Integer division gives rates 22050 + i*44100/32, from 22050 for i = 0 up to 64771 for i =
    // 31.
    mixer.Play(sample, kOutputFrequency / 2 + i * kOutputFrequency / kPlaybacks, 50, true);
  }

  std::vector<float> block(2 * kBlockFrames);
  // 20 s * 44100 / 512 truncates to 1722 whole callbacks.
  const int blocks = static_cast<int>(kAudioSeconds * kOutputFrequency / kBlockFrames);
  float checksum = 0.0f;
  const auto start = std::chrono::steady_clock::now();
  for (int b = 0; b < blocks; ++b) {
    mixer.Mix(block.data(), kBlockFrames);
    // Reading each mixed block and printing the sum at the end keeps the mixing's result in use.
    checksum += block[0];
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  // Recomputed from the whole blocks actually mixed: 1722 * 512 / 44100 is about 19.99 s, not the
  // nominal 20.
  const double audioSeconds = static_cast<double>(blocks) * kBlockFrames / kOutputFrequency;
  // Below 1 the mixer keeps up with playback; 0.2 s spent on 19.99 s of audio prints 1.0 %.
  const double share = spent.count() / audioSeconds;

  std::printf("Mixer: %d playbacks (%d still playing), %.1f s of %d Hz stereo audio in %.3f s\n", kPlaybacks,
              mixer.ActivePlaybacks(), audioSeconds, kOutputFrequency, spent.count());
  std::printf("Mixer cost: %.3f %% of real time (%.1f us per %d-frame callback of %.1f ms)\n", share * 100.0,
              spent.count() / blocks * 1e6, kBlockFrames, 1000.0 * kBlockFrames / kOutputFrequency);
  std::printf("(checksum %.3f)\n", checksum);
  return 0;
}
