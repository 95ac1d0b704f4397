// The back-end link over loopback: synchronous request round trips (client
// -> in-process echo server -> client, with p50/p99 latency), and pushed
// quote-sized messages from the server to the client's callback.
//
// Floors, in the same run: the same bytes over a plain loopback TCP socket
// pair without the SDK (an echo thread answering each request's bytes; a
// writer thread streaming the push message's bytes to a reader that counts
// whole messages). Goals: the SDK's round trip p50 at most 3 times the plain
// socket's, and its pushes at least a third of the plain stream's messages a
// second; printed after the table with the ratios and verdicts.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Server.h"
#include "platform/r4sdk/Tags.h"

using namespace r4sdk;

namespace {

double gSdkP50 = 0, gSdkP99 = 0, gSdkPushes = 0;
double gRawP50 = 0, gRawP99 = 0, gRawPushes = 0;

void Percentiles(std::vector<double> v, double& p50, double& p99) {
  if (v.empty()) return;
  std::sort(v.begin(), v.end());
  p50 = v[v.size() / 2];
  p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

// A connected loopback TCP pair (client, server side); -1s on failure.
std::pair<int, int> TcpPair() {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    if (listener >= 0) ::close(listener);
    return {-1, -1};
  }
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  if (client < 0 || ::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(listener);
    if (client >= 0) ::close(client);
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

constexpr std::size_t kQuoteBody = 312;

std::string quoteMessage() {
  auto m = NewESBMessage();
  m->Prepare(PACKET_ANSWER, 620003);
  m->GetItem(TAG_ISSUE_TYPE)->SetInt(16);
  const std::string body(kQuoteBody, 'q');
  m->GetItem(TAG_BODY)->SetRawData(body.data(), body.size());
  return std::string(m->GetBuffer());
}

ServerHandlers echoHandlers() {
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
  void OnReceiveMessage(const ConnectionPtr&, int, const char*, std::size_t length) override {
    bytes += length;
    if (received.fetch_add(1, std::memory_order_relaxed) + 1 == target.load(std::memory_order_relaxed)) {
      std::lock_guard lock(m);
      cv.notify_all();
    }
  }
  std::atomic<long> received{0};
  std::atomic<long> target{-1};
  std::size_t bytes = 0;
  std::mutex m;
  std::condition_variable cv;
};

ConnectionPtr connectTo(std::uint16_t port, CallbackPtr cb) {
  auto cfg = NewConfig();
  cfg->SetString("r4sdk", "servers", "127.0.0.1:" + std::to_string(port));
  cfg->SetString("r4sdk", "login_name", "bench");
  cfg->SetInt("r4sdk", "send_queue_size", 1000);
  auto conn = NewConnection(cfg);
  conn->Create(std::move(cb));
  if (conn->Connect(3000) != 0) return nullptr;
  return conn;
}

void BM_SyncRoundTrip(benchmark::State& state) {
  Server server({}, echoHandlers());
  if (server.Start() != 0) {
    state.SkipWithError("server did not start");
    return;
  }
  auto conn = connectTo(server.Port(), std::make_shared<CountingCallback>());
  if (!conn) {
    state.SkipWithError("no connection");
    return;
  }
  auto req = NewESBMessage();
  req->Prepare(PACKET_REQUEST, 1000);
  const std::string body(64, 'r');
  req->GetItem(TAG_BODY)->SetRawData(body.data(), body.size());
  const std::string buf(req->GetBuffer());
  std::vector<double> micros;
  micros.reserve(1 << 20);
  std::string answer;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const int h = conn->Send(buf.data(), buf.size(), kSendReceive);
    if (h <= 0 || conn->Receive(h, answer, 1000) != 0) {
      state.SkipWithError("round trip failed");
      break;
    }
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  Percentiles(micros, gSdkP50, gSdkP99);
  state.counters["p50_us"] = gSdkP50;
  state.counters["p99_us"] = gSdkP99;
  state.counters["round_trips_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  conn->Close();
}
BENCHMARK(BM_SyncRoundTrip)->UseRealTime()->MinTime(2.0);

// The floor of the round trip: the request's bytes over a plain socket,
// echoed by a thread.
void BM_SyncRoundTripFloor(benchmark::State& state) {
  auto req = NewESBMessage();
  req->Prepare(PACKET_REQUEST, 1000);
  const std::string body(64, 'r');
  req->GetItem(TAG_BODY)->SetRawData(body.data(), body.size());
  const std::string buf(req->GetBuffer());
  const auto [client, server] = TcpPair();
  if (client < 0 || server < 0) return state.SkipWithError("no socket pair");
  std::thread echo([server = server, n = buf.size()] {
    std::string in(n, '\0');
    while (ReadAll(server, in.data(), n) && WriteAll(server, in.data(), n)) {
    }
  });
  std::vector<double> micros;
  micros.reserve(1 << 20);
  std::string answer(buf.size(), '\0');
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!WriteAll(client, buf.data(), buf.size()) || !ReadAll(client, answer.data(), answer.size())) {
      state.SkipWithError("round trip failed");
      break;
    }
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  ::shutdown(client, SHUT_RDWR);
  echo.join();
  ::close(client);
  ::close(server);
  Percentiles(micros, gRawP50, gRawP99);
  state.counters["p50_us"] = gRawP50;
  state.counters["p99_us"] = gRawP99;
}
BENCHMARK(BM_SyncRoundTripFloor)->UseRealTime()->MinTime(2.0);

void BM_PushToCallback(benchmark::State& state) {
  Server server({}, {});
  if (server.Start() != 0) {
    state.SkipWithError("server did not start");
    return;
  }
  auto cb = std::make_shared<CountingCallback>();
  auto conn = connectTo(server.Port(), cb);
  if (!conn) {
    state.SkipWithError("no connection");
    return;
  }
  SessionPtr session;
  for (int i = 0; i < 1000 && !session; ++i) {
    auto all = server.Sessions();
    if (!all.empty())
      session = all.front();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!session) {
    state.SkipWithError("no session");
    return;
  }
  const std::string quote = quoteMessage();
  constexpr long kBatch = 100000;
  long total = 0;
  for (auto _ : state) {
    cb->target = total + kBatch;
    for (long i = 0; i < kBatch; ++i) {
      while (session->Push(quote.data(), quote.size()) == kErrQueueFull) std::this_thread::yield();
    }
    total += kBatch;
    std::unique_lock lock(cb->m);
    if (!cb->cv.wait_for(lock, std::chrono::seconds(30), [&] { return cb->received.load() >= total; })) {
      state.SkipWithError("pushes lost");
      break;
    }
  }
  state.counters["pushes_per_s"] =
      benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
  state.counters["message_bytes"] = static_cast<double>(quote.size());
  conn->Close();
}
BENCHMARK(BM_PushToCallback)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor of the pushes: the message's bytes streamed over a plain socket
// to a reader thread that counts whole messages.
void BM_PushToCallbackFloor(benchmark::State& state) {
  const std::string quote = quoteMessage();
  const auto [client, server] = TcpPair();
  if (client < 0 || server < 0) return state.SkipWithError("no socket pair");
  std::atomic<long> received{0};
  std::thread reader([client = client, n = quote.size(), &received] {
    std::string in(n, '\0');
    while (ReadAll(client, in.data(), n)) received.fetch_add(1, std::memory_order_release);
  });
  constexpr long kBatch = 100000;
  long total = 0;
  for (auto _ : state) {
    for (long i = 0; i < kBatch; ++i)
      if (!WriteAll(server, quote.data(), quote.size())) return state.SkipWithError("write failed");
    total += kBatch;
    while (received.load(std::memory_order_acquire) < total) std::this_thread::yield();
  }
  ::shutdown(server, SHUT_RDWR);
  reader.join();
  ::close(client);
  ::close(server);
  state.counters["pushes_per_s"] =
      benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PushToCallbackFloor)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps the pushes a second of each run, for the summary.
class Collector : public benchmark::ConsoleReporter {
 public:
  Collector() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto found = run.counters.find("pushes_per_s");
      if (found == run.counters.end() || run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      if (name.rfind("BM_PushToCallbackFloor", 0) == 0)
        gRawPushes = found->second.value;
      else if (name.rfind("BM_PushToCallback", 0) == 0)
        gSdkPushes = found->second.value;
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
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf("\nback-end link over loopback beside a plain TCP socket (floor):\n");
  std::printf(
      "  round trip: SDK p50 %.1f us, p99 %.1f us; floor p50 %.1f us, p99 %.1f us; ratio p50 x%.2f, p99 "
      "x%.2f\n",
      gSdkP50, gSdkP99, gRawP50, gRawP99, ratio(gSdkP50, gRawP50), ratio(gSdkP99, gRawP99));
  std::printf("  pushes: SDK %.0f messages/s, floor %.0f messages/s; ratio x%.2f\n", gSdkPushes, gRawPushes,
              ratio(gSdkPushes, gRawPushes));
  const bool ran = gSdkP50 > 0 && gRawP50 > 0 && gSdkPushes > 0 && gRawPushes > 0;
  std::printf("  goal: round trip p50 <= 3 x the floor's, pushes >= 1/3 of the floor's: %s\n",
              !ran                                                                       ? "not run"
              : ratio(gSdkP50, gRawP50) <= 3 && ratio(gSdkPushes, gRawPushes) >= 1.0 / 3 ? "met"
                                                                                         : "NOT MET");
  std::printf("  load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  return 0;
}
