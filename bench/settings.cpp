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
// file's bytes read into memory (open, one read of its size, close, which any
// reader pays).
//
// The table's figures of the largest file depend on the allocator's state:
// after thousands of iterations on the small file, the heap the parse of a
// large one freed goes back to the system and the next parse faults its
// pages in again (several times the parse's own cost on a virtual machine).
//
// After the table, from interleaved rounds of the same run (bench/Rounds.h):
// - goal: the 80 keys' look-ups on the largest file, parsed once, under a
//   hold, within kLookUpsToMapGoal times the same 80 names looked up in a
//   plain hash map of the [Param] section's texts and read as integers (the
//   floor): a key costs a look-up, not a pass over the file (a parse of the
//   file is hundreds of times dearer; it is judged apart, below);
// - goal: a look-up on the largest file within kLargestToSmallGoal times a
//   look-up on the 4 KiB file: what a key costs does not grow with the file;
//   each side of a round of these two the quickest of 201 passes over the
//   80 keys;
// - goal: the parse a trader waits for: one key of the largest file, settled,
//   read by a fresh process of this program (cold: its heap new; the same
//   read of a small file first, so that the code's first calls are paid, and
//   the file's pages in the page cache), within kColdParseGoal times the
//   same fresh process reading the file's bytes (the floor); each side timed
//   inside the child by its CPU time, from before the read to after it;
// - the one key beside the bytes read in this process (warm: the heap the
//   earlier parses left), each side the quickest of three runs, printed
//   without a goal.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Rounds.h"
#include "platform/core/IniFile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr long kSmall = 4 << 10;
constexpr long kLargest = static_cast<long>(platform::IniFile::kMaxSettingsBytes) - 4096;
constexpr int kKeys = 80;
constexpr double kLookUpsToMapGoal = 4;
constexpr double kLargestToSmallGoal = 1.15;  // a look-up's cost beside the 4 KiB file's
constexpr double kColdParseGoal = 12;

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

// The file's bytes read into memory: its size asked, one buffer of that
// size, one read.
std::size_t BytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<std::size_t>(in.gcount());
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

// The floor of a look-up: the [Param] section's texts in a hash map keyed by
// section and key, each of the 80 names looked up and its text read as an
// integer. Microseconds a look-up, the quickest of `times` passes.
double MapLookUpUs(const std::unordered_map<std::string, std::string>& map, int times) {
  return LeastMs(times,
                 [&] {
                   int sum = 0;
                   for (const std::string& key : KeyNames()) {
                     std::string name = "Param";
                     name += '\x1f';
                     name += key;
                     const auto it = map.find(name);
                     if (it != map.end()) sum += std::atoi(it->second.c_str());
                   }
                   return sum;
                 }) *
         1000.0 / kKeys;
}

// The child's side of a cold round: one key of `file` (kColdOneKey) or its
// bytes (kColdBytes) read once by this fresh process, after the same read of
// the small file `warm` (the code's first calls and their symbols bound, which
// a program reading its settings has long paid: what stays cold is the heap);
// prints the milliseconds of its CPU time (its page faults included; not the
// time a shared machine gave to others) and returns the exit code.
constexpr char kColdOneKey[] = "--cold-one-key";
constexpr char kColdBytes[] = "--cold-bytes";
int ColdChild(const std::string& mode, const fs::path& file, const fs::path& warm) {
  const auto cpuMs = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  };
  benchmark::DoNotOptimize(mode == kColdOneKey ? OneKeyOf(warm) : static_cast<long>(BytesOf(warm)));
  const double start = cpuMs();
  const long result = mode == kColdOneKey ? OneKeyOf(file) : static_cast<long>(BytesOf(file));
  const double ms = cpuMs() - start;
  benchmark::DoNotOptimize(result);
  std::printf("%.6f\n", ms);
  return 0;
}

// A cold round's side: this program started afresh to read `file` as
// `mode` says; the milliseconds the child measured, infinity when it failed.
double ColdMs(const char* mode, const fs::path& file, const fs::path& warm) {
  const double failed = std::numeric_limits<double>::infinity();
  int out[2];
  if (::pipe(out) != 0) return failed;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string self = "/proc/self/exe", modeArg = mode, fileArg = file.string(), warmArg = warm.string();
  char* argv[] = {self.data(), modeArg.data(), fileArg.data(), warmArg.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char buf[64];
  ssize_t n;
  while (spawned == 0 && (n = ::read(out[0], buf, sizeof buf)) > 0)
    text.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return failed;
  char* end = nullptr;
  const double ms = std::strtod(text.c_str(), &end);
  return end != text.c_str() ? ms : failed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && (std::string(argv[1]) == kColdOneKey || std::string(argv[1]) == kColdBytes))
    return ColdChild(argv[1], argv[2], argv[3]);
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
  constexpr int kPasses = 201;  // passes over the 80 keys a side in each round, the quickest taken

  // Look-ups alone, each file parsed once before the rounds.
  const platform::IniFile smallIni(small), largestIni(largest);
  const platform::IniFile::Hold smallHold(smallIni), largestHold(largestIni);
  benchmark::DoNotOptimize(EightyKeys(smallIni) + EightyKeys(largestIni));
  std::unordered_map<std::string, std::string> map;
  for (const std::string& key : KeyNames()) {
    std::string name = "Param";
    name += '\x1f';
    name += key;
    map.emplace(std::move(name), largestIni.readString("Param", key));
  }
  const fxbench::RoundPairs keys = fxbench::Interleave(
      "the 80 keys' look-ups on the largest file, a key", "us", kRounds,
      [&] { return LookUpUs(largestIni, kPasses); }, [&] { return MapLookUpUs(map, kPasses); });
  const bool keysMet = fxbench::PrintRounds(keys, fxbench::Goal::AtMost, kLookUpsToMapGoal, "hash map's");
  const fxbench::RoundPairs lookUps = fxbench::Interleave(
      "a look-up of the largest file", "us", kRounds, [&] { return LookUpUs(largestIni, kPasses); },
      [&] { return LookUpUs(smallIni, kPasses); });
  const bool lookUpsMet =
      fxbench::PrintRounds(lookUps, fxbench::Goal::AtMost, kLargestToSmallGoal, "4 KiB file's");

  // The parse a trader waits for: a fresh process each side.
  constexpr int kColdRounds = 11;
  const fxbench::RoundPairs cold = fxbench::Interleave(
      "one key of the largest file, settled, in a fresh process", "ms CPU", kColdRounds,
      [&] { return ColdMs(kColdOneKey, largest, small); },
      [&] { return ColdMs(kColdBytes, largest, small); });
  const bool coldMet = fxbench::PrintRounds(cold, fxbench::Goal::AtMost, kColdParseGoal, "bytes read");

  // The same in this process, warm, without a goal.
  constexpr int kWarmRounds = 11;
  constexpr int kRuns = 3;
  const fxbench::RoundPairs warm = fxbench::Interleave(
      "one key of the largest file, settled, in this process", "ms", kWarmRounds,
      [&] { return LeastMs(kRuns, [&] { return OneKeyOf(largest); }); },
      [&] { return LeastMs(kRuns, [&] { return BytesOf(largest); }); });
  fxbench::PrintRoundLines(warm, "bytes read");
  std::printf("    median ratio %.3f (the parse and the index beside reading the bytes; no goal)\n",
              fxbench::MedianOf(warm.Ratios()));
  std::printf(
      "  goals: the 80 keys' look-ups <= %.0f x the hash map's: %s; a look-up <= %.2f x the 4 KiB file's: "
      "%s; "
      "one key of the largest file in a fresh process <= %.0f x reading its bytes: %s\n",
      kLookUpsToMapGoal, fxbench::Verdict(keysMet), kLargestToSmallGoal, fxbench::Verdict(lookUpsMet),
      kColdParseGoal, fxbench::Verdict(coldMet));
  fs::remove(small);
  fs::remove(largest);
  fxbench::PrintLoadAverage();
  return 0;
}
