// A console of its own, as a command prompt has one, with a program started in it that the console's
// events then reach; for tests/e2e/windows/test_windows_end_requests.sh under Wine:
//
//   karom_console_host EVENT TRIGGER PROGRAM [ARGUMENTS...]
//
// starts PROGRAM in the console (a windowed program attaches to it, as karom.exe does), waits until the
// file TRIGGER exists, sends EVENT and waits for PROGRAM to end; its exit code is PROGRAM's.
//   ctrl-c      Ctrl+C typed into the console
//   ctrl-break  Ctrl+Break in the console
//   close       the console closed: the program is ended once its handler of the event returns
// Windows' console delivers each of these by starting a thread in every attached process at
// kernelbase's CtrlRoutine with the event. Wine's console does so for Ctrl+C only (through a signal);
// it refuses Ctrl+Break (GenerateConsoleCtrlEvent fails) and, when its window closes, ends without
// telling the attached processes. For those two the host starts that thread itself, as Windows does.
// What happened goes to the standard error the host was started with.
#include <windows.h>
#include <psapi.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

HANDLE g_report = INVALID_HANDLE_VALUE;

void Report(const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(text, sizeof(text), format, arguments);
  va_end(arguments);
  DWORD written = 0;
  if (g_report != INVALID_HANDLE_VALUE && length > 0) WriteFile(g_report, text, static_cast<DWORD>(length), &written, nullptr);
}

// The host stays: the events it sends reach every process in its console, itself among them.
BOOL WINAPI StayOnEvent(DWORD) { return TRUE; }

// Quotes one argument for CreateProcess's command line.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

bool TypeCtrlC() {
  const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return false;
  INPUT_RECORD keys[2] = {};
  for (int i = 0; i < 2; ++i) {
    KEY_EVENT_RECORD& key = keys[i].Event.KeyEvent;
    keys[i].EventType = KEY_EVENT;
    key.bKeyDown = i == 0;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = 'C';
    key.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW('C', MAPVK_VK_TO_VSC));
    key.uChar.UnicodeChar = L'C' - 64;
    key.dwControlKeyState = LEFT_CTRL_PRESSED;
  }
  DWORD written = 0;
  const bool typed = WriteConsoleInputW(input, keys, 2, &written) && written == 2;
  CloseHandle(input);
  return typed;
}

// The address of kernelbase's CtrlRoutine in `process`: its offset in this process's copy, from the
// process's own base of the library.
LPTHREAD_START_ROUTINE CtrlRoutineIn(HANDLE process) {
  const HMODULE local = GetModuleHandleW(L"kernelbase.dll");
  const FARPROC routine = local != nullptr ? GetProcAddress(local, "CtrlRoutine") : nullptr;
  if (routine == nullptr) return nullptr;
  HMODULE modules[512];
  DWORD bytes = 0;
  if (!EnumProcessModulesEx(process, modules, sizeof(modules), &bytes, LIST_MODULES_ALL)) return nullptr;
  for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 512; ++i) {
    wchar_t name[MAX_PATH];
    if (GetModuleBaseNameW(process, modules[i], name, MAX_PATH) == 0 || _wcsicmp(name, L"kernelbase.dll") != 0) {
      continue;
    }
    const auto offset = reinterpret_cast<const char*>(routine) - reinterpret_cast<const char*>(local);
    return reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<char*>(modules[i]) + offset);
  }
  return nullptr;
}

// Delivers `event` as Windows' console does; returns the thread that runs the process's handlers.
HANDLE DeliverAsTheConsoleDoes(HANDLE process, DWORD event) {
  const LPTHREAD_START_ROUTINE routine = CtrlRoutineIn(process);
  if (routine == nullptr) {
    Report("no CtrlRoutine found in the program (%lu)\n", GetLastError());
    return nullptr;
  }
  const HANDLE thread =
      CreateRemoteThread(process, nullptr, 0, routine, reinterpret_cast<void*>(static_cast<DWORD_PTR>(event)), 0, nullptr);
  if (thread == nullptr) Report("no thread could be started in the program (%lu)\n", GetLastError());
  return thread;
}

bool Send(const std::wstring& event, HANDLE process) {
  if (event == L"ctrl-c") {
    if (TypeCtrlC()) return true;
    Report("Ctrl+C could not be typed into the console (%lu)\n", GetLastError());
    return false;
  }
  if (event == L"ctrl-break") {
    if (GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0)) return true;
    Report("the console refused Ctrl+Break (%lu); sending it as Windows' console does\n", GetLastError());
    const HANDLE thread = DeliverAsTheConsoleDoes(process, CTRL_BREAK_EVENT);
    if (thread == nullptr) return false;
    CloseHandle(thread);
    return true;
  }
  // The console closes: Windows ends each attached process once its handler has returned.
  const HANDLE thread = DeliverAsTheConsoleDoes(process, CTRL_CLOSE_EVENT);
  if (thread == nullptr) return false;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
    Report("the handler returned; ending the program as Windows does\n");
    TerminateProcess(process, STATUS_CONTROL_C_EXIT);
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  g_report = GetStdHandle(STD_ERROR_HANDLE);
  const std::wstring event = argc > 1 ? argv[1] : L"";
  if (argc < 4 || (event != L"ctrl-c" && event != L"ctrl-break" && event != L"close")) {
    Report("usage: karom_console_host ctrl-c|ctrl-break|close TRIGGER PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  FreeConsole();
  if (!AllocConsole()) {
    Report("no console (%lu)\n", GetLastError());
    return 2;
  }
  SetConsoleCtrlHandler(StayOnEvent, TRUE);

  std::wstring commandLine = Quoted(argv[3]);
  for (int i = 4; i < argc; ++i) commandLine += L" " + Quoted(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(argv[3], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    Report("cannot start %ls (%lu)\n", argv[3], GetLastError());
    return 2;
  }
  CloseHandle(started.hThread);
  while (GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES) {
    if (WaitForSingleObject(started.hProcess, 100) == WAIT_OBJECT_0) {
      Report("the program ended before the event\n");
      break;
    }
  }
  if (WaitForSingleObject(started.hProcess, 0) == WAIT_TIMEOUT && !Send(event, started.hProcess)) {
    TerminateProcess(started.hProcess, 3);
    return 2;
  }
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD code = 2;
  GetExitCodeProcess(started.hProcess, &code);
  Report("the program ended with %lu\n", code);
  return static_cast<int>(code);
}
