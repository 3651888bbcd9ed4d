#pragma once
// The engine root: owns the engine services, reports errors and performs fatal shut-downs.
#include <cstdint>
#include <string>

#include "engine/core/kex_object.h"

class KEXFileSystem;
class KEXConsole;
class KEXMath;
class KEXConvert;
class KEXTimer;
class KEXScript;
class KEXParser;
class PlatformWindow;
class PlatformTimer;

class KEXEngine : public KEXObject {
 public:
  KEXEngine();
  ~KEXEngine() override;

  // The process-wide current engine (set by the constructor, cleared by the destructor).
  static KEXEngine* Current();

  void SetShowErrorDialogs(bool on) { ShowErrorDialogs = on; }
  void SetLogObjects(bool on) { LogObjects = on; }
  void SetReportLeaks(bool on) { ReportLeaks = on; }
  void SetProcessMessages(bool on) { ProcessMessages = on; }
  void SetForm(PlatformWindow* form) { Form = form; }

  int64_t LiveObjectCount() const;
  void ReportError(const std::string& source, const std::string& text);
  // A report whose text is fixed, followed by a line of its own that names the file (or setting) and
  // the reason: both go to the log, the dialog shows them together.
  void ReportError(const std::string& source, const std::string& text, const std::string& detail);
  [[noreturn]] void FatalError(int32_t code, const std::string& text);
  void Step();
  void StartUp(PlatformWindow* form, PlatformTimer* startUpTimer, PlatformTimer* frameTimer);
  void ShutDown();
  virtual void StartUpHook() {}

  bool ShowErrorDialogs = true;
  bool LogObjects = false;
  bool ReportLeaks = true;
  bool ProcessMessages = true;
  bool Started = false;
  PlatformTimer* FrameTimer = nullptr;
  PlatformWindow* Form = nullptr;

  KEXFileSystem* FileSystem = nullptr;
  KEXConsole* Console = nullptr;
  KEXMath* Math = nullptr;
  KEXConvert* Convert = nullptr;
  KEXTimer* Timer = nullptr;
  KEXScript* Script = nullptr;
  KEXParser* Parser = nullptr;
};

// Short accessor for the current engine.
inline KEXEngine* kex() { return KEXEngine::Current(); }
