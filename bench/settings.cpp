// Reading a settings file key by key, as the settings readers do: the reader
// of ZiZizuv.ini at the log-in takes an IniFile::Hold and reads 80 keys from
// one reading of the file (mainwindow/settings/uTradeSettings.cpp); this
// benchmark reads them the same way, under a hold. The file is parsed once
// per object and a key is found by the parsed file's index, so a key's cost
// does not grow with the file. Measured on files of 4 KiB and of the largest
// size a settings file may have (80 keys in [Param], the last section, after
// sections of filler), settled on disk (the usual case) and just written
// (the hold's first read checks the bytes).
//
// In the table: the 80 keys (object made, file parsed, 80 look-ups), one key
// of the same file (object made, file parsed, one look-up), the look-ups
// alone (80 keys of an object that has parsed the file already) and the
// file's bytes read into memory (open, read, close, which any reader pays).
//
// The table's figures of the largest file depend on the allocator's state:
// after thousands of iterations on the small file, the heap the parse of a
// large one freed goes back to the system and the next parse faults its
// pages in again (several times the parse's own cost on a virtual machine).
//
// After the table, from interleaved rounds of the same run (bench/Rounds.h),
// each side of a round the quickest of seven runs:
// - goal: on the largest file, settled, the 80 keys within 1.10 times the one
//   key (the peer): the file is parsed once and each further key costs a
//   look-up, not a pass over the file;
// - goal: a look-up on the largest file within 1.50 times a look-up on the
//   4 KiB file: what a key costs does not grow with the file;
// - the one key beside the bytes read (the floor), for what the parse costs.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Rounds.h"
#include "platform/core/IniFile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr long kSmall = 4 << 10;
constexpr long kLargest = static_cast<long>(platform::IniFile::kMaxSettingsBytes) - 4096;
constexpr int kKeys = 80;

// The keys' names, made once: a reader's own names cost it nothing to make.
const std::vector<std::string>& KeyNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (int k = 0; k < kKeys; ++k) n.push_back("Key" + std::to_string(k));
    return n;
  }();
  return names;
}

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
  for (int k = 0; k < kKeys; ++k) text += "Key" + std::to_string(k) + "=" + std::to_string(k) + "\r\n";
  std::ofstream(file, std::ios::binary) << text;
  // Old enough that its times alone tell it unchanged.
  if (settled) std::this_thread::sleep_for(std::chrono::seconds(3));
  return file;
}

// The 80 keys as the log-in's reader reads them: under a hold.
int EightyKeys(const platform::IniFile& ini) {
  const platform::IniFile::Hold onePicture(ini);
  int sum = 0;
  for (const std::string& key : KeyNames()) sum += ini.readInteger("Param", key, 0);
  return sum;
}

int EightyKeysOf(const fs::path& file) {
  const platform::IniFile ini(file);
  return EightyKeys(ini);
}

int OneKeyOf(const fs::path& file) {
  const platform::IniFile ini(file);
  return ini.readInteger("Param", "Key79", 0);
}

std::size_t BytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes.size();
}

void BM_EightyKeys(benchmark::State& state) {
  const fs::path file = SettingsFile(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(EightyKeysOf(file));
  fs::remove(file);
}
BENCHMARK(BM_EightyKeys)
    ->ArgsProduct({{kSmall, kLargest}, {1, 0}})
    ->ArgNames({"bytes", "settled"})
    ->Unit(benchmark::kMillisecond);

// The peer: one key of the same file.
void BM_OneKey(benchmark::State& state) {
  const fs::path file = SettingsFile(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(OneKeyOf(file));
  fs::remove(file);
}
BENCHMARK(BM_OneKey)
    ->ArgsProduct({{kSmall, kLargest}, {1, 0}})
    ->ArgNames({"bytes", "settled"})
    ->Unit(benchmark::kMillisecond);

// The look-ups alone: the object has parsed the file before the loop.
void BM_LookUps(benchmark::State& state) {
  const fs::path file = SettingsFile(static_cast<std::size_t>(state.range(0)), true);
  const platform::IniFile ini(file);
  const platform::IniFile::Hold onePicture(ini);
  benchmark::DoNotOptimize(ini.readInteger("Param", "Key0", 0));
  for (auto _ : state) {
    int sum = 0;
    for (const std::string& key : KeyNames()) sum += ini.readInteger("Param", key, 0);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
  fs::remove(file);
}
BENCHMARK(BM_LookUps)->Arg(kSmall)->Arg(kLargest)->ArgName("bytes")->Unit(benchmark::kMicrosecond);

// The floor: the file's bytes read into memory.
void BM_ReadBytesFloor(benchmark::State& state) {
  const fs::path file = SettingsFile(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(BytesOf(file));
  fs::remove(file);
}
BENCHMARK(BM_ReadBytesFloor)
    ->ArgsProduct({{kSmall, kLargest}, {1, 0}})
    ->ArgNames({"bytes", "settled"})
    ->Unit(benchmark::kMillisecond);

// Milliseconds of the quickest of `times` runs of work: what the work
// costs, without the spells in which a busy machine gave the run no core.
template <typename Work>
double LeastMs(int times, Work work) {
  double least = 0;
  for (int i = 0; i < times; ++i) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(work());
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (i == 0 || ms < least) least = ms;
  }
  return least;
}

// Microseconds a look-up of an object that has parsed its file: the
// quickest of `times` passes over the 80 keys.
double LookUpUs(const platform::IniFile& ini, int times) {
  return LeastMs(times, [&] { return EightyKeys(ini); }) * 1000.0 / kKeys;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf(
      "\nSettings files, interleaved rounds of this run (the 80 keys read under a hold, as the log-in's\n"
      "reader reads them):\n");
  const fs::path small = SettingsFile(kSmall, false);
  const fs::path largest = SettingsFile(kLargest, true);
  constexpr int kRounds = 21;
  constexpr int kRuns = 7;  // runs a side in each round, the quickest taken

  // The floor beside the one key, measured in the same rounds as the goal.
  fxbench::RoundPairs floorPairs{"one key of the largest file, settled", "ms", {}, {}};
  const fxbench::RoundPairs keys = fxbench::Interleave(
      "80 keys of the largest file, settled", "ms", kRounds,
      [&] { return LeastMs(kRuns, [&] { return EightyKeysOf(largest); }); },
      [&] {
        const double one = LeastMs(kRuns, [&] { return OneKeyOf(largest); });
        floorPairs.Add(one, LeastMs(kRuns, [&] { return BytesOf(largest); }));
        return one;
      });
  const bool keysMet = fxbench::PrintRounds(keys, fxbench::Goal::AtMost, 1.10, "one key");

  // Look-ups alone, each file parsed once before the rounds.
  const platform::IniFile smallIni(small), largestIni(largest);
  const platform::IniFile::Hold smallHold(smallIni), largestHold(largestIni);
  benchmark::DoNotOptimize(EightyKeys(smallIni) + EightyKeys(largestIni));
  constexpr int kPasses = 201;
  const fxbench::RoundPairs lookUps = fxbench::Interleave(
      "a look-up of the largest file", "us", kRounds, [&] { return LookUpUs(largestIni, kPasses); },
      [&] { return LookUpUs(smallIni, kPasses); });
  const bool lookUpsMet = fxbench::PrintRounds(lookUps, fxbench::Goal::AtMost, 1.50, "4 KiB file's");

  fxbench::PrintRoundLines(floorPairs);
  std::printf("    median ratio %.3f (the parse and the index beside reading the bytes)\n",
              fxbench::MedianOf(floorPairs.Ratios()));
  std::printf("  goals: 80 keys <= 1.10 x one key: %s; a look-up <= 1.50 x the 4 KiB file's: %s\n",
              fxbench::Verdict(keysMet), fxbench::Verdict(lookUpsMet));
  fs::remove(small);
  fs::remove(largest);
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("  load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  return 0;
}
