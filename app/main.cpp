// The program entry and the main window: creates the engine root and the application layer, starts
// them from a one-shot timer, enters the frame loop from the frame timer and closes in order.
#include <cstdio>
#include <string>

#include "app/app_constant.h"
#include "app/app_main.h"
#include "engine/core/kex_main.h"
#include "platform/platform_process.h"
#include "platform/platform_window.h"

namespace {
// The two process-wide roots of the program.
KEXEngine* Engine = nullptr;
KEXApp* App = nullptr;
}  // namespace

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

  void TimerTimer() {
    Timer.SetEnabled(false);
    if (App != nullptr) App->Run();
  }

  void FormCloseQuery(bool& canClose) override { canClose = App == nullptr || App->CloseQuery(); }

  void FormClose() override {
    delete App;
    delete Engine;
    App = nullptr;
    Engine = nullptr;
  }

  void FormKeyPress(uint8_t character) override {
    if (App != nullptr) App->KeyPress(character);
  }

  PlatformTimer StartUpTimer{this, 1, true, [this] { StartUpTimerTimer(); }};
  PlatformTimer Timer{this, 10, false, [this] { TimerTimer(); }};
};

int main(int argc, char** argv) {
  platform::SetCommandLine(argc, argv);
  std::string error;
  if (!platform::InitWindowing(error)) {
    std::fprintf(stderr, "%s: no window system: %s\n", ka::kApplicationName, error.c_str());
    return 1;
  }
  {
    TFormMain form;
    if (form.Handle() == nullptr) {
      std::fprintf(stderr, "%s: the main window could not be created\n", ka::kApplicationName);
      return 1;
    }
    form.Show();
    form.RunMessageLoop();
  }
  platform::ShutDownWindowing();
  return 0;
}
