#pragma once
// Test support: small sound files written with libsndfile.
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

namespace karom_test {

// A sine tone of the given length at half amplitude; the format follows the extension: wav (16-bit
// PCM), ogg (Vorbis) or mp3. Returns false when the file could not be written.
inline bool WriteTone(const std::string& path, int sampleRate, double seconds, int channels = 1,
                      double toneHz = 440.0) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  const std::string extension = path.size() > 4 ? path.substr(path.size() - 4) : "";
  info.format = extension == ".ogg"   ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS)
                : extension == ".mp3" ? (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III)
                                      : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  const auto frames = static_cast<sf_count_t>(sampleRate * seconds);
  std::vector<float> data(static_cast<size_t>(frames) * channels);
  for (sf_count_t i = 0; i < frames; ++i) {
    const float value = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * toneHz * i / sampleRate));
    for (int c = 0; c < channels; ++c) data[i * channels + c] = value;
  }
  const bool written = sf_writef_float(file, data.data(), frames) == frames;
  sf_close(file);
  return written;
}

}  // namespace karom_test
