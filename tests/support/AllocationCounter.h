#pragma once
// Counts heap allocations by replacing the global operator new, so that a test
// or a benchmark can show that a loop allocates nothing. Include from exactly
// one .cpp of a program: the replacement functions may be defined only once.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace fxtest {
// Every operator new of the program adds one.
inline std::atomic<long> gAllocations{0};
}  // namespace fxtest

void* operator new(std::size_t n) {
  fxtest::gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
