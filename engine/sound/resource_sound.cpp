/*
 * Loads one sound sample into the platform sample player and frees it again. Load takes the first
 * of the wav, mp3 and ogg data paths that exists, logs it and hands it to LoadSample. LoadSample
 * loads with the manager's playback limit and flags and copies the manager's minimum and maximum
 * distance into the sample. Unload frees the handle and zeroes it, and the destructor calls it
 * because the base destructor runs only the base Unload.
 */
#include "engine/sound/resource_sound.h"

#include <filesystem>
#include <system_error>

#include "engine/core/kex_console.h"
#include "engine/core/kex_constant.h"
#include "engine/core/kex_main.h"
#include "engine/services/file_file.h"
#include "engine/sound/sound_main.h"
#include "platform/platform_audio.h"

namespace audio = platform::audio;

namespace {
constexpr const char* kUnnamed = "RESOURCE SOUND";
}

KRSound::KRSound(const std::string& name, KEXSound* manager, int32_t tag)
    : KEXResource(nullptr, kUnnamed), manager_(manager) {
  Settings.Tag = tag;
  SetParent(manager);
  if (!name.empty()) Load(name);
  InitHook();
}

KRSound::~KRSound() { Unload(); }

void KRSound::Load(const std::string& name) {
  Settings.Name = name;
  // The object takes the file name only while it still has the placeholder name, cut to
  // kShortStringLength.
  if (GetName() == kUnnamed) SetName(name.substr(0, kx::kShortStringLength));
  const KEXFileSystem* fileSystem = kex()->FileSystem;
  std::string path = fileSystem->DataPath(name, "wav");
  // Checked in the order wav, mp3, ogg; when none exists, path ends as the ogg path, which the
  // report names.
  if (!fileSystem->FileExists(path, false)) path = fileSystem->DataPath(name, "mp3");
  if (!fileSystem->FileExists(path, false)) {
    path = fileSystem->DataPath(name, "ogg");
    if (!fileSystem->FileExists(path, false)) {
      ReportMissing(name, path);
      return;
    }
  }
  kex()->Console->AddLine("Creating Sound: \"" + GetName() + "\"");
  LoadSample(path);
  Unloaded = false;
}

// The not-found report names the "ogg" file; when something that is not a file stands under one of the
// three names (a folder, say), a line of its own says so.
void KRSound::ReportMissing(const std::string& name, const std::string& oggPath) {
  const KEXFileSystem* fileSystem = kex()->FileSystem;
  const std::string notFound = "File \"" + oggPath + "\" not found!";
  for (const char* extension : {"wav", "mp3", "ogg"}) {
    const std::string path = fileSystem->DataPath(name, extension);
    std::error_code error;
    // This overload of exists does not throw; a failure to check counts as absent, and only the
    // first existing name gets the extra line.
    if (!std::filesystem::exists(KEXFileSystem::NativePath(path), error)) continue;
    kex()->ReportError("KX_FILE", notFound, "\"" + path + "\" is not a file (a folder or device stands there)");
    return;
  }
  kex()->ReportError("KX_FILE", notFound);
}

void KRSound::LoadSample(const std::string& path) {
  if (!kex()->FileSystem->FileExists(path, true)) return;
  Handle = audio::SampleLoad(KEXFileSystem::NativePath(path), manager_->MaxPlaybacks, manager_->SampleFlags);
  // Read directly after SampleLoad so the code belongs to that call; other errors fall through,
  // and a failed SampleGetInfo then ends the call without setting distances.
  const audio::TError error = audio::ErrorGetCode();
  // With no output device the player was reported once at start-up; an unreadable file is reported here.
  if (error == audio::TError::FileOpen || error == audio::TError::FileFormat) {
    const char* reason =
        error == audio::TError::FileOpen ? "it cannot be opened" : "it is not a sound file that can be decoded";
    manager_->ReportError("Could not load the sound file \"" + path + "\": " + reason + "!");
    return;
  }
  audio::TSampleInfo info;
  if (!audio::SampleGetInfo(Handle, info)) return;
  info.MinDistance = manager_->MinDistance;
  info.MaxDistance = manager_->MaxDistance;
  audio::SampleSetInfo(Handle, info);
}

void KRSound::Unload() {
  // Makes a second Unload, such as the destructor's after an explicit one, do nothing.
  if (Unloaded) return;
  // No deletion line is logged while the object still has the placeholder name.
  if (GetName() != kUnnamed) kex()->Console->AddLine("Deleting Sound: \"" + GetName() + "\"");
  audio::SampleFree(Handle);
  Handle = 0;
  Unloaded = true;
}
