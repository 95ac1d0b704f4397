// The back-end link over loopback: synchronous request round trips (client
// -> in-process echo server -> client, p50 and p99 latency), and pushed
// quote-sized messages from the server to the client's callback.
//
// Floors: the same bytes over a plain loopback TCP socket pair without the
// SDK (an echo thread answering each request's bytes; a writer streaming the
// push message's bytes to a reader thread that takes whatever is waiting in
// one read of up to 64 KiB, as the SDK's reader does, and counts the whole
// messages in the bytes so far).
//
// The SDK and its floor take turns, round by round (SDK first in odd rounds,
// the floor first in even ones), so that a busy spell of the machine falls on
// both alike; each round's figures and their ratio are printed and the
// verdict rests on the median ratio. Each round trip run has a connection
// (or socket pair and echo thread) of its own, made before its clock
// starts; the push links stay for the whole run.
// Goals: the SDK's round-trip p50 at most 3 times the plain socket's; its
// pushes at least 0.6 of the plain stream's messages a second.

#include <benchmark/benchmark.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "Rounds.h"
#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Server.h"
#include "platform/r4sdk/Tags.h"
#include "tests/support/Loopback.h"

using namespace r4sdk;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 15;
constexpr int kRoundTripsPerRun = 4000;
constexpr long kPushesPerRun = 100000;
constexpr double kRoundTripGoal = 3.0;  // SDK p50 at most this x the floor's
constexpr double kPushGoal = 0.6;       // SDK pushes/s at least this x the floor's
constexpr std::size_t kQuoteBody = 312;

// A connected loopback TCP pair (client, server side); -1s on failure.
std::pair<int, int> TcpPair() {
  std::uint16_t port = 0;
  const int listener = fxtest::ListenLoopback(1, port);
  if (listener < 0) return {-1, -1};
  const int client = fxtest::ConnectLoopback(port);
  if (client < 0) {
    ::close(listener);
    return {-1, -1};
  }
  const int server = ::accept(listener, nullptr, nullptr);
  ::close(listener);
  const int one = 1;
  ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (server >= 0) ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return {client, server};
}

// Reads exactly n bytes; false at the end of the stream.
bool ReadAll(int fd, char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t got = ::read(fd, p, n);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}
bool WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(fd, p, n);
    if (put <= 0) return false;
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

std::string QuoteMessage() {
  auto m = NewESBMessage();
  m->Prepare(PACKET_ANSWER, 620003);
  m->GetItem(TAG_ISSUE_TYPE)->SetInt(16);
  const std::string body(kQuoteBody, 'q');
  m->GetItem(TAG_BODY)->SetRawData(body.data(), body.size());
  return std::string(m->GetBuffer());
}

std::string RequestMessage() {
  auto req = NewESBMessage();
  req->Prepare(PACKET_REQUEST, 1000);
  const std::string body(64, 'r');
  req->GetItem(TAG_BODY)->SetRawData(body.data(), body.size());
  return std::string(req->GetBuffer());
}

ServerHandlers EchoHandlers() {
  ServerHandlers h;
  h.onRequest = [](const SessionPtr& s, std::uint32_t id, const char* data, std::size_t len) {
    auto m = NewESBMessage();
    if (!m->SetBuffer(data, len)) return;
    m->ChangeReqToAns();
    m->GetItem(TAG_RETURN_CODE)->SetInt(0);
    s->Answer(id, *m);
  };
  return h;
}

class CountingCallback : public ICallbackInterface {
 public:
  void OnConnectionReady(const ConnectionPtr&) override {}
  void OnConnectionClosed(const ConnectionPtr&) override {}
  void OnReceiveMessage(const ConnectionPtr&, int, const char*, std::size_t) override {
    if (received.fetch_add(1, std::memory_order_acq_rel) + 1 >= target.load(std::memory_order_acquire)) {
      std::lock_guard lock(m);
      cv.notify_all();
    }
  }
  std::atomic<long> received{0};
  std::atomic<long> target{-1};
  std::mutex m;
  std::condition_variable cv;
};

ConnectionPtr ConnectTo(std::uint16_t port, CallbackPtr cb) {
  auto cfg = NewConfig();
  cfg->SetString("r4sdk", "servers", "127.0.0.1:" + std::to_string(port));
  cfg->SetString("r4sdk", "login_name", "bench");
  cfg->SetInt("r4sdk", "send_queue_size", 1000);
  auto conn = NewConnection(cfg);
  conn->Create(std::move(cb));
  if (conn->Connect(3000) != 0) return nullptr;
  return conn;
}

// One run of round trips: its p50 and p99 in microseconds; p50 < 0 when a
// round trip failed.
struct Latency {
  double p50 = -1, p99 = -1;
};

// The SDK's side: an echo server and a connection for the round trips, a
// server whose session pushes to a counting callback for the pushes.
class SdkSide {
 public:
  std::string Start() {
    if (echo_.Start() != 0) return "echo server did not start";
    if (pushServer_.Start() != 0) return "push server did not start";
    pushConn_ = ConnectTo(pushServer_.Port(), counter_);
    if (!pushConn_) return "no push connection";
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (!session_ && Clock::now() < until) {
      auto all = pushServer_.Sessions();
      if (!all.empty())
        session_ = all.front();
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return session_ ? std::string() : "no push session";
  }
  ~SdkSide() {
    if (pushConn_) pushConn_->Close();
  }

  // A run of round trips on a connection of its own (made before the
  // clock starts), so that no run inherits another's threads.
  Latency RoundTrips(int n) {
    const ConnectionPtr conn = ConnectTo(echo_.Port(), std::make_shared<CountingCallback>());
    if (!conn) return {};
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(n));
    std::string answer;
    for (int i = 0; i < n; ++i) {
      const auto t0 = Clock::now();
      const int h = conn->Send(request_.data(), request_.size(), kSendReceive);
      if (h <= 0 || conn->Receive(h, answer, 1000) != 0) return {};
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    conn->Close();
    Latency l;
    fxbench::Percentiles(std::move(micros), l.p50, l.p99);
    return l;
  }

  // Messages a second the callback took; 0 when some were lost.
  double Pushes(long n) {
    const long total = pushed_ + n;
    counter_->target = total;
    const auto t0 = Clock::now();
    for (long i = 0; i < n; ++i)
      while (session_->Push(quote_.data(), quote_.size()) == kErrQueueFull) std::this_thread::yield();
    pushed_ = total;
    std::unique_lock lock(counter_->m);
    if (!counter_->cv.wait_for(lock, std::chrono::seconds(30), [&] { return counter_->received >= total; }))
      return 0;
    return static_cast<double>(n) / std::chrono::duration<double>(Clock::now() - t0).count();
  }

 private:
  const std::string request_ = RequestMessage();
  const std::string quote_ = QuoteMessage();
  Server echo_{{}, EchoHandlers()};
  Server pushServer_{{}, {}};
  std::shared_ptr<CountingCallback> counter_ = std::make_shared<CountingCallback>();
  ConnectionPtr pushConn_;
  SessionPtr session_;
  long pushed_ = 0;
};

// The floor's side: the same bytes over plain socket pairs.
class PlainSide {
 public:
  std::string Start() {
    std::tie(pushClient_, pushServer_) = TcpPair();
    if (pushClient_ < 0 || pushServer_ < 0) return "no socket pair";
    reader_ = std::thread([this, fd = pushClient_, n = quote_.size()] {
      std::vector<char> in(64 * 1024);
      std::size_t bytes = 0;
      for (;;) {
        const ssize_t got = ::read(fd, in.data(), in.size());
        if (got <= 0) break;
        bytes += static_cast<std::size_t>(got);
        received_.store(static_cast<long>(bytes / n), std::memory_order_release);
      }
    });
    return {};
  }
  ~PlainSide() {
    if (pushServer_ >= 0) ::shutdown(pushServer_, SHUT_RDWR);
    if (reader_.joinable()) reader_.join();
    for (int fd : {pushClient_, pushServer_})
      if (fd >= 0) ::close(fd);
  }

  // A run of round trips on a socket pair and echo thread of its own (made
  // before the clock starts), as the SDK's run has its connection.
  Latency RoundTrips(int n) {
    const auto [client, server] = TcpPair();
    if (client < 0 || server < 0) {
      for (int fd : {client, server})
        if (fd >= 0) ::close(fd);
      return {};
    }
    std::thread echo([fd = server, size = request_.size()] {
      std::string in(size, '\0');
      while (ReadAll(fd, in.data(), size) && WriteAll(fd, in.data(), size)) {
      }
    });
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(n));
    std::string answer(request_.size(), '\0');
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) {
      const auto t0 = Clock::now();
      ok =
          WriteAll(client, request_.data(), request_.size()) && ReadAll(client, answer.data(), answer.size());
      if (ok) micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    ::shutdown(client, SHUT_RDWR);
    echo.join();
    ::close(client);
    ::close(server);
    if (!ok) return {};
    Latency l;
    fxbench::Percentiles(std::move(micros), l.p50, l.p99);
    return l;
  }

  double Pushes(long n) {
    const long total = pushed_ + n;
    const auto t0 = Clock::now();
    for (long i = 0; i < n; ++i)
      if (!WriteAll(pushServer_, quote_.data(), quote_.size())) return 0;
    pushed_ = total;
    while (received_.load(std::memory_order_acquire) < total) std::this_thread::yield();
    return static_cast<double>(n) / std::chrono::duration<double>(Clock::now() - t0).count();
  }

 private:
  const std::string request_ = RequestMessage();
  const std::string quote_ = QuoteMessage();
  int pushClient_ = -1, pushServer_ = -1;
  std::thread reader_;
  std::atomic<long> received_{0};
  long pushed_ = 0;
};

SdkSide* gSdk = nullptr;
PlainSide* gPlain = nullptr;

fxbench::RoundPairs gRoundTripP50, gPushes;
std::vector<double> gSdkP99, gPlainP99;  // by round, beside the p50 pairs
bool gFailed = false;

void BM_RoundTripRounds(benchmark::State& state) {
  for (auto _ : state) {
    gSdkP99.clear();
    gPlainP99.clear();
    gRoundTripP50 = fxbench::Interleave(
        "round trip p50", "us", kRounds,
        [] {
          const Latency l = gSdk->RoundTrips(kRoundTripsPerRun);
          gSdkP99.push_back(l.p99);
          return l.p50;
        },
        [] {
          const Latency l = gPlain->RoundTrips(kRoundTripsPerRun);
          gPlainP99.push_back(l.p99);
          return l.p50;
        });
  }
  for (std::size_t i = 0; i < gRoundTripP50.contender.size(); ++i)
    if (gRoundTripP50.contender[i] < 0 || gRoundTripP50.floor[i] < 0) {
      gFailed = true;
      state.SkipWithError("a round trip failed");
      return;
    }
  state.counters["sdk_p50_us"] = fxbench::MedianOf(gRoundTripP50.contender);
  state.counters["floor_p50_us"] = fxbench::MedianOf(gRoundTripP50.floor);
  state.counters["median_ratio"] = fxbench::MedianOf(gRoundTripP50.Ratios());
}
BENCHMARK(BM_RoundTripRounds)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PushRounds(benchmark::State& state) {
  for (auto _ : state)
    gPushes = fxbench::Interleave(
        "pushes", "messages/s", kRounds, [] { return gSdk->Pushes(kPushesPerRun); },
        [] { return gPlain->Pushes(kPushesPerRun); });
  for (std::size_t i = 0; i < gPushes.contender.size(); ++i)
    if (gPushes.contender[i] <= 0 || gPushes.floor[i] <= 0) {
      gFailed = true;
      state.SkipWithError("pushes lost");
      return;
    }
  state.counters["sdk_per_s"] = fxbench::MedianOf(gPushes.contender);
  state.counters["floor_per_s"] = fxbench::MedianOf(gPushes.floor);
  state.counters["median_ratio"] = fxbench::MedianOf(gPushes.Ratios());
}
BENCHMARK(BM_PushRounds)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SdkSide sdk;
  PlainSide plain;
  for (const std::string& error : {sdk.Start(), plain.Start()})
    if (!error.empty()) {
      std::fprintf(stderr, "bench_link: %s\n", error.c_str());
      return 1;
    }
  gSdk = &sdk;
  gPlain = &plain;
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("load average before: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf(
      "\nback-end link over loopback, the SDK beside a plain TCP socket (floor), %d interleaved rounds:\n",
      kRounds);
  bool ran = true, met = true;
  if (!gRoundTripP50.contender.empty() && !gFailed) {
    std::printf("  %d round trips a run; p99 by round (SDK / floor, us):", kRoundTripsPerRun);
    for (std::size_t i = 0; i < gSdkP99.size() && i < gPlainP99.size(); ++i)
      std::printf(" %.0f/%.0f", gSdkP99[i], gPlainP99[i]);
    std::printf("\n");
    met = fxbench::PrintRounds(gRoundTripP50, fxbench::Goal::AtMost, kRoundTripGoal) && met;
  } else {
    ran = false;
  }
  if (!gPushes.contender.empty() && !gFailed) {
    std::printf("  %ld pushed messages of %zu bytes a run:\n", kPushesPerRun, QuoteMessage().size());
    met = fxbench::PrintRounds(gPushes, fxbench::Goal::AtLeast, kPushGoal) && met;
  } else {
    ran = false;
  }
  std::printf(
      "  goal: round trip p50 <= %.1f x the floor's, pushes >= %.1f x the floor's (median ratios): %s\n",
      kRoundTripGoal, kPushGoal, ran ? fxbench::Verdict(met) : "not run");
  fxbench::PrintLoadAverage();
  return 0;
}
