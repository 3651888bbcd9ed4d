#pragma once
// One sound sample, loaded from Root + name + ".wav", ".mp3" or ".ogg" into the sample player.
#include <cstdint>
#include <string>

#include "engine/services/resource_main.h"

class KEXSound;

class KRSound : public KEXResource {
 public:
  KRSound(const std::string& name, KEXSound* manager, int32_t tag);
  ~KRSound() override;

  void Load(const std::string& name) override;
  void Unload() override;

  // The sample player's handle; 0 when nothing is loaded. The game reads and adjusts it directly.
  uint32_t Handle = 0;

 private:
  void LoadSample(const std::string& path);
  static void ReportMissing(const std::string& name, const std::string& oggPath);

  KEXSound* manager_;
};
