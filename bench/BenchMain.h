#pragma once
// The start of a benchmark program whose harness must start first (fxsim, a
// logged-in window): the registered benchmarks run only once it did.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace fxbench {

// Runs the registered benchmarks once the harness started; a start error is
// printed with the program's name instead, and false returned.
inline bool RunBenchmarks(int& argc, char** argv, const char* program, const std::string& startError) {
  if (!startError.empty()) {
    std::fprintf(stderr, "%s: %s\n", program, startError.c_str());
    return false;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return true;
}

}  // namespace fxbench
