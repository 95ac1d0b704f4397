// Packing and reading a typical answer (20 fields x 50 rows: 8 I, 6 F, 6 S)
// in both packet formats, against the floor of the reading work: one pass over
// the same bytes that finds each value and converts it (strlen + strtol /
// strtod). Reported as rows/s (items) and MB/s (bytes); the allocs counter
// counts heap allocations per packet.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/AllocationCounter.h"
#include "tradelink/packets/BizPacket.h"

using fxtest::gAllocations;

namespace {

constexpr int kRows = 50;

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
    {"exchange_type", 'S'},  {"futu_code", 'S'},      {"entrust_way", 'S'},    {"position_str", 'S'},
};

const char* const kTexts[] = {"80012345", "rb2510", "F3", "RB", "7", "20251214093015000123"};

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

// The reading loop of the answer handlers: open, then every field by name.
void BM_Unpack(benchmark::State& state, TBizFormat format) {
  const std::string body = Body(format);
  auto u = NewBizUnpacker(format);
  u->OpenPacket(body);
  const long before = gAllocations.load();
  for (auto _ : state) {
    u->OpenPacket(body);
    std::int64_t ints = 0;
    double floats = 0;
    std::size_t chars = 0;
    for (u->First(); !u->IsEOF(); u->Next()) {
      for (const auto& c : kColumns) {
        TBizField* f = u->FieldByName(c.name);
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
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(gAllocations.load() - before) /
                                                static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(body.size()));
}

// Floor: the values of the same body found and converted in one pass, with the
// layout known in advance (no descriptors, no names, no checks).
void BM_Floor(benchmark::State& state, TBizFormat format) {
  const std::string body = Body(format);
  // Offset of the first value of the first row.
  std::size_t rowsAt = 0;
  if (format == TBizFormat::Biz2) {
    rowsAt = 4 + 16;
    for (const auto& c : kColumns) rowsAt += c.name.size() + 7;
  } else {
    rowsAt = 14;
    for (const auto& c : kColumns) rowsAt += c.name.size() + 1;
  }
  const char sep = format == TBizFormat::Biz2 ? '\0' : '\x01';
  for (auto _ : state) {
    const char* p = body.data() + rowsAt;
    std::int64_t ints = 0;
    double floats = 0;
    std::size_t chars = 0;
    for (int r = 0; r < kRows; ++r) {
      for (const auto& c : kColumns) {
        const std::size_t n =
            sep == '\0' ? std::strlen(p)
                        : static_cast<std::size_t>(static_cast<const char*>(std::memchr(p, sep, 64)) - p);
        switch (c.type) {
          case 'I':
            ints += std::strtol(p, nullptr, 10);
            break;
          case 'F':
            floats += std::strtod(p, nullptr);
            break;
          default:
            chars += n;
        }
        p += n + 1;
      }
    }
    benchmark::DoNotOptimize(ints);
    benchmark::DoNotOptimize(floats);
    benchmark::DoNotOptimize(chars);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(body.size()));
}

BENCHMARK_CAPTURE(BM_Pack, format1, TBizFormat::Biz1);
BENCHMARK_CAPTURE(BM_Pack, format2, TBizFormat::Biz2);
BENCHMARK_CAPTURE(BM_Unpack, format1, TBizFormat::Biz1);
BENCHMARK_CAPTURE(BM_Unpack, format2, TBizFormat::Biz2);
BENCHMARK_CAPTURE(BM_Floor, format1, TBizFormat::Biz1);
BENCHMARK_CAPTURE(BM_Floor, format2, TBizFormat::Biz2);

}  // namespace

BENCHMARK_MAIN();
