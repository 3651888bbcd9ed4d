// The sample player: decoding, the mixer's resampling, volumes and playback limits, and real output
// through SDL's disk audio driver.
#include "platform/platform_audio.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "support/engine_fixture.h"
#include "support/sound_files.h"

namespace audio = platform::audio;

namespace {

// Builds a mono or interleaved sample at 44100 Hz in which every value is the same non-zero
// number, so any output frame it reaches is non-zero and playback length can be read off the
// output.
audio::TSampleData Constant(int frames, float value, int channels = 1) {
  audio::TSampleData data;
  data.Channels = channels;
  data.Frequency = 44100;
  data.Frames.assign(static_cast<size_t>(frames) * channels, value);
  return data;
}

// Number of output frames whose left channel is not silent.
int SoundingFrames(const std::vector<float>& out) {
  int count = 0;
  // The mixer writes interleaved stereo, two floats per frame, so stepping by 2 reads only the
  // left value of each frame.
  for (size_t i = 0; i < out.size(); i += 2) count += out[i] != 0.0f;
  return count;
}

TEST(Mixer, PlaybackFrequencyResamplesAgainstTheOutput) {
  struct Case {
    int32_t Frequency;
    int Expected;
  };
  // Output runs at 44100 Hz, so a 100-frame sample played at 22050 Hz advances half a source frame
  // per output frame and sounds for 200 frames, while at 88200 Hz it lasts 50. The 400 mixed
  // frames cover the longest case, so each playback must have ended by the check below.
  for (Case c : {Case{44100, 100}, Case{22050, 200}, Case{88200, 50}}) {
    audio::TMixer mixer(44100);
    uint32_t sample = mixer.AddSample(Constant(100, 0.5f), 4, 0);
    uint32_t channel = mixer.Play(sample, c.Frequency, 100, false);
    EXPECT_EQ(mixer.ChannelFrequency(channel), c.Frequency);
    std::vector<float> out(2 * 400);
    mixer.Mix(out.data(), 400);
    // The tolerance of one frame allows for the resampler's last partial step.
    EXPECT_NEAR(SoundingFrames(out), c.Expected, 1) << c.Frequency;
    EXPECT_FALSE(mixer.IsPlaying(channel));
  }
}

TEST(Mixer, PlaybackAndMasterVolumeScaleTheOutput) {
  audio::TMixer mixer(44100);
  uint32_t sample = mixer.AddSample(Constant(64, 0.8f, 2), 4, 0);
  mixer.SetMasterVolume(50);
  mixer.Play(sample, -1, 50, false);
  mixer.Play(sample, -1, 100, false);
  std::vector<float> out(2 * 32);
  mixer.Mix(out.data(), 32);
  // With master volume at 50, the first playback gives 0.8 × 0.5 × 0.5 = 0.2 and the second 0.8 ×
  // 1.0 × 0.5 = 0.4, so the summed frame must be 0.6.
  EXPECT_FLOAT_EQ(out[0], 0.8f * 0.5f * 0.5f + 0.8f * 0.5f);
  // The sample is stereo with equal values, so the right channel must match the left.
  EXPECT_FLOAT_EQ(out[1], out[0]);
  // Playbacks that add up beyond full scale are clipped, not wrapped.
  mixer.SetMasterVolume(100);
  // Whichever playbacks remain, four at 0.8 and full volume already sum to 3.2, which must come
  // out as exactly 1.0.
  for (int i = 0; i < 4; ++i) mixer.Play(sample, -1, 100, false);
  mixer.Mix(out.data(), 32);
  EXPECT_FLOAT_EQ(out[0], 1.0f);
}

TEST(Mixer, PlaybackLimitGivesWayToTheNewestAndUnknownSamplesPlayNothing) {
  audio::TMixer mixer(44100);
  // The 2 passed here is the limit that the third play below runs into.
  uint32_t sample = mixer.AddSample(Constant(1000, 0.1f), 2, 0);
  uint32_t first = mixer.Play(sample, -1, -1, false);
  uint32_t second = mixer.Play(sample, -1, -1, false);
  uint32_t third = mixer.Play(sample, -1, -1, false);
  // The third play pushes out the oldest playback instead of being refused.
  EXPECT_FALSE(mixer.IsPlaying(first));
  EXPECT_TRUE(mixer.IsPlaying(second));
  EXPECT_TRUE(mixer.IsPlaying(third));
  EXPECT_EQ(mixer.ActivePlaybacks(), 2);
  // Play returns 0 on failure: 0 is never a handle, and sample + 1 was never added.
  EXPECT_EQ(mixer.Play(0, -1, -1, false), 0u);
  EXPECT_EQ(mixer.Play(sample + 1, -1, -1, false), 0u);
  // Removing a sample also stops its running playbacks, and later plays of its handle fail.
  EXPECT_TRUE(mixer.RemoveSample(sample));
  EXPECT_FALSE(mixer.IsPlaying(second));
  EXPECT_EQ(mixer.Play(sample, -1, -1, false), 0u);
}

TEST(Mixer, LoopFlagSetWhilePlayingKeepsThePlaybackGoing) {
  audio::TMixer mixer(44100);
  uint32_t sample = mixer.AddSample(Constant(100, 0.5f), 1, 0);
  // The playback starts without looping, on a sample only 100 frames long.
  uint32_t channel = mixer.Play(sample, -1, -1, false);
  audio::TSampleInfo info;
  ASSERT_TRUE(mixer.GetInfo(sample, info));
  info.Flags |= audio::kSampleLoop;
  info.Volume = 50;
  ASSERT_TRUE(mixer.SetInfo(sample, info));
  std::vector<float> out(2 * 1000);
  mixer.Mix(out.data(), 1000);
  // All 1000 frames sound, so the playback wrapped round the 100-frame sample instead of ending.
  EXPECT_EQ(SoundingFrames(out), 1000);
  EXPECT_TRUE(mixer.IsPlaying(channel));
  EXPECT_FLOAT_EQ(out[1998], 0.5f);  // the running playback keeps the volume it started with
}

TEST(Decoder, ReadsFilesAndTellsMissingFromUnreadable) {
  karom_test::TempFolder folder;
  const std::string stereo = folder.Path() + "stereo.wav";
  ASSERT_TRUE(karom_test::WriteTone(stereo, 22050, 0.5, 2));
  const std::string ogg = folder.Path() + "tone.ogg";
  ASSERT_TRUE(karom_test::WriteTone(ogg, 44100, 0.25));
  audio::TSampleData data;
  audio::TError error = audio::TError::None;
  ASSERT_TRUE(audio::DecodeFile(stereo, data, error));
  EXPECT_EQ(data.Channels, 2);
  EXPECT_EQ(data.Frequency, 22050);
  // 0.5 s at 22050 Hz is 11025 frames; the compressed tones below are 0.25 s at 44100 Hz, the same
  // count.
  EXPECT_EQ(data.FrameCount(), 11025);
  const std::string mp3 = folder.Path() + "tone.mp3";
  ASSERT_TRUE(karom_test::WriteTone(mp3, 44100, 0.25));
  for (const std::string& compressed : {ogg, mp3}) {
    ASSERT_TRUE(audio::DecodeFile(compressed, data, error)) << compressed;
    EXPECT_EQ(data.Channels, 1);
    EXPECT_NEAR(data.FrameCount(), 11025, 2048) << compressed;  // encoders pad to whole blocks
  }

  // The file begins like a RIFF file but holds nothing decodable, so the failure must be
  // FileFormat, not FileOpen as for the missing file.
  folder.WriteFile("garbage.wav", "RIFF and then nothing useful at all");
  EXPECT_FALSE(audio::DecodeFile(folder.Path() + "garbage.wav", data, error));
  EXPECT_EQ(error, audio::TError::FileFormat);
  EXPECT_FALSE(audio::DecodeFile(folder.Path() + "missing.wav", data, error));
  EXPECT_EQ(error, audio::TError::FileOpen);
}

TEST(Player, PlayedSampleReachesTheDiskDriverOutput) {
  karom_test::TempFolder folder;
  const std::string output = folder.Path() + "output.raw";
  // SDL's disk driver writes the mixed stream to the file named by SDL_DISKAUDIOFILE; both
  // variables must be set before Init opens the device.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  const std::string tone = folder.Path() + "tone.wav";
  ASSERT_TRUE(karom_test::WriteTone(tone, 44100, 0.2));

  ASSERT_TRUE(audio::Init(-1, 44100, 0, nullptr));
  ASSERT_TRUE(audio::Start());
  audio::SetVolume(100);
  uint32_t sample = audio::SampleLoad(tone, 4, audio::kSampleStandard);
  ASSERT_NE(sample, 0u);
  uint32_t channel = audio::SamplePlayEx(sample, -1, 100, false);
  EXPECT_TRUE(audio::ChannelIsActive(channel));
  // The disk driver consumes the stream at real-time pace: the 0.2 s tone ends after about that long.
  for (int waited = 0; waited < 5000 && audio::ChannelIsActive(channel); waited += 50) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_FALSE(audio::ChannelIsActive(channel));
  // Closing audio first means the driver has stopped writing the file before it is read.
  ASSERT_TRUE(audio::Free());
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");

  // The file is read as raw 32-bit floats, the format this test expects the player to open the
  // device with.
  std::ifstream in(output, std::ios::binary);
  std::vector<float> samples;
  float value = 0.0f;
  while (in.read(reinterpret_cast<char*>(&value), sizeof value)) samples.push_back(value);
  // At least 0.1 s of stereo output: 2 × 4410 = 8820 floats.
  ASSERT_GT(samples.size(), 2u * 44100 / 10);
  float peak = 0.0f;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.4f);
  // With master and playback volume both at 100, the tone must reach the file at its written
  // level, neither silent nor boosted beyond about 0.5.
  EXPECT_LE(peak, 0.51f);
}

TEST(Player, WithoutADeviceNothingLoadsOrPlays) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  // An unknown driver name makes Init fail and leaves the error code at NoDevice.
  EXPECT_FALSE(audio::Init(-1, 44100, 0, nullptr));
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(audio::ErrorGetCode(), audio::TError::NoDevice);
  EXPECT_EQ(audio::SampleLoad("/nonexistent.wav", 4, 0), 0u);
  // After a failed Init, loading and playing return 0 and report NotInitialized.
  EXPECT_EQ(audio::ErrorGetCode(), audio::TError::NotInitialized);
  EXPECT_EQ(audio::SamplePlayEx(1, -1, 100, false), 0u);
  EXPECT_TRUE(!audio::Free());
  // The master volume is a setting: it is kept even without output.
  audio::SetVolume(70);
  EXPECT_EQ(audio::GetVolume(), 70);
  // Resets the master volume so later tests start at full volume.
  audio::SetVolume(100);
}

}  // namespace
