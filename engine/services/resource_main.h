#pragma once
// Base of everything loaded from a file or built once and released later.
#include <string>

#include "engine/core/kex_object.h"

class KEXResource : public KEXObject {
 public:
  struct TSettings {
    std::string Name;
    int32_t Tag = -1;
  };

  KEXResource(KEXObject* parent, const std::string& objectName, TBuildSite site = TBuildSite::current());
  ~KEXResource() override;

  virtual void Load(const std::string& name) { (void)name; }
  virtual void Unload() { Unloaded = true; }
  virtual void InitHook() {}

  void SetTag(int32_t tag) { Settings.Tag = tag; }
  bool IsLoaded() const { return !Unloaded; }
  const std::string& ResourceName() const { return Settings.Name; }

  TSettings Settings;
  bool Unloaded = true;
};
// A base destructor cannot reach an override, so every subclass that overrides Unload
// calls Unload() in its own destructor to release its data.
