/*
 * Answers the call-stack questions with glibc's backtrace and the dynamic linker's dladdr.
 * CallStack collects the addresses, CodeModuleAt and ProgramModuleBase map them to loaded modules,
 * and PrintCallStack has backtrace_symbols_fd write them out.
 */
#include "platform/platform_call_stack.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstring>

namespace platform {
namespace {
// Matches a substring of the module's path, so a path such as "/usr/lib/libc.so.6" counts as
// runtime.
bool RuntimeLibrary(const char* name) {
  return std::strstr(name, "libstdc++") != nullptr || std::strstr(name, "libc.so") != nullptr ||
         std::strstr(name, "libgcc_s") != nullptr || std::strstr(name, "libm.so") != nullptr;
}
}  // namespace

int CallStack(void** frames, int max) { return backtrace(frames, max); }

bool CodeModuleAt(const void* address, TCodeModule& module) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return false;
  module.Base = info.dli_fbase;
  module.Name = info.dli_fname;
  module.Runtime = RuntimeLibrary(info.dli_fname);
  return true;
}

const void* ProgramModuleBase() {
  // Looked up once, from the module holding CallStack's own code; later calls return the cached
  // base.
  static const void* const base = [] {
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&CallStack), &self);
    return self.dli_fbase;
  }();
  return base;
}

void PrintCallStack(void* const* frames, int depth) { backtrace_symbols_fd(frames, depth, STDERR_FILENO); }

}  // namespace platform
