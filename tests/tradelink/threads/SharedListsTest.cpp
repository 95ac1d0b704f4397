/*
 * Checks how a typed contract code is resolved against the shared contract list, and how the price
 * step found there becomes a number of decimals and a print format. The fixture fills the fake
 * window's list with contracts in mixed case, and the tests then go through the window's own
 * lookup methods.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "platform/core/TextCodec.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/threads/uSharedLists.h"

namespace {

using fxdesk::TContractInfo;

// The list is keyed by the upper-case code, while the record keeps the code in its own spelling.
// That is how "CU2405" can find the entry and still give back "cu2405".
void addContract(fxdesk::TSharedLists& lists, const char* exchange, const char* code, double step) {
  auto c = std::make_unique<TContractInfo>();
  *c = TContractInfo{};
  platform::writeFixed(c->futu_exch_type, exchange);
  platform::writeFixed(c->contract_code, code);
  c->futu_price_step = step;
  std::string key(code);
  for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  lists.FContractList.emplace(key, std::move(c));
}

class ContractLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    addContract(window_.lists, "F1", "SR2405", 1);
    addContract(window_.lists, "F3", "cu2405", 10);
    addContract(window_.lists, "F4", "IF2401", 0.2);
    addContract(window_.lists, "F2", "i2405", 0.5);
    addContract(window_.lists, "F3", "au2406", 0.02);
    addContract(window_.lists, "F4", "T2403", 0.005);
    addContract(window_.lists, "F2", "fb24", 0.05);
    addContract(window_.lists, "F1", "TINY01", 0.00001);
  }
  fxdesk::testing::FakeMainWindowServices window_;
};

struct FindCase {
  const char* typed;
  const char* exchange;
  const char* stored;
};

TEST_F(ContractLookup, FindsCodesLongerThanFourCharactersWhateverTheirCase) {
  const FindCase cases[] = {
      {"cu2405", "F3", "cu2405"},
      {"CU2405", "F3", "cu2405"},
      {"if2401", "F4", "IF2401"},
      {"i2405", "F2", "i2405"},
      {"fb24", "", "fb24"},  // 4 characters: never looked up
      {"FB24", "", "FB24"},
      {"rb2405", "", "rb2405"},  // not in the list
      {"", "", ""},
  };
  for (const auto& c : cases) {
    // The exchange starts as "stale" to prove that a failed lookup empties it. The stored code
    // then falls back to the text as typed: "FB24" stays "FB24" although "fb24" is in the list.
    std::string exchange = "stale", stored;
    window_.FindContract(c.typed, exchange, stored);
    EXPECT_EQ(exchange, c.exchange) << c.typed;
    EXPECT_EQ(stored, c.stored) << c.typed;
  }
}

TEST_F(ContractLookup, PriceDecimalsAndFormatFollowThePriceStep) {
  const struct {
    const char* code;
    int decimals;
    const char* format;
  } cases[] = {
      {"SR2405", 0, "%.0f"}, {"cu2405", 0, "%.0f"}, {"IF2401", 1, "%.1f"}, {"I2405", 1, "%.1f"},
      {"au2406", 2, "%.2f"}, {"t2403", 3, "%.3f"},  {"TINY01", 5, "%.0f"}, {"rb2405", -1, "%.0f"},
  };
  // A step of 0.02 gives 2 decimals and 0.005 gives 3. An unknown code gives -1, and both -1 and
  // the 5 decimals of TINY01 fall back to "%.0f".
  for (const auto& c : cases) {
    const int d = window_.GetPriceDecimals(c.code);
    EXPECT_EQ(d, c.decimals) << c.code;
    EXPECT_STREQ(fxdesk::PriceFormatOf(d), c.format) << c.code;
  }
}

}  // namespace
