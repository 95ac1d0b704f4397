// The fxsim program under floods on loopback: oversized opening frames,
// running out of descriptors, and running out of address space for threads
// and memory.
// What is asserted is what the program holds (resident memory at its peak,
// open descriptors) and that it still lets a healthy client log in.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <future>
#include <regex>
#include <string>
#include <vector>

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
    port = StartSim(sim);
    ASSERT_NE(port, 0);
  }
  bool HealthyClientLogsIn() {
    simtest::Client client;
    return client.Connect(port, "80001234_T_AABBCCDDEEFF_1") == 0;
  }

  fxtest::ChildProcess sim{{fxtest::FxSimProgramPath(), "--quote-interval-ms", "0"}};
  std::uint16_t port = 0;
};

TEST_F(FxSimFlood, OversizedOpeningFramesCostNoMemory) {
  constexpr int kConnections = 20;
  constexpr std::uint32_t kFrame = 16u << 20;
  ASSERT_TRUE(fxtest::ResetPeakRss(sim.Pid()));
  std::vector<std::future<std::size_t>> flood;
  for (int i = 0; i < kConnections; ++i)
    flood.push_back(
        std::async(std::launch::async, [this] { return fxtest::FloodOpeningFrame(port, kFrame); }));
  EXPECT_TRUE(HealthyClientLogsIn()) << "during the flood";
  for (auto& f : flood) EXPECT_LT(f.get(), std::size_t{kFrame}) << "a whole 16 MiB opening frame was taken";
  EXPECT_TRUE(HealthyClientLogsIn()) << "after the flood";
  // A sanitized fxsim's resident memory is mostly its shadow.
  if (fxtest::kMemoryMeasured) {
    EXPECT_LT(fxtest::PeakRssKb(sim.Pid()), 64 * 1024) << "KiB at the peak";
  }
}

TEST_F(FxSimFlood, OutOfDescriptorsTheSurplusIsClosedAndTheServerRecovers) {
  // The sanitizers' own checks need descriptors (a pipe probes memory before
  // a type check), so a sanitized fxsim without any reports faults it does
  // not have.
  if (fxtest::kSanitized) GTEST_SKIP() << "a sanitized program needs descriptors of its own";
  constexpr int kLimit = 64;
  constexpr int kIdle = 80;
  ASSERT_TRUE(SetLimit(sim.Pid(), RLIMIT_NOFILE, kLimit));
  const long base = OpenDescriptors(sim.Pid());
  auto idle = fxtest::OpenIdle(port, kIdle);
  ASSERT_EQ(idle.size(), std::size_t{kIdle});
  // Connections beyond the limit are closed instead of waiting (and spinning)
  // in the backlog.
  EXPECT_TRUE(WaitFor([&] { return fxtest::ClosedByPeer(idle) >= kIdle - kLimit; }))
      << fxtest::ClosedByPeer(idle) << " closed of " << kIdle << ", " << base << " descriptors at the start";
  fxtest::CloseAll(idle);
  EXPECT_TRUE(WaitFor([&] { return OpenDescriptors(sim.Pid()) <= base; }));
  EXPECT_TRUE(HealthyClientLogsIn());
  EXPECT_TRUE(sim.Alive());
}

TEST_F(FxSimFlood, SessionsWhoseThreadCannotStartAreClosedAndTheServerGoesOn) {
  // AddressSanitizer's runtime maps memory of its own for each new thread
  // (its signal stack) and ends the program when that fails, so under it an
  // address-space limit kills the server by design; the plain build checks
  // that the server closes such sessions and goes on.
  if (fxtest::kSanitized) GTEST_SKIP() << "a sanitized program ends itself when its runtime runs out of memory";
  // Room for the program as it is and some 30 more sessions (each a thread
  // with its stack, its buffers and its objects): the sessions beyond fail to
  // get a thread or memory.
  const long sizeKb = fxtest::ProcStatusKb(sim.Pid(), "VmSize");
  ASSERT_GT(sizeKb, 0);
  ASSERT_TRUE(SetLimit(sim.Pid(), RLIMIT_AS, static_cast<rlim_t>(sizeKb + 16 * 1024) * 1024));
  const long base = OpenDescriptors(sim.Pid());
  std::vector<std::unique_ptr<r4sdk::net::Transport>> sessions;
  int refused = 0;
  for (int i = 0; i < 60; ++i) {
    auto s = fxtest::LoggedInSession(port, 30, "80001234_T_AABBCCDDEEFF_9");
    if (s)
      sessions.push_back(std::move(s));
    else
      ++refused;
  }
  EXPECT_GT(refused, 0) << "the address-space limit never bit";
  EXPECT_GT(sessions.size(), 0u);
  ASSERT_TRUE(sim.Alive());
  sessions.clear();
  EXPECT_TRUE(WaitFor([&] { return OpenDescriptors(sim.Pid()) <= base; }));
  EXPECT_TRUE(HealthyClientLogsIn());
  EXPECT_TRUE(sim.Alive());
}

}  // namespace
