// Scenario files, their rules, and the quote generator.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include "platform/core/TextCodec.h"
#include "sim/QuoteGenerator.h"
#include "sim/Scenario.h"
#include "tests/support/SourceTree.h"
#include "tradelink/records/uQuoteRecords.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a scratch directory of its own, made before the test body and removed after it,
// so a test can write a scenario file and load it without leaving anything behind.
class ScenarioFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so two tests of this fixture running side by side do
    // not overwrite each other's scenario.ini.
    dir_ = fs::temp_directory_path() /
           ("fxsim-scenario-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  // gtest runs this after a failed ASSERT as well, so the directory also goes when a test stops
  // half-way.
  void TearDown() override { fs::remove_all(dir_); }
  // Writes the UTF-8 text as a GBK file, as the INI files of the system are.
  fs::path Write(const std::string& utf8) {
    // The name is fixed, so each call replaces the text of the one before. Load the returned path
    // before calling Write again.
    const fs::path p = dir_ / "scenario.ini";
    // The stream is a temporary that is closed at the end of this statement, so the whole text is
    // in the file before the path is handed back. Binary mode keeps the GBK bytes as they are.
    std::ofstream(p, std::ios::binary) << platform::utf8ToGbk(utf8);
    return p;
  }
  fs::path dir_;
};

// One account and one contract, enough to load without error. The price limits are left out on
// purpose, so that the loader has to fill them in, and tests append further sections that may
// refer to a2601.
constexpr const char* kMinimal =
    "[Account 8001]\nPassword=pw\nClientName=测试户\nBranch=3\n"
    "[Contract a2601]\nExchange=F2\nPriceStep=1\nPreSettlement=4000\n";

TEST_F(ScenarioFile, TheDemoHasItsAccountsAndAMarketOnEveryExchange) {
  std::string error;
  auto s = fxsim::Scenario::Load(fxtest::SourceRoot() / "sim" / "demo-scenario.ini", &error);
  ASSERT_TRUE(s) << error;
  EXPECT_GE(s->contracts.size(), 40u);
  std::map<std::string, int> perExchange;
  for (const auto& c : s->contracts) {
    ++perExchange[c.exchange];
    EXPECT_LT(c.downLimit, c.preSettlement) << c.code;
    EXPECT_GT(c.upLimit, c.preSettlement) << c.code;
    EXPECT_GT(c.longMargin, 0) << c.code;
    // Either way of charging is enough: an amount per lot or a rate.
    EXPECT_TRUE(c.feePerLot > 0 || c.feeRate > 0) << c.code;
    // A Chinese character takes two bytes in GBK, so a width of 12 leaves room for six of them.
    EXPECT_LE(platform::gbkWidth(c.name), 12u) << c.code << " fits the contract record's name";
  }
  // Indexing the map yields 0 for an exchange with no contract, so a missing exchange fails the
  // comparison like one with too few.
  for (const char* exchange : {"F1", "F2", "F3", "F4"}) EXPECT_GE(perExchange[exchange], 8) << exchange;
  EXPECT_DOUBLE_EQ(s->FindContract("cu2701")->upLimit, 92900);
  EXPECT_GE(s->combinations.size(), 4u);
  for (const auto& k : s->combinations) EXPECT_NE(s->FindContract(k.firstLeg), nullptr) << k.code;
  EXPECT_EQ(s->subsystems, (std::vector<std::int32_t>{1, 2}));

  // The demo account may use every window and is the agent of a combination
  // with clients and groups; the VIP account sits on the other subsystem.
  const auto* demo = s->FindAccount("80001234");
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(demo->clientName, "模拟客户");
  // The rights are single characters in one string, so each is looked up alone and their order
  // does not matter.
  for (char right : {'1', '5', '7', '8'})
    EXPECT_NE(demo->clientRights.find(right), std::string::npos) << right;
  EXPECT_FALSE(demo->holdings.empty());
  // This has to stop the test when it fails, because front() on an empty list is undefined.
  ASSERT_EQ(s->agencies.size(), 1u);
  const auto& agency = s->agencies.front();
  EXPECT_EQ(agency.agent, demo->fundAccount);
  EXPECT_GE(agency.clients.size(), 3u);
  EXPECT_GE(agency.groups.size(), 2u);
  // The agency names its clients by fund account only, so each name must lead to an account of the
  // same scenario.
  for (const auto& client : agency.clients) EXPECT_NE(s->FindAccount(client), nullptr) << client;
  const auto* vip = s->FindAccount("80009001");
  ASSERT_NE(vip, nullptr);
  EXPECT_EQ(vip->subsystem, 2);
  EXPECT_GT(s->quoteIntervalMs, 0);
}

// Loads twice: first the minimal text, to pin the default of each key left out, then the same text
// with those keys set, to show that the file's values replace the defaults.
TEST_F(ScenarioFile, KeysReadAndLimitsFilledFromThePreSettlement) {
  std::string error;
  auto s = fxsim::Scenario::Load(Write(kMinimal), &error);
  ASSERT_TRUE(s) << error;
  ASSERT_EQ(s->accounts.size(), 1u);
  const auto& a = s->accounts.front();
  EXPECT_EQ(a.fundAccount, "8001");
  EXPECT_EQ(a.clientName, "测试户");
  EXPECT_EQ(a.branch, 3);
  const auto& c = s->contracts.front();
  EXPECT_EQ(c.code, "a2601");
  // The filled limits lie ten per cent either side of the pre-settlement price: 4000 + 400 = 4400
  // and 4000 - 400 = 3600.
  EXPECT_DOUBLE_EQ(c.upLimit, 4400);
  EXPECT_DOUBLE_EQ(c.downLimit, 3600);
  EXPECT_EQ(s->sessionAgeMs, 0);  // sessions never age unless told to
  EXPECT_EQ(s->billDelayMs, 0);   // bills come at once unless told otherwise
  EXPECT_EQ(s->wrongPasswordsToLock, 3);
  EXPECT_EQ(s->strangerWrongToLock, 6);
  EXPECT_EQ(s->lockOutMs, 15 * 60 * 1000);
  EXPECT_EQ(s->guessDelayMs, 500);
  EXPECT_EQ(s->linksPerAddress, 64);
  EXPECT_EQ(s->unprovedLinkMs, 30000);
  // Compared as one tuple, so the order of the members here must match the order of the numbers
  // below.
  EXPECT_EQ(std::tie(s->linksInAll, s->linksPerAccount, s->pushLinksPerTradeLink, s->newLinksAtOnce,
                     s->newLinksPerSecond),
            std::make_tuple(512, 4, 2, 20, 20));
  EXPECT_DOUBLE_EQ(a.balance, fxsim::kDefaultBalance);
  EXPECT_TRUE(a.holdings.empty());
  EXPECT_FALSE(a.billToConfirm);
  EXPECT_EQ(a.billConfirmRefusal, "");
  // Assigning s replaces the scenario that a and c refer to, so neither may be used from here on.
  // The new values differ from the defaults, so a key that was ignored would show.
  s = fxsim::Scenario::Load(
      Write(std::string(kMinimal) +
            "[Scenario]\nSessionAgeMs=90000\nBillDelayMs=17000\nWrongPasswordsToLock=5\nLockOutMs=60000\n" +
            "StrangerWrongToLock=9\nLinksPerAddress=8\nUnprovedLinkMs=4000\nLinksInAll=40\nLinksPerAccount="
            "3\n" +
            "PushLinksPerTradeLink=1\nNewLinksAtOnce=5\nNewLinksPerSecond=0\n" +
            "[Account 8009]\nBalance=250000.5\nBillToConfirm=1\nPositions=a2601:2:1:3:3990:20261211\n" +
            "BillConfirmRefusal=帐单已过确认期限\n" +
            "[Contract a2605]\nExchange=F2\nPreSettlement=4010\nFee=2\nFeeRate=0.0001\n"),
      &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->sessionAgeMs, 90000);
  EXPECT_EQ(s->billDelayMs, 17000);
  EXPECT_EQ(s->wrongPasswordsToLock, 5);
  EXPECT_EQ(s->lockOutMs, 60000);
  EXPECT_EQ(s->strangerWrongToLock, 9);
  EXPECT_EQ(s->linksPerAddress, 8);
  EXPECT_EQ(s->unprovedLinkMs, 4000);
  EXPECT_EQ(std::tie(s->linksInAll, s->linksPerAccount, s->pushLinksPerTradeLink, s->newLinksAtOnce,
                     s->newLinksPerSecond),
            std::make_tuple(40, 3, 1, 5, 0));
  const auto* brought = s->FindAccount("8009");
  ASSERT_NE(brought, nullptr);
  EXPECT_DOUBLE_EQ(brought->balance, 250000.5);
  EXPECT_TRUE(brought->billToConfirm);
  EXPECT_EQ(brought->billConfirmRefusal, "帐单已过确认期限");
  ASSERT_EQ(brought->holdings.size(), 1u);
  // The position text is split at its colons in the order contract, side, hedge, hands, open
  // price, open date: a2601:2:1:3:3990:20261211 is three hands on side 2 (short), hedge 1, opened
  // at 3990.
  const fxsim::SimHolding& h = brought->holdings.front();
  EXPECT_EQ(std::tie(h.contract, h.side, h.hedge, h.hands, h.openPrice, h.openDate),
            std::make_tuple(std::string("a2601"), std::string("2"), std::string("1"), 3, 3990.0,
                            std::string("20261211")));
  // Fee and FeeRate are kept side by side; setting one does not clear the other.
  EXPECT_DOUBLE_EQ(s->FindContract("a2605")->feePerLot, 2);
  EXPECT_DOUBLE_EQ(s->FindContract("a2605")->feeRate, 0.0001);
}

// Appends one broken section at a time to a text that loads, so the refusal can only come from
// that section, and checks that the message names the rule.
TEST_F(ScenarioFile, BrokenRulesAreRefusedWithTheirReason) {
  struct Case {
    std::string extra;
    std::string reason;
  };
  // Each reason is a fragment of the expected message. Numbers must be read to their end: 2abc and
  // 1e1 are refused as hands, where a reader that stopped at the first odd character would take 2
  // and 1. The long contract code has 13 letters, one over the limit, and UpLimit=9 puts the
  // pre-settlement of 10 outside its limits.
  const std::vector<Case> cases = {
      {"[Scenario]\nWrongPasswordsToLock=0\n", "WrongPasswordsToLock must be at least 1"},
      {"[Scenario]\nLockOutMs=-1\n", "LockOutMs must not be negative"},
      {"[Scenario]\nStrangerWrongToLock=0\n", "StrangerWrongToLock must be at least 1"},
      {"[Scenario]\nLinksPerAddress=-1\n", "LinksPerAddress must not be negative"},
      {"[Scenario]\nUnprovedLinkMs=-1\n", "UnprovedLinkMs must not be negative"},
      {"[Scenario]\nLinksInAll=0\n", "LinksInAll must be at least 1"},
      {"[Scenario]\nLinksPerAccount=0\n", "LinksPerAccount must be at least 1"},
      {"[Scenario]\nPushLinksPerTradeLink=0\n", "PushLinksPerTradeLink must be at least 1"},
      {"[Scenario]\nNewLinksAtOnce=0\n", "NewLinksAtOnce must be at least 1"},
      {"[Scenario]\nNewLinksPerSecond=-1\n", "NewLinksPerSecond must not be negative"},
      {"[Account 80x]\n", "the fund account must be digits"},
      {"[Contract b1]\nExchange=F9\nPreSettlement=1\n", "is not F1, F2, F3 or F4"},
      {"[Contract b2]\nExchange=F1\nPreSettlement=0\n", "PreSettlement must be above 0"},
      {"[Contract b3]\nExchange=F1\nPreSettlement=10\nPriceStep=0\n", "PriceStep must be above 0"},
      {"[Contract b4]\nExchange=F1\nPreSettlement=10\nUpLimit=9\n", "within DownLimit and UpLimit"},
      {"[Contract abcdefghijklm]\nExchange=F1\nPreSettlement=10\n", "the code must be 1 to 12"},
      {"[Combination SP a2601&zz]\nExchange=F2\n", "both legs must be contracts"},
      {"[Combination a2601-a2605]\nExchange=F2\n", "two codes joined by &"},
      {"[Scenario]\nSessionAgeMs=-1\n", "SessionAgeMs must not be negative"},
      {"[Contract b5]\nExchange=F1\nPreSettlement=10\nFee=-1\n", "Fee must not be negative"},
      {"[Account 8004]\nPositions=a2601:3:0:1:4000:20260101\n", "side must be 1 (long) or 2 (short)"},
      {"[Account 8005]\nPositions=zz:1:0:1:4000:20260101\n", "not a contract of the scenario"},
      {"[Account 8006]\nPositions=a2601:1:0:0:4000:20260101\n", "hands must be above 0"},
      {"[Account 8007]\nPositions=a2601:1:0:1:4000:20991231\n", "before the trading date"},
      {"[Account 8008]\nPositions=a2601:1:0:2abc:4000:20260101\n", "hands must be above 0"},
      {"[Account 8008]\nPositions=a2601:1:0:1e1:4000:20260101\n", "hands must be above 0"},
      {"[Account 8009]\nPositions=a2601:1:0:1:4000abc:20260101\n", "the open price must be above 0"},
      {"[Scenario]\nSubsystems=1,2x\n", "\"2x\" is not a number"},
  };
  for (const auto& c : cases) {
    // Declared anew for each case, so a message left by an earlier one cannot satisfy the search.
    std::string error;
    EXPECT_FALSE(fxsim::Scenario::Load(Write(std::string(kMinimal) + c.extra), &error)) << c.extra;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.extra << " -> " << error;
  }
  std::string error;
  EXPECT_FALSE(fxsim::Scenario::Load(dir_ / "missing.ini", &error));
  EXPECT_NE(error.find("no such file"), std::string::npos);
  // Written without the minimal text, whose account would hide the rule: a missing section cannot
  // be tested by appending.
  EXPECT_FALSE(fxsim::Scenario::Load(Write("[Contract a1]\nExchange=F1\nPreSettlement=1\n"), &error));
  EXPECT_NE(error.find("no [Account"), std::string::npos);
}

// The generator tests below run on this same scenario, so check here first when they all fail
// together.
TEST(Scenario, BuiltinDefaultIsSound) {
  auto s = fxsim::Scenario::BuiltinDefault();
  EXPECT_EQ(s.Validate(), "");
  EXPECT_EQ(s.combinations.size(), 4u);
}

// A code is a prefix, a space, and two non-empty legs joined by &. The prefix may vary in length,
// as SP and SPD show, but may not be absent.
TEST(Scenario, CombinationCodesSplitIntoLegs) {
  struct Case {
    std::string code;
    bool ok;
    std::string first, second;
  };
  const std::vector<Case> cases = {{"SP m2601&m2605", true, "m2601", "m2605"},
                                   {"SPD SR601&SR605", true, "SR601", "SR605"},
                                   {"SP m2601", false, "", ""},
                                   {"m2601&m2605", false, "", ""},
                                   {"SP &m2605", false, "", ""},
                                   {"SP m2601&", false, "", ""}};
  for (const auto& c : cases) {
    std::string a, b;
    EXPECT_EQ(fxsim::SplitCombinationCode(c.code, a, b), c.ok) << c.code;
    // The legs are compared only after a successful split; what a refused code leaves in a and b
    // is not laid down here.
    if (c.ok) {
      EXPECT_EQ(a, c.first);
      EXPECT_EQ(b, c.second);
    }
  }
}

// Two generators with one seed must agree byte for byte after the same number of steps, which is
// stricter than equal prices: a field left unset or taken from the clock would show too.
TEST(QuoteGenerator, SameSeedSameBytesOtherSeedOtherPrices) {
  const auto s = fxsim::Scenario::BuiltinDefault();
  fxsim::QuoteGenerator a(s, 7), b(s, 7), c(s, 8);
  for (int i = 0; i < 50; ++i) {
    a.Step();
    b.Step();
    c.Step();
  }
  // Also guards the comparison below, which takes its length from the number of quotes.
  ASSERT_EQ(a.Quotes().size(), s.contracts.size());
  EXPECT_EQ(
      std::memcmp(a.Quotes().data(), b.Quotes().data(), a.Quotes().size() * sizeof(fxdesk::TQuoteRecord)), 0);
  EXPECT_EQ(std::memcmp(a.ArbitQuotes().data(), b.ArbitQuotes().data(),
                        a.ArbitQuotes().size() * sizeof(fxdesk::TArbitQuoteRecord)),
            0);
  // One differing contract is enough, since two seeds may by chance bring some contract to the
  // same price.
  bool differs = false;
  for (std::size_t i = 0; i < a.Quotes().size(); ++i)
    differs |= a.Quotes()[i].CurrentPrice != c.Quotes()[i].CurrentPrice;
  EXPECT_TRUE(differs);
}

TEST(QuoteGenerator, QuotesStayOnTheStepInsideTheLimitsWithOrderedLevels) {
  const auto s = fxsim::Scenario::BuiltinDefault();
  fxsim::QuoteGenerator g(s, 99);
  // Division of decimal steps is seldom exact: 0.6 / 0.2 gives slightly less than 3. The quotient
  // is therefore compared with the nearest whole number, and the tolerance is a fraction of a
  // step, not of a price.
  auto onStep = [](double price, double step) {
    const double n = price / step;
    return std::fabs(n - std::round(n)) < 1e-6;
  };
  for (int i = 0; i < 2000; ++i) {
    g.Step();
    // Quotes come in the order of the scenario's contracts, so one index serves both lists; the
    // code and exchange checks below hold the generator to that.
    for (std::size_t k = 0; k < s.contracts.size(); ++k) {
      const auto& c = s.contracts[k];
      const auto& q = g.Quotes()[k];
      ASSERT_EQ(fxdesk::QuoteText(q.ContractCode), c.code);
      ASSERT_EQ(fxdesk::QuoteText(q.ExchType), c.exchange);
      // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to
      // it.
      ASSERT_TRUE(onStep(q.CurrentPrice, c.priceStep)) << c.code << " " << +q.CurrentPrice;
      // Sell levels rise with their index and buy levels fall, so the last of each is the one
      // nearest its limit. The 1e-9 allows for rounding.
      ASSERT_GE(+q.SellLevels[3].Price, +q.SellLevels[2].Price);
      ASSERT_LE(+q.SellLevels[3].Price, c.upLimit + 1e-9) << c.code;
      ASSERT_GE(+q.BuyLevels[3].Price, c.downLimit - 1e-9) << c.code;
      // Strict on both sides: the last price lies between the best buy and the best sell and never
      // equals either.
      ASSERT_LT(+q.BuyPrice1, +q.CurrentPrice);
      ASSERT_GT(+q.SellPrice1, +q.CurrentPrice);
      ASSERT_GE(+q.HighPrice, +q.CurrentPrice);
      ASSERT_LE(+q.LowPrice, +q.CurrentPrice);
      ASSERT_GT(+q.BuyAmount1, 0);
      ASSERT_DOUBLE_EQ(q.UpLimitPrice, c.upLimit);
      ASSERT_DOUBLE_EQ(q.PreSquarePrice, c.preSettlement);
    }
  }
  // One more than the loop's 2000 calls, so a generator already counts one step before the first
  // call.
  EXPECT_EQ(g.Steps(), 2001u);
  // The exchange's own combination quote follows its legs' best prices.
  const auto a = g.ArbitQuote("SP m2601&m2605");
  const auto l1 = g.Quote("m2601");
  const auto l2 = g.Quote("m2605");
  ASSERT_TRUE(a && l1 && l2);
  // Selling the combination sells the first leg at its best buy and buys the second at its best
  // sell. With legs quoted 3000/3001 and 2950/2951, the combination buys at 3000 - 2951 = 49 and
  // sells at 3001 - 2950 = 51.
  EXPECT_DOUBLE_EQ(a->BuyPrice, l1->BuyPrice1 - l2->SellPrice1);
  EXPECT_DOUBLE_EQ(a->SellPrice, l1->SellPrice1 - l2->BuyPrice1);
  EXPECT_EQ(a->ArbiType, '1');
  // An unknown code gives an empty result, which callers must test for before reading the quote.
  EXPECT_FALSE(g.Quote("nosuch"));
}

}  // namespace
