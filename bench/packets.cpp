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
//                             then every field by name on every row, over
//                             two answers of different layouts read in turn
//                             (the same fields in another column order, and
//                             in format 2 other text widths), so that the
//                             reader cannot keep the last answer's layout
//                             from one pass to the next; the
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
// meet the same load on a shared machine. The verdict after the table comes
// from rounds of its own: per case nine rounds of 400 reads and 400 floor
// passes, the two sides taking turns, each round's of_floor printed, the
// goal on the median (0.6 with literal names, 0.5 with run-time names).
// For run-time names a third batch times the
// copies of the names alone (each read back once, so that it waits for the
// copy as the look-up does); the second summary gives them beside the
// reader's time for scale. They are part of the reader's figure and are not
// taken out of it: a copy timed alone does not overlap the look-up that
// follows it as it does inside the reader, so the difference is no
// measurement.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Rounds.h"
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

// Column names in the style of the back end's answers. kColumns is the
// order handlers ask for them in; the two layouts carry them in an order of
// their own.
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

// A layout of an answer: its columns (indexes into kColumns) in the order
// the body carries them, and the width of its S columns in format 2.
struct Layout {
  std::vector<std::uint8_t> order;
  int textWidth;
};
// The first carries the columns in kColumns' order; the second the texts
// first, then the numbers backwards, with narrower texts.
Layout FirstLayout() {
  Layout l{{}, 32};
  for (std::size_t k = 0; k < kColumns.size(); ++k) l.order.push_back(static_cast<std::uint8_t>(k));
  return l;
}
Layout SecondLayout() {
  Layout l{{}, 31};
  for (std::size_t k = 0; k < kColumns.size(); ++k)
    if (kColumns[k].type == 'S') l.order.push_back(static_cast<std::uint8_t>(k));
  for (std::size_t k = kColumns.size(); k-- > 0;)
    if (kColumns[k].type != 'S') l.order.push_back(static_cast<std::uint8_t>(k));
  return l;
}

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

void Pack(TBizPacker& p, const Layout& layout = FirstLayout()) {
  p.BeginPack();
  for (const std::uint8_t k : layout.order) {
    const Column& c = kColumns[k];
    if (c.type == 'I') p.AddIntField(c.name);
    if (c.type == 'F') p.AddFloatField(c.name, 2);
    if (c.type == 'S') p.AddStrField(c.name, layout.textWidth);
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

std::string Body(TBizFormat format, const Layout& layout = FirstLayout()) {
  auto p = NewBizPacker(format);
  Pack(*p, layout);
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
  Floor(const std::string& body, TBizFormat format, const Layout& layout = FirstLayout())
      : body_(body), sep_(format == TBizFormat::Biz2 ? '\0' : '\x01') {
    for (const std::uint8_t k : layout.order) columns_.push_back(kColumns[k]);
    // Offset of the first value of the first row.
    if (format == TBizFormat::Biz2) {
      rowsAt_ = 4 + 16;
      for (const auto& c : columns_) rowsAt_ += c.name.size() + 7;
    } else {
      rowsAt_ = 14;
      for (const auto& c : columns_) rowsAt_ += c.name.size() + 1;
    }
  }

  void Pass() {
    const char* p = body_.data() + rowsAt_;
    const char* const end = body_.data() + body_.size();
    std::int64_t ints = 0;
    double floats = 0;
    std::size_t chars = 0;
    for (int r = 0; r < kRows; ++r) {
      for (const auto& c : columns_) {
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
  std::vector<Column> columns_;  // as the body carries them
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

// One case of the reader: two answers of different layouts in the format,
// read in turn with the names asked in the order and made as the names say,
// beside the floor's passes over the same two bodies.
class UnpackCase {
 public:
  UnpackCase(TBizFormat format, Order order, Names names)
      : names_(names),
        bodies_{Body(format, FirstLayout()), Body(format, SecondLayout())},
        floors_{Floor(bodies_[0], format, FirstLayout()), Floor(bodies_[1], format, SecondLayout())},
        rows_(AccessOrder(order)),
        reader_(NewBizUnpacker(format)) {
    name_ = format == TBizFormat::Biz1 ? "format1" : "format2";
    name_ += order == Order::InOrder ? " in order" : order == Order::Reverse ? " reverse" : " random";
    name_ += names == Names::Literal ? ", literal names" : ", run-time names";
    // Sizes the reader and the fields' text buffers once.
    Read(bodies_[0]);
    Read(bodies_[1]);
  }
  UnpackCase(const UnpackCase&) = delete;
  UnpackCase& operator=(const UnpackCase&) = delete;

  const std::string& Name() const { return name_; }
  bool RunTime() const { return names_ == Names::RunTime; }
  std::size_t MeanBodyBytes() const { return (bodies_[0].size() + bodies_[1].size()) / 2; }

  // Thread CPU nanoseconds of `packets` reads (the bodies in turn), of as
  // many floor passes, and of the run-time names' copies alone.
  std::int64_t ReaderNs(int packets) {
    const std::int64_t t0 = CpuNs();
    for (int k = 0; k < packets; ++k) Read(bodies_[k % 2]);
    return CpuNs() - t0;
  }
  std::int64_t FloorNs(int packets) {
    const std::int64_t t0 = CpuNs();
    for (int k = 0; k < packets; ++k) floors_[k % 2].Pass();
    return CpuNs() - t0;
  }
  std::int64_t CopyNs(int packets) {
    const std::int64_t t0 = CpuNs();
    for (int k = 0; k < packets; ++k) Copies();
    return CpuNs() - t0;
  }

 private:
  TBizField* Field(std::size_t k) {
    const std::string_view name = kColumns[k].name;
    if (names_ == Names::Literal) return reader_->FieldByName(name);
    // The run-time names: each column's name written into one reused buffer
    // before its look-up, as a handler that formats a name does.
    std::memcpy(buffer_, name.data(), name.size());
    return reader_->FieldByName(std::string_view(buffer_, name.size()));
  }
  // The reading loop of the answer handlers: open, then every field by name.
  void Read(const std::string& body) {
    reader_->OpenPacket(body);
    std::int64_t ints = 0;
    double floats = 0;
    std::size_t chars = 0;
    std::size_t r = 0;
    for (reader_->First(); !reader_->IsEOF(); reader_->Next()) {
      for (const std::uint8_t k : rows_[r++]) {
        TBizField* f = Field(k);
        switch (kColumns[k].type) {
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
  }
  // The copies of the run-time names alone, each read back once as the
  // look-up first reads it: what building the names costs the handler, the
  // wait for the copy's stores included, without any look-up.
  void Copies() {
    std::uint64_t sum = 0;
    for (const auto& row : rows_) {
      for (const std::uint8_t k : row) {
        std::memcpy(buffer_, kColumns[k].name.data(), kColumns[k].name.size());
        benchmark::ClobberMemory();  // the bytes are in memory, as for the look-up
        std::uint64_t head;
        std::memcpy(&head, buffer_, sizeof head);
        sum += head;
      }
    }
    benchmark::DoNotOptimize(sum);
  }

  const Names names_;
  std::string name_;
  const std::string bodies_[2];
  Floor floors_[2];
  const std::vector<std::array<std::uint8_t, 20>> rows_;
  std::unique_ptr<TBizUnpacker> reader_;
  char buffer_[64] = {};
};

struct UnpackResult {
  std::string name;
  double copyNs = 0;  // run-time names: their copies alone, per packet
  double readerNs = 0;
  double allocs = 0;
  bool runTime = false;
};
std::vector<UnpackResult> gUnpack;

// The reader's table: per iteration kBatch reads, then as many floor passes
// and (run-time names) copies, so that of_floor meets the same load.
void BM_Unpack(benchmark::State& state, TBizFormat format, Order order, Names names) {
  UnpackCase c(format, order, names);
  std::int64_t readerNs = 0, floorNs = 0, copyNs = 0;
  long allocs = 0;
  for (auto _ : state) {
    const long before = gAllocations.load();
    const std::int64_t reader = c.ReaderNs(kBatch);
    allocs += gAllocations.load() - before;
    readerNs += reader;
    floorNs += c.FloorNs(kBatch);
    if (c.RunTime()) copyNs += c.CopyNs(kBatch);
    state.SetIterationTime(static_cast<double>(reader) * 1e-9 / kBatch);
  }
  const double packets = static_cast<double>(state.iterations() * kBatch);
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs) / packets);
  if (readerNs > 0) state.counters["of_floor"] = static_cast<double>(floorNs) / static_cast<double>(readerNs);
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(c.MeanBodyBytes()));
  // The library calls a benchmark more than once while it settles the
  // iteration count; the last call's figures stand.
  UnpackResult result{c.Name(), static_cast<double>(copyNs) / packets,
                      static_cast<double>(readerNs) / packets, static_cast<double>(allocs) / packets,
                      c.RunTime()};
  const auto same =
      std::find_if(gUnpack.begin(), gUnpack.end(), [&](const UnpackResult& r) { return r.name == c.Name(); });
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

// The verdict's rounds: per case, kRounds rounds of kRoundPackets reads and
// as many floor passes, the two sides taking turns (fxbench::Interleave);
// each round's figure is packets a second of thread CPU time, so the ratio
// is the reader's share of the floor's speed (of_floor).
constexpr int kRounds = 9;
constexpr int kRoundPackets = 400;

double PacketsPerSecond(std::int64_t ns) {
  return ns > 0 ? kRoundPackets * 1e9 / static_cast<double>(ns) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf(
      "\nunpack by name over two layouts read in turn, beside the floor, %d interleaved rounds of %d packets "
      "each (of_floor = the reader's packets/s over the floor's, thread CPU time):\n",
      kRounds, kRoundPackets);
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("  load average before %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  double worst[2] = {1e9, 1e9};
  bool all = true;
  for (const TBizFormat format : {TBizFormat::Biz1, TBizFormat::Biz2})
    for (const Order order : {Order::InOrder, Order::Reverse, Order::Random})
      for (const Names names : {Names::Literal, Names::RunTime}) {
        UnpackCase c(format, order, names);
        const fxbench::RoundPairs p = fxbench::Interleave(
            c.Name(), "packets/s", kRounds, [&] { return PacketsPerSecond(c.ReaderNs(kRoundPackets)); },
            [&] { return PacketsPerSecond(c.FloorNs(kRoundPackets)); });
        // A round in which either side measured nothing counts as failing.
        const std::vector<double> ratios = p.Ratios(fxbench::Goal::AtLeast);
        const double median = fxbench::MedianOf(ratios);
        const double goal = c.RunTime() ? 0.5 : 0.6;
        const bool met = ratios.size() == static_cast<std::size_t>(kRounds) && median >= goal;
        all = all && met;
        double& low = worst[c.RunTime() ? 1 : 0];
        low = std::min(low, median);
        std::printf("  %-36s reader %6.0f ns, floor %6.0f ns a packet (medians); of_floor by round:",
                    c.Name().c_str(), 1e9 / fxbench::MedianOf(p.contender), 1e9 / fxbench::MedianOf(p.floor));
        for (double r : ratios) std::printf(" %.2f", r);
        std::printf("; median %.2f (goal >= %.1f): %s %s\n", median, goal, fxbench::Verdict(met),
                    fxbench::RoundsMet(ratios, fxbench::Goal::AtLeast, goal).c_str());
      }
  std::printf(
      "  lowest median of_floor: literal names %.2f (goal >= 0.6), run-time names %.2f (goal >= 0.5): %s\n",
      worst[0], worst[1], fxbench::Verdict(all));
  if (!gUnpack.empty()) {
    std::printf("\nfrom the table: heap allocations per packet");
    for (const UnpackResult& r : gUnpack)
      std::printf("%s %s %.2f", &r == &gUnpack.front() ? ":" : ";", r.name.c_str(), r.allocs);
    std::printf("\n");
  }
  std::printf(
      "\nrun-time names: the copies of the names into the buffer timed alone (each read back once), beside "
      "the reader's time they are part of (for scale; the two do not subtract: inside the reader a copy "
      "overlaps the look-up that follows it):\n");
  std::printf("  %-44s %10s %10s %14s\n", "case", "copies ns", "reader ns", "copies/reader");
  for (const UnpackResult& r : gUnpack) {
    if (!r.runTime) continue;
    std::printf("  %-44s %10.0f %10.0f %13.0f%%\n", r.name.c_str(), r.copyNs, r.readerNs,
                r.readerNs > 0 ? 100.0 * r.copyNs / r.readerNs : 0.0);
  }
  getloadavg(load, 3);
  std::printf("load average after %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  return 0;
}
