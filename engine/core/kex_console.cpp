/*
 * Carries every log line two ways: AddLine appends it to the log file at the file system's state
 * path, then passes it to each subscriber in order. A file that cannot be created or appended
 * marks the log unwritable until the next Open, announces the reason, and leaves only the
 * subscribers. Object logging is paused around the file work, and a busy flag keeps a report from
 * re-entering the file part.
 */
#include "engine/core/kex_console.h"

#include "engine/core/kex_constant.h"
#include "engine/core/kex_main.h"
#include "engine/services/file_file.h"
#include "engine/services/kex_file.h"
#include "platform/platform_dialog.h"

namespace {
// Keeps the file objects of the log itself out of the object log, whatever happens in between.
class LogObjectsPause {
 public:
  // Saves the object-logging setting (false with no engine) and turns it off; the destructor
  // restores it, even when an exception leaves the scope.
  LogObjectsPause() : engine_(kex()), saved_(engine_ && engine_->LogObjects) {
    if (engine_) engine_->LogObjects = false;
  }
  ~LogObjectsPause() {
    if (engine_) engine_->LogObjects = saved_;
  }

 private:
  KEXEngine* engine_;
  bool saved_;
};

class FlagGuard {
 public:
  // Clears the flag to false on exit, not to its earlier value.
  explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagGuard() { flag_ = false; }

 private:
  bool& flag_;
};
}  // namespace

KEXConsole::KEXConsole(KEXObject* parent) : KEXObject(parent, "KEX Engine Console") {}

KEXConsole::~KEXConsole() {
  ClearCallProcs();
  if (kex() && kex()->Console == this) kex()->Console = nullptr;
}

void KEXConsole::AddCallProc(const TCallProcAddLine& proc) {
  TCallProcs& procs = Settings.CallProcs;
  // Entries past Last are dropped before the append, so the new subscriber always becomes index
  // Last + 1.
  procs.Items.resize(procs.Last + 1);
  procs.Items.push_back(proc);
  procs.Last = static_cast<int32_t>(procs.Items.size()) - 1;
}

void KEXConsole::RemoveCallProc(const TCallProcAddLine& proc) {
  for (TCallProcAddLine& entry : Settings.CallProcs.Items) {
    // Entries are blanked, not erased, so a running AddLine loop keeps its indices; every entry
    // with this procedure is cleared, whatever its object.
    if (entry.Proc == proc.Proc) entry = TCallProcAddLine{};
  }
}

void KEXConsole::ClearCallProcs() {
  Settings.CallProcs.Items.clear();
  Settings.CallProcs.Last = -1;
}

std::string KEXConsole::LogPath() const {
  return kex()->FileSystem->StatePath(Settings.FileName, "txt");
}

void KEXConsole::Open(const std::string& name, bool enabled) {
  (void)name;  // the file name always comes from the settings
  Enabled = enabled;
  if (!Enabled) return;
  fileUnwritable_ = false;
  missingFileReported_ = false;
  if (kex() && kex()->FileSystem) CreateFile();
  AddLine("Console created!");
  AddBlank();
}

void KEXConsole::CreateFile() {
  LogObjectsPause pause;
  try {
    KEXFile file(nullptr);
    file.Open(LogPath(), 1, 1, 0);
    file.Close();
  } catch (const KEXIOError& error) {
    StopWritingFile(error.what());
  }
}

void KEXConsole::StopWritingFile(const std::string& reason) {
  fileUnwritable_ = true;
  const std::string message = "KX_FILE: " + reason + "; the log is not written";
  platform::AnnounceError(message, kex() && kex()->ShowErrorDialogs);
  // WriteToFile now returns at once, because fileUnwritable_ is already set.
  AddLine("  ERROR: " + message);  // to the subscribers only, from now on
}

void KEXConsole::WriteToFile(const std::string& text) {
  // A missing log file is reported once; the report itself logs through here again and
  // must not re-enter the file part.
  if (writingFile_ || fileUnwritable_ || !kex() || !kex()->FileSystem) return;
  FlagGuard busy(writingFile_);
  const std::string path = LogPath();
  // The second argument asks for a report only while none has been given; a later successful check
  // arms it again.
  if (!kex()->FileSystem->FileExists(path, !missingFileReported_)) {
    missingFileReported_ = true;
    return;
  }
  missingFileReported_ = false;
  try {
    AppendToFile(path, text);
  } catch (const KEXIOError& error) {
    StopWritingFile(error.what());
  }
}

void KEXConsole::AppendToFile(const std::string& path, const std::string& text) {
  KEXFile file(nullptr);
  file.Open(path, 1, 1, 1);
  file.WriteLine(text);
  file.Close();
}

void KEXConsole::AddLine(const std::string& text) {
  if (!Enabled) return;
  LogObjectsPause pause;
  WriteToFile(text);
  // Index by index: a subscriber may add or remove subscribers while it runs.
  for (int32_t i = 0; i <= Settings.CallProcs.Last && i < static_cast<int32_t>(Settings.CallProcs.Items.size());
       ++i) {
    // A copy, because a subscriber that adds entries may reallocate the vector while Proc runs.
    const TCallProcAddLine entry = Settings.CallProcs.Items[i];
    if (entry.Proc) entry.Proc(entry.Object, text);
  }
}

void KEXConsole::AddBlank() { AddLine(kx::kBlank); }

void KEXConsole::AddSeparator() { AddLine(kx::kSeparator); }

void KEXConsole::Log(const std::string& text) {
  if (kex() && kex()->Console) kex()->Console->AddLine(text);
}
