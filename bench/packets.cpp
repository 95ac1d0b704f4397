// Packing and reading a typical answer (20 fields x 50 rows: 8 I, 6 F, 6 S;
// two of the S columns hold Chinese text) in both packet formats, beside the
// floor of the reading work on the same bytes.
//
//   Pack/<format>             the writer: every field set by name, row by row.
//   Floor/<format>            one pass over the body with the layout known in
//                             advance: each value found, numbers converted
//                             with std::from_chars, texts copied as they are.
//   Unpack/<format>/<order>/<names>
//                             the reader as the answer handlers use it: open,
//                             then every field by name on every row, the
//                             names asked in column order, in reverse order,
//                             or in a shuffled order that changes row by row;
//                             each name either a literal of its own (a text
//                             at a fixed address) or written into one reused
//                             character buffer (memcpy) just before it is
//                             looked up, as a name a handler formats at run
//                             time is.
//
// Included in the reader's time: opening the body (its copy and split), the
// look-up of every name, the typed read of every value (numbers converted,
// Chinese texts turned into UTF-8) and, for run-time names, writing the name
// into the buffer (a name written just before its look-up makes the reader's
// first loads of it wait for the copy's stores on this kind of machine; that
// wait is part of the run-time figure). Left out: building the body, what a
// handler does with the values, and how a handler makes its names beyond
// copying their bytes (std::string::assign into a reused string costs about
// 13 ns a name here, libstdc++'s general replace, more than the look-up and
// the read of the value together; a handler that cares formats into a
// buffer). The floor leaves out the names and the checks a reader makes, so
// it is a lower bound of the work, not a rival design.
//
// Counters: rows/s (items) and MB/s (bytes); allocs = heap allocations per
// packet, every malloc of the program counted (operator new and C library
// calls alike). Unpack times the reader alone, in thread CPU time, and
// follows each batch of reader passes with as many floor passes:
// of_floor = floor time / reader time over the same iterations, so that both
// meet the same load on a shared machine. The summary after the table gives
// both times and the ratio per case beside the goal (0.6 with literal names,
// 0.5 with run-time names). For run-time names a third batch times the
// copies of the names alone (each read back once, so that it waits for the
// copy as the look-up does); the second summary gives them and the reader's
// time without them, which is what the reader itself adds to building a
// name.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/AllocationCounter.h"
#include "tradelink/packets/BizPacket.h"

using fxtest::gAllocations;

namespace {

constexpr int kRows = 50;
// Packets an Unpack iteration reads (then as many floor passes), timed
// together so that reading the clock costs nothing worth counting; the time
// reported is per packet.
constexpr int kBatch = 4;

struct Column {
  std::string_view name;  // handlers pass literals, whose length is known
  char type;
};

// Column names in the style of the back end's answers.
const std::vector<Column> kColumns = {
    {"entrust_no", 'I'},     {"entrust_bs", 'I'},     {"entrust_amount", 'I'}, {"business_amount", 'I'},
    {"entrust_status", 'I'}, {"entrust_date", 'I'},   {"entrust_time", 'I'},   {"report_no", 'I'},
    {"entrust_price", 'F'},  {"business_price", 'F'}, {"frozen_balance", 'F'}, {"hold_margin", 'F'},
    {"fare", 'F'},           {"close_profit", 'F'},   {"fund_account", 'S'},   {"contract_code", 'S'},
    {"contract_name", 'S'},  {"futu_code", 'S'},      {"status_name", 'S'},    {"position_str", 'S'},
};

// Values of the S columns in order; the contract and status names are
// Chinese, as the back end sends them.
const char* const kTexts[] = {"80012345", "rb2510", "螺纹钢2510", "RB", "部分成交", "20251214093015000123"};

enum class Order { InOrder, Reverse, Random };
enum class Names { Literal, RunTime };

// The column numbers a handler asks for on each row.
std::vector<std::array<std::uint8_t, 20>> AccessOrder(Order order) {
  std::vector<std::array<std::uint8_t, 20>> rows(kRows);
  std::mt19937 random(15);
  for (auto& row : rows) {
    for (std::size_t k = 0; k < row.size(); ++k) row[k] = static_cast<std::uint8_t>(k);
    if (order == Order::Reverse) std::reverse(row.begin(), row.end());
    if (order == Order::Random) std::shuffle(row.begin(), row.end(), random);
  }
  return rows;
}

void Pack(TBizPacker& p) {
  p.BeginPack();
  for (const auto& c : kColumns) {
    if (c.type == 'I') p.AddIntField(c.name);
    if (c.type == 'F') p.AddFloatField(c.name, 2);
    if (c.type == 'S') p.AddStrField(c.name, 32);
  }
  for (int r = 0; r < kRows; ++r) {
    if (r > 0) p.AddRow();
    int s = 0;
    for (std::size_t k = 0; k < kColumns.size(); ++k) {
      TBizField* f = p.FieldByName(kColumns[k].name);
      switch (kColumns[k].type) {
        case 'I':
          f->SetValue(634012 + r * 7 + static_cast<int>(k));
          break;
        case 'F':
          f->SetValue(3456.5 + r * 0.25 + static_cast<double>(k));
          break;
        default:
          f->SetText(kTexts[s++]);
      }
    }
  }
  p.EndPack();
}

std::string Body(TBizFormat format) {
  auto p = NewBizPacker(format);
  Pack(*p);
  return std::string(p->GetPack());
}

// Thread CPU time in nanoseconds.
std::int64_t CpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

void BM_Pack(benchmark::State& state, TBizFormat format) {
  auto p = NewBizPacker(format);
  Pack(*p);
  std::size_t bytes = 0;
  const long before = gAllocations.load();
  for (auto _ : state) {
    Pack(*p);
    bytes += static_cast<std::size_t>(p->GetPackLen());
    benchmark::DoNotOptimize(p->GetPackBuf());
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(gAllocations.load() - before) /
                                                static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// The floor: the values of the same body found and converted in one pass,
// with the layout known in advance (no descriptors, no names, no checks).
class Floor {
 public:
  Floor(const std::string& body, TBizFormat format)
      : body_(body), sep_(format == TBizFormat::Biz2 ? '\0' : '\x01') {
    // Offset of the first value of the first row.
    if (format == TBizFormat::Biz2) {
      rowsAt_ = 4 + 16;
      for (const auto& c : kColumns) rowsAt_ += c.name.size() + 7;
    } else {
      rowsAt_ = 14;
      for (const auto& c : kColumns) rowsAt_ += c.name.size() + 1;
    }
  }

  void Pass() {
    const char* p = body_.data() + rowsAt_;
    const char* const end = body_.data() + body_.size();
    std::int64_t ints = 0;
    double floats = 0;
    std::size_t chars = 0;
    for (int r = 0; r < kRows; ++r) {
      for (const auto& c : kColumns) {
        const char* e = static_cast<const char*>(std::memchr(p, sep_, static_cast<std::size_t>(end - p)));
        const auto n = static_cast<std::size_t>(e - p);
        switch (c.type) {
          case 'I': {
            std::int32_t v = 0;
            std::from_chars(p, e, v);
            ints += v;
            break;
          }
          case 'F': {
            double v = 0;
            std::from_chars(p, e, v);
            floats += v;
            break;
          }
          default:
            std::memcpy(text_, p, std::min(n, sizeof text_));
            benchmark::DoNotOptimize(text_);
            chars += n;
        }
        p = e + 1;
      }
    }
    benchmark::DoNotOptimize(ints);
    benchmark::DoNotOptimize(floats);
    benchmark::DoNotOptimize(chars);
  }

 private:
  const std::string& body_;
  const char sep_;
  std::size_t rowsAt_ = 0;
  char text_[64];
};

void BM_Floor(benchmark::State& state, TBizFormat format) {
  const std::string body = Body(format);
  Floor floor(body, format);
  for (auto _ : state) floor.Pass();
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(body.size()));
}

struct UnpackResult {
  std::string name;
  double readerNs = 0;  // per packet
  double floorNs = 0;
  double copyNs = 0;  // run-time names: their copies alone
  double allocs = 0;
  bool runTime = false;
};
std::vector<UnpackResult> gUnpack;

// The reading loop of the answer handlers: open, then every field by name.
void BM_Unpack(benchmark::State& state, TBizFormat format, Order order, Names names) {
  const std::string body = Body(format);
  const auto rows = AccessOrder(order);
  auto u = NewBizUnpacker(format);
  Floor floor(body, format);
  std::int64_t readerNs = 0;
  std::int64_t floorNs = 0;
  std::int64_t copyNs = 0;
  long allocs = 0;
  // The run-time names: each column's name written into one reused buffer
  // before its look-up, as a handler that formats a name does.
  char buffer[64] = {};
  auto field = [&](std::size_t k) {
    const std::string_view name = kColumns[k].name;
    if (names == Names::Literal) return u->FieldByName(name);
    std::memcpy(buffer, name.data(), name.size());
    return u->FieldByName(std::string_view(buffer, name.size()));
  };
  auto read = [&] {
    u->OpenPacket(body);
    std::int64_t ints = 0;
    double floats = 0;
    std::size_t chars = 0;
    std::size_t r = 0;
    for (u->First(); !u->IsEOF(); u->Next()) {
      for (const std::uint8_t k : rows[r++]) {
        const Column& c = kColumns[k];
        TBizField* f = field(k);
        switch (c.type) {
          case 'I':
            ints += f->AsInteger();
            break;
          case 'F':
            floats += f->AsFloat();
            break;
          default:
            chars += f->AsText().size();
        }
      }
    }
    benchmark::DoNotOptimize(ints);
    benchmark::DoNotOptimize(floats);
    benchmark::DoNotOptimize(chars);
  };
  // The copies of the run-time names alone, each read back once as the
  // look-up first reads it: what building the names costs the handler,
  // the wait for the copy's stores included, without any look-up.
  auto copies = [&] {
    std::uint64_t sum = 0;
    for (const auto& row : rows) {
      for (const std::uint8_t k : row) {
        std::memcpy(buffer, kColumns[k].name.data(), kColumns[k].name.size());
        benchmark::ClobberMemory();  // the bytes are in memory, as for the look-up
        std::uint64_t head;
        std::memcpy(&head, buffer, sizeof head);
        sum += head;
      }
    }
    benchmark::DoNotOptimize(sum);
  };
  read();  // sizes the reader and the fields' text buffers once
  for (auto _ : state) {
    const long before = gAllocations.load();
    const std::int64_t t0 = CpuNs();
    for (int k = 0; k < kBatch; ++k) read();
    const std::int64_t t1 = CpuNs();
    allocs += gAllocations.load() - before;
    for (int k = 0; k < kBatch; ++k) floor.Pass();
    const std::int64_t t2 = CpuNs();
    if (names == Names::RunTime)
      for (int k = 0; k < kBatch; ++k) copies();
    const std::int64_t t3 = CpuNs();
    readerNs += t1 - t0;
    floorNs += t2 - t1;
    copyNs += t3 - t2;
    state.SetIterationTime(static_cast<double>(t1 - t0) * 1e-9 / kBatch);
  }
  const double packets = static_cast<double>(state.iterations() * kBatch);
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs) / packets);
  if (readerNs > 0) state.counters["of_floor"] = static_cast<double>(floorNs) / static_cast<double>(readerNs);
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(body.size()));
  // The library calls a benchmark more than once while it settles the
  // iteration count; the last call's figures stand.
  std::string name = format == TBizFormat::Biz1 ? "format1" : "format2";
  name += order == Order::InOrder ? " in order" : order == Order::Reverse ? " reverse" : " random";
  name += names == Names::Literal ? ", literal names" : ", run-time names";
  UnpackResult result{name,
                      static_cast<double>(readerNs) / packets,
                      static_cast<double>(floorNs) / packets,
                      static_cast<double>(copyNs) / packets,
                      static_cast<double>(allocs) / packets,
                      names == Names::RunTime};
  const auto same =
      std::find_if(gUnpack.begin(), gUnpack.end(), [&](const UnpackResult& r) { return r.name == name; });
  if (same != gUnpack.end())
    *same = result;
  else
    gUnpack.push_back(result);
}

BENCHMARK_CAPTURE(BM_Pack, format1, TBizFormat::Biz1);
BENCHMARK_CAPTURE(BM_Pack, format2, TBizFormat::Biz2);
BENCHMARK_CAPTURE(BM_Floor, format1, TBizFormat::Biz1);
BENCHMARK_CAPTURE(BM_Floor, format2, TBizFormat::Biz2);
#define FXBENCH_UNPACK(format, order)                                                                        \
  BENCHMARK_CAPTURE(BM_Unpack, format##_##order##_literal, TBizFormat::format, Order::order, Names::Literal) \
      ->UseManualTime();                                                                                     \
  BENCHMARK_CAPTURE(BM_Unpack, format##_##order##_runtime, TBizFormat::format, Order::order, Names::RunTime) \
      ->UseManualTime()
FXBENCH_UNPACK(Biz1, InOrder);
FXBENCH_UNPACK(Biz1, Reverse);
FXBENCH_UNPACK(Biz1, Random);
FXBENCH_UNPACK(Biz2, InOrder);
FXBENCH_UNPACK(Biz2, Reverse);
FXBENCH_UNPACK(Biz2, Random);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf(
      "\nunpack by name, beside the floor measured in the same iterations (load average %.2f %.2f %.2f):\n",
      load[0], load[1], load[2]);
  std::printf("  %-44s %10s %10s %9s %9s %7s\n", "case", "reader ns", "floor ns", "of_floor", "goal",
              "allocs");
  double worst[2] = {1e9, 1e9};
  for (const UnpackResult& r : gUnpack) {
    const double ratio = r.readerNs > 0 ? r.floorNs / r.readerNs : 0;
    const double goal = r.runTime ? 0.5 : 0.6;
    worst[r.runTime ? 1 : 0] = std::min(worst[r.runTime ? 1 : 0], ratio);
    std::printf("  %-44s %10.0f %10.0f %9.2f %9s %7.2f\n", r.name.c_str(), r.readerNs, r.floorNs, ratio,
                ratio >= goal ? (r.runTime ? ">=0.5 ok" : ">=0.6 ok") : (r.runTime ? "<0.5" : "<0.6"),
                r.allocs);
  }
  if (!gUnpack.empty())
    std::printf(
        "  lowest of_floor: literal names %.2f (goal >= 0.6), run-time names %.2f (goal >= 0.5): %s\n",
        worst[0], worst[1], worst[0] >= 0.6 && worst[1] >= 0.5 ? "met" : "NOT MET");
  std::printf(
      "\nrun-time names: the copies of the names into the buffer timed alone (each read back once), and the "
      "reader's time without them:\n");
  std::printf("  %-44s %10s %10s %16s\n", "case", "copies ns", "reader-cp", "of_floor w/o cp");
  for (const UnpackResult& r : gUnpack) {
    if (!r.runTime) continue;
    const double rest = r.readerNs - r.copyNs;
    std::printf("  %-44s %10.0f %10.0f %16.2f\n", r.name.c_str(), r.copyNs, rest,
                rest > 0 ? r.floorNs / rest : 0);
  }
  return 0;
}
