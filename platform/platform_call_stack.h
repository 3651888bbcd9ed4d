#pragma once
// The calling thread's stack and the code modules (the program, shared libraries) its addresses lie in,
// for the benchmarks' allocation counter.
#include <string>

namespace platform {
// The return addresses on the calling thread's stack, innermost first: at most max of them.
int CallStack(void** frames, int max);

struct TCodeModule {
  const void* Base = nullptr;  // where the module is loaded
  std::string Name;            // its file
  // The C or C++ runtime or the system's own libraries, which every module calls.
  bool Runtime = false;
};
// The module holding a code address; false when no module holds it.
bool CodeModuleAt(const void* address, TCodeModule& module);
// The module of the running program itself.
const void* ProgramModuleBase();
// Prints the frames of a call stack to the standard error, one a line, with names where known.
void PrintCallStack(void* const* frames, int depth);
}  // namespace platform
