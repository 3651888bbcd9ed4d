#pragma once
// A counting global operator new for benchmark programs (include it in exactly one source file of the
// program). Only the thread that switches counting on counts: the audio callback runs on a thread of
// its own. Allocations made inside other libraries (the GL driver compiles its shader variants with
// LLVM, which allocates through operator new) are counted apart from the program's own.
// KAROM_BENCH_TRACE=N prints the call stacks of the first N allocations the program makes itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/platform_call_stack.h"

namespace bench {
inline thread_local bool t_counting = false;
inline thread_local bool t_suspended = false;
inline int64_t g_allocations = 0;
inline int64_t g_libraryAllocations = 0;
inline int g_traceLeft = 0;
inline bool g_separateLibraries = false;

inline void CountAllocations(bool on) { t_counting = on; }
// Telling library allocations apart walks the call stack of every allocation: slow, so off by default.
inline void SeparateLibraryAllocations(bool on) { g_separateLibraries = on; }
// Allocations of the program (game, engine and the standard library on their behalf).
inline int64_t Allocations() { return g_allocations; }
// Allocations made inside other libraries while counting.
inline int64_t LibraryAllocations() { return g_libraryAllocations; }
inline void AllocationTrace(int count) { g_traceLeft = count; }
// KAROM_BENCH_TRACE=N: the call stacks of the next N counted allocations.
inline void AllocationTraceFromEnvironment() {
  const char* count = std::getenv("KAROM_BENCH_TRACE");
  g_traceLeft = count != nullptr ? std::atoi(count) : 0;
}

// Allocations made while one of these lives are not counted.
struct TUncounted {
  TUncounted() : was_(t_suspended) { t_suspended = true; }
  ~TUncounted() { t_suspended = was_; }
  bool was_;
};

// 1: inside the program, 0: inside another library, -1: inside the C or C++ runtime or unknown.
inline int Origin(void* address) {
  platform::TCodeModule module;
  if (!platform::CodeModuleAt(address, module)) return -1;
  if (module.Base == platform::ProgramModuleBase()) return 1;
  return module.Runtime ? -1 : 0;
}

// An allocation belongs to another library when that library is on the call stack: the program's
// frame loop calls into the GL driver and the audio library, never the other way round.
inline bool MadeByProgram(void* caller, void* const* frames, int depth) {
  if (Origin(caller) == 0) return false;
  for (int i = 0; i < depth; ++i) {
    if (Origin(frames[i]) == 0) return false;
  }
  return true;
}

inline void Count(std::size_t size, void* caller) {
  if (!g_separateLibraries && g_traceLeft == 0) {
    ++g_allocations;
    return;
  }
  TUncounted quiet;
  void* frames[32];
  const int depth = platform::CallStack(frames, 32);
  if (g_separateLibraries && !MadeByProgram(caller, frames, depth)) {
    ++g_libraryAllocations;
    return;
  }
  ++g_allocations;
  if (g_traceLeft > 0) {
    --g_traceLeft;
    std::fprintf(stderr, "--- allocation of %zu bytes:\n", size);
    platform::PrintCallStack(frames, depth);
  }
}

inline void* Allocate(std::size_t size, void* caller) {
  if (t_counting && !t_suspended) Count(size, caller);
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
}  // namespace bench

void* operator new(std::size_t size) { return bench::Allocate(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return bench::Allocate(size, __builtin_return_address(0)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return bench::Allocate(size, __builtin_return_address(0));
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return bench::Allocate(size, __builtin_return_address(0));
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace bench {
// The ID the next engine object will get: objects take increasing IDs, so the difference of two
// readings is the number of objects created in between.
template <class Object>
int32_t NextObjectID() {
  TUncounted quiet;
  Object probe(nullptr, "probe");
  return probe.GetID() + 1;
}
}  // namespace bench
