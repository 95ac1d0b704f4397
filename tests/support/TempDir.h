/*
 * Gives each test its own directory, emptied before the body runs and deleted after it, and moves
 * bytes unchanged between files and strings.
 */
#pragma once
// A fresh folder per test, removed afterwards, and whole-file helpers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fxdesk::testing {

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps parallel runs of one test apart: suite A, test B, process 42 gives
    // fx_records_A_B_42.
    dir_ = std::filesystem::temp_directory_path() / (std::string("fx_records_") + info->test_suite_name() +
                                                     "_" + info->name() + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    // Parameterised test names contain slashes, so parent folders may be needed too.
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

inline std::string readBytes(const std::filesystem::path& file) {
  // A file that cannot be opened reads as empty, just like an empty one.
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fxdesk::testing
