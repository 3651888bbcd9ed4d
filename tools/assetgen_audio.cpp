/*
 * Makes sound files: a xorshift noise source, polyBLEP sawtooth and triangle oscillators, a
 * state-variable filter, an attack/decay envelope and peak normalization produce float samples in
 * memory, and WriteSound hands them to libsndfile as wav, mp3 or ogg. Samples are clamped and
 * rounded to 16-bit integers before encoding. For Ogg, the closed file is read back and every page
 * gets a fixed serial and a fresh checksum, so repeated runs give identical bytes.
 */
#include "assetgen_audio.h"

#include "assetgen_image.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace assetgen {

namespace {

// The Ogg page checksum: a CRC-32 over polynomial 0x04c11db7, most significant bit first, starting
// at zero with no final inversion. The table is built on the first call.
uint32_t OggCrc(const unsigned char* data, size_t length) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      table[i] = r;
    }
    ready = true;
  }
  uint32_t crc = 0;
  for (size_t i = 0; i < length; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
  return crc;
}

// libsndfile gives each Ogg stream a serial number from the clock; a fixed one (and the page
// checksums that cover it) keeps the file the same on every run.
void FixOggSerial(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const uint32_t serial = 0x4b41524fu;
  size_t pos = 0;
  // A page header is 27 bytes; byte 26 counts the lacing values that follow, and their sum is the
  // body length. Example: lacing values 255 and 10 give 27 + 2 + 265 = 294 bytes.
  while (pos + 27 <= bytes.size()) {
    if (bytes[pos] != 'O' || bytes[pos + 1] != 'g' || bytes[pos + 2] != 'g' || bytes[pos + 3] != 'S')
      throw std::runtime_error("unexpected Ogg layout in " + path.string());
    const size_t segments = bytes[pos + 26];
    if (pos + 27 + segments > bytes.size()) break;
    size_t body = 0;
    for (size_t s = 0; s < segments; ++s) body += bytes[pos + 27 + s];
    const size_t page = 27 + segments + body;
    if (pos + page > bytes.size()) throw std::runtime_error("truncated Ogg page in " + path.string());
    // The serial goes in little-endian at offset 14. The checksum at offset 22 is zeroed first,
    // because it is computed over the page with that field zero.
    for (int b = 0; b < 4; ++b) bytes[pos + 14 + b] = (serial >> (8 * b)) & 0xff;
    for (int b = 0; b < 4; ++b) bytes[pos + 22 + b] = 0;
    const uint32_t crc = OggCrc(&bytes[pos], page);
    for (int b = 0; b < 4; ++b) bytes[pos + 22 + b] = (crc >> (8 * b)) & 0xff;
    pos += page;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

// The state cannot reach zero from a nonzero seed, which is why the constructor turns seed 0 into
// 1. Dividing by 2^31 and subtracting 1 maps 0..2^32−1 onto [-1, 1).
float NoiseSource::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(state_ / 2147483648.0 - 1.0);
}

namespace {
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}
}  // namespace

float Saw(double phase, double increment) {
  const double t = phase - std::floor(phase);
  return static_cast<float>(2.0 * t - 1.0 - PolyBlep(t, increment));
}

float Triangle(double phase) {
  const double t = phase - std::floor(phase);
  return static_cast<float>(4.0 * std::abs(t - 0.5) - 1.0);
}

void Filter::Set(double cutoff_hz, double resonance) {
  // The cutoff is capped at 44100 / 6.5 ≈ 6785 Hz. q is the damping: resonance 2 gives 0.5, and
  // any resonance below 0.5 is held at 2.
  f_ = static_cast<float>(2.0 * std::sin(M_PI * std::min(cutoff_hz, kSampleRate / 6.5) / kSampleRate));
  q_ = static_cast<float>(1.0 / std::max(0.5, resonance));
}

// Each LowPass, HighPass or BandPass call advances the state by one sample, so one instance gives
// one output per input.
void Filter::Step(float in) {
  low_ += f_ * band_;
  high_ = in - low_ - q_ * band_;
  band_ += f_ * high_;
}

float Filter::LowPass(float in) {
  Step(in);
  return low_;
}

float Filter::HighPass(float in) {
  Step(in);
  return high_;
}

float Filter::BandPass(float in) {
  Step(in);
  return band_;
}

float Envelope(double t, double attack, double tau) {
  if (t < 0) return 0.0f;
  if (t < attack) return static_cast<float>(t / attack);
  return static_cast<float>(std::exp(-(t - attack) / tau));
}

// Example: note 69 gives 440 Hz and note 60 gives about 261.6 Hz.
double NoteHz(int midi_note) { return 440.0 * std::pow(2.0, (midi_note - 69) / 12.0); }

void Normalize(Samples& samples, float peak) {
  float loudest = 0.0f;
  for (float s : samples) loudest = std::max(loudest, std::abs(s));
  if (loudest <= 0.0f) return;
  const float gain = peak / loudest;
  for (float& s : samples) s *= gain;
}

void WriteSound(const std::filesystem::path& run_dir, const std::string& resource, const Samples& samples,
                int channels, SoundType type) {
  const char* extension = type == SoundType::Wav ? "wav" : type == SoundType::Mp3 ? "mp3" : "ogg";
  const std::filesystem::path path = ResourcePath(run_dir, resource, extension);
  std::filesystem::create_directories(path.parent_path());
  RemoveOtherTypes(run_dir, resource, {"wav", "mp3", "ogg"}, extension);
  SF_INFO info{};
  info.samplerate = kSampleRate;
  info.channels = channels;
  info.format = type == SoundType::Wav   ? SF_FORMAT_WAV | SF_FORMAT_PCM_16
                : type == SoundType::Mp3 ? SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III
                                         : SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) throw std::runtime_error("cannot write " + path.string() + ": " + sf_strerror(nullptr));
  if (type == SoundType::Ogg) {
    double quality = 0.5;
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  }
  // Whole-sample 16-bit values, rounded here so that every encoder sees the same input.
  std::vector<short> pcm(samples.size());
  // Example: 0.5 × 32767 = 16383.5, which rounds to 16384.
  for (size_t i = 0; i < samples.size(); ++i)
    pcm[i] = static_cast<short>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
  // Integer division drops a trailing partial frame.
  const sf_count_t frames = static_cast<sf_count_t>(pcm.size() / channels);
  if (sf_writef_short(file, pcm.data(), frames) != frames) {
    sf_close(file);
    throw std::runtime_error("short write to " + path.string());
  }
  sf_close(file);
  // Runs only after sf_close, once the file is complete.
  if (type == SoundType::Ogg) FixOggSerial(path);
}

}  // namespace assetgen
