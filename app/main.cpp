// The program entry and the main window: creates the engine root and the application layer, starts
// them from a one-shot timer, enters the frame loop from the frame timer and closes in order.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app_constant.h"
#include "app/app_main.h"
#include "engine/core/kex_main.h"
#include "game/app_game_replay_verify.h"
#include "platform/platform_console.h"
#include "platform/platform_paths.h"
#include "platform/platform_process.h"
#include "platform/platform_window.h"

namespace {
// The two process-wide roots of the program.
KEXEngine* Engine = nullptr;
KEXApp* App = nullptr;
}  // namespace

// The main window drives the application: its constructor creates both roots, StartUpTimer starts
// the engine and then the application layer, and Timer enters Run, whose frame loop keeps control
// until it ends.
class TFormMain : public PlatformWindow {
 public:
  TFormMain() : PlatformWindow(ka::kApplicationName) { FormCreate(); }

  void FormCreate() {
    Engine = new KEXEngine();
    App = new KEXApp(this);
  }

  void StartUpTimerTimer() {
    Engine->StartUp(this, &StartUpTimer, &Timer);
    App->StartUp();
  }

  // Timer is switched off before Run so that it does not fire again while Run's loop holds
  // control.
  void TimerTimer() {
    Timer.SetEnabled(false);
    if (App != nullptr) App->Run();
  }

  // With no application layer left, closing is always granted. Otherwise KEXApp::CloseQuery
  // decides, which grants only the close Run issues after its loop.
  void FormCloseQuery(bool& canClose) override { canClose = App == nullptr || App->CloseQuery(); }

  // The application layer is deleted before the engine root, as KEXApp requires. Both pointers are
  // cleared so later window events find nullptr and do nothing.
  void FormClose() override {
    delete App;
    delete Engine;
    App = nullptr;
    Engine = nullptr;
  }

  void FormKeyPress(uint8_t character) override {
    if (App != nullptr) App->KeyPress(character);
  }

  void FormDeactivate() override {
    if (App != nullptr) App->FocusLost();
  }

  void FormToggleFullScreen() override {
    if (App != nullptr) App->ToggleFullScreen();
  }

  // Both timers are handed to Engine->StartUp together with the window; StartUpTimer is the
  // one-shot one.
  PlatformTimer StartUpTimer{this, 1, true, [this] { StartUpTimerTimer(); }};
  PlatformTimer Timer{this, 10, false, [this] { TimerTimer(); }};
};

namespace {
void PrintHelp() {
  std::printf(
      "Usage: karom [-action] [rx WIDTH ry HEIGHT] [--host [PORT] | --join HOST[:PORT]]\n"
      "             [--server HOST[:PORT] (--create-room | --join-room CODE)]\n"
      "%s, a two-player arcade ball game.\n"
      "\n"
      "  -action             start a match at once, without the main menu\n"
      "  rx WIDTH            full screen, WIDTH pixels wide\n"
      "  ry HEIGHT           full screen, HEIGHT pixels high\n"
      "  --host [PORT]       host an online match on UDP port PORT (24680 when left out)\n"
      "  --join HOST[:PORT]  join the online match hosted at HOST, a name or an IPv4 address\n"
      "  --server HOST[:PORT] the meeting server for rooms (UDP port 24681 when left out)\n"
      "  --create-room       create a room on the meeting server and host its match; prints\n"
      "                      \"Room code: CODE\" on standard output as soon as the server gives it\n"
      "  --join-room CODE    join the room of this code on the meeting server\n"
      "  --replay FILE       play a replay\n"
      "  --replay FILE --verify\n"
      "                      play a replay headless as fast as it can; print the final score, whether\n"
      "                      the final state's checksum equals the recorded one and how long the\n"
      "                      check took; exit 0 when equal, 1 when not, 2 when the file is refused\n"
      "  --help              show this help and exit\n"
      "  --version           show the version and exit\n"
      "\n"
      "Keys: cursor keys and Return in the menus; player 1 steers with W/S and player 2 with cursor\n"
      "up/down (as karom.ini ships); P pauses, F1 help, F5 power-up hints, Escape ends the match\n"
      "(asking first in a match to a score limit), F10 quits. Online, either player's keys steer your\n"
      "own paddle (the host plays left).\n"
      "Pads: D-pad or left stick move and steer, A chooses, B goes back, Start pauses, Back shows\n"
      "the button layout; A or Start on a free pad takes over a computer side.\n"
      "Settings are read from karom.ini beside the program. log.txt, data/highscore.data and the\n"
      "replays (data/replays/) are written beside the program too, or, when its folder is not\n"
      "writable, to %s.\n",
      ka::kApplicationName, platform::InstalledFilesText());
}

// "--help" and "--version" are answered on standard output without starting the game; true when
// one of them was given.
bool AnswerInformationRequest(int argc, char** argv) {
  // The scan starts at 1 to skip the program path, and whichever of "--help" or "--version" comes
  // first is answered alone.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      PrintHelp();
      return true;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %s\n", ka::kApplicationName, ka::kApplicationVersion);
      return true;
    }
  }
  return false;
}

// "--replay FILE --verify" is answered headless, without a window; true when it was asked for, with
// the exit code in `code`.
bool AnswerReplayCheck(int argc, char** argv, int& code) {
  bool verify = false;
  const char* file = nullptr;
  bool fileMissing = false;
  // "--verify" counts anywhere on the line. "--replay" takes the next argument as FILE unless that
  // argument starts with "--". For "--replay --verify", FILE is missing but verify is still set,
  // so the error below is printed.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--verify") == 0) verify = true;
    if (std::strcmp(argv[i], "--replay") != 0) continue;
    if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
      file = argv[++i];
    } else {
      fileMissing = true;
    }
  }
  // Without "--verify", a plain "--replay FILE" falls through to the windowed game, where
  // ReadCommandLine handles it.
  if (!verify) return false;
  if (file == nullptr) {
    std::fprintf(stderr, "%s: --verify checks a replay: give --replay FILE --verify%s\n", ka::kApplicationName,
                 fileMissing ? " (FILE is missing)" : "");
    // A missing FILE exits with the same code as a refused file.
    code = kReplayUnreadable;
    return true;
  }
  // The check needs an engine root but no window. Error dialogs are switched off so that a failure
  // in a headless run opens nothing, and the root is deleted before returning.
  auto* engine = new KEXEngine();
  engine->ShowErrorDialogs = false;
  code = VerifyReplay(file, stdout, stderr);
  delete engine;
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  platform::AttachParentConsole();
  if (AnswerInformationRequest(argc, argv)) return 0;
  // code exists only for this test; it holds VerifyReplay's result, or kReplayUnreadable when FILE
  // was not given.
  if (int code = 0; AnswerReplayCheck(argc, argv, code)) return code;
  // The command line is stored only for windowed runs, after the information and replay requests
  // have been answered.
  platform::SetCommandLine(argc, argv);
  std::string error;
  if (!platform::InitWindowing(error)) {
    std::fprintf(stderr, "%s: no window system: %s\n", ka::kApplicationName, error.c_str());
    return 1;
  }
  {
    // The window lives in its own scope so it is destroyed, and its FormClose has run, before
    // windowing is shut down.
    TFormMain form;
    // A window without a handle ends the program with exit code 1 before anything is shown.
    if (form.Handle() == nullptr) {
      std::fprintf(stderr, "%s: the main window could not be created\n", ka::kApplicationName);
      return 1;
    }
    form.Show();
    // The message loop returns once the main window has closed, which KEXApp grants only after
    // Run's loop has ended.
    form.RunMessageLoop();
  }
  platform::ShutDownWindowing();
  platform::EndedInOrder();
  return 0;
}
