#pragma once
// The application layer: owns devices, settings, scene and game, and runs the frame loop.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/kex_framepacer.h"
#include "engine/core/kex_object.h"
#include "game/app_game_services.h"
#include "game/app_game_settings.h"

class PlatformWindow;
class KEXInput;
class KEXSound;
class KEXGL;
class KAIni;
class KAGLScene;
class KAGame;
class KANetSession;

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

  // Logs every argument (argument 0 is the program path) and applies "-action", "rx" and "ry",
  // "--host [PORT]" and "--join HOST[:PORT]" of online play, and "--replay FILE".
  void ReadCommandLine(const std::vector<std::string>& arguments);
  // The main window's close query: only the close that Run issues after its loop has ended is
  // granted; any other request sets Quit, so nothing is destroyed under a running pass.
  bool CloseQuery();
  // The main window's keys and focus: Alt+Enter and F11 switch full screen; a lost focus may pause.
  void ToggleFullScreen();
  void FocusLost();
  // The actions of the four pad slots (groups "Pad1" ... "Pad4"); part of the control actions.
  void BindPadActions();
  // What the game uses of the application: its input and sound devices, the quit request and the
  // goal counter.
  TGameServices GameServices();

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
  // The online match, once one is hosted or joined.
  KANetSession* Online = nullptr;
  // From the command line or the online menu: host on this port (-1: do not host), or join this
  // address. BadHostPort holds the argument of "--host" when it is no port.
  int32_t HostPort = -1;
  std::string BadHostPort;
  bool JoinRequested = false;
  std::string JoinAddress;
  // "--create-room", "--join-room CODE" and "--server HOST[:PORT]": a room on a meeting server.
  bool CreateRoomRequested = false;
  bool JoinRoomRequested = false;
  std::string RoomCodeWanted;
  std::string ServerAddress;
  // "--replay FILE": the replay to play once the game has started.
  std::string ReplayFile;

 private:
  // Where the window is: its client size (the one to return to while full screen), its position, and
  // whether it is full screen.
  struct TWindowPlace {
    bool Known = false;
    bool Fullscreen = false;
    int32_t Width = 0, Height = 0, X = 0, Y = 0;
  };
  // Full screen in a display mode of its own (the shipped file or the command line asks for it).
  bool DisplayModeWanted() const;
  TWindowPlace WindowNow() const;
  // Keeps the window's size and position in the player's settings when the player changed them.
  void RememberWindow();
  // Full screen on or off, keeping the window's place.
  void SwitchFullScreen(bool on);
  // Makes changed options take effect: keys, volumes, the display.
  void ApplyOptions(const TOptions& before, const TOptions& after);
  void PlaceWindow();
  // Paces the loop after a pass: to the frame cap, or far slower while nothing moves or nobody sees it.
  void PaceFrame();
  // Nothing to draw: the window is hidden or minimised.
  bool PictureHidden() const;
  void BindActions();
  // One game update of the frame loop: the online session's while there is one, else the game's.
  void UpdateGame();
  // Hosts or joins as the command line or the game's online screen asks.
  void StartOnline();
  // The scene shows the online session the application has now.
  void ShowOnline();
  // "--host PORT": the argument after "--host", a port or the next switch.
  void ReadHostPort(const std::string& next);
  void PrintRoomCode();
  // Soak runs: KAROM_RUN_SECONDS (seconds of game time, usually with KAROM_FRAME_TIME) ends the loop
  // after that long; the numbers of entities, emitters and particles go to standard error once a
  // minute of game time, their peaks at the end.
  void WatchSoak();
  bool shutDown_ = false;
  KEXFramePacer pacer_;
  std::string printedRoomCode_;  // the room code last printed on standard output
  TWindowPlace startWindow_;
  float soakSeconds_ = 0.0f;
  float soakTime_ = 0.0f;
  float soakNextReport_ = 0.0f;
  int64_t soakFrames_ = 0;
  int32_t peakEntities_ = 0;
  int32_t peakEmitters_ = 0;
  int32_t peakParticles_ = 0;
};

inline KEXApp* app() { return KEXApp::Current(); }
