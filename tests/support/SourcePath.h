#pragma once
// The source file a test was compiled from, as an absolute path. __FILE__ is
// relative to the build folder when the compiler was given a relative path
// (ccache with a base folder does that); the build folder is the parent of the
// folder holding the test program.

#include <filesystem>

namespace fxtest {

inline std::filesystem::path SourcePath(const char* file) {
  std::filesystem::path path(file);
  if (path.is_absolute()) return path;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? path : (exe.parent_path().parent_path() / path).lexically_normal();
}

}  // namespace fxtest
