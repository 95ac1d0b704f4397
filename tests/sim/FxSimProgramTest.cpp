// The fxsim program: ephemeral ports printed on start-up, a client can use
// them, SIGTERM ends it; a bad scenario ends it with a reason.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/sim/SimTestClient.h"
#include "tests/sim/SourceLink.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Eventually.h"
#include "tests/support/SourceTree.h"
#include "tests/support/TempDir.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace {

namespace fs = std::filesystem;

using Child = fxtest::ChildProcess;
using fxtest::FxSimProgramPath;

// Follows a session from start to end: the ports are learned from the program's first output line,
// one client connects to each, and the signal is sent while both links are still open.
TEST(FxSimProgram, StartsOnEphemeralPortsPrintsThemAndEndsOnSigterm) {
  const std::string bin = FxSimProgramPath();
  if (bin.empty()) GTEST_SKIP() << "no fxsim program: set FXSIM_BIN";
  // Port 0 lets the system pick a free port, so the test cannot collide with another process; the
  // real numbers are known only from the printed line.
  Child child({bin, "--trade-port", "0", "--push-port", "0", "--scenario",
               (fxtest::SourceRoot() / "sim" / "demo-scenario.ini").string(), "--quote-interval-ms", "0"});
  ASSERT_TRUE(child.Running());
  const std::string line = child.ReadLine();
  std::smatch m;
  // The whole line has to match, so text before or after the two ports fails here. The captures
  // point into line, which must therefore outlive m, and they hold digits only before stoi reads
  // them.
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
  // The answer is optional, so the test must stop here before the next line dereferences an empty
  // one.
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->returnCode, 0) << answer->errorInfo;
  simtest::Client trade;
  EXPECT_EQ(trade.Connect(tradePort, "80001234_T_AABBCCDDEEFF_1"), 0);

  // push and trade are still in scope, so the exit code 0 also shows that connected clients do not
  // keep the program from ending.
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 0);
}

TEST(FxSimProgram, BadArgumentsAndScenariosEndWithAReason) {
  const std::string bin = FxSimProgramPath();
  // Without the program the test is reported as skipped, not failed.
  if (bin.empty()) GTEST_SKIP() << "no fxsim program: set FXSIM_BIN";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string says;
  };
  // Exit code 1 stands for a scenario that cannot be loaded, 2 for a bad option or option value.
  // 70000 lies above 65535, the highest port number.
  const std::vector<Case> cases = {
      {{"--scenario", "/nonexistent/scenario.ini"}, 1, "no such file"},
      {{"--trade-port", "70000"}, 2, "not a port"},
      {{"--bogus", "1"}, 2, "unknown option --bogus"},
      {{"--trade-port"}, 2, "needs a value"},
      {{"--session-age-ms", "-5"}, 2, "not a number of milliseconds"},
      {{"--request-log", "/nonexistent/requests.log"}, 2, "cannot open the request log"},
      {{"--proved-file", ""}, 2, "needs a file name"},
  };
  for (const auto& c : cases) {
    // The program's path goes first, followed by the arguments of the case alone.
    std::vector<std::string> args{bin};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Child child(args);
    ASSERT_TRUE(child.Running());
    const std::string line = child.ReadLine();
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    EXPECT_EQ(child.Wait(), c.exitCode) << c.says;
  }
}

using FxSimRequestLog = fxdesk::testing::TempDirTest;

// The request log has a line per answered request with the network address
// it came from, the account (the log-in's the account it names), the password
// guard's decision where it compared a password or refused one uncompared,
// and the answer's return code, and never a password.
TEST_F(FxSimRequestLog, HasALinePerAnsweredRequestWithItsAddressAndNoPassword) {
  const std::string bin = FxSimProgramPath();
  if (bin.empty()) GTEST_SKIP() << "no fxsim program: set FXSIM_BIN";
  const fs::path log = dir_ / "requests.log";
  Child child({bin, "--scenario", (fxtest::SourceRoot() / "sim" / "demo-scenario.ini").string(),
               "--quote-interval-ms", "0", "--request-log", log.string()});
  ASSERT_TRUE(child.Running());
  std::smatch m;
  const std::string ports = child.ReadLine();
  ASSERT_TRUE(std::regex_match(ports, m, std::regex(R"(trade_port=(\d+) push_port=(\d+))"))) << ports;
  const auto port = static_cast<std::uint16_t>(std::stoi(m[1]));
  simtest::Client trade;
  ASSERT_EQ(trade.Connect(port, "80001234_T_AABBCCDDEEFF_1"), 0);
  // A password change: both passwords are in it.
  const auto answer =
      trade.Call(fxdesk::FN_CHANGE_PASSWORD,
                 simtest::ValidBody(fxdesk::RequestLayout(fxdesk::TBuilderId::ChangeTradePassword),
                                    {"Secret-77"}, {{"fund_account", "80001234"}}));
  ASSERT_TRUE(answer);

  // The log is compared as a whole, so a second line or an added field fails too. The return code
  // comes from the answer the client received, which ties the two together.
  const std::string expected =
      "trade desk fn=" + std::to_string(fxdesk::FN_CHANGE_PASSWORD) +
      " from=127.0.0.1 fund_account=80001234 guard=trade/wrong rc=" + std::to_string(answer->returnCode) +
      "\n";
  // The line may reach the file after the answer reaches the client, so the file is read again
  // until it matches.
  EXPECT_TRUE(fxdesk::testing::eventually([&] { return fxdesk::testing::readBytes(log) == expected; }))
      << fxdesk::testing::readBytes(log);
  // A log-in for another account on the same link.
  const auto logIn = trade.Call(fxdesk::FN_VERIFY_CLIENT,
                                simtest::ValidBody(fxdesk::RequestLayout(fxdesk::TBuilderId::VerifyClient), {""},
                                                   {{"account_content", "80002001"}, {"password", "Secret-78"}}));
  ASSERT_TRUE(logIn);
  // A stranger's machine: its three guesses are compared, the fourth is
  // refused uncompared.
  const std::string guess = " from=127.0.0.66 fund_account=80002002 guard=trade/";
  // Each guess comes over a new link with a name of its own; only the address and the account stay
  // the same. The fourth being refused uncompared shows that reconnecting does not reset the
  // count.
  for (int n = 0; n < 4; ++n) {
    simtest::SourceLink stranger;
    ASSERT_TRUE(stranger.Open(port, "80002002_T_EVIL_" + std::to_string(n), "127.0.0.66"));
    ASSERT_TRUE(stranger.Call(fxdesk::FN_GET_DB_TOKEN,
                              simtest::DbTokenBody("80002002", "Secret-8" + std::to_string(n))));
  }
  auto count = [](const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  // The log-in body leaves fund_account at 0, so its account appears under account_content.
  EXPECT_TRUE(fxdesk::testing::eventually([&] {
    const std::string text = fxdesk::testing::readBytes(log);
    return text.find("fn=" + std::to_string(fxdesk::FN_VERIFY_CLIENT) +
                     " from=127.0.0.1 fund_account=0 account_content=80002001 guard=trade/wrong rc=") !=
               std::string::npos &&
           count(text, guess + "wrong rc=") == 3 && count(text, guess + "spent rc=") == 1;
  })) << fxdesk::testing::readBytes(log);
  // Read only after the wait above, since a log still lacking lines would pass the searches
  // unnoticed. "Secret-7" covers the passwords ending in 77 and 78, "Secret-8" the guesses 80 to
  // 83.
  const std::string text = fxdesk::testing::readBytes(log);
  EXPECT_EQ(text.find("Secret-7"), std::string::npos) << text;
  EXPECT_EQ(text.find("Secret-8"), std::string::npos) << text;
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 0);
}

}  // namespace
