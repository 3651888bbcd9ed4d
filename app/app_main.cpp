#include "app/app_main.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/app_constant.h"
#include "app/app_ini.h"
#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/gl/gl_main.h"
#include "engine/input/input_joystick.h"
#include "engine/input/input_main.h"
#include "engine/services/kex_convert.h"
#include "engine/sound/sound_main.h"
#include "game/app_game_main.h"
#include "game/app_particle_main.h"
#include "game/screens/app_glscene_main.h"
#include "platform/platform_input.h"
#include "platform/platform_process.h"
#include "platform/platform_window.h"

namespace {
KEXApp* currentApp = nullptr;

int32_t SizeArgument(const std::string& text) { return static_cast<int32_t>(KEXConvert::TextToInt(text)); }
}  // namespace

KEXApp::KEXApp(PlatformWindow* mainWindow) : KEXObject(nullptr, "KEX App Main"), MainWindow(mainWindow) {
  currentApp = this;
  Input = new KEXInput(this);
  Sound = new KEXSound(this);
  GL = new KEXGL(this);
  Ini = new KAIni(this);
  Game = new KAGame(this);
  Game->SetSettings(Ini);
}

KEXApp::~KEXApp() {
  ShutDown();
  if (currentApp == this) currentApp = nullptr;
}

KEXApp* KEXApp::Current() { return currentApp; }

void KEXApp::StartUp() {
  PlatformTimer* frameTimer = kex()->FrameTimer;
  if (frameTimer != nullptr) frameTimer->SetEnabled(false);

  KEXConsole* console = kex()->Console;
  console->AddSeparator();
  console->AddLine("Application Layer: Initializing...");
  console->AddBlank();
  console->AddLine(std::string("Application: ") + ka::kApplicationName);
  console->AddLine(std::string("Version:     ") + ka::kApplicationVersion);
  console->AddSeparator();
  console->AddBlank();

  Ini->LoadDefault();
  if (const char* seconds = std::getenv("KAROM_RUN_SECONDS")) soakSeconds_ = std::strtof(seconds, nullptr);
  ReadCommandLine(platform::CommandLineArguments());
  PlaceWindow();
  Input->StartUp(MainWindow, true, true, true);
  Sound->StartUp(MainWindow, false, false, true, 44100, Ini->Volume, 32);
  // Without a main window (headless tests and tools) there is no surface to draw on.
  if (MainWindow != nullptr) {
    GL->StartUp(MainWindow, "View", Ini->Fullscreen, Ini->Hz, 32, Ini->Height, Ini->Width, 0, 0);
  }
  BindActions();
  Sound->LoadList("sounds\\sounds");
  if (MainWindow != nullptr) {
    Scene = new KAGLScene(this, "Scene");
    Scene->Initialize();
  }
  Game->Start(ActionMode);

  if (frameTimer != nullptr) frameTimer->SetEnabled(true);
}

void KEXApp::ReadCommandLine(const std::vector<std::string>& arguments) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    kex()->Console->AddLine("Command line argument: " + argument);
    const bool hasNext = i + 1 < arguments.size();
    if (argument == "-action") ActionMode = true;
    // The value after "rx" or "ry" is examined as an argument of its own in the next round.
    if (argument == "rx" && hasNext) {
      Ini->Width = SizeArgument(arguments[i + 1]);
      Ini->Fullscreen = true;
    }
    if (argument == "ry" && hasNext) {
      Ini->Height = SizeArgument(arguments[i + 1]);
      Ini->Fullscreen = true;
    }
  }
}

void KEXApp::BindActions() {
  Input->AddAction("Quit", "Menu", 1);              // Escape
  Input->AddAction("Backspace", "Menu", 14);
  Input->AddAction("Help", "Menu", 59);             // F1
  Input->AddAction("Hint", "Menu", 63);             // F5
  Input->AddAction("Immediate Quit", "Menu", 68);   // F10
  Input->AddAction("Up", "Menu", 200);              // cursor up
  Input->AddAction("Down", "Menu", 208);            // cursor down
  Input->AddAction("Accept", "Menu", 28, 57);       // Return, Space
  Input->AddAction("Pause", "Menu", 25);            // P
  Input->AddAction("Up", "Player1", Ini->Player1.KeyUp);
  Input->AddAction("Down", "Player1", Ini->Player1.KeyDown);
  Input->AddAction("Up", "Player2", Ini->Player2.KeyUp);
  Input->AddAction("Down", "Player2", Ini->Player2.KeyDown);
  BindPadActions();
}

void KEXApp::BindPadActions() {
  // D-pad or left stick move, A accepts, B goes back, Start pauses, Back shows the button layout.
  for (int32_t slot = 0; slot < ka::kPadSlots; ++slot) {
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
  }
}

void KEXApp::PlaceWindow() {
  if (MainWindow == nullptr) return;
  MainWindow->SetClientSize(Ini->Width, Ini->Height);
  MainWindow->SetBorderless(Ini->Fullscreen);
  if (Ini->Fullscreen) {
    MainWindow->MoveTo(0, 0);
  } else {
    MainWindow->CentreOnScreen();
  }
}

void KEXApp::Run() {
  kex()->Timer->Reset();
  // One pass: engine step (frame timer, then pending window messages), input update, game update,
  // sound update, render and present; then the "Immediate Quit" test.
  do {
    kex()->Step();
    Input->Poll();
    Game->UpdateFrame();
    Sound->Update();
    GL->Render();
    if (Input->IsDown("Immediate Quit")) Quit = true;
    if (soakSeconds_ > 0.0f) WatchSoak();
  } while (!Quit);
  LoopEnded = true;
  if (MainWindow != nullptr) MainWindow->Close();
}

void KEXApp::WatchSoak() {
  ++soakFrames_;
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
  if (soakTime_ < soakSeconds_) return;
  std::fprintf(stderr, "Soak: ended after %.0f s of game time in %lld frames; peak %d entities, %d emitters, %d "
               "particles\n", soakTime_, static_cast<long long>(soakFrames_), peakEntities_, peakEmitters_,
               peakParticles_);
  Quit = true;
}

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
  if (shutDown_) return;
  shutDown_ = true;
  KEXConsole* console = kex()->Console;
  console->AddBlank();
  console->AddSeparator();
  console->AddLine("Application Layer: Shut down...");
  delete Scene;
  Scene = nullptr;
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
