// The back-end link over loopback: synchronous request round trips (client
// -> in-process echo server -> client, with p50/p99 latency), and pushed
// quote-sized messages from the server to the client's callback.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Server.h"
#include "platform/r4sdk/Tags.h"

using namespace r4sdk;

namespace {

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
  if (!micros.empty()) {
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  }
  state.counters["round_trips_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  conn->Close();
}
BENCHMARK(BM_SyncRoundTrip)->UseRealTime()->MinTime(2.0);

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

}  // namespace

BENCHMARK_MAIN();
