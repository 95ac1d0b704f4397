// How fxsim reads the numbers of a request: whole, as a finite number in its
// field's range, or not at all. Hostile texts are sent as a client's raw
// field values would carry them (the packers of the programs turn a typed
// text into a number before it leaves, so these reach the wire only from a
// client of its own); each is refused with the field's own refusal and books
// nothing. Beside them, the order plug-in's orders: every order property
// takes the prices its rules give it, the stop orders at the market with
// the price 0, and a stop order waits for its trigger.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/FxSim.h"
#include "sim/QuoteGenerator.h"
#include "sim/SimPack.h"
#include "sim/answers/Answers.h"
#include "sim/answers/Numbers.h"
#include "sim/answers/Orders.h"
#include "sim/ledger/Refusals.h"
#include "tests/sim/SimTestClient.h"
#include "tests/support/DemoScenario.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/requests/uRequestCheck.h"

namespace {

using namespace simtest;
using fxdesk::TBuilderId;
using fxsim::FxSim;

// ---- the readers -----------------------------------------------------------

TEST(FxSimNumbers, EachReaderTakesOnlyTheWholeTextAsANumberInItsRange) {
  const auto none = std::nullopt;
  struct Case {
    const char* text;
    std::optional<std::int64_t> lots;  // ReadWholeInt(text, 0, 1000)
    std::optional<double> money;
    std::optional<double> price;
  };
  const Case cases[] = {
      {"5", 5, 5.0, 5.0},
      {"0", 0, 0.0, 0.0},
      {"1000", 1000, 1000.0, 1000.0},
      {"0005", 5, 5.0, 5.0},
      {"1.9", none, 1.9, 1.9},
      {"100.000", none, 100.0, 100.0},  // the clients' money fields carry three decimals
      {"100.25", none, 100.25, 100.25},
      {"100.005", none, none, 100.005},  // money in whole cents only
      {"0.0000001", none, none, 1e-7},
      {"-1", none, -1.0, -1.0},  // a sign is read; the handler says whether it may be
      {"-3000.00", none, -3000.0, -3000.0},
      {"1001", none, 1001.0, 1001.0},
      {"4294967297", none, 4294967297.0, none},
      {"99999999999999999999", none, none, none},
      {"1000000000000", none, 1e12, none},
      {"1000000000000.01", none, none, none},
      {"1e3", none, none, none},
      {"1e308", none, none, none},
      {"1e-300", none, none, none},
      {"1E3", none, none, none},
      {"2abc", none, none, none},
      {"100abc", none, none, none},
      {"+2", none, none, none},
      {"abc", none, none, none},
      {"", none, none, none},
      {" 5", none, none, none},
      {"5 ", none, none, none},
      {"inf", none, none, none},
      {"-inf", none, none, none},
      {"nan", none, none, none},
      {"NaN", none, none, none},
      {"0x1518", none, none, none},
      {"0x0", none, none, none},
      {"5.", none, none, none},
      {".5", none, none, none},
      {"-", none, none, none},
      {"--1", none, none, none},
      {"1.2.3", none, none, none},
      {"1,5", none, none, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_EQ(fxsim::ReadWholeInt(c.text, 0, 1000), c.lots);
    EXPECT_EQ(fxsim::ReadWholeMoney(c.text), c.money);
    EXPECT_EQ(fxsim::ReadWholePrice(c.text), c.price);
  }
  // "-0" is 0, never a negative zero that a list would show as -0.00.
  for (const auto& read : {fxsim::ReadWholeMoney("-0"), fxsim::ReadWholePrice("-0.000")}) {
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, 0.0);
    EXPECT_FALSE(std::signbit(*read));
  }
  EXPECT_EQ(fxsim::ReadWholeInt("-0", 0, 10), 0);
  // An optional count: its stand-in when empty, else a whole number from 0.
  EXPECT_EQ(fxsim::ReadWholeCount("", 7), 7);
  EXPECT_EQ(fxsim::ReadWholeCount("50"), 50);
  EXPECT_EQ(fxsim::ReadWholeCount("-1"), std::nullopt);
  EXPECT_EQ(fxsim::ReadWholeCount("2147483648"), std::nullopt);
  EXPECT_EQ(fxsim::ReadWholeCount("1x"), std::nullopt);
}

// ---- on the wire -------------------------------------------------------------

using Values = std::map<std::string, std::string, std::less<>>;

constexpr std::int32_t kFnSendAgencyEntrust = 634015;
constexpr char kBookingRefused[] = "预约金额必须大于0";
constexpr char kTransferRefused[] = "转帐金额必须大于0";

// A body of a layout of the catalogue in which the fields named in `raw`
// carry their texts exactly as given, whatever the layout declares them as:
// packed as texts, and in format 2 declared back as the layout's type, so
// that fxsim reads the body as the client's own.
std::string RawBody(TBuilderId builder, const Values& values, const Values& raw) {
  const fxdesk::TRequestLayout& layout = fxdesk::RequestLayout(builder);
  Values all = values;
  for (const auto& [name, text] : raw) all[name] = text;
  fxsim::SimTable t;
  for (const auto& f : layout.Fields) {
    const bool text = raw.count(f.Name) > 0;
    t.AddColumn(
        {std::string(f.Name), text ? kBizTypeString : f.Type, f.Width, text ? std::uint8_t{0} : f.Scale});
  }
  std::vector<TBizValue> row;
  for (const auto& f : layout.Fields) {
    if (const auto v = all.find(f.Name); v != all.end())
      row.emplace_back(v->second);
    else if (f.Fixed != nullptr)
      row.emplace_back(std::string(f.Fixed));
    else if (f.Type == kBizTypeString)
      row.emplace_back(std::string());
    else
      row.emplace_back(0);
  }
  t.AddRow(std::move(row));
  std::string body = t.Pack(layout.Format);
  if (layout.Format != TBizFormat::Biz2) return body;
  // A format 2 field is declared by its name, a NUL, its type, its width (4
  // bytes) and its scale.
  for (const auto& f : layout.Fields) {
    if (!raw.count(f.Name)) continue;
    const std::string declared = std::string(f.Name) + '\0' + static_cast<char>(kBizTypeString);
    const std::size_t at = body.find(declared);
    EXPECT_NE(at, std::string::npos) << f.Name;
    if (at == std::string::npos) continue;
    body[at + declared.size() - 1] = f.Type;
    body[at + declared.size() + 4] = static_cast<char>(f.Scale);
  }
  return body;
}

class FxSimNumbersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sim.Start(), 0) << sim.LastError();
    token = LogIn("80001234");
    client = LogIn("80002001");
  }

  // A token session on the trader's link (the agent's, for its client
  // 80002001), opened as fxdesk opens it; its token.
  std::string LogIn(const std::string& account) {
    if (!link.connection) {
      EXPECT_EQ(link.Connect(sim.TradePort(), "80001234_T_AABBCCDDEEFF_7"), 0);
    }
    const auto passwords = std::map<std::string, std::string>{{"80001234", "123456"}, {"80002001", "111111"}};
    const auto session = OpenTokenSession(link, account, passwords.at(account));
    EXPECT_TRUE(session) << account;
    return session ? session->token : std::string();
  }

  Received Call(std::int32_t functionNo, const std::string& body) {
    const auto answer = link.Call(functionNo, body);
    EXPECT_TRUE(answer) << functionNo;
    return answer.value_or(Received{});
  }

  std::vector<fxsim::LedgerOrder> OrdersOf(const std::string& account) {
    std::lock_guard lock(sim.StateMutex());
    std::vector<fxsim::LedgerOrder> out;
    for (const auto& [no, o] : sim.Books().Orders())
      if (o.account == account) out.push_back(o);
    return out;
  }

  // An order of 80001234 as fxdesk sends it (634012): one lot of white
  // sugar bought to open, its price and property as given.
  std::string DeskOrder(const std::string& price, const std::string& property) {
    return RawBody(TBuilderId::SendEntrust,
                   {{"fund_account", "80001234"},
                    {"token", token},
                    {"futu_exch_type", "F1"},
                    {"contract_code", "SR701"},
                    {"entrust_bs", "1"},
                    {"hedge_type", "0"},
                    {"futures_direction", "1"},
                    {"futu_entrust_prop", property},
                    {"entrust_amount", "1"},
                    {"entrust_kind", "0"}},
                   {{"futu_entrust_price", price}});
  }

  // The group plug-in's order for the agent's client 80002001, its lots as
  // the text given.
  std::string GroupOrder(const std::string& lots) { return GroupOrderBody("80002001", client, 0, lots); }

  // The order plug-in's order (634013) of one lot of the contract.
  std::string PluginOrder(const std::string& contract, const std::string& side, const std::string& property,
                          const std::string& price, const std::string& trigger) {
    fxsim::SimTable t(
        {{"fund_account", kBizTypeInt, 0, 0},         {"token", kBizTypeString, 64, 0},
         {"op_station", kBizTypeString, 64, 0},       {"op_entrust_way", kBizTypeString, 1, 0},
         {"futu_exch_type", kBizTypeString, 2, 0},    {"futures_account", kBizTypeString, 12, 0},
         {"contract_code", kBizTypeString, 20, 0},    {"entrust_bs", kBizTypeString, 1, 0},
         {"futures_direction", kBizTypeString, 1, 0}, {"hedge_type", kBizTypeString, 1, 0},
         {"futu_entrust_price", kBizTypeFloat, 0, 3}, {"entrust_amount", kBizTypeInt, 0, 0},
         {"spring_price", kBizTypeFloat, 0, 3},       {"time_condition", kBizTypeString, 1, 0},
         {"valid_date", kBizTypeInt, 0, 0},           {"volume_condition", kBizTypeString, 1, 0},
         {"weave_type", kBizTypeString, 1, 0},        {"second_code", kBizTypeString, 20, 0},
         {"futu_entrust_prop", kBizTypeString, 1, 0}, {"arbitrage_code", kBizTypeString, 20, 0}});
    const std::string exchange = contract.rfind("SR", 0) == 0 ? "F1" : "F2";
    t.AddRow({"80001234",       token, "AABBCCDDEEFF",     "L", exchange, "",  contract, side, "1",      "0",
              std::stod(price), 1,     std::stod(trigger), "0", 0,        "0", "",       "",   property, ""});
    return t.Pack(TBizFormat::Biz2);
  }

  // The bank requests of 80001234 with the amount's text as given.
  std::string Booking(const std::string& amount) {
    return RawBody(TBuilderId::RegisterAppointment,
                   {{"fund_account", "80001234"},
                    {"password", "123456"},
                    {"bank_no", "01"},
                    {"draw_type", "3"},
                    {"precont_date", "20261215"}},
                   {{"max_balance", amount}});
  }
  std::string Transfer(const std::string& amount) {
    return RawBody(TBuilderId::RequestTransfer,
                   {{"fund_account", "80001234"},
                    {"password", "123456"},
                    {"fund_password", "654321"},
                    {"transfer_direction", "1"},
                    {"bank_no", "01"}},
                   {{"occur_balance", amount}});
  }
  // The rows of a query answer's column.
  std::vector<std::string> Column(const Received& answer, const std::string& field) {
    const auto d = fxdesk::DecodeRequestBody(answer.body);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < d.Rows.size(); ++i)
      if (auto v = d.Value(field, i); v && !v->empty()) out.push_back(*v);
    return out;
  }
  std::vector<std::string> Bookings() {
    return Column(Call(fxdesk::FN_QUERY_APPOINTMENTS,
                       RawBody(TBuilderId::QueryAppointments,
                               {{"fund_account", "80001234"}, {"password", "123456"}}, {})),
                  "max_balance");
  }
  std::size_t JournalLines() {
    std::lock_guard lock(sim.StateMutex());
    return sim.Books().Account("80001234").journal.size();
  }

  FxSim sim{fxtest::DemoScenario()};
  Client link;
  std::string token, client;
};

TEST_F(FxSimNumbersTest, AGroupOrdersLotsAreReadWholeOrTheOrderIsRefused) {
  struct Case {
    const char* lots;
    const fxsim::SimRefusalKind& refusal;
  };
  const Case refused[] = {
      {"4294967297", fxsim::kRefuseAmountAboveLimit},
      {"1001", fxsim::kRefuseAmountAboveLimit},
      {"1.9", fxsim::kRefuseAmount},
      {"1e3", fxsim::kRefuseAmount},
      {"2abc", fxsim::kRefuseAmount},
      {"+2", fxsim::kRefuseAmount},
      {" 2", fxsim::kRefuseAmount},
      {"-1", fxsim::kRefuseAmount},
      {"0x2", fxsim::kRefuseAmount},
      {"abc", fxsim::kRefuseAmount},
      {"", fxsim::kRefuseAmount},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(std::string("lots \"") + c.lots + "\"");
    const Received a = Call(kFnSendAgencyEntrust, GroupOrder(c.lots));
    EXPECT_EQ(a.returnCode, c.refusal.errorNo) << a.errorInfo;
    EXPECT_EQ(a.errorInfo, c.refusal.text);
  }
  EXPECT_TRUE(OrdersOf("80002001").empty());
  const Received taken = Call(kFnSendAgencyEntrust, GroupOrder("2"));
  ASSERT_EQ(taken.returnCode, 0) << taken.errorInfo;
  const auto booked = OrdersOf("80002001");
  ASSERT_EQ(booked.size(), 1u);
  EXPECT_EQ(booked[0].amount, 2);
}

TEST_F(FxSimNumbersTest, ABankBookingOrTransferOfNoWholeAmountIsRefusedAndMovesNoMoney) {
  const char* hostile[] = {"inf",
                           "-inf",
                           "nan",
                           "1e308",
                           "1e-300",
                           "100abc",
                           "0x64",
                           "-5",
                           "-0",
                           "0",
                           "",
                           " 100",
                           "+100",
                           "100.005",
                           "1e3",
                           "1,000",
                           "0.001",
                           "1000000000000.01",
                           "99999999999999999999999999999999999999"};
  const std::size_t journal = JournalLines();
  for (const char* amount : hostile) {
    SCOPED_TRACE(std::string("amount \"") + amount + "\"");
    const Received booking = Call(fxdesk::FN_REGISTER_APPOINTMENT, Booking(amount));
    EXPECT_NE(booking.returnCode, 0);
    EXPECT_EQ(booking.errorInfo, kBookingRefused);
    const Received transfer = Call(fxdesk::FN_REQUEST_TRANSFER, Transfer(amount));
    EXPECT_NE(transfer.returnCode, 0);
    EXPECT_EQ(transfer.errorInfo, kTransferRefused);
  }
  EXPECT_EQ(Bookings(), std::vector<std::string>{});
  EXPECT_EQ(JournalLines(), journal);

  // The clients' own texts: three decimals.
  const Received booking = Call(fxdesk::FN_REGISTER_APPOINTMENT, Booking("100.000"));
  EXPECT_EQ(booking.returnCode, 0) << booking.errorInfo;
  const Received transfer = Call(fxdesk::FN_REQUEST_TRANSFER, Transfer("250.50"));
  EXPECT_EQ(transfer.returnCode, 0) << transfer.errorInfo;
  const auto listed = Bookings();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(std::stod(listed[0]), 100.0);
  EXPECT_EQ(JournalLines(), journal + 1);

  // A cancel names the booking by its whole serial number: "1abc" or "1.0"
  // cancels nothing, "1" cancels booking 1.
  const auto cancel = [this](const std::string& serial) {
    return Call(fxdesk::FN_CANCEL_APPOINTMENT,
                RawBody(TBuilderId::CancelAppointment, {{"fund_account", "80001234"}, {"password", "123456"}},
                        {{"serial_no", serial}}));
  };
  const auto status = [this] {
    return Column(Call(fxdesk::FN_QUERY_APPOINTMENTS,
                       RawBody(TBuilderId::QueryAppointments,
                               {{"fund_account", "80001234"}, {"password", "123456"}}, {})),
                  "treat_status");
  };
  for (const char* serial : {"1abc", "1.0", "+1", " 1", "0x1"}) {
    SCOPED_TRACE(std::string("serial \"") + serial + "\"");
    EXPECT_NE(cancel(serial).returnCode, 0);
  }
  EXPECT_EQ(status(), std::vector<std::string>{"1"});
  EXPECT_EQ(cancel("1").returnCode, 0);
  EXPECT_EQ(status(), std::vector<std::string>{"3"});
}

// The price check answers as the order would: a text that is no whole
// price or is off the tick is refused as the order refuses it, so the check
// never calls a price fine that the order then refuses.
TEST_F(FxSimNumbersTest, ThePriceCheckRefusesEveryPriceTheOrderRefuses) {
  auto check = [&](const std::string& price) {
    return Call(fxdesk::FN_CHECK_ENTRUST_PRICE, RawBody(TBuilderId::CheckEntrustPrice,
                                                        {{"fund_account", "80001234"},
                                                         {"token", token},
                                                         {"futu_exch_type", "F1"},
                                                         {"contract_code", "SR701"},
                                                         {"hedge_type", "0"},
                                                         {"entrust_bs", "1"},
                                                         {"futures_direction", "1"}},
                                                        {{"futu_entrust_price", price}}));
  };
  struct Case {
    const char* price;
    std::int32_t checked;   // the check's answer
    std::int32_t asMarket;  // the order's answer with the property "1"
    std::int32_t asLimit;   // with "0"
  };
  constexpr std::int32_t step = fxsim::kRefusePriceStep.errorNo;
  constexpr std::int32_t limits = fxsim::kRefusePriceLimits.errorNo;
  const Case cases[] = {
      {"nan", step, step, step},
      {"NaN", step, step, step},
      {"inf", step, step, step},
      {"-inf", step, step, step},
      {"AAAA", step, step, step},
      {"", step, step, step},
      {"0.0000001", step, step, step},
      {"5400.5", step, step, step},
      {"5400abc", step, step, step},
      {"0x1518", step, step, step},
      {"0x0", step, step, step},
      {"1e-320", step, step, step},
      {"1e308", step, step, step},
      {"-5400", step, step, step},
      {"9999", limits, step, limits},
      {"0", 0, 0, step},
      {"-0", 0, 0, step},
      {"5400", 0, step, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("price \"") + c.price + "\"");
    const Received checked = check(c.price);
    EXPECT_EQ(checked.returnCode, c.checked) << checked.errorInfo;
    if (c.checked == step) {
      EXPECT_EQ(checked.errorInfo, fxsim::kRefusePriceStep.text);
    }
    EXPECT_EQ(Call(fxdesk::FN_SEND_ENTRUST, DeskOrder(c.price, "1")).returnCode, c.asMarket);
    EXPECT_EQ(Call(fxdesk::FN_SEND_ENTRUST, DeskOrder(c.price, "0")).returnCode, c.asLimit);
  }
  // Booked: the market orders at "0" and "-0" and the limit order at 5400.
  const auto booked = OrdersOf("80001234");
  ASSERT_EQ(booked.size(), 3u);
  EXPECT_EQ(booked[2].price, 5400.0);
}

// A market order sent at "-0" is one at 0: its price is never a negative
// zero, which the order list would show as -0.00.
TEST_F(FxSimNumbersTest, AMarketOrderAtMinusZeroIsBookedAndListedAtZero) {
  const Received placed = Call(fxdesk::FN_SEND_ENTRUST, DeskOrder("-0", "1"));
  ASSERT_EQ(placed.returnCode, 0) << placed.errorInfo;
  const auto booked = OrdersOf("80001234");
  ASSERT_EQ(booked.size(), 1u);
  EXPECT_FALSE(std::signbit(booked[0].price));
  EXPECT_EQ(Column(placed, "futu_entrust_price"), std::vector<std::string>{"0.00"});
  const Received listed =
      Call(fxdesk::FN_QUERY_ENTRUSTS, ValidBody(fxdesk::RequestLayout(TBuilderId::QueryEntrusts), {""},
                                                {{"fund_account", "80001234"},
                                                 {"token", token},
                                                 {"en_entrust_status", ""},
                                                 {"request_num", "50"},
                                                 {"position_str", ""}}));
  ASSERT_EQ(listed.returnCode, 0) << listed.errorInfo;
  EXPECT_EQ(Column(listed, "futu_entrust_price"), std::vector<std::string>{"0.000"});
}

// Each property of the order plug-in takes the prices its rules give it:
// the stop orders at the market ("2" stop-loss and "3" take-profit on F2)
// and the F1 stop-loss "6" at 0, the stop orders at a limit ("4", "5", and
// "6" again) at a limit price; every stop order has a trigger on the tick.
TEST_F(FxSimNumbersTest, ThePluginsStopOrdersTakeThePricesTheirPropertiesGiveThem) {
  struct Case {
    const char* what;
    const char* contract;
    const char* property;
    const char* price;
    const char* trigger;
    std::int32_t answer;
  };
  constexpr std::int32_t step = fxsim::kRefusePriceStep.errorNo;
  constexpr std::int32_t trigger = fxsim::kRefuseTriggerPrice.errorNo;
  const Case cases[] = {
      {"a stop-loss at the market", "m2701", "2", "0", "2900", 0},
      {"a take-profit at the market", "m2701", "3", "0", "3100", 0},
      {"a stop-loss at a limit", "m2701", "4", "2901", "2900", 0},
      {"a take-profit at a limit", "m2701", "5", "3101", "3100", 0},
      {"an F1 stop-loss at the market", "SR701", "6", "0", "5500", 0},
      {"an F1 stop-loss at a limit", "SR701", "6", "5501", "5500", 0},
      {"a stop-loss at the market with a price", "m2701", "2", "2901", "2900", step},
      {"a take-profit at the market with a price", "m2701", "3", "3101", "3100", step},
      {"a stop-loss at a limit at 0", "m2701", "4", "0", "2900", step},
      {"a take-profit at a limit at 0", "m2701", "5", "0", "3100", step},
      {"a stop-loss without a trigger", "m2701", "2", "0", "0", trigger},
      {"a stop-loss with a trigger off the tick", "m2701", "2", "0", "2900.5", trigger},
      {"an F1 stop-loss without a trigger", "SR701", "6", "0", "0", trigger},
  };
  std::size_t taken = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Received a =
        Call(fxdesk::FN_SEND_COMMON_ENTRUST, PluginOrder(c.contract, "1", c.property, c.price, c.trigger));
    EXPECT_EQ(a.returnCode, c.answer) << a.errorInfo;
    if (c.answer != 0) continue;
    ++taken;
    EXPECT_EQ(Column(a, "futu_entrust_prop"), std::vector<std::string>{c.property});
  }
  const auto booked = OrdersOf("80001234");
  ASSERT_EQ(booked.size(), taken);
  for (const auto& o : booked) {
    SCOPED_TRACE(o.prop);
    EXPECT_EQ(o.status, '2');  // working, waiting for its trigger
    EXPECT_GT(o.trigger, 0.0);
  }
}

// A stop order works once the last price reaches its trigger and not
// before: a sell stop-loss triggered at once (its trigger at the up limit,
// above any last price) fills at the market; one at the down limit keeps
// waiting.
TEST_F(FxSimNumbersTest, AStopOrderAtTheMarketFillsOnlyOnceItsTriggerIsReached) {
  const Received reached = Call(fxdesk::FN_SEND_COMMON_ENTRUST, PluginOrder("m2701", "2", "2", "0", "3193"));
  ASSERT_EQ(reached.returnCode, 0) << reached.errorInfo;
  const Received waiting = Call(fxdesk::FN_SEND_COMMON_ENTRUST, PluginOrder("m2701", "2", "2", "0", "2831"));
  ASSERT_EQ(waiting.returnCode, 0) << waiting.errorInfo;
  fxsim::MatchSimOrders(sim);
  fxsim::MatchSimOrders(sim);
  const auto booked = OrdersOf("80001234");
  ASSERT_EQ(booked.size(), 2u);
  EXPECT_EQ(booked[0].status, '8');
  EXPECT_EQ(booked[0].filled, 1);
  EXPECT_EQ(booked[1].status, '2');
  EXPECT_EQ(booked[1].filled, 0);
  EXPECT_EQ(booked[1].trigger, 2831.0);
}

}  // namespace
