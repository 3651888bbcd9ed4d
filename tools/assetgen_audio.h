// Sound synthesis of the asset generator: oscillators, filters, envelopes and the writers for
// the three sound file types the game reads (wav, mp3, ogg).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

constexpr int kSampleRate = 44100;

using Samples = std::vector<float>;

// Deterministic white noise in [-1, 1).
class NoiseSource {
 public:
  explicit NoiseSource(uint32_t seed) : state_(seed ? seed : 1) {}
  float Next();
  float Uniform(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }

 private:
  uint32_t state_;
};

// Band-limited sawtooth (polyBLEP); phase in cycles.
float Saw(double phase, double increment);
float Triangle(double phase);

// Chamberlin state-variable filter.
class Filter {
 public:
  void Set(double cutoff_hz, double resonance);
  float LowPass(float in);
  float HighPass(float in);
  float BandPass(float in);

 private:
  void Step(float in);
  float f_ = 0.1f, q_ = 1.0f;
  float low_ = 0, band_ = 0, high_ = 0;
};

// Exponential decay to 1/e in `tau` seconds after a linear attack of `attack` seconds.
float Envelope(double t, double attack, double tau);

double NoteHz(int midi_note);

// Scales `samples` so that the loudest sample reaches `peak` (below full scale: no clipping).
void Normalize(Samples& samples, float peak);

enum class SoundType { Wav, Mp3, Ogg };

// Writes interleaved `samples` of `channels` channels as the sound `resource` ("sounds\pickup").
void WriteSound(const std::filesystem::path& run_dir, const std::string& resource, const Samples& samples,
                int channels, SoundType type);

}  // namespace assetgen
