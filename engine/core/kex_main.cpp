/*
 * Keeps the current engine in a process-wide pointer and builds its services as its children, so
 * the destructor's FreeChildren deletes them. StartUp opens the console, logs a banner and starts
 * the services in a fixed order before enabling the frame timer. Errors go to a dialog when
 * enabled and to the console; FatalError reports, restores the display mode, flushes and exits
 * with no shut-down.
 */
#include "engine/core/kex_main.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/kex_console.h"
#include "engine/core/kex_constant.h"
#include "engine/core/kex_timer.h"
#include "engine/math/kex_math.h"
#include "engine/services/file_file.h"
#include "engine/services/kex_convert.h"
#include "engine/services/kex_script.h"
#include "engine/services/script_parser.h"
#include "platform/platform_dialog.h"
#include "platform/platform_gl.h"
#include "platform/platform_window.h"

namespace {
KEXEngine* g_currentEngine = nullptr;
}

KEXEngine* KEXEngine::Current() { return g_currentEngine; }

KEXEngine::KEXEngine() : KEXObject(nullptr, "KEX Engine Main") {
  // Set before the services are built, so their constructors and object logging find this engine
  // through kex().
  g_currentEngine = this;
  // FreeChildren deletes the last registered first, so Parser is destroyed before FileSystem.
  FileSystem = new KEXFileSystem(this);
  Console = new KEXConsole(this);
  Math = new KEXMath(this);
  Convert = new KEXConvert(this);
  Timer = new KEXTimer(this);
  Script = new KEXScript(this);
  Parser = new KEXParser(this);
}

KEXEngine::~KEXEngine() {
  // ShutDown logs through Console, so it must run before FreeChildren deletes the services; the
  // pointers are cleared afterwards because they would dangle.
  ShutDown();
  FreeChildren();
  FileSystem = nullptr;
  Console = nullptr;
  Math = nullptr;
  Convert = nullptr;
  Timer = nullptr;
  Script = nullptr;
  Parser = nullptr;
  const int64_t leftOver = LiveObjectCount() - 1;  // the engine itself still counts
  if (ReportLeaks && leftOver > 0) {
    platform::ShowErrorDialog("There are still " + std::to_string(leftOver) + " instances of KEX Objects left!");
  }
  if (g_currentEngine == this) g_currentEngine = nullptr;
}

int64_t KEXEngine::LiveObjectCount() const { return KEXObject::LiveObjectCount(); }

void KEXEngine::ReportError(const std::string& source, const std::string& text) {
  // The source is cut to its first 32 characters.
  const std::string message = source.substr(0, kx::kShortStringLength) + ": " + text;
  if (ShowErrorDialogs) platform::ShowErrorDialog(message);
  if (Console) Console->AddLine("  ERROR: " + message);
}

void KEXEngine::ReportError(const std::string& source, const std::string& text, const std::string& detail) {
  const std::string prefix = source.substr(0, kx::kShortStringLength) + ": ";
  if (ShowErrorDialogs) platform::ShowErrorDialog(prefix + text + "\n" + detail);
  if (Console) {
    Console->AddLine("  ERROR: " + prefix + text);
    Console->AddLine("  ERROR: " + prefix + detail);
  }
}

void KEXEngine::FatalError(int32_t code, const std::string& text) {
  if (FrameTimer) FrameTimer->SetEnabled(false);
  ReportError("KX_ERRORSHUTDOWN", "Error Code: " + std::to_string(code) + "\r\r" + "ERROR: " + text);
  // No shut-down runs, so the desktop gets its display mode back here.
  platform::RestoreDisplayMode();
  // std::_Exit runs no destructors or exit handlers and need not flush streams, so buffered C
  // stream output is flushed here.
  std::fflush(nullptr);
  // A fatal error is a failure even where its code is 0 (a display mode that could not be set).
  std::_Exit(code != 0 ? code : 1);
}

void KEXEngine::Step() {
  Timer->Update();
  if (ProcessMessages && Form) Form->ProcessMessages();
}

void KEXEngine::StartUp(PlatformWindow* form, PlatformTimer* startUpTimer, PlatformTimer* frameTimer) {
  Form = form;
  if (startUpTimer) startUpTimer->SetEnabled(false);
  // Opened first so every service start-up can log; Open ignores the name and takes it from the
  // settings.
  Console->Open("console", true);
  Console->AddSeparator();
  Console->AddLine("KEX Main: Initializing...");
  Console->AddBlank();
  Console->AddLine(std::string("Engine:      ") + kx::kEngineName);
  Console->AddLine(std::string("Version:     ") + kx::kEngineVersion);
  Console->AddBlank();
  FileSystem->StartUp();
  Math->StartUp();
  Convert->StartUp();
  Timer->StartUp();
  Script->StartUp();
  Parser->StartUp();
  StartUpHook();
  Console->AddSeparator();
  Console->AddBlank();
  FrameTimer = frameTimer;
  // The frame timer starts only after every service and StartUpHook have started.
  if (FrameTimer) FrameTimer->SetEnabled(true);
  Started = true;
}

void KEXEngine::ShutDown() {
  Console->AddSeparator();
  Console->AddLine("KEX Main: Shut down...");
  if (FrameTimer) FrameTimer->SetEnabled(false);
  Console->AddSeparator();
  Console->AddBlank();
}
