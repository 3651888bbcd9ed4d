#pragma once
// The engine's single log: every line goes to log.txt in the program folder and to the subscribers.
#include <string>
#include <vector>

#include "engine/core/kex_object.h"

// A bound method: the object and a procedure that receives it with the line.
struct TCallProcAddLine {
  void* Object = nullptr;
  void (*Proc)(void* object, const std::string& line) = nullptr;
};

struct TCallProcs {
  std::vector<TCallProcAddLine> Items;
  int32_t Last = -1;
};

class KEXConsole : public KEXObject {
 public:
  struct TSettings {
    std::string FileName = "log";
    TCallProcs CallProcs;
  };

  explicit KEXConsole(KEXObject* parent);
  ~KEXConsole() override;

  void Enable(bool enabled) { Enabled = enabled; }
  void AddCallProc(const TCallProcAddLine& proc);
  void RemoveCallProc(const TCallProcAddLine& proc);
  void ClearCallProcs();
  void Open(const std::string& name, bool enabled);
  void AddLine(const std::string& text);
  void AddBlank();
  void AddSeparator();
  // Logs through the current engine's console, if there is one.
  static void Log(const std::string& text);

  TSettings Settings;
  bool Enabled = true;

 private:
  std::string LogPath() const;
  void CreateFile();
  void WriteToFile(const std::string& text);
  void AppendToFile(const std::string& path, const std::string& text);
  // A log that cannot be written is announced once; the game goes on and the lines still reach
  // the subscribers.
  void StopWritingFile(const std::string& reason);

  bool writingFile_ = false;
  bool missingFileReported_ = false;
  bool fileUnwritable_ = false;
};
