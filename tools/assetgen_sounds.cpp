// The game's short sounds and the sound list "sounds\sounds.txt".
#include "assetgen.h"
#include "assetgen_audio.h"
#include "assetgen_image.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <string>

namespace assetgen {

namespace {

constexpr float kPeak = 0.85f;  // about -1.4 dBFS: loud, never clipped

// The voice is called once per sample, in time order from t = 0. The sounds whose lambdas keep
// phase, filter or noise state by reference rely on this. The length is truncated to whole
// samples.
Samples Render(double seconds, const std::function<float(double t)>& voice) {
  Samples out(static_cast<size_t>(seconds * kSampleRate));
  for (size_t i = 0; i < out.size(); ++i) out[i] = voice(static_cast<double>(i) / kSampleRate);
  return out;
}

// Short fade at the end so that no sound stops on a step.
void FadeTail(Samples& s, double seconds = 0.01) {
  // The last n samples are scaled by the ramp i/n, which reaches 0 on the final sample. n is
  // capped at the size, so a shorter sound fades over its whole length and an empty one is left
  // alone.
  const size_t n = std::min(s.size(), static_cast<size_t>(seconds * kSampleRate));
  for (size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / n;
}

Samples MenuMove() {
  return Render(0.07, [](double t) {
    return Envelope(t, 0.002, 0.018) * (0.7f * std::sin(2 * M_PI * 1320 * t) + 0.3f * std::sin(2 * M_PI * 2640 * t));
  });
}

Samples MenuSelect() {
  return Render(0.28, [](double t) {
    float v = 0;
    const double starts[] = {0.0, 0.07};
    const double notes[] = {NoteHz(81), NoteHz(88)};
    for (int k = 0; k < 2; ++k) {
      const double u = t - starts[k];
      // Before its start a note adds nothing, so Envelope is never called with a negative time.
      if (u < 0) continue;
      v += Envelope(u, 0.003, 0.06) * (Triangle(notes[k] * u) * 0.6f + std::sin(2 * M_PI * notes[k] * 2 * u) * 0.25f);
    }
    return v;
  });
}

Samples MenuOpen() {
  NoiseSource noise(11);
  Filter filter;
  double phase = 0;
  return Render(0.36, [&](double t) {
    // The band sweeps from 400 to 5400 Hz across the sound, while the tone rises from 300 to 1000
    // Hz.
    filter.Set(400 + 5000 * t / 0.36, 3.0);
    const float whoosh = filter.BandPass(noise.Next()) * Envelope(t, 0.15, 0.06) * 0.6f;
    // The phase is summed per sample because the frequency moves. sin(2π f t) with a changing f
    // would rise faster than f itself.
    phase += (300 + 700 * t / 0.36) / kSampleRate;
    return whoosh + std::sin(2 * M_PI * phase) * Envelope(t, 0.05, 0.1) * 0.4f;
  });
}

Samples WallImpact() {
  NoiseSource noise(21);
  Filter click;
  click.Set(3000, 1.0);
  double phase = 0;
  return Render(0.16, [&](double t) {
    // The pitch drops from 620 Hz towards 380 Hz with a 20 ms time constant, under a band-passed
    // click a few milliseconds long.
    phase += (380 + 240 * std::exp(-t / 0.02)) / kSampleRate;
    const float tone = std::sin(2 * M_PI * phase) * Envelope(t, 0.001, 0.03);
    const float tick = click.BandPass(noise.Next()) * Envelope(t, 0.0005, 0.004);
    return tone * 0.8f + tick * 0.9f;
  });
}

Samples PaddleImpact() {
  NoiseSource noise(22);
  Filter click;
  click.Set(1800, 0.8);
  double phase = 0;
  return Render(0.24, [&](double t) {
    // Lower and longer than the wall sound: 400 Hz falling to 220 Hz, plus a fixed 90 Hz thump.
    phase += (220 + 180 * std::exp(-t / 0.03)) / kSampleRate;
    const float body = (Triangle(phase) * 0.6f + std::sin(4 * M_PI * phase) * 0.3f) * Envelope(t, 0.001, 0.06);
    const float thump = std::sin(2 * M_PI * 90 * t) * Envelope(t, 0.001, 0.04);
    const float tick = click.BandPass(noise.Next()) * Envelope(t, 0.0005, 0.006);
    return body + thump * 0.6f + tick * 0.8f;
  });
}

// A bright rising arpeggio.
Samples Pickup() {
  const int notes[] = {84, 88, 91, 96};
  return Render(0.55, [&](double t) {
    float v = 0;
    for (int k = 0; k < 4; ++k) {
      // Notes 84, 88, 91 and 96 enter 55 ms apart. Each has a 6 Hz vibrato of ±0.4 % and a
      // slightly sharp third partial (3.01).
      const double u = t - 0.055 * k;
      if (u < 0) continue;
      const double f = NoteHz(notes[k]) * (1.0 + 0.004 * std::sin(2 * M_PI * 6 * u));
      v += Envelope(u, 0.002, 0.12) * (std::sin(2 * M_PI * f * u) * 0.5f + std::sin(2 * M_PI * f * 3.01 * u) * 0.12f);
    }
    return v;
  });
}

// A shimmering upward sweep with sparkles.
Samples PowerUpAppears() {
  NoiseSource noise(33);
  double carrier = 0, modulator = 0;
  Samples out = Render(0.75, [&](double t) {
    // 400 Hz times 4 to the power t/0.75 climbs two octaves, reaching 1600 Hz at the end.
    // Meanwhile the modulation depth falls linearly from 2 to 0.
    const double f = 400 * std::pow(4.0, t / 0.75);
    modulator += f * 1.5 / kSampleRate;
    carrier += f / kSampleRate;
    const float fm = std::sin(2 * M_PI * carrier + 2.0 * std::sin(2 * M_PI * modulator) * (1 - t / 0.75));
    const float tremolo = 0.7f + 0.3f * std::sin(2 * M_PI * 14 * t);
    return fm * tremolo * Envelope(t, 0.08, 0.25) * 0.5f;
  });
  // Nine pings are added after rendering, each running from its start to the buffer's end. noise
  // is used only here.
  for (int k = 0; k < 9; ++k) {
    const double start = noise.Uniform(0.05f, 0.6f);
    const double f = noise.Uniform(2500, 5000);
    for (size_t i = static_cast<size_t>(start * kSampleRate); i < out.size(); ++i) {
      const double u = static_cast<double>(i) / kSampleRate - start;
      out[i] += std::sin(2 * M_PI * f * u) * Envelope(u, 0.001, 0.03) * 0.18f;
    }
  }
  return out;
}

// Glassy bell of inharmonic partials: the crystal that grows.
Samples CrystalGrow() {
  const double ratios[] = {1.0, 2.76, 5.40, 8.93};
  const float levels[] = {0.5f, 0.3f, 0.15f, 0.08f};
  return Render(0.8, [&](double t) {
    // The base rises by 6 % over the first 0.3 s, then holds. Higher partials get a shorter second
    // Envelope argument: 0.25 for the first, down to about 0.089 for the fourth.
    const double base = 1046.5 * (1.0 + 0.06 * std::min(t / 0.3, 1.0));
    float v = 0;
    for (int k = 0; k < 4; ++k)
      v += levels[k] * std::sin(2 * M_PI * base * ratios[k] * t) * Envelope(t, 0.03, 0.25 / (1 + k * 0.6));
    return v;
  });
}

// Glass shattering: a noise crack and a shower of high pings.
Samples CrystalShatter() {
  NoiseSource noise(44);
  Filter crack;
  crack.Set(4500, 0.9);
  Samples out = Render(0.75, [&](double t) {
    return crack.HighPass(noise.Next()) * Envelope(t, 0.001, 0.05) * 0.7f;
  });
  for (int k = 0; k < 24; ++k) {
    // The product of two draws crowds the ping starts towards the beginning of the sound.
    const double start = noise.Uniform(0.0f, 0.35f) * noise.Uniform(0.2f, 1.0f);
    const double f = noise.Uniform(2200, 7000);
    const float level = noise.Uniform(0.05f, 0.16f);
    for (size_t i = static_cast<size_t>(start * kSampleRate); i < out.size(); ++i) {
      const double u = static_cast<double>(i) / kSampleRate - start;
      out[i] += level * (std::sin(2 * M_PI * f * u) + 0.4f * std::sin(2 * M_PI * f * 2.7 * u)) *
                Envelope(u, 0.0005, 0.06);
    }
  }
  return out;
}

// The serve: a resonant rising "vwoop" through the warp rings.
Samples NewBall() {
  NoiseSource noise(55);
  Filter sweep;
  double phase = 0;
  return Render(0.65, [&](double t) {
    // The pitch climbs two and a half octaves, from 110 Hz to about 622 Hz. The cutoff rises from
    // 300 Hz to 3800 Hz by 0.5 s and stays there.
    const double f = 110 * std::pow(2.0, 2.5 * t / 0.65);
    phase += f / kSampleRate;
    sweep.Set(300 + 3500 * std::sin(M_PI * std::min(t / 0.5, 1.0) * 0.5), 6.0);
    const float voice = sweep.LowPass(Saw(phase, f / kSampleRate) * 0.6f + noise.Next() * 0.15f);
    return voice * Envelope(t, 0.04, 0.2);
  });
}

// Goal: a bright chord stab over a thump and a cymbal wash.
Samples Score() {
  NoiseSource noise(66);
  Filter wash;
  wash.Set(7000, 0.7);
  Filter tone;
  // A C major chord over two octaves, each note with its own phase. The low-pass closes from 6600
  // Hz towards 600 Hz, and the kick falls from 170 Hz towards 50 Hz.
  const int chord[] = {60, 64, 67, 72, 76};
  double phases[5] = {};
  return Render(1.3, [&](double t) {
    float stab = 0;
    for (int k = 0; k < 5; ++k) {
      const double f = NoteHz(chord[k]);
      phases[k] += f / kSampleRate;
      stab += Saw(phases[k], f / kSampleRate) * 0.2f;
    }
    tone.Set(600 + 6000 * std::exp(-t / 0.25), 1.2);
    const float chord_out = tone.LowPass(stab) * Envelope(t, 0.005, 0.4);
    const float kick = std::sin(2 * M_PI * (50 + 120 * std::exp(-t / 0.03)) * t) * Envelope(t, 0.001, 0.12);
    const float cymbal = wash.HighPass(noise.Next()) * Envelope(t, 0.002, 0.3) * 0.1f;
    return chord_out + kick * 0.7f + cymbal;
  });
}

// The match is won: a rising brass-like fanfare ending on a held major chord.
Samples Winner() {
  struct Note {
    double start, length;
    int midi;
  };
  const Note notes[] = {{0.0, 0.16, 67}, {0.16, 0.16, 72}, {0.32, 0.16, 76}, {0.48, 1.2, 79},
                        {0.48, 1.2, 72}, {0.48, 1.2, 76}, {0.48, 1.2, 84}};
  Filter tone;
  return Render(1.9, [&](double t) {
    float v = 0;
    for (const Note& note : notes) {
      const double u = t - note.start;
      // Each note sounds from its start until 0.4 s past its length, that last part fading with an
      // 80 ms time constant. The held chord would run to 2.08 s, beyond the 1.9 s buffer, whose
      // end FadeTail closes.
      if (u < 0 || u > note.length + 0.4) continue;
      const double f = NoteHz(note.midi);
      const float release = u > note.length ? static_cast<float>(std::exp(-(u - note.length) / 0.08)) : 1.0f;
      v += Saw(f * u, f / kSampleRate) * 0.16f * Envelope(u, 0.02, 0.9) * release;
    }
    // One low-pass on the sum opens from 900 Hz to 3400 Hz over the first half second.
    tone.Set(900 + 2500 * std::min(t / 0.5, 1.0), 1.0);
    return tone.LowPass(v);
  });
}

struct SoundEntry {
  const char* name;
  Samples (*make)();
  SoundType type;
};

constexpr SoundEntry kSounds[] = {
    {"sounds\\pickup", Pickup, SoundType::Wav},
    {"sounds\\powerup_appears", PowerUpAppears, SoundType::Ogg},
    {"sounds\\wallimpact", WallImpact, SoundType::Wav},
    {"sounds\\paddleimpact", PaddleImpact, SoundType::Wav},
    {"sounds\\crystal1", CrystalGrow, SoundType::Wav},
    {"sounds\\crystal2", CrystalShatter, SoundType::Wav},
    {"sounds\\menuopen", MenuOpen, SoundType::Mp3},
    {"sounds\\menumove", MenuMove, SoundType::Wav},
    {"sounds\\menuselect", MenuSelect, SoundType::Wav},
    {"sounds\\newball", NewBall, SoundType::Wav},
    {"sounds\\score", Score, SoundType::Wav},
    {"sounds\\winner", Winner, SoundType::Wav},
};

}  // namespace

void WriteSounds(const std::filesystem::path& run_dir) {
  for (const SoundEntry& entry : kSounds) {
    Samples samples = entry.make();
    // The fade comes before Normalize, which is given kPeak. Each sound is written with one
    // channel, in its entry's format.
    FadeTail(samples);
    Normalize(samples, kPeak);
    WriteSound(run_dir, entry.name, samples, 1, entry.type);
  }
  // The list names every sound, the music included, so that all of them load at start-up.
  const std::filesystem::path list = ResourcePath(run_dir, "sounds\\sounds", "txt");
  // Binary mode keeps every line ending a bare newline on all platforms, and trunc replaces any
  // earlier list.
  std::ofstream out(list, std::ios::binary | std::ios::trunc);
  out << "[LIST_SOUNDS]\n";
  for (const SoundEntry& entry : kSounds) out << entry.name << "\n";
  // The music is listed by name only. WriteMusic writes it, and main runs that step after this
  // one.
  out << "sounds\\hydrotopos\n";
}

}  // namespace assetgen
