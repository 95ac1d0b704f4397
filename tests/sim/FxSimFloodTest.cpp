// The fxsim program under floods on loopback: oversized opening frames,
// running out of descriptors, and running out of address space for the
// threads of the sessions that proved themselves and for memory.
// What is asserted is what the program holds (resident memory at its peak,
// open descriptors) and that it still lets a healthy client log in.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <string>
#include <vector>

#include "platform/r4sdk/Frame.h"
#include "platform/r4sdk/Transport.h"
#include "tests/sim/SimTestClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackFlood.h"
#include "tests/support/ProcessStats.h"
#include "tests/support/Sanitizers.h"

namespace {

using fxtest::OpenDescriptors;
using fxtest::WaitFor;

// fxsim on ephemeral ports; the trade port, or 0 when it did not start.
std::uint16_t StartSim(fxtest::ChildProcess& child) {
  if (!child.Running()) return 0;
  std::smatch m;
  const std::string line = child.ReadLine();
  if (!std::regex_match(line, m, std::regex(R"(trade_port=(\d+) push_port=(\d+))"))) return 0;
  return static_cast<std::uint16_t>(std::stoi(m[1]));
}

bool SetLimit(pid_t pid, __rlimit_resource resource, rlim_t value) {
  const rlimit limit{value, value};
  return ::prlimit(pid, resource, &limit, nullptr) == 0;
}

class FxSimFlood : public ::testing::Test {
 protected:
  void SetUp() override {
    if (fxtest::FxSimProgramPath().empty()) GTEST_SKIP() << "no fxsim program: set FXSIM_BIN";
    std::vector<std::string> args{fxtest::FxSimProgramPath(), "--quote-interval-ms", "0"};
    for (const std::string& a : ExtraArgs()) args.push_back(a);
    sim = std::make_unique<fxtest::ChildProcess>(args);
    port = StartSim(*sim);
    ASSERT_NE(port, 0);
  }
  virtual std::vector<std::string> ExtraArgs() { return {}; }
  bool HealthyClientLogsIn() {
    simtest::Client client;
    return client.Connect(port, "80001234_T_AABBCCDDEEFF_1") == 0;
  }

  std::unique_ptr<fxtest::ChildProcess> sim;
  std::uint16_t port = 0;
};

// fxsim on a book whose one account may keep any number of proved links in
// their places, every connection served at once and every log-in answered
// at once, so that each session that logs in is one more thread.
class FxSimThreadFlood : public FxSimFlood {
 protected:
  std::vector<std::string> ExtraArgs() override {
    scenario =
        std::filesystem::temp_directory_path() / ("fxsim_flood_" + std::to_string(::getpid()) + ".ini");
    std::ofstream(scenario)
        << "[Scenario]\nSubsystems=1\nGuessDelayMs=0\nLinksPerAccount=100\n"
           "NewLinksPerSecond=0\n\n[Account 80001234]\nPassword=123456\nFundPassword=654321\n"
           "ClientName=t\nBranch=1\nClientRights=78\nSubsystem=1\n\n[Contract SR701]\n"
           "Exchange=F1\nPreSettlement=5612\n";
    return {"--scenario", scenario.string()};
  }
  void TearDown() override { std::filesystem::remove(scenario); }

  // A session that logs in (the database token with the right password);
  // nullptr when fxsim refused the connection or the log-in.
  std::unique_ptr<r4sdk::net::Transport> LoggedIn() {
    using namespace r4sdk;
    auto t = fxtest::LoggedInSession(port, 30, "80001234_T_AABBCCDDEEFF_9");
    if (!t) return nullptr;
    const auto deadline = net::Clock::now() + std::chrono::seconds(5);
    const std::string request = wire::makeFrame(
        wire::FrameKind::Request, 1,
        simtest::Client::Request(fxdesk::FN_GET_DB_TOKEN, simtest::DbTokenBody("80001234", "123456"),
                                 r4sdk::TAG_BODY, {}));
    if (!net::writeAll(*t, request, deadline).ok()) return nullptr;
    wire::FrameReader reader(wire::kDefaultMaxFrame, wire::kClientLinkKinds);
    wire::Frame answer;
    while (net::readFrame(*t, reader, answer, deadline).ok())
      if (answer.kind == wire::FrameKind::Answer)
        return simtest::ReadMessage(answer.payload.data(), answer.payload.size()).returnCode == 0
                   ? std::move(t)
                   : nullptr;
    return nullptr;
  }

  std::filesystem::path scenario;
};

TEST_F(FxSimFlood, OversizedOpeningFramesCostNoMemory) {
  constexpr int kConnections = 20;
  constexpr std::uint32_t kFrame = 16u << 20;
  ASSERT_TRUE(fxtest::ResetPeakRss(sim->Pid()));
  std::vector<std::future<std::size_t>> flood;
  for (int i = 0; i < kConnections; ++i)
    flood.push_back(
        std::async(std::launch::async, [this] { return fxtest::FloodOpeningFrame(port, kFrame); }));
  EXPECT_TRUE(HealthyClientLogsIn()) << "during the flood";
  for (auto& f : flood) EXPECT_LT(f.get(), std::size_t{kFrame}) << "a whole 16 MiB opening frame was taken";
  EXPECT_TRUE(HealthyClientLogsIn()) << "after the flood";
  // A sanitized fxsim's resident memory is mostly its shadow.
  if (fxtest::kMemoryMeasured) {
    EXPECT_LT(fxtest::PeakRssKb(sim->Pid()), 64 * 1024) << "KiB at the peak";
  }
}

TEST_F(FxSimFlood, OutOfDescriptorsTheSurplusIsClosedAndTheServerRecovers) {
  // The sanitizers' own checks need descriptors (a pipe probes memory before
  // a type check), so a sanitized fxsim without any reports faults it does
  // not have.
  if (fxtest::kSanitized) GTEST_SKIP() << "a sanitized program needs descriptors of its own";
  constexpr int kLimit = 64;
  constexpr int kIdle = 80;
  ASSERT_TRUE(SetLimit(sim->Pid(), RLIMIT_NOFILE, kLimit));
  const long base = OpenDescriptors(sim->Pid());
  auto idle = fxtest::OpenIdle(port, kIdle);
  ASSERT_EQ(idle.size(), std::size_t{kIdle});
  // Connections beyond the limit are closed instead of waiting (and spinning)
  // in the backlog.
  EXPECT_TRUE(WaitFor([&] { return fxtest::ClosedByPeer(idle) >= kIdle - kLimit; }))
      << fxtest::ClosedByPeer(idle) << " closed of " << kIdle << ", " << base << " descriptors at the start";
  fxtest::CloseAll(idle);
  EXPECT_TRUE(WaitFor([&] { return OpenDescriptors(sim->Pid()) <= base; }));
  EXPECT_TRUE(HealthyClientLogsIn());
  EXPECT_TRUE(sim->Alive());
}

TEST_F(FxSimThreadFlood, SessionsWhoseThreadCannotStartAreClosedAndTheServerGoesOn) {
  // AddressSanitizer's runtime maps memory of its own for each new thread
  // (its signal stack) and ends the program when that fails, so under it an
  // address-space limit kills the server by design; the plain build checks
  // that the server closes such sessions and goes on.
  if (fxtest::kSanitized)
    GTEST_SKIP() << "a sanitized program ends itself when its runtime runs out of memory";
  // Room for the program as it is and some 14 more threads (each with its
  // stack): the sessions that prove themselves beyond fail to get a thread
  // (or memory) and are closed.
  const long sizeKb = fxtest::ProcStatusKb(sim->Pid(), "VmSize");
  ASSERT_GT(sizeKb, 0);
  ASSERT_TRUE(SetLimit(sim->Pid(), RLIMIT_AS, static_cast<rlim_t>(sizeKb + 16 * 1024) * 1024));
  const long base = OpenDescriptors(sim->Pid());
  std::vector<std::unique_ptr<r4sdk::net::Transport>> sessions;
  int refused = 0;
  for (int i = 0; i < 60; ++i) {
    if (auto s = LoggedIn())
      sessions.push_back(std::move(s));
    else
      ++refused;
  }
  // A session is closed once its log-in was answered and it had no thread.
  int closed = 0;
  EXPECT_TRUE(WaitFor([&] {
    closed = static_cast<int>(std::count_if(sessions.begin(), sessions.end(), [](const auto& t) {
      char b;
      return t->read(&b, 1).status == r4sdk::net::Io::Closed;
    }));
    return refused + closed > 0;
  })) << "the address-space limit never bit";
  EXPECT_LT(refused + closed, 60);
  ASSERT_TRUE(sim->Alive());
  sessions.clear();
  EXPECT_TRUE(WaitFor([&] { return OpenDescriptors(sim->Pid()) <= base; }));
  EXPECT_TRUE(HealthyClientLogsIn());
  EXPECT_TRUE(sim->Alive());
}

}  // namespace
