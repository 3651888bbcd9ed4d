#pragma once
// The application layer: owns devices, settings, scene and game, and runs the frame loop.
#include <cstdint>
#include <string>
#include <vector>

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
  // The main window is the owner but not a KEXObject: the application layer has no parent and is
  // destroyed explicitly, before the engine root. A null window gives a headless application layer.
  explicit KEXApp(PlatformWindow* mainWindow);
  ~KEXApp() override;

  // The process-wide application layer (set by the constructor, cleared by the destructor).
  static KEXApp* Current();

  void StartUp();
  void Run();
  void KeyPress(uint8_t character);
  void ShutDown();

  // Logs every argument (argument 0 is the program path) and applies "-action", "rx" and "ry".
  void ReadCommandLine(const std::vector<std::string>& arguments);
  // The main window's close query: only the close that Run issues after its loop has ended is
  // granted; any other request sets Quit, so nothing is destroyed under a running pass.
  bool CloseQuery();
  // The actions of the four pad slots (groups "Pad1" ... "Pad4"); part of the control actions.
  void BindPadActions();

  bool Quit = false;
  int32_t Counter = 0;
  bool ActionMode = false;
  // Set when Run's loop has ended, right before Run asks the main window to close.
  bool LoopEnded = false;
  PlatformWindow* MainWindow = nullptr;
  KEXInput* Input = nullptr;
  KEXSound* Sound = nullptr;
  KEXGL* GL = nullptr;
  KAIni* Ini = nullptr;
  KAGLScene* Scene = nullptr;
  KAGame* Game = nullptr;

 private:
  void PlaceWindow();
  void BindActions();
  // Soak runs: KAROM_RUN_SECONDS (seconds of game time, usually with KAROM_FRAME_TIME) ends the loop
  // after that long; the numbers of entities, emitters and particles go to standard error once a
  // minute of game time, their peaks at the end.
  void WatchSoak();
  bool shutDown_ = false;
  float soakSeconds_ = 0.0f;
  float soakTime_ = 0.0f;
  float soakNextReport_ = 0.0f;
  int64_t soakFrames_ = 0;
  int32_t peakEntities_ = 0;
  int32_t peakEmitters_ = 0;
  int32_t peakParticles_ = 0;
};

inline KEXApp* app() { return KEXApp::Current(); }
