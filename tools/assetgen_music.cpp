// The background music "sounds\hydrotopos": 16 bars at 120 beats per minute (32 s) that the game
// plays in a loop. Everything is rendered on a circle of exactly one loop: notes, echoes and
// tails that run past the end continue at the start, so the loop point has no seam.
#include "assetgen.h"
#include "assetgen_audio.h"

#include <cmath>
#include <functional>
#include <memory>

namespace assetgen {

namespace {

// Half a second per beat gives 120 beats per minute. 16 bars of 4 beats make 32 s, and kFrames is
// that many frames at kSampleRate: the size of every Loop buffer and the modulus of every index.
constexpr double kBeat = 0.5;  // seconds
constexpr int kBars = 16;
constexpr size_t kFrames = static_cast<size_t>(kBars * 4 * kBeat * kSampleRate);

// Two bars per chord: Am, F, C, G, Am, F, Dm, E (MIDI notes, root first).
constexpr int kChords[8][4] = {{57, 60, 64, 69}, {53, 57, 60, 65}, {48, 55, 60, 64}, {55, 59, 62, 67},
                               {57, 60, 64, 69}, {53, 57, 60, 65}, {50, 57, 62, 65}, {52, 56, 59, 64}};

// A stereo buffer of exactly one loop, silent at first. Add, Echo and Mix only ever add into it,
// so the layers sum whatever order they are written in.
class Loop {
 public:
  Loop() : left_(kFrames, 0.0f), right_(kFrames, 0.0f) {}

  // Adds a voice that starts at `start` seconds and lasts `seconds`, panned -1 (left) … 1 (right).
  void Add(double start, double seconds, float pan, const std::function<float(double t)>& voice) {
    // The start is rounded to the nearest frame and the length is truncated. Frames past the end
    // wrap: a 0.6 s voice starting at 31.8 s writes its last 0.4 s into the first frames.
    const size_t first = static_cast<size_t>(std::llround(start * kSampleRate));
    const size_t count = static_cast<size_t>(seconds * kSampleRate);
    // Equal-power panning: the squared gains always sum to 1. Pan 0 gives about 0.707 on both
    // sides, and pan -0.5 gives 0.866 left and 0.5 right.
    const float gain_left = std::sqrt(0.5f * (1.0f - pan));
    const float gain_right = std::sqrt(0.5f * (1.0f + pan));
    for (size_t i = 0; i < count; ++i) {
      // The voice gets the time since its own start and is called once per frame, in order. Voices
      // that carry a phase or a filter between calls rely on this.
      const float v = voice(static_cast<double>(i) / kSampleRate);
      const size_t at = (first + i) % kFrames;
      left_[at] += v * gain_left;
      right_[at] += v * gain_right;
    }
  }

  // Circular ping-pong echo of `source`'s content added with feedback.
  void Echo(const Loop& source, double delay, float feedback, int repeats) {
    const size_t step = static_cast<size_t>(delay * kSampleRate);
    float gain = feedback;
    // Repeat r is shifted by r delays and scaled by feedback to the power r: with 0.45 the first
    // three come at 0.45, 0.2025 and 0.091. Odd repeats swap the channels, so the echoes alternate
    // sides.
    for (int r = 1; r <= repeats; ++r, gain *= feedback) {
      const size_t shift = (step * r) % kFrames;
      const bool swap = r % 2 == 1;
      for (size_t i = 0; i < kFrames; ++i) {
        // Adding kFrames before subtracting keeps the unsigned index from wrapping below zero.
        const size_t from = (i + kFrames - shift) % kFrames;
        left_[i] += gain * (swap ? source.right_[from] : source.left_[from]);
        right_[i] += gain * (swap ? source.left_[from] : source.right_[from]);
      }
    }
  }

  void Mix(const Loop& other, float gain) {
    for (size_t i = 0; i < kFrames; ++i) {
      left_[i] += other.left_[i] * gain;
      right_[i] += other.right_[i] * gain;
    }
  }

  Samples Interleaved() const {
    Samples out(kFrames * 2);
    for (size_t i = 0; i < kFrames; ++i) {
      out[i * 2] = left_[i];
      out[i * 2 + 1] = right_[i];
    }
    return out;
  }

 private:
  Samples left_;
  Samples right_;
};

double BarStart(int bar) { return bar * 4 * kBeat; }

// Each chord gets eight voices: its four notes, each twice. One copy is 0.4 % flat on the left,
// the other 0.4 % sharp on the right, and different start phases keep the copies out of step.
void Pads(Loop& loop) {
  for (int c = 0; c < 8; ++c) {
    for (int n = 0; n < 4; ++n) {
      const double f = NoteHz(kChords[c][n]);
      for (int d = 0; d < 2; ++d) {
        const double detune = d == 0 ? 0.996 : 1.004;
        // Two bars plus 0.6 s: the voice swells in over 0.4 s and out over its last 0.6 s,
        // overlapping the next chord. The last chord's tail wraps onto the first.
        const double len = 2 * 4 * kBeat + 0.6;
        // The lambda captures by value and is not mutable, so the phase and filter state live
        // behind shared pointers that each call can change.
        auto phase = std::make_shared<double>(d * 0.37 + n * 0.11);
        auto filter = std::make_shared<Filter>();
        loop.Add(BarStart(c * 2), len, d == 0 ? -0.5f : 0.5f, [=](double t) {
          *phase += f * detune / kSampleRate;
          filter->Set(700 + 500 * std::sin(2 * M_PI * t / 4.0), 0.9);
          const float swell = static_cast<float>(std::min(t / 0.4, 1.0) * std::min((len - t) / 0.6, 1.0));
          return filter->LowPass(Saw(*phase, f * detune / kSampleRate)) * swell * 0.05f;
        });
      }
    }
  }
}

void Bass(Loop& loop) {
  // Eighth notes on the chord root an octave down, with offsets of an octave (12) and a fifth (7).
  // Bars 0 and 1 use 57 - 12 = 45.
  const int pattern[8] = {0, 0, 12, 0, 0, 12, 0, 7};
  for (int bar = 0; bar < kBars; ++bar) {
    const int root = kChords[bar / 2][0] - 12;
    for (int e = 0; e < 8; ++e) {
      const double f = NoteHz(root + pattern[e]);
      auto phase = std::make_shared<double>(0.0);
      auto filter = std::make_shared<Filter>();
      loop.Add(BarStart(bar) + e * kBeat / 2, kBeat / 2, 0.0f, [=](double t) {
        *phase += f / kSampleRate;
        filter->Set(180 + 1400 * std::exp(-t / 0.05), 2.0);
        // The gate rises over 4 ms and falls over the last 10 ms of the 0.25 s note, so notes
        // joined end to end do not click.
        const float gate = static_cast<float>(std::min(t / 0.004, 1.0) * std::min((kBeat / 2 - t) / 0.01, 1.0));
        return filter->LowPass(Saw(*phase, f / kSampleRate)) * gate * 0.32f;
      });
    }
  }
}

// Plucked sixteenths over the chord tones, echoed from side to side.
void Arpeggio(Loop& dry) {
  const int order[8] = {0, 1, 2, 3, 2, 1, 3, 2};
  for (int bar = 0; bar < kBars; ++bar) {
    for (int s = 0; s < 16; ++s) {
      // Tones 1 to 3 of the chord, skipping the root, are played an octave up. Order value 3 wraps
      // to tone 1 with a second octave: in bar 0, step 0 plays 72 and step 3 plays 84.
      const int note = kChords[bar / 2][1 + order[s % 8] % 3] + 12 + (order[s % 8] == 3 ? 12 : 0);
      const double f = NoteHz(note);
      const float accent = s % 4 == 0 ? 1.0f : 0.7f;
      dry.Add(BarStart(bar) + s * kBeat / 4, 0.6, (s % 2 ? 0.3f : -0.3f), [=](double t) {
        const float pluck = Triangle(f * t) * 0.7f + std::sin(2 * M_PI * f * 2 * t) * 0.3f;
        return pluck * Envelope(t, 0.002, 0.09) * accent * 0.09f;
      });
    }
  }
}

void Drums(Loop& loop) {
  for (int bar = 0; bar < kBars; ++bar) {
    for (int beat = 0; beat < 4; ++beat) {
      const double at = BarStart(bar) + beat * kBeat;
      loop.Add(at, 0.4, 0.0f, [](double t) {
        const double f = 48 + 110 * std::exp(-t / 0.025);
        return static_cast<float>(std::sin(2 * M_PI * f * t) * Envelope(t, 0.001, 0.11) * 0.55);
      });
      if (beat % 2 == 1) {
        auto filter = std::make_shared<Filter>();
        filter->Set(1800, 1.2);
        // Every hit gets its own seed, so no two bursts share noise, yet each run gives the same
        // ones. Clap seeds start at 1000, above every hat seed.
        auto clap = std::make_shared<NoiseSource>(static_cast<uint32_t>(1000 + bar * 4 + beat));
        loop.Add(at, 0.3, 0.1f, [=](double t) {
          return filter->BandPass(clap->Next()) * Envelope(t, 0.001, 0.06) * 0.3f +
                 static_cast<float>(std::sin(2 * M_PI * 190 * t) * Envelope(t, 0.001, 0.03) * 0.12);
        });
      }
      for (int half = 0; half < 2; ++half) {
        auto filter = std::make_shared<Filter>();
        filter->Set(8000, 0.7);
        auto hat = std::make_shared<NoiseSource>(static_cast<uint32_t>(bar * 8 + beat * 2 + half + 1));
        const float level = half == 1 ? 0.07f : 0.03f;
        loop.Add(at + half * kBeat / 2, 0.12, -0.25f, [=](double t) {
          return filter->HighPass(hat->Next()) * Envelope(t, 0.0005, 0.025) * level;
        });
      }
    }
  }
}

// Water drops: short falling blips scattered over the loop.
void Drops(Loop& dry) {
  NoiseSource noise(88);
  for (int k = 0; k < 20; ++k) {
    // The fixed seed gives the same drops on every run. Each start is snapped to one of the loop's
    // 256 sixteenths.
    const double at = std::floor(noise.Uniform(0, kBars * 16)) * kBeat / 4;
    const double f0 = noise.Uniform(900, 1700);
    const float pan = noise.Uniform(-0.8f, 0.8f);
    auto phase = std::make_shared<double>(0.0);
    dry.Add(at, 0.15, pan, [=](double t) {
      *phase += f0 * (1.0 + 1.5 * std::exp(-t / 0.015)) / kSampleRate;
      return static_cast<float>(std::sin(2 * M_PI * *phase) * Envelope(t, 0.001, 0.03) * 0.12);
    });
  }
}

}  // namespace

void WriteMusic(const std::filesystem::path& run_dir) {
  Loop mix;
  Pads(mix);
  Bass(mix);
  Drums(mix);
  Loop dry;
  Arpeggio(dry);
  Drops(dry);
  Loop wet;
  // Three quarters of a beat is 0.375 s. Echoes that run past the end continue at the start.
  wet.Echo(dry, 3 * kBeat / 4, 0.45f, 6);
  mix.Mix(dry, 1.0f);
  mix.Mix(wet, 0.8f);
  Samples samples = mix.Interleaved();
  for (float& s : samples) s = std::tanh(s * 1.1f);  // gentle saturation before levelling
  Normalize(samples, 0.8f);
  // Stored losslessly: a lossy codec rings at the start of its stream, which would tick at every loop.
  WriteSound(run_dir, "sounds\\hydrotopos", samples, 2, SoundType::Wav);
}

}  // namespace assetgen
