#include "platform/platform_call_stack.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/platform_text.h"

namespace platform {
namespace {
// The program links the C++ runtime in; the C runtime and the system's libraries are DLLs.
bool RuntimeLibrary(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* runtime : {"msvcrt", "ucrtbase", "ntdll", "kernel32", "kernelbase"}) {
    if (name.find(runtime) != std::string::npos) return true;
  }
  return false;
}

// Null would name the program itself.
HMODULE ModuleAt(const void* address) {
  if (address == nullptr) return nullptr;
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     static_cast<LPCWSTR>(address), &module);
  return module;
}
}  // namespace

int CallStack(void** frames, int max) { return RtlCaptureStackBackTrace(0, static_cast<DWORD>(max), frames, nullptr); }

bool CodeModuleAt(const void* address, TCodeModule& module) {
  const HMODULE handle = ModuleAt(address);
  if (handle == nullptr) return false;
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(handle, path, MAX_PATH);
  module.Base = handle;
  module.Name = Utf8FromWide(std::wstring(path, length));
  module.Runtime = RuntimeLibrary(module.Name);
  return true;
}

const void* ProgramModuleBase() { return GetModuleHandleW(nullptr); }

// No symbols in a MinGW program: the module and the offset into it, for addr2line.
void PrintCallStack(void* const* frames, int depth) {
  for (int i = 0; i < depth; ++i) {
    TCodeModule module;
    if (CodeModuleAt(frames[i], module)) {
      std::fprintf(stderr, "%s+0x%llx\n", module.Name.c_str(),
                   static_cast<unsigned long long>(static_cast<const char*>(frames[i]) -
                                                   static_cast<const char*>(module.Base)));
    } else {
      std::fprintf(stderr, "%p\n", frames[i]);
    }
  }
}

}  // namespace platform
