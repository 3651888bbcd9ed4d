#pragma once
// The sound manager: the list of loaded samples, found by name and played with a pitch that
// follows the frame timer's time scale.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"

class PlatformWindow;
class KRSound;

class KEXSound : public KEXObject {
 public:
  explicit KEXSound(KEXObject* parent);
  ~KEXSound() override;

  // The process-wide current sound manager (set by the constructor, cleared by the destructor).
  static KEXSound* Current();

  void StartUp(PlatformWindow* window, bool use3D, bool reverseListener, bool hardwareMixing,
               int32_t frequency, float volume, int32_t maxPlaybacks);
  virtual void StartUpHook() {}

  // Loads every sound of the [LIST_SOUNDS] section of Root + name + ".txt".
  void LoadList(const std::string& name);
  // The listed sample of that name; with AutoLoad, a wav or mp3 file of that name is loaded.
  KRSound* FindSound(std::string_view name);
  // The playback channel, 0 when nothing was played. Plays at the effects volume.
  uint32_t Play(std::string_view name);
  uint32_t PlaySample(KRSound* sample, float volume, float pitch);
  KRSound* AddSound(const std::string& name);
  void DeleteSound(int32_t index);
  void DeleteOwnedBy(const KEXObject* owner);
  void DeleteAll() { DeleteOwnedBy(this); }
  int32_t LastSample() const { return static_cast<int32_t>(Samples.size()) - 1; }

  void SetVolume(float volume);
  // The volume of the sounds Play starts, 0 ... 1 (the master volume applies on top).
  void SetEffectsVolume(float volume) { EffectsVolume = volume; }
  // The volume of a running playback, 0 ... 1.
  void SetChannelVolume(uint32_t channel, float volume);
  void SetGlobalPitch(float pitch) { GlobalPitch = pitch; }
  void SetFollowTimeScale(bool follow) { FollowTimeScale = follow; }
  void SetAutoLoad(bool autoLoad) { AutoLoad = autoLoad; }
  void Enable(bool enabled) { Enabled = enabled; }
  float PitchScale() const;
  void SetListener(const vec3& position, const vec3& angles);
  void Update();
  void ReportError(const std::string& text) const;

  bool Use3D = true;
  bool ReverseListener = false;
  bool HardwareMixing = false;
  int32_t Frequency = 44100;
  float Volume = 1.0f;
  float EffectsVolume = 1.0f;
  int32_t MaxPlaybacks = 32;
  float MinDistance = 10.0f;
  float MaxDistance = 50.0f;
  float GlobalPitch = 1.0f;
  bool FollowTimeScale = true;
  bool AutoLoad = true;
  vec3 ListenerPosition;
  vec3 ListenerAngles;
  uint32_t SampleFlags = 0;
  std::vector<KRSound*> Samples;
  PlatformWindow* Window = nullptr;
  bool Enabled = true;

 private:
  void InitializeLibrary();
  // The names of the list's [LIST_SOUNDS] section; raises the file layer's error when it cannot be read.
  static std::vector<std::string> ReadList(const std::string& path);
  bool SoundFileExists(const std::string& name) const;
};
