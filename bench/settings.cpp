// Reading a settings file key by key, as the settings readers do (80 keys of
// ZiZizuv.ini at the log-in): the file is parsed once per object, so the cost
// of a key does not grow with the file. Measured on files of 4 KiB and of the
// largest size a settings file may have, settled on disk (the usual case)
// and just written (each read checks the bytes).
//
// In the same run: the same file with one key read (the peer: the file
// opened and parsed once, one look-up), and the file's bytes read into
// memory (the floor: open, read, close, which any reader pays). Goal: on the
// largest file, settled, the 80 keys within 1.10 times the one key: the file
// is parsed once, and each further key costs a look-up, not a pass over the
// file. Printed after the table with the ratios.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/IniFile.h"

namespace {

namespace fs = std::filesystem;

// A file of about `bytes` bytes: 80 keys in [Param] after sections of filler.
fs::path SettingsFile(std::size_t bytes, bool settled) {
  const fs::path file = fs::temp_directory_path() / ("bench_settings_" + std::to_string(::getpid()) + "_" +
                                                     std::to_string(bytes) + (settled ? "_s.ini" : "_w.ini"));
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

// The peer: one key of the same file.
void BM_OneKey(benchmark::State& state) {
  const fs::path file = SettingsFile(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    platform::IniFile ini(file);
    benchmark::DoNotOptimize(ini.readInteger("Param", "Key79", 0));
  }
  fs::remove(file);
}
BENCHMARK(BM_OneKey)
    ->ArgsProduct({{4 << 10, static_cast<long>(platform::IniFile::kMaxSettingsBytes) - 4096}, {1, 0}})
    ->ArgNames({"bytes", "settled"})
    ->Unit(benchmark::kMillisecond);

// The floor: the file's bytes read into memory.
void BM_ReadBytesFloor(benchmark::State& state) {
  const fs::path file = SettingsFile(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    benchmark::DoNotOptimize(bytes.data());
  }
  fs::remove(file);
}
BENCHMARK(BM_ReadBytesFloor)
    ->ArgsProduct({{4 << 10, static_cast<long>(platform::IniFile::kMaxSettingsBytes) - 4096}, {1, 0}})
    ->ArgNames({"bytes", "settled"})
    ->Unit(benchmark::kMillisecond);

// Milliseconds a run, by its arguments ("bytes:4096/settled:1").
std::map<std::string, double> gKeysMs, gOneKeyMs, gFloorMs;

class Collector : public benchmark::ConsoleReporter {
 public:
  Collector() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      const std::size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      const std::string args = name.substr(slash + 1);
      (name.rfind("BM_ReadBytesFloor", 0) == 0 ? gFloorMs
       : name.rfind("BM_OneKey", 0) == 0       ? gOneKeyMs
                                               : gKeysMs)[args] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("\n80 keys of a settings file beside one key (peer) and reading its bytes (floor):\n");
  const auto at = [](const std::map<std::string, double>& m, const std::string& args) {
    const auto found = m.find(args);
    return found == m.end() ? 0.0 : found->second;
  };
  for (const auto& [args, ms] : gKeysMs) {
    const double one = at(gOneKeyMs, args), floor = at(gFloorMs, args);
    std::printf("  %-28s 80 keys %9.4f ms, one key %9.4f ms (x%.2f), bytes read %9.4f ms (x%.1f)\n",
                args.c_str(), ms, one, one > 0 ? ms / one : 0.0, floor, floor > 0 ? ms / floor : 0.0);
  }
  const std::string largest =
      "bytes:" + std::to_string(static_cast<long>(platform::IniFile::kMaxSettingsBytes) - 4096) +
      "/settled:1";
  const double keys = at(gKeysMs, largest), one = at(gOneKeyMs, largest);
  std::printf("  goal: largest file, settled, 80 keys <= 1.10 x one key (x%.2f): %s\n",
              one > 0 ? keys / one : 0.0,
              keys <= 0 || one <= 0 ? "not run"
              : keys <= 1.10 * one  ? "met"
                                    : "NOT MET");
  std::printf("  load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  return 0;
}
