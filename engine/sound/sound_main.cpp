/*
 * Runs the sound manager over the platform audio library. StartUp stores the settings and
 * initializes the library, LoadList and FindSound fill Samples with KRSound objects the manager
 * owns, and Play or PlaySample start a playback whose pitch can follow the timer's time scale. The
 * constructor makes this object the current manager; the destructor deletes every sample, stops
 * and frees the library and unregisters it. Listener position and angles are only stored.
 */
#include "engine/sound/sound_main.h"

#include <cmath>
#include <memory>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/services/file_file.h"
#include "engine/services/kex_file.h"
#include "engine/sound/resource_sound.h"
#include "platform/platform_audio.h"
#include "platform/platform_window.h"

namespace audio = platform::audio;

namespace {
KEXSound* g_current = nullptr;
constexpr int32_t kTextFile = 1;
constexpr int32_t kSoundTag = 1;
}  // namespace

KEXSound::KEXSound(KEXObject* parent) : KEXObject(parent, "KEX Sound Main") {
  // Applies the default Volume at construction; StartUp sets it again once the library is running.
  SetVolume(Volume);
  g_current = this;
}

KEXSound::~KEXSound() {
  KEXConsole* console = kex()->Console;
  console->AddSeparator();
  console->AddLine("KEX Sound: Shut down...");
  DeleteAll();
  console->AddLine("KEX Sound: Shutting down BASS");
  audio::Stop();
  audio::Free();
  Samples.clear();
  console->AddSeparator();
  console->AddBlank();
  // Cleared only when it still points here, so a manager made later stays current.
  if (g_current == this) g_current = nullptr;
}

KEXSound* KEXSound::Current() { return g_current; }

void KEXSound::StartUp(PlatformWindow* window, bool use3D, bool reverseListener, bool hardwareMixing,
                       int32_t frequency, float volume, int32_t maxPlaybacks) {
  if (window == nullptr) ReportError("Could not find a Device handle!");
  Window = window;
  Use3D = use3D;
  ReverseListener = reverseListener;
  HardwareMixing = hardwareMixing;
  Frequency = frequency;
  Volume = volume;
  MaxPlaybacks = maxPlaybacks;
  KEXConsole* console = kex()->Console;
  console->AddSeparator();
  console->AddLine("Initializing Module: KEX Sound");
  console->AddBlank();
  console->AddLine("KEX Sound: Initializing...");
  InitializeLibrary();
  StartUpHook();
  console->AddSeparator();
  console->AddBlank();
  // Applied again after InitializeLibrary, once the library is started.
  SetVolume(volume);
}

void KEXSound::InitializeLibrary() {
  if (audio::GetVersion() != audio::kVersion) ReportError("BASS not loaded!");
  void* handle = Window != nullptr ? static_cast<void*>(Window->Handle()) : nullptr;
  // Without an output device the game goes on silent; the failure is reported here, once.
  const bool started = audio::Init(-1, Frequency, Use3D ? audio::kInit3D : 0, handle);
  if (!started) ReportError("Could not initialize BASS!");
  audio::Start();
  // Flags for every later SampleLoad: standard always, 3D with Use3D, software mixing unless
  // HardwareMixing; Use3D on and HardwareMixing off gives all three.
  SampleFlags = audio::kSampleStandard;
  if (Use3D) SampleFlags |= audio::kSample3D;
  if (!HardwareMixing) SampleFlags |= audio::kSampleSoftware;
  if (started) kex()->Console->AddLine("KEX Sound: BASS Sound System initialized!");
}

void KEXSound::LoadList(const std::string& name) {
  KEXFileSystem* fileSystem = kex()->FileSystem;
  const std::string path = fileSystem->DataPath(name, "txt");
  // Returns without loading when FileExists rejects the list file.
  if (!fileSystem->FileExists(path, true)) return;
  std::vector<std::string> sounds;
  try {
    // The whole list is read before any sound is added, so a read error adds nothing from a partly
    // read file.
    sounds = ReadList(path);
  } catch (const KEXIOError& error) {
    KEXFileSystem::ReportUnreadable(error.what());
    return;
  }
  for (const std::string& sound : sounds) AddSound(sound);
}

std::vector<std::string> KEXSound::ReadList(const std::string& path) {
  std::vector<std::string> sounds;
  // The unique_ptr deletes the file object on every exit, including an exception from ReadLine.
  std::unique_ptr<KEXFile> file(kex()->FileSystem->OpenRead(path, kTextFile));
  // Every LIST_SOUNDS section is collected, not only the first: each runs from the line after its
  // header to the first empty line or the end of the file.
  while (!file->Eof()) {
    if (!KEXFileSystem::IsSection(file->ReadLine(), "LIST_SOUNDS")) continue;
    while (!file->Eof()) {
      const std::string sound = file->ReadLine();
      if (KEXFileSystem::IsEmpty(sound)) break;
      sounds.push_back(sound);
    }
  }
  return sounds;
}

// Only wav and mp3 count here, so auto-loading skips a sound that exists only as ogg, though Load
// itself accepts ogg.
bool KEXSound::SoundFileExists(const std::string& name) const {
  const KEXFileSystem* fileSystem = kex()->FileSystem;
  return fileSystem->FileExists(fileSystem->DataPath(name, "wav"), false) ||
         fileSystem->FileExists(fileSystem->DataPath(name, "mp3"), false);
}

KRSound* KEXSound::FindSound(std::string_view name) {
  // Linear search on the name given to Load; with duplicate names the first one wins.
  for (KRSound* sample : Samples) {
    if (sample->ResourceName() == name) return sample;
  }
  if (!AutoLoad) return nullptr;
  const std::string file(name);
  // An auto-loaded sound joins Samples, so the next lookup finds it without a file check.
  return SoundFileExists(file) ? AddSound(file) : nullptr;
}

uint32_t KEXSound::Play(std::string_view name) { return PlaySample(FindSound(name), EffectsVolume, 1.0f); }

uint32_t KEXSound::PlaySample(KRSound* sample, float volume, float pitch) {
  // Returns 0 without playing when sound is disabled or no sample was found.
  if (!Enabled || sample == nullptr) return 0;
  audio::TSampleInfo info;
  audio::SampleGetInfo(sample->Handle, info);
  // Rounded to nearest, ties to even (the default rounding mode).
  const double frequency = static_cast<double>(PitchScale()) * pitch * info.Frequency * GlobalPitch;
  const auto playbackFrequency = static_cast<int32_t>(std::lrint(frequency));
  const auto playbackVolume = static_cast<int32_t>(std::lrint(static_cast<double>(volume) * 100.0));
  return audio::SamplePlayEx(sample->Handle, playbackFrequency, playbackVolume, false);
}

KRSound* KEXSound::AddSound(const std::string& name) {
  // Each name is added again even if already listed; the manager owns the sample, which takes the
  // manager as parent in its constructor.
  Samples.push_back(new KRSound(name, this, kSoundTag));
  return Samples.back();
}

void KEXSound::DeleteSound(int32_t index) {
  if (index < 0 || index > LastSample()) return;
  KRSound* sample = Samples[index];
  // Erased before delete, so Samples never holds a dangling pointer while the sample's destructor
  // runs.
  Samples.erase(Samples.begin() + index);
  delete sample;
}

void KEXSound::DeleteOwnedBy(const KEXObject* owner) {
  // Walks from the end so erasing an index does not shift those still to visit; passing the
  // manager itself deletes every sample.
  for (int32_t index = LastSample(); index >= 0; --index) {
    if (owner == this || Samples[index]->GetParent() == owner) DeleteSound(index);
  }
}

void KEXSound::SetVolume(float volume) {
  Volume = volume;
  audio::SetVolume(static_cast<int32_t>(std::lrint(static_cast<double>(volume) * 100.0)));
}

void KEXSound::SetChannelVolume(uint32_t channel, float volume) {
  audio::ChannelSetVolume(channel, static_cast<int32_t>(std::lrint(static_cast<double>(volume) * 100.0)));
}

// With FollowTimeScale on, a slowed game plays its sounds lower and slower.
float KEXSound::PitchScale() const { return FollowTimeScale ? kex()->Timer->TimeScale : 1.0f; }

// The sample player has no 3D positioning: sounds play unpositioned and the listener is only kept.
void KEXSound::SetListener(const vec3& position, const vec3& angles) {
  ListenerPosition = position;
  ListenerAngles = angles;
}

// Passes the stored listener through SetListener again, which only stores it.
void KEXSound::Update() { SetListener(ListenerPosition, ListenerAngles); }

void KEXSound::ReportError(const std::string& text) const { kex()->ReportError("KEX_Sound", text); }
