// The sound manager over the sample player with SDL's dummy audio driver (or none at all).
#include "engine/sound/sound_main.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/core/kex_timer.h"
#include "engine/sound/resource_sound.h"
#include "platform/platform_audio.h"
#include "support/engine_fixture.h"
#include "support/sound_files.h"
#include "support/unreadable_file.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace audio = platform::audio;

namespace {

// Every test starts with SDL's dummy audio driver so the player can start without a device.
// TearDown destroys the manager before the variable is removed and the engine fixture is torn
// down.
class SoundManagerTest : public karom_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override {
    sound_.reset();
    unsetenv("SDL_AUDIODRIVER");
    EngineTest::TearDown();
  }
  // Started as the application starts it.
  KEXSound& StartSound(float volume = 1.0f) {
    sound_ = std::make_unique<KEXSound>(nullptr);
    sound_->StartUp(nullptr, false, false, true, 44100, volume, 32);
    return *sound_;
  }
  // The empty WriteFile makes the folders for the engine name. WriteTone then writes a 0.1-second
  // tone at the given rate to the native path.
  void WriteTone(const std::string& name, int rate = 44100) {
    Folder().WriteFile(name, "");
    ASSERT_TRUE(karom_test::WriteTone(Root() + KEXFileSystem::NativePath(name), rate, 0.1));
  }
  // rfind(prefix, 0) == 0 is a starts-with test over every log line collected so far.
  std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : LogLines()) {
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
  }
  std::unique_ptr<KEXSound> sound_;
};

// A master volume of 0.7 reaches the library as 70. The start-up block is framed by dash lines and
// blank lines in the log.
TEST_F(SoundManagerTest, StartUpLogsItsBlockAndSetsTheMasterVolume) {
  KEXSound& sound = StartSound(0.7f);
  EXPECT_EQ(audio::GetVolume(), 70);
  EXPECT_EQ(sound.SampleFlags, audio::kSampleStandard);
  std::vector<std::string> lines = LogLines();
  auto first = std::find(lines.begin(), lines.end(), "Initializing Module: KEX Sound");
  ASSERT_NE(first, lines.end());
  ASSERT_LT(first + 5, lines.end());
  EXPECT_THAT(std::vector<std::string>(first - 1, first + 6),
              ElementsAre("------------------------------------------", "Initializing Module: KEX Sound", " ",
                          "KEX Sound: Initializing...", "KEX Sound: BASS Sound System initialized!",
                          "------------------------------------------", " "));
}

// Lines before [LIST_SOUNDS] are skipped, and reading stops at the first empty line, so d is never
// listed. The missing c still gets a sample entry, unloaded with handle 0. Only a and b log
// "Creating Sound". The .ogg name is what the not-found report names for c. Playing c gives
// channel 0.
TEST_F(SoundManagerTest, ListStopsAtTheFirstEmptyLineAndKeepsMissingSounds) {
  for (const char* name : {"sounds\\a.wav", "sounds\\b.wav", "sounds\\d.wav"}) WriteTone(name);
  Folder().WriteFile("sounds\\sounds.txt", "ignored\r\n[LIST_SOUNDS]\r\nsounds\\a\r\nsounds\\b\r\nsounds\\c\r\n\r\nsounds\\d\r\n");
  KEXSound& sound = StartSound();
  sound.LoadList("sounds\\sounds");
  EXPECT_THAT(LinesStartingWith("Creating Sound: "),
              ElementsAre("Creating Sound: \"sounds\\a\"", "Creating Sound: \"sounds\\b\""));
  ASSERT_EQ(sound.LastSample(), 2);
  EXPECT_NE(sound.Samples[0]->Handle, 0u);
  EXPECT_EQ(sound.Samples[2]->Handle, 0u);
  EXPECT_FALSE(sound.Samples[2]->IsLoaded());
  EXPECT_THAT(LogLines(), Contains("  ERROR: KX_FILE: File \"" + Root() + "sounds\\c.ogg\" not found!"));
  EXPECT_EQ(sound.Play("sounds\\c"), 0u);
}

// An unreadable list gives no samples and a single error line carrying the file error and its
// reason.
TEST_F(SoundManagerTest, AnUnreadableListIsReportedOnceAndCountsAsMissing) {
  WriteTone("sounds\\a.wav");
  const karom_test::UnreadableFile unreadable(Root() + "sounds/sounds.txt");
  KEXSound& sound = StartSound();
  sound.LoadList("sounds\\sounds");
  EXPECT_EQ(sound.LastSample(), -1);
  EXPECT_THAT(LinesStartingWith("  ERROR: KX_FILE: "),
              ElementsAre("  ERROR: KX_FILE: " + unreadable.FileError() + " \"" + Root() + "sounds\\sounds.txt\": " +
                          unreadable.Reason() + "; the file is taken as missing"));
}

// Two errors in order: the .ogg is not found, then the .wav name is a folder rather than a file.
// The sound stays unloaded.
TEST_F(SoundManagerTest, AFolderInPlaceOfASoundIsNamedBesideTheNotFoundReport) {
  std::filesystem::create_directories(Root() + "sounds/pickup.wav");
  KEXSound& sound = StartSound();
  EXPECT_FALSE(sound.AddSound("sounds\\pickup")->IsLoaded());
  EXPECT_THAT(LinesStartingWith("  ERROR: KX_FILE: "),
              ElementsAre("  ERROR: KX_FILE: File \"" + Root() + "sounds\\pickup.ogg\" not found!",
                          "  ERROR: KX_FILE: \"" + Root() +
                              "sounds\\pickup.wav\" is not a file (a folder or device stands there)"));
}

// A second Play of the same name loads nothing new, so only one "Creating Sound" line appears.
// FindSound loads a .mp3 but not a name that exists only as .ogg, while AddSound does load that
// .ogg. With auto-load off, FindSound no longer loads new files.
TEST_F(SoundManagerTest, FindSoundLoadsAWavOrMp3OnceButNoLoneOgg) {
  WriteTone("sounds\\pickup.wav");
  WriteTone("sounds\\music.ogg");
  KEXSound& sound = StartSound();
  EXPECT_NE(sound.Play("sounds\\pickup"), 0u);
  EXPECT_NE(sound.Play("sounds\\pickup"), 0u);
  EXPECT_THAT(LinesStartingWith("Creating Sound: "), ElementsAre("Creating Sound: \"sounds\\pickup\""));
  WriteTone("sounds\\open.mp3");
  EXPECT_NE(sound.FindSound("sounds\\open"), nullptr);
  EXPECT_EQ(sound.FindSound("sounds\\music"), nullptr);
  // Names are not folded to one case; Windows' file system does fold them, so there the file is found
  // again, as a sound of its own.
#ifdef _WIN32
  EXPECT_NE(sound.FindSound("sounds\\Pickup"), sound.FindSound("sounds\\pickup"));
#else
  EXPECT_EQ(sound.FindSound("sounds\\Pickup"), nullptr);
#endif
  EXPECT_EQ(sound.Play("sounds\\nothing"), 0u);
  sound.SetAutoLoad(false);
  WriteTone("sounds\\later.wav");
  EXPECT_EQ(sound.FindSound("sounds\\later"), nullptr);
  EXPECT_EQ(sound.AddSound("sounds\\music")->ResourceName(), "sounds\\music");
  EXPECT_NE(sound.Play("sounds\\music"), 0u);
}

TEST_F(SoundManagerTest, PlaybackFrequencyFollowsTimeScalePitchAndGlobalPitch) {
  WriteTone("sounds\\hit.wav", 44100);
  KEXSound& sound = StartSound();
  KRSound* hit = sound.FindSound("sounds\\hit");
  ASSERT_NE(hit, nullptr);
  struct Case {
    float TimeScale, Pitch, GlobalPitch;
    bool Follow;
    int32_t Expected;
  };
  for (Case c : {Case{0.5f, 1.0f, 1.0f, true, 22050}, Case{1.0f, 1.0f, 1.0f, true, 44100},
                 Case{0.5f, 1.0f, 1.0f, false, 44100}, Case{1.0f, 2.0f, 0.5f, true, 44100},
                 Case{0.5f, 1.5f, 1.0f, true, 33075}}) {
    Engine().Timer->SetTimeScale(c.TimeScale);
    sound.SetFollowTimeScale(c.Follow);
    sound.SetGlobalPitch(c.GlobalPitch);
    uint32_t channel = sound.PlaySample(hit, 1.0f, c.Pitch);
    EXPECT_EQ(audio::ChannelGetFrequency(channel), c.Expected) << c.TimeScale << " " << c.Pitch;
  }
  sound.Enable(false);
  EXPECT_EQ(sound.PlaySample(hit, 1.0f, 1.0f), 0u);
}

// The volume of a playback is the given 0 ... 1 times 100, rounded to nearest with ties to even.
TEST_F(SoundManagerTest, PlaybackVolumeIsTheVolumeArgumentInHundredths) {
  WriteTone("sounds\\hit.wav");
  KEXSound& sound = StartSound(0.7f);  // the master volume is the library's own, not the playback's
  KRSound* hit = sound.FindSound("sounds\\hit");
  ASSERT_NE(hit, nullptr);
  struct Case {
    float Volume;
    int32_t Expected;
  };
  // 0.125 gives 12.5, which goes to the even 12, and 0.375 gives 37.5, which goes to the even 38.
  for (Case c : {Case{1.0f, 100}, Case{0.5f, 50}, Case{0.125f, 12}, Case{0.375f, 38}, Case{0.0f, 0}}) {
    const uint32_t channel = sound.PlaySample(hit, c.Volume, 1.0f);
    ASSERT_NE(channel, 0u);
    EXPECT_EQ(audio::ChannelGetVolume(channel), c.Expected) << c.Volume;
  }
  EXPECT_EQ(audio::ChannelGetVolume(sound.Play("sounds\\hit")), 100) << "Play plays at full volume";
}

// Adding the same name twice makes two samples, and DeleteSound(1) removes one of them. Shutdown
// deletes the other, hence two "Deleting Sound" lines. Afterwards the player refuses to play (0)
// and Current() is null.
TEST_F(SoundManagerTest, ShutDownDeletesEverySampleAndReleasesThePlayer) {
  WriteTone("sounds\\a.wav");
  KEXSound& sound = StartSound();
  sound.AddSound("sounds\\a");
  sound.AddSound("sounds\\a");
  sound.DeleteSound(1);
  EXPECT_EQ(sound.LastSample(), 0);
  sound_.reset();
  EXPECT_THAT(LinesStartingWith("Deleting Sound: "),
              ElementsAre("Deleting Sound: \"sounds\\a\"", "Deleting Sound: \"sounds\\a\""));
  EXPECT_THAT(LogLines(), Contains("KEX Sound: Shutting down BASS"));
  EXPECT_EQ(audio::SamplePlayEx(1, -1, 100, false), 0u);
  EXPECT_EQ(KEXSound::Current(), nullptr);
}

// Overrides the dummy driver from SetUp, and TearDown unsets it. Start-up reports two errors, and
// both listed sounds still log "Creating Sound". Play returns 0 and no success line appears.
TEST_F(SoundManagerTest, WithoutAnAudioDeviceTheFailureIsReportedOnceAndTheGameGoesOnSilent) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  WriteTone("sounds\\a.wav");
  WriteTone("sounds\\b.wav");
  Folder().WriteFile("sounds\\sounds.txt", "[LIST_SOUNDS]\nsounds\\a\nsounds\\b\n");
  KEXSound& sound = StartSound();
  sound.LoadList("sounds\\sounds");
  EXPECT_EQ(sound.Play("sounds\\a"), 0u);
  EXPECT_THAT(LinesStartingWith("Creating Sound: "), ::testing::SizeIs(2));
  EXPECT_THAT(LinesStartingWith("  ERROR: KEX_Sound: "),
              ElementsAre("  ERROR: KEX_Sound: Could not find a Device handle!",
                          "  ERROR: KEX_Sound: Could not initialize BASS!"));
  EXPECT_THAT(LogLines(), Not(Contains("KEX Sound: BASS Sound System initialized!")));
}

// A .wav name holding text is found as a file but fails to decode, so Play gives 0 and the decode
// error names the file.
TEST_F(SoundManagerTest, AnUnreadableSoundFileIsReported) {
  Folder().WriteFile("sounds\\broken.wav", "not a sound");
  KEXSound& sound = StartSound();
  EXPECT_EQ(sound.Play("sounds\\broken"), 0u);
  EXPECT_THAT(LogLines(), Contains("  ERROR: KEX_Sound: Could not load the sound file \"" + Root() +
                                   "sounds\\broken.wav\": it is not a sound file that can be decoded!"));
}

}  // namespace
