// Reading a settings file key by key, as the settings readers do (80 keys of
// ZiZizuv.ini at the log-in): the file is parsed once per object, so the cost
// of a key does not grow with the file. Measured on files of 4 KiB and of the
// largest size a settings file may have, settled on disk (the usual case)
// and just written (each read checks the bytes).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/core/IniFile.h"

namespace {

namespace fs = std::filesystem;

// A file of about `bytes` bytes: 80 keys in [Param] after sections of filler.
fs::path SettingsFile(std::size_t bytes, bool settled) {
  const fs::path file = fs::temp_directory_path() /
                        ("bench_settings_" + std::to_string(::getpid()) + "_" + std::to_string(bytes) +
                         (settled ? "_s.ini" : "_w.ini"));
  std::string text;
  for (int s = 0; text.size() + 4096 < bytes; ++s) {
    text += "[Filler" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 100; ++k) text += "Key" + std::to_string(k) + "=some value of a key\r\n";
  }
  text += "[Param]\r\n";
  for (int k = 0; k < 80; ++k) text += "Key" + std::to_string(k) + "=" + std::to_string(k) + "\r\n";
  std::ofstream(file, std::ios::binary) << text;
  // Old enough that its times alone tell it unchanged.
  if (settled) std::this_thread::sleep_for(std::chrono::seconds(3));
  return file;
}

void BM_EightyKeys(benchmark::State& state) {
  const fs::path file = SettingsFile(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    platform::IniFile ini(file);
    int sum = 0;
    for (int k = 0; k < 80; ++k) sum += ini.readInteger("Param", "Key" + std::to_string(k), 0);
    benchmark::DoNotOptimize(sum);
  }
  fs::remove(file);
}
BENCHMARK(BM_EightyKeys)
    ->ArgsProduct({{4 << 10, static_cast<long>(platform::IniFile::kMaxSettingsBytes) - 4096}, {1, 0}})
    ->ArgNames({"bytes", "settled"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
