// Checks of a function's contract (preconditions of raw-buffer interfaces, invariants of a fast
// path) that cost nothing in a release build. They are on in Debug builds (no NDEBUG) and in the
// sanitizer build, which is RelWithDebInfo and so defines NDEBUG; the top CMakeLists.txt defines
// VENTOREL_CONTRACT_CHECKS there. A failed check prints the condition and its place and aborts:
// the caller broke the contract, and going on would write outside a buffer.
#pragma once

#if defined(VENTOREL_CONTRACT_CHECKS) || !defined(NDEBUG)
#define VENTOREL_CONTRACTS_ON 1
#else
#define VENTOREL_CONTRACTS_ON 0
#endif

#if VENTOREL_CONTRACTS_ON
#include <cstdio>
#include <cstdlib>

namespace contract {

[[noreturn]] inline void Fail(const char* Condition, const char* File, int Line) {
  std::fprintf(stderr, "%s:%d: contract broken: %s\n", File, Line, Condition);
  std::abort();
}

}  // namespace contract

#define VENTOREL_ASSERT(Condition) ((Condition) ? static_cast<void>(0) : ::contract::Fail(#Condition, __FILE__, __LINE__))
#else
#define VENTOREL_ASSERT(Condition) static_cast<void>(0)
#endif
