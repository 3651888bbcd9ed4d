#pragma once
// The application layer: owns devices, settings, scene and game, and runs the frame loop.
#include <cstdint>

#include "engine/core/kex_object.h"

class PlatformWindow;
class KEXInput;
class KEXSound;
class KEXGL;
class KAIni;
class KAGLScene;
class KAGame;

class KEXApp : public KEXObject {
 public:
  explicit KEXApp(PlatformWindow* mainWindow);
  ~KEXApp() override;

  // The process-wide application layer (set by the constructor, cleared by the destructor).
  static KEXApp* Current();

  void StartUp();
  void Run();
  void KeyPress(uint8_t character);
  void ShutDown();

  bool Quit = false;
  int32_t Counter = 0;
  bool ActionMode = false;
  PlatformWindow* MainWindow = nullptr;
  KEXInput* Input = nullptr;
  KEXSound* Sound = nullptr;
  KEXGL* GL = nullptr;
  KAIni* Ini = nullptr;
  KAGLScene* Scene = nullptr;
  KAGame* Game = nullptr;
};

inline KEXApp* app() { return KEXApp::Current(); }
