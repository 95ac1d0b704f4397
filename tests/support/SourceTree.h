#pragma once
// The source tree the tests were built from, for tests that read files kept
// beside the code (the demo scenario). The build passes it in: a path taken
// from __FILE__ is relative when the compiler cache rewrites paths, and the
// tests do not run in the folder it would be relative to.

#include <filesystem>

namespace fxtest {

inline std::filesystem::path SourceRoot() { return FXTEST_SOURCE_DIR; }

}  // namespace fxtest
