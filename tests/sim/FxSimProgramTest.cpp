// The fxsim program: ephemeral ports printed on start-up, a client can use
// them, SIGTERM ends it; a bad scenario ends it with a reason.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/sim/SimTestClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SourceTree.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace {

namespace fs = std::filesystem;

using Child = fxtest::ChildProcess;
using fxtest::FxSimProgramPath;

TEST(FxSimProgram, StartsOnEphemeralPortsPrintsThemAndEndsOnSigterm) {
  const std::string bin = FxSimProgramPath();
  if (bin.empty()) GTEST_SKIP() << "no fxsim program: set FXSIM_BIN";
  Child child({bin, "--trade-port", "0", "--push-port", "0", "--scenario",
               (fxtest::SourceRoot() / "sim" / "demo-scenario.ini").string(), "--quote-interval-ms", "0"});
  ASSERT_TRUE(child.Running());
  const std::string line = child.ReadLine();
  std::smatch m;
  ASSERT_TRUE(std::regex_match(line, m, std::regex(R"(trade_port=(\d+) push_port=(\d+))"))) << line;
  const auto tradePort = static_cast<std::uint16_t>(std::stoi(m[1]));
  const auto pushPort = static_cast<std::uint16_t>(std::stoi(m[2]));
  EXPECT_NE(tradePort, 0);
  EXPECT_NE(pushPort, 0);
  EXPECT_NE(tradePort, pushPort);

  // The catalogue answers are there: a snapshot of a demo contract.
  simtest::Client push;
  ASSERT_EQ(push.Connect(pushPort, "80001234_H_AABBCCDDEEFF_1"), 0);
  auto answer =
      push.Call(fxdesk::FN_QUERY_QUOTE_SNAPSHOT,
                simtest::ValidBody(fxdesk::RequestLayout(fxdesk::TBuilderId::QueryQuoteSnapshot), {"m2701"}));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->returnCode, 0) << answer->errorInfo;
  simtest::Client trade;
  EXPECT_EQ(trade.Connect(tradePort, "80001234_T_AABBCCDDEEFF_1"), 0);

  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 0);
}

TEST(FxSimProgram, BadArgumentsAndScenariosEndWithAReason) {
  const std::string bin = FxSimProgramPath();
  if (bin.empty()) GTEST_SKIP() << "no fxsim program: set FXSIM_BIN";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{"--scenario", "/nonexistent/scenario.ini"}, 1, "no such file"},
      {{"--trade-port", "70000"}, 2, "not a port"},
      {{"--bogus", "1"}, 2, "unknown option --bogus"},
      {{"--trade-port"}, 2, "needs a value"},
      {{"--session-age-ms", "-5"}, 2, "not a number of milliseconds"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{bin};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Child child(args);
    ASSERT_TRUE(child.Running());
    const std::string line = child.ReadLine();
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    EXPECT_EQ(child.Wait(), c.exitCode) << c.says;
  }
}

}  // namespace
