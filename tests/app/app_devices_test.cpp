// The application layer's start-up of the input and sound managers: actions bound from the settings,
// the master volume, the sound list, and the order of the module blocks in the log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app_ini.h"
#include "app/app_main.h"
#include "engine/input/input_main.h"
#include "engine/sound/sound_main.h"
#include "game/app_game_main.h"
#include "platform/platform_audio.h"
#include "support/sound_files.h"
#include "support/engine_fixture.h"

namespace {

// Uses the engine fixture's Folder, Root and LogLines to write each test's files and read the log.
class KEXAppDevicesTest : public karom_test::EngineTest {};

TEST_F(KEXAppDevicesTest, StartUpBindsTheControlsFromTheSettingsAndStartsTheDevices) {
  // Player 1 gets both keys from the settings. Player 2 gets only KeyUp, so its Down is expected
  // as -1 in both slots.
  Folder().WriteFile("karom.ini", "[SOUND]\nVolume=0.7\n[PLAYER1]\nKeyUp=17\nKeyDown=31\n[PLAYER2]\nKeyUp=200\n");
  // The list names sounds with backslashes and no extension, while the tone files are written with
  // forward slashes and .wav. The log lines checked below keep the list's spelling.
  Folder().WriteFile("sounds\\sounds.txt", "[LIST_SOUNDS]\nsounds\\menumove\nsounds\\score\n");
  for (const char* name : {"sounds/menumove.wav", "sounds/score.wav"}) {
    ASSERT_TRUE(karom_test::WriteTone(Root() + name, 44100, 0.05));
  }
  KEXApp application(nullptr);
  application.StartUp();

  struct Binding {
    std::string Name, Group;
    int32_t Primary, Secondary;
  };
  // The actions in the order Actions() returns them, with -1 where no key is bound.
  std::vector<Binding> expected = {
      {"Quit", "Menu", 1, -1},        {"Backspace", "Menu", 14, -1}, {"Help", "Menu", 59, -1},
      {"Hint", "Menu", 63, -1},       {"Immediate Quit", "Menu", 68, -1}, {"Up", "Menu", 200, -1},
      {"Down", "Menu", 208, -1},      {"Left", "Menu", 203, -1},     {"Right", "Menu", 205, -1},
      {"Accept", "Menu", 28, 57},     {"Pause", "Menu", 25, -1},
      {"Up", "Player1", 17, -1},      {"Down", "Player1", 31, -1},   {"Up", "Player2", 200, -1},
      {"Down", "Player2", -1, -1},   {"Keep", "Menu", 37, -1},      {"Delete", "Menu", 211, -1}};
  // Then each pad slot's group: D-pad or stick direction, A, B, Start, Back, X and Y.
  for (int32_t slot = 0; slot < 4; ++slot) {
    const std::string group = "Pad" + std::to_string(slot + 1);
    // Each pad slot's codes start 500 above the previous slot's. Slot 1 (Pad2) has base 2500, so
    // its Up is 2611 with 2534 as the second binding.
    const int32_t base = 2000 + 500 * slot;
    for (const Binding& pad : std::vector<Binding>{{"Up", group, base + 111, base + 34},
                                                   {"Down", group, base + 112, base + 35},
                                                   {"Left", group, base + 113, base + 32},
                                                   {"Right", group, base + 114, base + 33},
                                                   {"Accept", group, base + 100, -1},
                                                   {"Quit", group, base + 101, -1},
                                                   {"Pause", group, base + 106, -1},
                                                   {"Help", group, base + 104, -1},
                                                   {"Keep", group, base + 102, -1},
                                                   {"Delete", group, base + 103, -1}}) {
      expected.push_back(pad);
    }
  }
  const std::vector<TInputAction>& actions = application.Input->Actions();
  // Checked first so the loop cannot read past actions: 17 menu and player actions plus 10 for
  // each of 4 pad slots make 57.
  ASSERT_EQ(actions.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actions[i].Name, expected[i].Name) << i;
    EXPECT_EQ(actions[i].Group, expected[i].Group) << i;
    EXPECT_EQ(actions[i].Bindings[0], expected[i].Primary) << i;
    EXPECT_EQ(actions[i].Bindings[1], expected[i].Secondary) << i;
  }
  // Volume=0.7 in the settings reaches the mixer as a master volume of 70.
  EXPECT_EQ(platform::audio::GetVolume(), 70);
  // Two sounds are listed, and LastSample is expected to be 1.
  EXPECT_EQ(application.Sound->LastSample(), 1);

  const std::vector<std::string> lines = LogLines();
  // A missing line yields lines.end(), which compares after every found line, so the order checks
  // below fail.
  auto line = [&lines](const std::string& text) { return std::find(lines.begin(), lines.end(), text); };
  const auto input = line("Initializing Module: KEX Input");
  const auto sound = line("Initializing Module: KEX Sound");
  const auto created = line("Creating Sound: \"sounds\\menumove\"");
  // Asserted before created + 1 is dereferenced below.
  ASSERT_NE(created, lines.end());
  EXPECT_LT(input, sound);
  EXPECT_LT(sound, created);
  // Sounds are created in the list's order, their log lines one after the other.
  EXPECT_EQ(*(created + 1), "Creating Sound: \"sounds\\score\"");
}

TEST_F(KEXAppDevicesTest, EachVolumeOfTheOptionsReachesTheMixer) {
  // Selects SDL's dummy audio driver, so channels can play without a sound device.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Master 0.8, effects 0.5 and music 0.6, expected on the mixer as 80, 50 and 60.
  Folder().WriteFile("karom.ini", "[SOUND]\nVolume=0.8\nEffectsVolume=0.5\nMusicVolume=0.6\n");
  Folder().WriteFile("sounds\\sounds.txt", "[LIST_SOUNDS]\nsounds\\menumove\nsounds\\hydrotopos\n");
  for (const char* name : {"sounds/menumove.wav", "sounds/hydrotopos.wav"}) {
    ASSERT_TRUE(karom_test::WriteTone(Root() + name, 44100, 2.0));
  }
  KEXApp application(nullptr);
  application.StartUp();
  application.Game->UpdateFrame();  // starts the music
  const uint32_t music = application.Game->MusicChannel;
  // MusicChannel stays 0 when no music started, and the assertion stops the test before a
  // channel's volume is read.
  ASSERT_NE(music, 0u) << "the music plays";
  EXPECT_EQ(platform::audio::GetVolume(), 80);
  EXPECT_EQ(platform::audio::ChannelGetVolume(music), 60);
  // Play returns the new effect's channel, whose volume is the effects volume.
  EXPECT_EQ(platform::audio::ChannelGetVolume(application.Sound->Play("sounds\\menumove")), 50);

  // A copy of the options is changed and handed back whole to ChangeOptions.
  TOptions options = application.Ini->Options();
  options.Volume = 0.3f;
  options.EffectsVolume = 0.2f;
  options.MusicVolume = 0.9f;
  application.Ini->ChangeOptions(options);
  EXPECT_EQ(platform::audio::GetVolume(), 30);
  // The channel already playing changes too, not only channels started later.
  EXPECT_EQ(platform::audio::ChannelGetVolume(music), 90) << "the running music follows at once";
  // A freshly played effect takes the new effects volume: 0.2 becomes 20.
  EXPECT_EQ(platform::audio::ChannelGetVolume(application.Sound->Play("sounds\\menumove")), 20);

  // Mute sets the master volume to 0 while options.Volume stays 0.3, which is why unmuting returns
  // to 30.
  options.Mute = true;
  application.Ini->ChangeOptions(options);
  EXPECT_EQ(platform::audio::GetVolume(), 0);
  options.Mute = false;
  application.Ini->ChangeOptions(options);
  EXPECT_EQ(platform::audio::GetVolume(), 30) << "unmuted, the master volume is back";
}

}  // namespace
