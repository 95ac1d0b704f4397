#pragma once
// Shared by the start-up benchmarks of both editions: the built-in market
// grown to a number of contracts, the peak resident size, the floor (the
// trade-link requests of one run sent again, one at a time and
// synchronously, their round trips summed) and the measured run with its
// report.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Tags.h"
#include "sim/FxSim.h"
#include "sim/Scenario.h"

namespace fxbench {

// The built-in market grown to `contracts` contracts, spread over the four
// exchanges.
inline fxsim::Scenario GrownScenario(int contracts) {
  fxsim::Scenario s = fxsim::Scenario::BuiltinDefault();
  static const char* const kExchanges[] = {"F1", "F2", "F3", "F4"};
  for (int i = static_cast<int>(s.contracts.size()); i < contracts; ++i) {
    fxsim::SimContract c;
    c.code = "bz" + std::to_string(2000 + i);
    c.exchange = kExchanges[i % 4];
    c.name = "合约" + std::to_string(i);
    c.priceStep = 1.0;
    c.multiplier = 10;
    c.preSettlement = 3000 + i;
    c.longMargin = c.shortMargin = 0.08;
    s.contracts.push_back(std::move(c));
  }
  return s;
}

inline double PeakRssMb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// The requests sent again over one trade link logged in as loginName (the
// name decides the edition fxsim answers in), one at a time, waiting for
// each answer; the best sum of their round trips over a few passes (the
// floor, not the noise). Negative when something failed (`error` says what).
inline double RequestFloor(int tradePort, const std::string& loginName,
                           const std::vector<fxsim::SimRequest>& requests, std::string& error) {
  class NullCallback : public r4sdk::ICallbackInterface {
   public:
    void OnConnectionReady(const r4sdk::ConnectionPtr&) override {}
    void OnConnectionClosed(const r4sdk::ConnectionPtr&) override {}
    void OnReceiveMessage(const r4sdk::ConnectionPtr&, int, const char*, std::size_t) override {}
  };
  using Clock = std::chrono::steady_clock;
  auto cfg = r4sdk::NewConfig();
  cfg->SetString("r4sdk", "servers", "127.0.0.1:" + std::to_string(tradePort));
  cfg->SetString("r4sdk", "login_name", loginName);
  auto conn = r4sdk::NewConnection(cfg);
  conn->Create(std::make_shared<NullCallback>());
  if (conn->Connect(3000) != 0) {
    error = "no link to fxsim";
    return -1;
  }
  std::vector<std::string> buffers;
  for (const auto& r : requests) {
    auto m = r4sdk::NewESBMessage();
    m->Prepare(r4sdk::PACKET_REQUEST, r.functionNo);
    if (!r.body.empty()) m->GetItem(r4sdk::TAG_BODY)->SetRawData(r.body.data(), r.body.size());
    buffers.emplace_back(m->GetBuffer());
  }
  double best = -1;
  std::string answer;
  for (int pass = 0; pass < 5; ++pass) {
    double sum = 0;
    for (const auto& b : buffers) {
      const auto t0 = Clock::now();
      const int h = conn->Send(b.data(), b.size(), r4sdk::kSendReceive);
      if (h <= 0 || conn->Receive(h, answer, 3000) != 0) {
        error = "a request was not answered";
        conn->Close();
        return -1;
      }
      sum += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    if (best < 0 || sum < best) best = sum;
  }
  conn->Close();
  return best;
}

struct StartupFigures {
  double medianMs = 0;
  double floorMs = 0;
  std::size_t requests = 0;
  double peakRssMb = 0;
};

// The benchmark's iterations: each is bench.RunOnce(error) (milliseconds,
// negative on failure); then the floor of the last run (bench.Floor,
// bench.LastRunRequests) and the peak size (bench.PeakMb). False when a
// step failed; the state then says why.
template <typename Bench>
bool MeasureStartup(benchmark::State& state, Bench& bench, StartupFigures& figures) {
  std::vector<double> ms;
  for (auto _ : state) {
    std::string error;
    const double t = bench.RunOnce(error);
    if (t < 0) {
      state.SkipWithError(error.c_str());
      return false;
    }
    ms.push_back(t);
    state.SetIterationTime(t / 1000.0);
  }
  std::sort(ms.begin(), ms.end());
  figures.medianMs = ms[ms.size() / 2];
  std::string error;
  figures.floorMs = bench.Floor(error);
  if (figures.floorMs < 0) {
    state.SkipWithError(error.c_str());
    return false;
  }
  figures.requests = bench.LastRunRequests();
  figures.peakRssMb = bench.PeakMb();
  state.counters["median_ms"] = figures.medianMs;
  state.counters["floor_ms"] = figures.floorMs;
  state.counters["requests"] = static_cast<double>(figures.requests);
  state.counters["peak_rss_mb"] = figures.peakRssMb;
  return true;
}

// what: the measured span, e.g. "log-in success to last post-login step".
inline void PrintStartupReport(const char* what, int contracts, int positions, const StartupFigures& f) {
  std::printf("\n%s (%d contracts, %d positions, offscreen):\n", what, contracts, positions);
  std::printf("  median                 %8.1f ms   (goal <= 250)\n", f.medianMs);
  std::printf("  floor: %3zu round trips %8.1f ms   (the run's trade requests again, one at a time)\n",
              f.requests, f.floorMs);
  std::printf("  peak resident size     %8.1f MB   (goal <= 150)\n", f.peakRssMb);
}

}  // namespace fxbench
