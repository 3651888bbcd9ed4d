/*
 * Creates and owns the engine's input, sound and GL parts, the settings and the game; starts them
 * in order, runs the frame loop and tears them down. StartUp reads the settings, then the
 * environment and command line, which may override them in memory, places the window, starts the
 * parts, binds actions, then starts the game and any online session. Requests to go online, from
 * the command line or from the game's screen, wait in request fields until StartOnline consumes
 * and clears them. Window changes by the player are compared with startWindow_ and saved through
 * KAIni::Remember; option changes come back through Ini->OptionsChanged into ApplyOptions.
 */
#include "app/app_main.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/app_constant.h"
#include "app/app_ini.h"
#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/gl/gl_display.h"
#include "engine/gl/gl_main.h"
#include "engine/input/input_joystick.h"
#include "engine/input/input_main.h"
#include "engine/services/kex_convert.h"
#include "engine/sound/sound_main.h"
#include "game/app_game_main.h"
#include "game/app_game_replay_library.h"
#include "game/app_game_pads.h"
#include "game/app_game_replays_screen.h"
#include "game/app_net_protocol.h"
#include "game/app_net_session.h"
#include "game/app_particle_main.h"
#include "game/screens/app_glscene_main.h"
#include "platform/platform_addresses.h"
#include "platform/platform_input.h"
#include "platform/platform_process.h"
#include "platform/platform_window.h"

namespace {
// The last app constructed; the destructor clears it only if it still points at that app.
KEXApp* currentApp = nullptr;

int32_t SizeArgument(const std::string& text) { return static_cast<int32_t>(KEXConvert::TextToInt(text)); }
}  // namespace

// Ini exists before Game so SetSettings receives it; the callback captures this, and ShutDown
// deletes Ini while the app still exists.
KEXApp::KEXApp(PlatformWindow* mainWindow) : KEXObject(nullptr, "KEX App Main"), MainWindow(mainWindow) {
  currentApp = this;
  Input = new KEXInput(this);
  Sound = new KEXSound(this);
  GL = new KEXGL(this);
  Ini = new KAIni(this);
  Ini->OptionsChanged = [this](const TOptions& before, const TOptions& after) { ApplyOptions(before, after); };
  Game = new KAGame(this, GameServices());
  Game->SetSettings(Ini);
}

// The quit and counter callbacks capture this, so they reach this app's Quit and Counter.
TGameServices KEXApp::GameServices() {
  return {Input, Sound, [this] { Quit = true; }, [this] { Counter += 1; }};
}

KEXApp::~KEXApp() {
  // shutDown_ makes this a no-op after an earlier explicit ShutDown.
  ShutDown();
  if (currentApp == this) currentApp = nullptr;
}

KEXApp* KEXApp::Current() { return currentApp; }

void KEXApp::StartUp() {
  PlatformTimer* frameTimer = kex()->FrameTimer;
  // The frame timer stays off while the parts start and is switched on again as the last step.
  if (frameTimer != nullptr) frameTimer->SetEnabled(false);

  KEXConsole* console = kex()->Console;
  console->AddSeparator();
  console->AddLine("Application Layer: Initializing...");
  console->AddBlank();
  console->AddLine(std::string("Application: ") + ka::kApplicationName);
  console->AddLine(std::string("Version:     ") + ka::kApplicationVersion);
  console->AddSeparator();
  console->AddBlank();

  // Settings come before the command line, so rx and ry override what the files give.
  Ini->LoadDefault();
  // strtof gives 0 for text that is no number, which leaves the soak off, since WatchSoak runs
  // only above 0.
  if (const char* seconds = std::getenv("KAROM_RUN_SECONDS")) soakSeconds_ = std::strtof(seconds, nullptr);
  ReadCommandLine(platform::CommandLineArguments());
  PlaceWindow();
  Input->StartUp(MainWindow, true, true, true);
  // A muted start passes volume 0.
  Sound->StartUp(MainWindow, false, false, true, 44100, Ini->Mute ? 0.0f : Ini->Volume, 32);
  Sound->SetEffectsVolume(Ini->EffectsVolume);
  // Without a main window (headless tests and tools) there is no surface to draw on.
  if (MainWindow != nullptr) {
    // A display mode change is asked for only when full screen does not come from the player's
    // file or the options; the desktop's full screen is switched on afterwards.
    GL->StartUp(MainWindow, "View", DisplayModeWanted(), Ini->Hz, 32, Ini->Height, Ini->Width, 0, 0);
    GL->DisplayControl.SetMaxFPS(Ini->MaxFPS);
    if (Ini->Fullscreen && !DisplayModeWanted()) GL->DisplayControl.SetFullScreen(true);
    startWindow_ = WindowNow();  // a change from here on is the player's
  }
  BindActions();
  Sound->LoadList("sounds\\sounds");
  if (MainWindow != nullptr) {
    Scene = new KAGLScene(this, "Scene", *Game);
    Scene->Initialize();
  }
  // The replay folder is set before Start, a replay from the command line opens after it, and any
  // online request from the command line is acted on last.
  Game->SetReplayFolder(KAGReplayLibrary::DefaultFolder());
  Game->Start(ActionMode);
  if (!ReplayFile.empty()) Game->OpenReplay(ReplayFile);
  StartOnline();

  if (frameTimer != nullptr) frameTimer->SetEnabled(true);
}

// Every argument is tested against every switch, so a value following a switch is also tested as a
// switch.
void KEXApp::ReadCommandLine(const std::vector<std::string>& arguments) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    kex()->Console->AddLine("Command line argument: " + argument);
    const bool hasNext = i + 1 < arguments.size();
    if (argument == "-action") ActionMode = true;
    // As the last argument, --host gets "--", so ReadHostPort uses kNetDefaultPort.
    if (argument == "--host") ReadHostPort(hasNext ? arguments[i + 1] : std::string("--"));
    if (argument == "--join") {
      JoinRequested = true;
      JoinAddress = hasNext ? arguments[i + 1] : std::string();
    }
    if (argument == "--create-room") CreateRoomRequested = true;
    if (argument == "--join-room") {
      JoinRoomRequested = true;
      RoomCodeWanted = hasNext ? arguments[i + 1] : std::string();
    }
    if (argument == "--server") ServerAddress = hasNext ? arguments[i + 1] : std::string();
    if (argument == "--replay") ReplayFile = hasNext ? arguments[i + 1] : std::string();
    // The value after "rx" or "ry" is examined as an argument of its own in the next round.
    if (argument == "rx" && hasNext) {
      // rx and ry ask for a full-screen display mode of that size: "rx 800 ry 600" gives an 800 x
      // 600 mode.
      Ini->Width = SizeArgument(arguments[i + 1]);
      Ini->Fullscreen = true;
      Ini->DesktopFullscreen = false;
    }
    if (argument == "ry" && hasNext) {
      Ini->Height = SizeArgument(arguments[i + 1]);
      Ini->Fullscreen = true;
      Ini->DesktopFullscreen = false;
    }
  }
}

// "--host 7000" hosts on 7000; "--host --join x" hosts on kNetDefaultPort; "--host abc" keeps
// "abc" in BadHostPort with HostPort -1, for StartOnline to report.
void KEXApp::ReadHostPort(const std::string& next) {
  // The port may be left out: then another switch, or nothing, follows.
  const bool isSwitch = next.rfind("--", 0) == 0 || next == "-action" || next == "rx" || next == "ry";
  uint16_t port = kNetDefaultPort;
  if (!isSwitch && !KANetSession::ParsePort(next, port)) {
    BadHostPort = next;
    HostPort = -1;
    return;
  }
  BadHostPort.clear();
  HostPort = port;
}

// The setting actions take their keys from the settings, with a text naming the key a player would
// change.
void KEXApp::BindActions() {
  Input->AddAction("Quit", "Menu", 1);              // Escape
  Input->AddAction("Backspace", "Menu", 14);
  Input->AddAction("Help", "Menu", 59);             // F1
  Input->AddAction("Hint", "Menu", 63);             // F5
  Input->AddAction("Immediate Quit", "Menu", 68);   // F10
  Input->AddAction("Up", "Menu", 200);              // cursor up
  Input->AddAction("Down", "Menu", 208);            // cursor down
  Input->AddAction("Left", "Menu", 203);            // cursor left
  Input->AddAction("Right", "Menu", 205);           // cursor right
  Input->AddAction("Accept", "Menu", 28, 57);       // Return, Space
  Input->AddAction("Pause", "Menu", 25);            // P
  const std::string file = std::string(ka::kSettingsName) + ".ini";
  Input->AddSettingAction("Up", "Player1", Ini->Player1.KeyUp, "[PLAYER1] KeyUp in " + file);
  Input->AddSettingAction("Down", "Player1", Ini->Player1.KeyDown, "[PLAYER1] KeyDown in " + file);
  Input->AddSettingAction("Up", "Player2", Ini->Player2.KeyUp, "[PLAYER2] KeyUp in " + file);
  Input->AddSettingAction("Down", "Player2", Ini->Player2.KeyDown, "[PLAYER2] KeyDown in " + file);
  Input->AddSettingAction(kReplayKeepAction, "Menu", Ini->ReplayKeyKeep, "[REPLAYS] KeyKeep in " + file);
  Input->AddSettingAction(kReplayDeleteAction, "Menu", Ini->ReplayKeyDelete, "[REPLAYS] KeyDelete in " + file);
  BindPadActions();
}

void KEXApp::BindPadActions() {
  // D-pad or left stick move, A accepts, B goes back, Start pauses, Back shows the button layout; on the
  // replays screen and in the viewer X keeps a replay and Y deletes it.
  for (int32_t slot = 0; slot < ka::kPadSlots; ++slot) {
    // Each pad slot has its own block of kJoystickRange codes from kJoystickBase; buttons sit at
    // kPadButtonBase within it, and the stick directions are bound as a second key of the move
    // actions.
    const int32_t base = kx::input::kJoystickBase + slot * kx::input::kJoystickRange;
    const auto pad = [base](int32_t button) { return base + KIJoystick::kPadButtonBase + button; };
    const std::string group = ka::kPadGroups[slot];
    Input->AddAction("Up", group, pad(platform::kPadDPadUp), base + KIJoystick::kUp);
    Input->AddAction("Down", group, pad(platform::kPadDPadDown), base + KIJoystick::kDown);
    Input->AddAction("Left", group, pad(platform::kPadDPadLeft), base + KIJoystick::kLeft);
    Input->AddAction("Right", group, pad(platform::kPadDPadRight), base + KIJoystick::kRight);
    Input->AddAction("Accept", group, pad(platform::kPadA));
    Input->AddAction("Quit", group, pad(platform::kPadB));
    Input->AddAction("Pause", group, pad(platform::kPadStart));
    Input->AddAction("Help", group, pad(platform::kPadBack));
    Input->AddAction(kReplayKeepAction, group, pad(platform::kPadX));
    Input->AddAction(kReplayDeleteAction, group, pad(platform::kPadY));
  }
}

// True only for a full screen that is not the desktop's.
bool KEXApp::DisplayModeWanted() const { return Ini->Fullscreen && !Ini->DesktopFullscreen; }

void KEXApp::PlaceWindow() {
  if (MainWindow == nullptr) return;
  const bool modeChange = DisplayModeWanted();
  // The size is limited to the screen only for a window; a mode change uses the size as given.
  if (!modeChange) GLDisplay::LimitToScreen(MainWindow, Ini->Width, Ini->Height);
  MainWindow->SetClientSize(Ini->Width, Ini->Height);
  // A display mode is a borderless window at 0,0; otherwise the saved place is used, or the window
  // is centred.
  MainWindow->SetBorderless(modeChange);
  if (modeChange) {
    MainWindow->MoveTo(0, 0);
  } else if (Ini->WindowPlaced) {
    MainWindow->MoveTo(Ini->WindowX, Ini->WindowY);
  } else {
    MainWindow->CentreOnScreen();
  }
}

// In full screen the size comes from the display state rather than the client area; the origin is
// always read from the window.
KEXApp::TWindowPlace KEXApp::WindowNow() const {
  TWindowPlace place;
  place.Known = true;
  const TDisplayState display = GL->DisplayControl.State();
  place.Fullscreen = display.Mode != TScreenMode::Window;
  place.Width = display.WindowWidth;
  place.Height = display.WindowHeight;
  if (!place.Fullscreen) {
    place.Width = MainWindow->ClientWidth();
    place.Height = MainWindow->ClientHeight();
  }
  MainWindow->ClientOrigin(place.X, place.Y);
  return place;
}

void KEXApp::RememberWindow() {
  // Only what the player changed while the game ran; a window that stayed as it started writes nothing.
  if (MainWindow == nullptr || GL == nullptr || !startWindow_.Known) return;
  const TWindowPlace now = WindowNow();
  // A new size goes both into the fields and into the player's file.
  if (now.Width != startWindow_.Width || now.Height != startWindow_.Height) {
    Ini->Width = now.Width;
    Ini->Height = now.Height;
    Ini->Remember("DISPLAY", "Width", std::to_string(now.Width));
    Ini->Remember("DISPLAY", "Height", std::to_string(now.Height));
  }
  // The place is saved only when windowed both then and now, so a full-screen origin never becomes
  // WindowX and WindowY.
  if (!now.Fullscreen && !startWindow_.Fullscreen && (now.X != startWindow_.X || now.Y != startWindow_.Y)) {
    Ini->WindowPlaced = true;
    Ini->WindowX = now.X;
    Ini->WindowY = now.Y;
    Ini->Remember("DISPLAY", "WindowX", std::to_string(now.X));
    Ini->Remember("DISPLAY", "WindowY", std::to_string(now.Y));
  }
  // The baseline moves, so each change is written once.
  startWindow_ = now;
}

void KEXApp::SwitchFullScreen(bool on) {
  RememberWindow();  // a move or a resize before the switch
  GL->DisplayControl.SetFullScreen(on);
  // Back in a window, it goes where the player put it last.
  if (!on && Ini->WindowPlaced) MainWindow->MoveTo(Ini->WindowX, Ini->WindowY);
  // The switch itself is not saved here; the new state becomes the baseline.
  startWindow_ = WindowNow();
}

void KEXApp::ApplyOptions(const TOptions& before, const TOptions& after) {
  // Only keys that differ are rebound.
  for (int side = 0; side < 2; ++side) {
    const std::string group = side == 0 ? "Player1" : "Player2";
    const TPlayerOptions &a = after.Players[side], &b = before.Players[side];
    if (a.KeyUp != b.KeyUp) Input->Rebind("Up", group, a.KeyUp);
    if (a.KeyDown != b.KeyDown) Input->Rebind("Down", group, a.KeyDown);
  }
  if (after.Volume != before.Volume || after.Mute != before.Mute) Sound->SetVolume(after.Mute ? 0.0f : after.Volume);
  // The effects volume is set on every call.
  Sound->SetEffectsVolume(after.EffectsVolume);
  // The music volume changes only while the game has a music channel other than 0.
  if (after.MusicVolume != before.MusicVolume && Game != nullptr && Game->MusicChannel != 0) {
    Sound->SetChannelVolume(Game->MusicChannel, after.MusicVolume);
  }
  // Without a window there is no display to change.
  if (MainWindow == nullptr) return;
  GLDisplay& display = GL->DisplayControl;
  if (after.WindowWidth != before.WindowWidth || after.WindowHeight != before.WindowHeight) {
    display.SetWindowSize(after.WindowWidth, after.WindowHeight);
    // After a resize in a window, the window goes back to its saved place.
    if (Ini->WindowPlaced && display.Mode() == TScreenMode::Window) MainWindow->MoveTo(Ini->WindowX, Ini->WindowY);
  }
  if (after.Fullscreen != before.Fullscreen) SwitchFullScreen(after.Fullscreen);
  if (after.VSync != before.VSync) display.SetVSync(after.VSync);
  if (after.MaxFPS != before.MaxFPS) display.SetMaxFPS(after.MaxFPS);
  startWindow_ = WindowNow();  // already kept in the player's settings
}

void KEXApp::Run() {
  kex()->Timer->Reset();
  // One pass: engine step (frame timer, then pending window messages), input update, game update,
  // sound update, render and present; then the "Immediate Quit" test.
  do {
    kex()->Step();
    Input->Poll();
    UpdateGame();
    Sound->Update();
    if (!PictureHidden()) GL->Render();
    if (Input->IsDown("Immediate Quit")) Quit = true;
    if (soakSeconds_ > 0.0f) WatchSoak();
    // No pacing wait once Quit is set, so the loop ends at once.
    if (!Quit) PaceFrame();
  } while (!Quit);
  // LoopEnded lets CloseQuery accept the close that follows.
  LoopEnded = true;
  if (MainWindow != nullptr) MainWindow->Close();
}

void KEXApp::UpdateGame() {
  // During a session the online code drives the game's frame instead of Game->UpdateFrame.
  if (Online != nullptr) {
    Online->UpdateFrame();
    Game->WatchOnlineOnlyKeys();
    PrintRoomCode();
  } else {
    Game->UpdateFrame();
  }
  // The game's online screen asks; the session starts here.
  if (Game->OnlineRequest == kOnlineHostRequest) HostPort = kNetDefaultPort;
  if (Game->OnlineRequest == kOnlineJoinRequest) {
    JoinRequested = true;
    JoinAddress = Game->JoinTarget;
  }
  if (Game->OnlineRequest == kOnlineCreateRoomRequest) CreateRoomRequested = true;
  if (Game->OnlineRequest == kOnlineJoinRoomRequest) {
    JoinRoomRequested = true;
    RoomCodeWanted = Game->RoomCode;
  }
  // The request is cleared before StartOnline, so it is acted on once.
  if (Game->OnlineRequest != kOnlineNoRequest) {
    Game->OnlineRequest = kOnlineNoRequest;
    StartOnline();
  }
}

// Scripts and tests read the code of a created room on standard output.
void KEXApp::PrintRoomCode() {
  const std::string& code = Online->RoomCode();
  // A code is printed only once, when it first appears or changes.
  if (code.empty() || code == printedRoomCode_) return;
  printedRoomCode_ = code;
  std::printf("Room code: %s\n", code.c_str());
  // Flushed so a reader on a pipe sees it at once.
  std::fflush(stdout);
}

void KEXApp::StartOnline() {
  // Nothing requested means nothing to do; otherwise rooms come first, then a bad port, hosting
  // and joining.
  if (HostPort < 0 && BadHostPort.empty() && !JoinRequested && !CreateRoomRequested && !JoinRoomRequested) return;
  KEXConsole* console = kex()->Console;
  std::string host;
  uint16_t port = kNetDefaultPort;
  if (CreateRoomRequested || JoinRoomRequested) {
    // Any running session is replaced.
    delete Online;
    Online = new KANetSession(this, *Game);
    ShowOnline();
    Game->HostAddresses.clear();
    // "--server" before the settings' server.
    const std::string& server = ServerAddress.empty() ? Ini->Server : ServerAddress;
    if (CreateRoomRequested) {
      Online->CreateRoom(server);
    } else {
      Online->JoinRoom(server, RoomCodeWanted);
    }
    // After the session's new match, which starts with no side of this machine.
    Game->LocalSide = CreateRoomRequested ? 1 : 2;
  } else if (!BadHostPort.empty()) {
    console->AddLine("Online: \"" + BadHostPort + "\" is no port to host on (--host PORT: a number from 1 to 65535)");
    Game->ShowOnlineError("No port to host on: " + KANetSession::ShownName(BadHostPort));
  } else if (HostPort >= 0) {
    delete Online;
    Online = new KANetSession(this, *Game);
    ShowOnline();
    Online->Host(static_cast<uint16_t>(HostPort));
    Game->LocalSide = 1;
    Game->HostAddresses.clear();
    for (const std::string& address : platform::LocalAddresses()) {
      Game->HostAddresses.push_back(address + ":" + std::to_string(Online->LocalPort()));
    }
  } else if (KANetSession::ParseAddress(JoinAddress, host, port)) {
    delete Online;
    Online = new KANetSession(this, *Game);
    ShowOnline();
    Online->Join(host, port);
    Game->LocalSide = 2;
  } else if (JoinAddress.empty()) {
    console->AddLine("Online: no address to join was given (HOST or HOST:PORT)");
    Game->ShowOnlineError("No address to join: give HOST or HOST:PORT");
  } else {
    console->AddLine("Online: \"" + JoinAddress + "\" is no address to join (HOST or HOST:PORT)");
    Game->ShowOnlineError("No address to join: " + KANetSession::ShownName(JoinAddress));
  }
  // Every request is cleared, whichever branch ran, so a failed one is not tried again on the next
  // frame.
  HostPort = -1;
  BadHostPort.clear();
  JoinRequested = false;
  JoinAddress.clear();
  CreateRoomRequested = JoinRoomRequested = false;
  RoomCodeWanted.clear();
}

void KEXApp::ShowOnline() {
  if (Scene != nullptr) Scene->Online = Online;
}

// Headless runs count as shown.
bool KEXApp::PictureHidden() const { return MainWindow != nullptr && !MainWindow->Visible(); }

void KEXApp::PaceFrame() {
  // A paused match or a hidden window needs four passes a second; a key, a resize or the window
  // coming back is still answered at once, since any window message ends the wait.
  constexpr int kIdlePassMs = 250;
  // No pacing without a window or with a fixed frame time.
  if (MainWindow == nullptr || kex()->Timer->FixedFrameTime > 0.0f) return;
  if (PictureHidden() || Game->MatchPaused()) {
    // The pacer starts afresh after idle waits, so the next frame is not timed from before the
    // pause.
    pacer_.Reset();
    MainWindow->WaitForMessages(kIdlePassMs);
    return;
  }
  pacer_.WaitForNextFrame(GL->DisplayControl.FramePeriod());
}

void KEXApp::ToggleFullScreen() {
  if (GL == nullptr || MainWindow == nullptr) return;
  // on is true when windowed now, so the toggle goes to full screen.
  const bool on = GL->DisplayControl.Mode() == TScreenMode::Window;
  TOptions options = Ini->Options();
  // When the options already name the target, only the display switches and nothing is written.
  if (options.Fullscreen == on) {
    SwitchFullScreen(on);
    return;
  }
  // Switched through ApplyOptions, and kept as the player's choice for the next start.
  options.Fullscreen = on;
  Ini->ChangeOptions(options);
}

void KEXApp::FocusLost() {
  if (Game != nullptr && Ini != nullptr && Ini->PauseOnFocusLoss) Game->PauseForFocusLoss();
}

void KEXApp::WatchSoak() {
  ++soakFrames_;
  // Time adds up in game time, not wall time; a line is printed each time soakTime_ reaches
  // soakNextReport_, which then moves 60 s on.
  soakTime_ += kex()->Timer->FrameTime;
  const int32_t entities = Game->LastEntity() + 1;
  const int32_t emitters = Game->LastParticle() + 1;
  int32_t particles = 0;
  for (int32_t i = 0; i < emitters; ++i) particles += Game->ParticleAt(i)->LastPart() + 1;
  peakEntities_ = std::max(peakEntities_, entities);
  peakEmitters_ = std::max(peakEmitters_, emitters);
  peakParticles_ = std::max(peakParticles_, particles);
  if (soakTime_ >= soakNextReport_) {
    std::fprintf(stderr, "Soak: %.0f s: %d entities, %d emitters, %d particles\n", soakTime_, entities, emitters,
                 particles);
    soakNextReport_ += 60.0f;
  }
  // The run ends once soakTime_ reaches soakSeconds_.
  if (soakTime_ < soakSeconds_) return;
  std::fprintf(stderr, "Soak: ended after %.0f s of game time in %lld frames; peak %d entities, %d emitters, %d "
               "particles\n", soakTime_, static_cast<long long>(soakFrames_), peakEntities_, peakEmitters_,
               peakParticles_);
  Quit = true;
}

// The first close only sets Quit and is refused, so Run finishes its pass; the Close after the
// loop is accepted.
bool KEXApp::CloseQuery() {
  if (LoopEnded) return true;
  Quit = true;
  return false;
}

void KEXApp::KeyPress(uint8_t character) {
  // Typed characters belong to the game's text entry (high-score names).
  if (Game != nullptr) Game->KeyPress(character);
}

void KEXApp::ShutDown() {
  // shutDown_ lets the destructor call this again without effect.
  if (shutDown_) return;
  shutDown_ = true;
  KEXConsole* console = kex()->Console;
  console->AddBlank();
  console->AddSeparator();
  console->AddLine("Application Layer: Shut down...");
  delete Online;  // tells the other side, while the game still stands
  Online = nullptr;
  ShowOnline();
  // RememberWindow needs Ini, GL and the window, so it runs before any of them is deleted.
  if (Ini != nullptr) RememberWindow();
  // The scene is built on the game and goes before it.
  delete Scene;
  Scene = nullptr;
  // The game lets go of the settings before Ini is deleted.
  if (Game != nullptr) Game->SetSettings(nullptr);
  delete Ini;
  Ini = nullptr;
  delete Game;  // saves the high-score table
  Game = nullptr;
  console->AddSeparator();
  console->AddBlank();
  delete Input;
  Input = nullptr;
  delete Sound;
  Sound = nullptr;
  delete GL;
  GL = nullptr;
}
