/*
 * Holds the named actions and the devices behind them, and decides once per Poll which actions are
 * down. The constructor makes the keyboard, mouse and four joystick objects and registers itself
 * as the current manager. StartUp then opens DirectInput and starts the devices that were asked
 * for. Actions get their codes checked once when added. Each Poll first reads the devices, then
 * re-evaluates every action, keeping its previous state and a repeat timer for WasPressed and
 * IsPressedRepeat. A physical code reaches its device by its numeric range.
 */
#include "engine/input/input_main.h"

#include "engine/core/kex_console.h"
#include "engine/core/kex_constant.h"
#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/input/input_joystick.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/services/file_file.h"
#include "platform/platform_input.h"

using namespace kx::input;

namespace {
KEXInput* g_current = nullptr;
constexpr const char* kPadMappingsFile = "gamecontrollerdb.txt";
}  // namespace

KEXInput::KEXInput(KEXObject* parent) : KEXObject(parent, "KEX Input Main") {
  keyboard_ = new KIKeyboard(this);
  mouse_ = new KIMouse(this);
  for (KIJoystick*& joystick : joysticks_) joystick = new KIJoystick(this);
  g_current = this;
}

KEXInput::~KEXInput() {
  // With Enabled false, Poll and FindAction return at once for the rest of the object's life.
  Enabled = false;
  KEXConsole* console = kex()->Console;
  console->AddSeparator();
  console->AddLine("KEX Input: Shut down...");
  delete keyboard_;
  delete mouse_;
  for (KIJoystick*& joystick : joysticks_) {
    delete joystick;
    // Each slot is nulled so that joysticks_ holds no pointer to a freed joystick.
    joystick = nullptr;
  }
  keyboard_ = nullptr;
  mouse_ = nullptr;
  directInput_.reset();
  Actions_.clear();
  console->AddSeparator();
  console->AddBlank();
  // If a manager made later has taken the pointer, it is left alone.
  if (g_current == this) g_current = nullptr;
}

KEXInput* KEXInput::Current() { return g_current; }

void KEXInput::StartUp(PlatformWindow* mainWindow, bool useKeyboard, bool useMouse, bool useJoysticks) {
  KEXConsole* console = kex()->Console;
  console->AddSeparator();
  console->AddLine("Initializing Module: KEX Input");
  console->AddBlank();
  MainWindow = mainWindow;
  // Half a second from the press to the first repeat, and between repeats, for IsPressedRepeat.
  RepeatDelay = 0.5f;
  directInput_ = platform::TDirectInput::Create();
  if (!directInput_) {
    ReportError("Could not initialize Direct Input!");
    // With every device flag false, Poll reads no device and every action evaluates as up.
    // StartUpHook still runs below.
    KeyboardUsed = MouseUsed = JoysticksUsed = false;
  } else {
    if (useKeyboard) keyboard_->StartUp(*directInput_);
    if (useMouse) mouse_->StartUp(*directInput_);
    if (useJoysticks) {
      AddPadMappings();
      int32_t found = directInput_->EnumJoysticks();
      console->AddLine("KEX Input: Joystick Devices found: " + std::to_string(found));
      // Enumerated devices take slots from 0 upward. Devices connected later are started by Poll.
      for (int32_t slot = 0; slot < found; ++slot) StartJoystick(slot);
    }
    // The flags record the requests as given. Each started device also marks its own object
    // Enabled.
    KeyboardUsed = useKeyboard;
    MouseUsed = useMouse;
    JoysticksUsed = useJoysticks;
  }
  // The window's client area is read once here and kept by the mouse until it is read again.
  if (MouseUsed) mouse_->ReadWindowArea(mainWindow);
  StartUpHook();
  console->AddSeparator();
  console->AddBlank();
}

void KEXInput::StartJoystick(int32_t slot) {
  joysticks_[slot]->StartUp(slot, &directInput_->JoystickSlot(slot));
  // LastJoystick only ever grows: it is the highest slot ever started, not a count of devices
  // present.
  if (slot > LastJoystick) LastJoystick = slot;
}

void KEXInput::AddPadMappings() {
  const KEXFileSystem* fileSystem = kex()->FileSystem;
  // Both files are read when both exist, the one beside the program first and then the user's.
  for (const std::string& path : {fileSystem->Path.Root + kPadMappingsFile,
                                  fileSystem->UserConfigFolder() + kPadMappingsFile}) {
    if (!fileSystem->FileExists(path, false)) continue;
    const int32_t added = directInput_->AddPadMappings(KEXFileSystem::NativePath(path));
    // A negative count means the file could not be read. It is reported, and the other file is
    // still tried.
    if (added < 0) {
      ReportError("Pad mappings in \"" + path + "\" could not be read!");
    } else {
      kex()->Console->AddLine("KEX Input: Pad mappings read from \"" + path + "\": " + std::to_string(added));
    }
  }
}

int32_t KEXInput::AddAction(const std::string& name, const std::string& group, int32_t code) {
  return AddAction(name, group, code, kNone);
}

// Codes are checked here, once, so that a bad one is reported once rather than at every poll.
int32_t KEXInput::AddAction(const std::string& name, const std::string& group, int32_t primary,
                            int32_t secondary) {
  TInputAction action;
  // Name and group are cut to kShortStringLength, so a lookup with the longer text will not match.
  action.Name = name.substr(0, kx::kShortStringLength);
  action.Group = group.substr(0, kx::kShortStringLength);
  const std::string origin = "Action \"" + action.Name + "\" of \"" + action.Group + "\"";
  action.Bindings[0] = CheckedCode(primary, origin);
  action.Bindings[1] = CheckedCode(secondary, origin);
  // Duplicates are kept, and FindAction and Rebind reach only the first action of a given name and
  // group.
  Actions_.push_back(action);
  return LastAction();
}

int32_t KEXInput::AddSettingAction(const std::string& name, const std::string& group, int32_t code,
                                   const std::string& setting) {
  // The code is checked here under the setting's name, and a bad one becomes -1. AddAction's own
  // check then passes -1 silently, so the report names the setting and comes only once.
  return AddAction(name, group, CheckedCode(code, "Setting " + setting), kNone);
}

bool KEXInput::Rebind(std::string_view name, std::string_view group, int32_t code) {
  if (!CodeProblem(code).empty()) return false;
  for (TInputAction& action : Actions_) {
    // Unlike FindAction, an empty group here matches only an action whose group is empty.
    if (action.Name != name || action.Group != group) continue;
    action.Bindings[0] = code;
    // The secondary binding is cleared, so the chosen code becomes the action's only binding.
    action.Bindings[1] = kNone;
    return true;
  }
  return false;
}

std::string KEXInput::CodeProblem(int32_t code) {
  if (code == kNone) return {};
  // Any code below -1, or from 4000 upward, belongs to no device.
  if (code < kNone || code >= kCodeLimit) return "Undefined input device range!";
  if (code >= kJoystickBase && !KIJoystick::IsKnownButton((code - kJoystickBase) % kJoystickRange)) {
    return "Undefined joystick button index!";
  }
  // Mouse indexes above 34 fail here; code 1035 gives index 35, for example.
  if (code >= kMouseBase && code < kJoystickBase && !KIMouse::IsKnownButton(code - kMouseBase)) {
    return "Undefined mouse button index!";
  }
  // Every code from 0 to 999 ends here, because keyboard codes are not checked by index.
  return {};
}

int32_t KEXInput::CheckedCode(int32_t code, const std::string& origin) const {
  const std::string problem = CodeProblem(code);
  if (problem.empty()) return code;
  kex()->ReportError("KEX_Input", problem,
                     origin + ": code " + std::to_string(code) + " is no key, button or axis; it stays unbound");
  return kNone;
}

int32_t KEXInput::FindAction(std::string_view name, std::string_view group) const {
  // A disabled manager finds nothing, so IsDown, WasPressed and IsPressedRepeat all answer false
  // until Enable(true).
  if (!Enabled) return -1;
  for (int32_t i = 0; i <= LastAction(); ++i) {
    const TInputAction& action = Actions_[i];
    // An empty group matches any group, so the first action of that name wins across all groups.
    if (action.Name == name && (group.empty() || action.Group == group)) return i;
  }
  return -1;
}

bool KEXInput::IsDown(std::string_view name) const { return IsDown(name, ""); }

bool KEXInput::IsDown(std::string_view name, std::string_view group) const {
  int32_t index = FindAction(name, group);
  return index >= 0 && Actions_[index].Down;
}

bool KEXInput::WasPressed(std::string_view name, std::string_view group) const {
  int32_t index = FindAction(name, group);
  // True only in the poll where the action went from up to down.
  return index >= 0 && Actions_[index].Down && !Actions_[index].WasDown;
}

bool KEXInput::IsPressedRepeat(std::string_view name, std::string_view group) const {
  int32_t index = FindAction(name, group);
  // The exact comparison holds only in a poll that set the timer to RepeatDelay. That happens at
  // the press, and again when the timer, counted down while the action is held, is reset after
  // running out.
  return index >= 0 && Actions_[index].Down && Actions_[index].RepeatTimer == RepeatDelay;
}

KIJoystick* KEXInput::Joystick(int32_t index) const {
  if (index < 0 || index >= kJoysticks) return nullptr;
  return joysticks_[index];
}

bool KEXInput::PadConnected() const {
  for (const KIJoystick* joystick : joysticks_) {
    // Every slot holds an object from construction onward, so the loop needs no null check.
    if (joystick->IsPad()) return true;
  }
  return false;
}

void KEXInput::Poll() {
  if (!Enabled) return;
  if (KeyboardUsed) keyboard_->Poll();
  if (MouseUsed) mouse_->Poll();
  if (JoysticksUsed) {
    // Slots that Update returns are started before the joysticks are read in this poll.
    for (int32_t slot : directInput_->Update()) StartJoystick(slot);
    for (KIJoystick* joystick : joysticks_) joystick->Poll();
  }
  float frameTime = kex()->Timer->FrameTime;
  // Actions are updated only after all devices are read, in the order they were added, each with
  // the same frame time.
  for (TInputAction& action : Actions_) UpdateAction(action, frameTime);
}

void KEXInput::UpdateAction(TInputAction& action, float frameTime) const {
  action.WasDown = action.Down;
  action.Down = Evaluate(action);
  // Take RepeatDelay 0.5 and frames of 0.1 s. The press sets the timer to 0.5, and each held poll
  // takes 0.1 off. Once the timer is no longer above zero, the next held poll sets 0.5 again.
  // Releasing the action while the timer runs sets it to 0.
  if (action.RepeatTimer > 0.0f) {
    if (action.Down) {
      action.RepeatTimer -= frameTime;
    } else {
      action.RepeatTimer = 0.0f;
    }
  } else if (action.Down) {
    action.RepeatTimer = RepeatDelay;
  }
}

bool KEXInput::Evaluate(const TInputAction& action) const {
  if (!Enabled || !action.Enabled) return false;
  bool down = false;
  for (int32_t code : action.Bindings) {
    if (code == kNone) continue;
    // An out-of-range code is reported at every poll and makes the whole action up, even when
    // another binding is down.
    if (code < kNone || code >= kCodeLimit) {
      ReportError("Undefined input device range!");
      return false;
    }
    // Either binding being down is enough; once one is, the remaining bindings are not read.
    if (!down) down = IsCodeDown(code);
  }
  return down;
}

bool KEXInput::IsCodeDown(int32_t code) const {
  if (code < kMouseBase) return KeyboardUsed && keyboard_->IsKeyDown(code);
  if (code < kJoystickBase) return MouseUsed && mouse_->IsButtonDown(code - kMouseBase);
  // The slot is (code - 2000) / 500, so code 2537 reads control 37 of slot 1.
  const KIJoystick* joystick = joysticks_[(code - kJoystickBase) / kJoystickRange];
  // HasDevice keeps slots with no device attached from being asked about their controls.
  return JoysticksUsed && joystick->HasDevice() && joystick->IsButtonDown((code - kJoystickBase) % kJoystickRange);
}

void KEXInput::ReportError(const std::string& text) const { kex()->ReportError("KEX_Input", text); }
