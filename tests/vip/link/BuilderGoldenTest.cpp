// Golden bodies of every request builder of the VIP edition, as one table
// over the catalogue: builder -> packet format and the rows of (field,
// declaration, value) in order. Each body is read back with the reader its
// first byte selects, its declarations are compared with what format 2
// carries (and, for format 1, with the builder's layout), and a back end's
// check of the body must accept it.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Samples.h"
#include "support/RequestGolden.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "vip/link/requests/uRequestCatalogue.h"

namespace viptest {
namespace {

using Row = fxtest::GoldenRow;
using fxtest::Golden;
using fxtest::operator+;

// Value marker: the trade password scrambled (a new scramble each time).
const std::string kScrambledPassword = "<password scrambled>";

// Owned strings, so the sample values can be put straight into the rows and compared as text with
// the decoded fields.
const std::string kAcc(kAccount);
// The password as plain text. Head expects it as it stands, while combine_password must decrypt to
// it.
const std::string kPw(kPassword);
const std::string kSt(kStationTrimmed);
const std::string kChk(kCheck);
// Format 1 is used for the trading, log-in and account requests in the table, format 2 for the
// push link's subscriptions and the quote snapshot.
constexpr TBizFormat F1 = TBizFormat::Biz1;
constexpr TBizFormat F2 = TBizFormat::Biz2;

// identity_type to password.
Row Head(const std::string& no, const std::string& branch = "0") {
  // Takes just the function number and the branch because the other values stay the same for the
  // requests that share this opening. A builder that orders or declares these fields differently
  // has its row written out in full. PackQuerySettlementBill, for example, declares the station as
  // S256, and PackRegisterAppointment declares the branch as S20. Widening this helper to cover
  // such a case would change the expectation of the requests that use it.
  return {{"identity_type", "S1", ""}, {"op_entrust_way", "S1", "L"}, {"op_station", "S64", kSt},
          {"branch_no", "I", branch},  {"function_id", "I", no},      {"fund_account", "I", kAcc},
          {"password", "S15", kPw}};
}
// Appended with operator+, so check_field lands at the end of the row. The width differs between
// requests: S256 by default, S15 for PackGetExchangeTime and S255 for PackSetIdentityInfo.
Row Check(const std::string& decl = "S256") { return {{"check_field", decl, kChk}}; }

// Each entry holds the builder's name, its format, a lambda that runs it on a packer, and the
// expected rows. The outer braces list rows and the inner ones list fields, so a request with one
// row still needs both levels. Fields are written in sending order: moving one is a change of the
// expected body, not a matter of layout.
std::vector<Golden> Table() {
  // The sample records are locals, and the lambdas run after Table() has returned. They therefore
  // capture by value with [=]; capturing by reference would leave them reading destroyed records.
  const TSessionRecord s = Session();
  // One order record feeds five builders, which shows what each takes from it.
  // PackCheckEntrustPrice sends F4 and T001 as exchange type and trading code, while
  // PackCheckContract sends both fields empty from the same record. PackSendEntrust sends branch
  // 8, but the two checks before it send 0.
  const TEntrustRecord e = Entrust();
  // One header feeds the queries, yet they don't all pass its values on. request_num goes out as
  // 50 in PackQueryEntrusts, 0 in PackQueryHold and 200 in PackQueryContractMargins. query_mode is
  // 2 in PackQueryBusinessByMode but 0 in PackQueryHistoryBusiness. A changed sample value in
  // Header() therefore moves some rows and leaves others alone.
  const TRequestHeader h = Header();
  // Feeds the appointment requests. The decimals follow the declaration: the amount reads 500.50
  // as max_balance under F2 and 500.500 as occur_balance under F3. PackRegisterAppointment sends
  // the remark "note", whereas PackAppointWithdrawal sends a text of its own in that field.
  const TPreServiceRecord ps = PreService();
  const TBankReqParam bank = Bank();
  const std::string chk(kCheck);
  using P = TPreParePack;
  return {
      // ---- trading requests and queries ----
      {"PackCheckContract",
       F1,
       [=](TBizPacker& p) { P::PackCheckContract(p, e, chk); },
       {Head("622102") +
        Row{{"futu_exch_type", "S2", ""},
            {"contract_code", "S20", "IF2412"},
            {"futures_account", "S12", ""}} +
        Check()}},
      {"PackCheckEntrustPrice",
       F1,
       [=](TBizPacker& p) { P::PackCheckEntrustPrice(p, e, chk); },
       {Head("622103") +
        Row{{"futu_exch_type", "S2", "F4"},
            {"contract_code", "S20", "IF2412"},
            {"entrust_bs", "S1", "1"},
            {"hedge_type", "S1", "0"},
            {"futures_direction", "S1", "1"},
            {"futu_entrust_price", "F3", "3500.200"},
            {"futures_account", "S12", "T001"},
            {"seat_no", "S6", "S0001"}} +
        Check()}},
      {"PackSendEntrust",
       F1,
       [=](TBizPacker& p) { P::PackSendEntrust(p, e, chk); },
       {Head("622104", "8") +
        Row{{"futures_account", "S12", "T001"},
            {"futu_exch_type", "S2", "F4"},
            {"seat_no", "S6", "S0001"},
            {"futures_rights", "S17", "A"},
            {"futures_restricts", "S17", "R"},
            {"uplimited_price", "F3", "3850.600"},
            {"downlimited_price", "F3", "3150.800"},
            {"money_type", "I", "0"},
            {"contract_code", "S20", "IF2412"},
            {"entrust_bs", "S1", "1"},
            {"futures_direction", "S1", "1"},
            {"futu_entrust_price", "F3", "3500.200"},
            {"entrust_amount", "I", "2"},
            {"hedge_type", "S1", "0"},
            {"futu_entrust_prop", "I", "0"},
            {"entrust_kind", "I", "0"}} +
        Check()}},
      {"PackWithdrawEntrust",
       F1,
       [=](TBizPacker& p) { P::PackWithdrawEntrust(p, e, chk); },
       {Head("622105", "8") + Row{{"entrust_no", "I", "1001"}} + Check()}},
      {"PackWithdrawAll",
       F1,
       [=](TBizPacker& p) { P::PackWithdrawAll(p, e); },
       {Head("1059", "8") + Row{{"check_type", "S1", "A"}}}},
      {"PackQueryEntrusts",
       F1,
       [=](TBizPacker& p) { P::PackQueryEntrusts(p, h, chk); },
       {Head("622201") +
        Row{{"futu_exch_type", "S2", ""},
            {"futures_account", "S12", ""},
            {"contract_code", "S20", ""},
            {"en_entrust_status", "S32", "0127D"},
            {"query_direction", "S1", "1"},
            {"request_num", "I", "50"},
            {"position_str", "S128", "POS-7"}} +
        Check()}},
      {"PackQueryBusinessByMode",
       F1,
       [=](TBizPacker& p) { P::PackQueryBusinessByMode(p, h, chk); },
       {Head("622202") +
        Row{{"futu_exch_type", "S2", ""},
            {"futures_account", "S12", ""},
            {"contract_code", "S20", ""},
            {"query_mode", "I", "2"},
            {"query_direction", "I", "1"},
            {"request_num", "I", "0"},
            {"futu_position_str", "S128", "POS-7"}} +
        Check()}},
      {"PackQueryHold",
       F1,
       [=](TBizPacker& p) { P::PackQueryHold(p, h, chk); },
       {Head("1503") +
        Row{{"futu_exch_type", "S2", ""},
            {"futures_account", "S12", "T001"},
            {"contract_code", "S20", "IF2412"},
            {"entrust_bs", "S1", ""},
            {"query_direction", "S1", "0"},
            {"query_mode", "I", "0"},
            {"request_num", "I", "0"},
            {"futu_position_str", "S128", "POS-7"},
            {"action_in", "I", "1"}} +
        Check()}},
      {"PackQueryFund",
       F1,
       [=](TBizPacker& p) { P::PackQueryFund(p, h, chk); },
       {Head("1508") + Row{{"money_type", "S1", "0"}} + Check()}},
      {"PackQueryCurrents",
       F1,
       [=](TBizPacker& p) { P::PackQueryCurrents(p, h, chk); },
       {Head("404") +
        Row{{"money_type", "S1", "0"},
            {"query_direction", "S1", "0"},
            {"request_num", "I", "50"},
            {"position_str", "S256", "POS-7"}} +
        Check()}},
      {"PackQueryHistoryEntrusts",
       F1,
       [=](TBizPacker& p) { P::PackQueryHistoryEntrusts(p, h, chk); },
       {Head("1505") +
        Row{{"futu_exch_type", "S2", ""},
            {"futures_account", "S12", ""},
            {"contract_code", "S20", ""},
            {"begin_date", "I", "20261201"},
            {"end_date", "I", "20261213"},
            {"en_entrust_status", "S32", "0127D"},
            {"query_direction", "S1", "1"},
            {"request_num", "I", "50"},
            {"position_str", "S128", "POS-7"}} +
        Check()}},
      {"PackQueryHistoryBusiness",
       F1,
       [=](TBizPacker& p) { P::PackQueryHistoryBusiness(p, h, chk); },
       {Head("1507") +
        Row{{"begin_date", "I", "20261201"},
            {"end_date", "I", "20261213"},
            {"futu_exch_type", "S2", ""},
            {"futures_account", "S12", ""},
            {"contract_code", "S20", ""},
            {"query_mode", "I", "0"},
            {"query_direction", "I", "1"},
            {"request_num", "I", "50"},
            {"position_str", "S128", "POS-7"}} +
        Check()}},
      {"PackQueryContractMargins",
       F1,
       [=](TBizPacker& p) { P::PackQueryContractMargins(p, h, chk); },
       {Head("1510") +
        Row{{"futu_exch_type", "S2", ""},
            {"contract_code", "S20", ""},
            {"hold_date", "S8", ""},
            {"request_num", "I", "200"},
            {"futu_position_str", "S128", "POS-7"}} +
        Check()}},
      {"PackQueryTradeAccounts",
       F1,
       [=](TBizPacker& p) { P::PackQueryTradeAccounts(p, s, chk); },
       {Head("1500") + Check()}},

      // ---- log-in, log-in steps and account services ----
      {"PackVerifyClient",
       F1,
       [=](TBizPacker& p) { P::PackVerifyClient(p, s); },
       {{{"identity_type", "S1", ""},
         {"op_entrust_way", "S1", "L"},
         {"op_station", "S64", kSt},
         {"branch_no", "I", "0"},
         {"function_id", "I", "200"},
         {"input_content", "S1", "1"},
         {"content_type", "S1", "0"},
         {"account_content", "S20", kAcc},
         {"password", "S15", kPw}}}},
      {"PackChangeFundPassword",
       F1,
       [=](TBizPacker& p) { P::PackChangeFundPassword(p, ChangePassword(), chk); },
       {Head("201") + Row{{"password_type", "S1", "1"}, {"new_password", "S15", "newPw9"}} + Check()}},
      {"PackChangeTradePassword",
       F1,
       [=](TBizPacker& p) { P::PackChangeTradePassword(p, ChangePassword(), chk); },
       {Head("201") + Row{{"password_type", "S1", "2"}, {"new_password", "S15", "newPw9"}} + Check()}},
      {"PackConfirmBill",
       F1,
       [=](TBizPacker& p) { P::PackConfirmBill(p, BillConfirm(), chk); },
       {Head("1008") + Check()}},
      {"PackRequestTransfer",
       F1,
       [=](TBizPacker& p) { P::PackRequestTransfer(p, bank, chk); },
       {Head("1011", "100") +
        Row{{"fund_password", "S256", "fp123"},
            {"bank_password", "S256", "bp456"},
            {"money_type", "S256", "0"},
            {"transfer_direction", "S2", "1"},
            {"occur_balance", "F2", "1000.00"},
            {"bank_no", "I", "3"}} +
        Check()}},
      {"PackQueryBankBalance",
       F1,
       [=](TBizPacker& p) { P::PackQueryBankBalance(p, bank, chk); },
       {Head("1013", "100") +
        Row{{"fund_password", "S15", "fp123"},
            {"bank_password", "S15", "bp456"},
            {"money_type", "I", "0"},
            {"bank_no", "I", "3"}} +
        Check()}},
      {"PackQueryTransferAccounts",
       F1,
       [=](TBizPacker& p) { P::PackQueryTransferAccounts(p, s, chk); },
       {Head("452") + Check()}},
      {"PackQuerySystemMessages",
       F1,
       [=](TBizPacker& p) { P::PackQuerySystemMessages(p, h, chk); },
       {Row{{"identity_type", "S1", ""},
            {"op_entrust_way", "S1", "L"},
            {"op_station", "S64", kSt},
            {"branch_no", "I", "0"},
            {"function_id", "I", "1016"},
            {"fund_account", "I", kAcc},
            {"combine_password", "S32", kScrambledPassword},
            {"combine_no", "I", "0"},
            {"check_type", "I", "1"},
            {"valid_date", "I", "20261214"}} +
        Check()}},
      {"PackRegisterAppointment",
       F1,
       [=](TBizPacker& p) { P::PackRegisterAppointment(p, ps, chk); },
       {Row{{"identity_type", "S1", ""},
            {"op_entrust_way", "S1", "L"},
            {"op_station", "S64", kSt},
            {"branch_no", "S20", "8"},
            {"function_id", "I", "1051"},
            {"fund_account", "S15", kAcc},
            {"password", "S15", kPw},
            {"money_type", "S1", "0"},
            {"bank_no", "I", "3"},
            {"draw_type", "S1", "1"},
            {"precont_date", "S8", "20261215"},
            {"valid_date", "S8", "20261220"},
            {"max_balance", "F2", "500.50"},
            {"remark", "S256", "note"}} +
        Check()}},
      {"PackAppointWithdrawal",
       F1,
       [=](TBizPacker& p) { P::PackAppointWithdrawal(p, ps, chk); },
       {Head("1052", "8") +
        Row{{"fund_password", "S15", "fp123"},
            {"money_type", "S1", "0"},
            {"bank_no", "I", "3"},
            {"occur_balance", "F3", "500.500"},
            {"remark", "S256", "周边预约取款：3"},
            {"occur_date", "I", "20261215"},
            {"serial_no", "I", "55"},
            {"draw_type", "S1", "1"},
            {"audit_action", "S1", ""},
            {"action_in", "I", "0"},
            {"check_type", "S1", "2"},
            {"op_branch_no", "S6", "8"}} +
        Check()}},
      {"PackCancelAppointment",
       F1,
       [=](TBizPacker& p) { P::PackCancelAppointment(p, ps, chk); },
       {Head("1053", "8") +
        Row{{"occur_date", "S8", "20261215"}, {"serial_no", "I", "55"}, {"max_balance", "F2", "500.50"}} +
        Check()}},
      {"PackCheckFundPassword",
       F1,
       [=](TBizPacker& p) { P::PackCheckFundPassword(p, FundPassword(), chk); },
       {{{"op_entrust_way", "S1", "L"},
         {"op_station", "S64", kSt},
         {"branch_no", "I", "0"},
         {"function_id", "I", "1056"},
         {"fund_account", "I", kAcc},
         {"fund_password", "S15", "fp123"},
         {"check_field", "S255", kChk}}}},
      {"PackReportClientInfo",
       F1,
       [=](TBizPacker& p) { P::PackReportClientInfo(p, ClientInfo()); },
       {{{"identity_type", "S1", ""},
         {"op_branch_no", "I", "0"},
         {"op_entrust_way", "S1", "L"},
         {"op_station", "S64", "10.0.0.5"},
         {"function_id", "I", "1060"},
         {"fund_account", "I", kAcc},
         {"branch_no", "I", "8"},
         {"login_station", "S64", "10.0.0.5"},
         {"fuclient_type", "S1", "V"},
         {"fuclient_ver", "S20", "1.2.3.4"},
         {"fuclient_os_type", "S32", "Windows"},
         {"fuclient_comp_name", "S32", "desk-1"},
         {"fuclient_curr_user", "S32", "trader"},
         {"fuclient_curr_ip", "S32", "192.168.1.9"},
         {"fuclient_curr_mac", "S32", "001122334455"},
         {"login_no", "S1", "I"},
         {"remark", "S256", "VIP Login"}}}},
      {"PackQuerySettlementBill",
       F1,
       [=](TBizPacker& p) { P::PackQuerySettlementBill(p, h, chk); },
       {{{"identity_type", "S1", ""},
         {"op_entrust_way", "S256", "L"},
         {"op_station", "S256", kSt},
         {"branch_no", "I", "0"},
         {"function_id", "I", "1521"},
         {"fund_account", "I", kAcc},
         {"password", "S256", kPw},
         {"begin_date", "I", "20261201"},
         {"end_date", "I", "20261201"},
         {"total_type", "S256", "0"},
         {"money_type", "S256", "0"},
         {"vc_frame", "S256", "3"},
         {"check_field", "S256", kChk}}}},
      {"PackQueryAppointments",
       F1,
       [=](TBizPacker& p) { P::PackQueryAppointments(p, ps, chk); },
       {Head("1525", "8") +
        Row{{"begin_date", "I", "20261201"},
            {"end_date", "I", "20261213"},
            {"draw_type", "S1", "1"},
            {"treat_status", "S1", "0"},
            {"en_bank_no", "S10", "3"},
            {"en_money_type", "S3", "0"},
            {"request_num", "I", "50"},
            {"position_str", "S128", ""}} +
        Check()}},
      {"PackQueryFuturesBankAccounts",
       F1,
       [=](TBizPacker& p) { P::PackQueryFuturesBankAccounts(p, s, chk); },
       {Head("1527") + Check()}},
      {"PackGetExchangeTime",
       F1,
       [=](TBizPacker& p) { P::PackGetExchangeTime(p, s, chk); },
       {Head("1528") + Check("S15")}},
      {"PackGetCfmmcKey",
       F1,
       [=](TBizPacker& p) { P::PackGetCfmmcKey(p, s, chk); },
       {{{"identity_type", "S1", ""},
         {"op_branch_no", "S1", "0"},
         {"op_entrust_way", "S1", "L"},
         {"op_station", "S64", kSt},
         {"branch_no", "I", "0"},
         {"function_id", "I", "1532"},
         {"fund_account", "I", kAcc},
         {"password", "S15", kPw},
         {"check_field", "S255", kChk}}}},
      {"PackQueryDictionary",
       F1,
       [=](TBizPacker& p) { P::PackQueryDictionary(p, Dictionary(), chk); },
       {{{"identity_type", "S1", ""},
         {"op_entrust_way", "S1", "L"},
         {"op_station", "S16", kSt},
         {"branch_no", "I", "8"},
         {"function_id", "I", "622101"},
         {"fund_account", "I", kAcc},
         {"init_date", "I", "20261214"},
         {"check_field", "S256", kChk}}}},
      {"PackSetIdentityInfo",
       F1,
       [=](TBizPacker& p) { P::PackSetIdentityInfo(p, Identity(), chk); },
       {Head("622106") + Row{{"remark", "S255", "my words"}, {"valid_date", "I", "20080808"}} +
        Check("S255")}},
      {"PackQueryIdentityInfo",
       F1,
       [=](TBizPacker& p) { P::PackQueryIdentityInfo(p, s, chk); },
       {Head("622203") + Check()}},

      // ---- the push link ----
      {"PackSubscribeQuotes",
       F2,
       [](TBizPacker& p) {
         // Gives one row per code, in the order of the list, and repeats issue_type 16 in each.
         // Three codes therefore need three expected rows, not one row with a joined list.
         P::PackSubscribeQuotes(p, {"IF2412", "IC2501", "cu2502"});
       },
       {{{"issue_type", "I", "16"}, {"contract_code", "S64", "IF2412"}},
        {{"issue_type", "I", "16"}, {"contract_code", "S64", "IC2501"}},
        {{"issue_type", "I", "16"}, {"contract_code", "S64", "cu2502"}}}},
      {"PackSubscribeOrderReports",
       F2,
       [](TBizPacker& p) { P::PackSubscribeOrderReports(p, "80001234", "8"); },
       {{{"issue_type", "I", "17"}, {"branch_no", "I", "8"}, {"fund_account", "S64", "80001234"}}}},
      {"PackSubscribeSystemMessages",
       F2,
       [](TBizPacker& p) { P::PackSubscribeSystemMessages(p, "0", "0"); },
       {{{"issue_type", "I", "19"}, {"branch_no", "I", "0"}, {"fund_account", "S64", "0"}}}},
      {"PackCancelSubscription",
       F2,
       [](TBizPacker& p) { P::PackCancelSubscription(p, kCancelForNewList, ISSUE_QUOTE); },
       {{{"issue_type", "I", "16"}, {"cancel_type", "I", "2"}}}},
      {"PackQueryQuoteSnapshot",
       F2,
       [](TBizPacker& p) {
         // Also one row per code, but without an issue_type: contract_code is the sole field of
         // the row.
         P::PackQueryQuoteSnapshot(p, {"IF2412", "IC2501"});
       },
       {{{"contract_code", "S64", "IF2412"}}, {{"contract_code", "S64", "IC2501"}}}},
  };
}

// The table is checked against RequestLayouts() as well as against the builders, so a new builder
// needs an entry in both places to be covered here.
TEST(VipRequestBuilders, GoldenBodiesOfTheWholeCatalogue) {
  // Two callbacks go along with the table. The first passes function number and body to the back
  // end's check. The second may judge a single value itself, where a literal comparison can't
  // work.
  fxtest::ExpectGoldenCatalogue(
      Table(), RequestLayouts(),
      [](std::int32_t no, std::string_view body) { return CheckRequestBody(no, body); },
      [](const std::string& want, const std::string& got) {
        // False hands the value back as not judged here. That applies to all expected texts except
        // the marker, so ordinary fields don't get the looser treatment.
        if (want != kScrambledPassword) return false;
        // Without this line a builder that sent the password unscrambled could go unnoticed if
        // decryption happened to pass such a text through.
        EXPECT_NE(got, kPw);
        // Compared as an optional, so a text that can't be decrypted fails here as an empty
        // optional and isn't read as an empty password.
        EXPECT_EQ(TryDecryptText(got), std::optional<std::string>(kPw));
        // True means that the pair has been judged, not that it matched. A mismatch has already
        // been recorded by the two expectations above.
        return true;
      });
}

// Single values that hinge on one input: field -> value as sent.
TEST(VipRequestBuilders, EdgeValues) {
  // Serves two cases at once: the empty quantity must go out as "0", and the price "3500" must
  // gain its three decimals and become "3500.000".
  TEntrustRecord noAmount = Entrust();
  platform::writeFixed(noAmount.entrust_amount, "");
  platform::writeFixed(noAmount.futu_entrust_price, "3500");
  TEntrustRecord letters = Entrust();
  // fund_account is declared as a number, so an account made of letters has no numeric form. The
  // expected value is "0", with no refusal.
  platform::writeFixed(letters.fund_account, "ABC123");
  TEntrustRecord longPassword = Entrust();
  // Sixteen characters against a field declared S15. The expected value is the whole password, so
  // the declared width must not shorten it.
  PutPassword(longPassword.password, "ABCDEFGHIJKLMNOP");  // the longest kept
  TEntrustRecord fullCode = Entrust();
  // memcpy takes the seven characters and leaves out the literal's terminating zero. The builder
  // must therefore stop at the end of the array and can't count on finding a zero in it.
  std::memcpy(fullCode.contract_code, "IF2412X", 7);
  TRequestHeader allHolds = Header();
  // Both filters are emptied on the same header. The two position cases below expect the fields to
  // be sent empty, where the golden entry has T001 and IF2412.
  platform::writeFixed(allHolds.futures_account, "");
  platform::writeFixed(allHolds.contract_code, "");
  TRequestHeader firstPage = Header();
  // An empty position asks for the first page. The golden entry covers a following page with
  // POS-7.
  platform::writeFixed(firstPage.position_str, "");
  TDictQueryRecord fullStation = Dictionary();
  // The station is declared S16 in the dictionary query, yet all 40 characters are expected in the
  // body. As with the password, the declaration doesn't cut the value.
  platform::writeFixed(fullStation.op_station, std::string(40, 's'));
  const std::string chk(kCheck);
  using P = TPreParePack;
  // Each case names a label, the format, the build step, one field and its expected text. The rest
  // of the body isn't described here, as the golden table covers it.
  fxtest::ExpectFieldValues({
      {"order without quantity", F1, [=](TBizPacker& p) { P::PackSendEntrust(p, noAmount, chk); },
       "entrust_amount", "0"},
      {"price without decimals", F1, [=](TBizPacker& p) { P::PackSendEntrust(p, noAmount, chk); },
       "futu_entrust_price", "3500.000"},
      {"fund account of letters", F1, [=](TBizPacker& p) { P::PackSendEntrust(p, letters, chk); },
       "fund_account", "0"},
      {"password of 16 characters", F1, [=](TBizPacker& p) { P::PackCheckContract(p, longPassword, chk); },
       "password", "ABCDEFGHIJKLMNOP"},
      {"contract filling its array", F1, [=](TBizPacker& p) { P::PackSendEntrust(p, fullCode, chk); },
       "contract_code", "IF2412X"},
      {"all positions: no trading code", F1, [=](TBizPacker& p) { P::PackQueryHold(p, allHolds, chk); },
       "futures_account", ""},
      {"all positions: no contract", F1, [=](TBizPacker& p) { P::PackQueryHold(p, allHolds, chk); },
       "contract_code", ""},
      {"first margin page", F1, [=](TBizPacker& p) { P::PackQueryContractMargins(p, firstPage, chk); },
       "futu_position_str", ""},
      {"station of 40 in a field of 16", F1,
       [=](TBizPacker& p) { P::PackQueryDictionary(p, fullStation, chk); }, "op_station",
       std::string(40, 's')},
      {"client report at log-out", F1,
       [](TBizPacker& p) { P::PackReportClientInfo(p, ClientInfo("O", "VIP Logout")); }, "login_no", "O"},
      {"client report remark at log-out", F1,
       [](TBizPacker& p) { P::PackReportClientInfo(p, ClientInfo("O", "VIP Logout")); }, "remark",
       "VIP Logout"},
  });
}

// Two bodies are built from headers that differ in query_mode alone and are then compared field by
// field. This shows that the mode doesn't also switch another field, such as the page size or the
// position.
TEST(VipRequestBuilders, FillQueryModesDifferOnlyInTheMode) {
  TRequestHeader details = Header();
  details.query_mode = 0;
  TRequestHeader perPrice = Header();
  perPrice.query_mode = 2;
  auto a = NewBizPacker(TBizFormat::Biz1);
  auto b = NewBizPacker(TBizFormat::Biz1);
  TPreParePack::PackQueryBusinessByMode(*a, details, kCheck);
  TPreParePack::PackQueryBusinessByMode(*b, perPrice, kCheck);
  // Row(0) yields pairs of field name and value in sending order, so comparing by index checks
  // names, order and values together.
  const auto ra = fxdesk::DecodeRequestBody(a->GetPack()).Row(0);
  const auto rb = fxdesk::DecodeRequestBody(b->GetPack()).Row(0);
  // An assertion, because the loop runs to the size of ra and indexes rb with the same number. A
  // shorter rb would be read past its end.
  ASSERT_EQ(ra.size(), rb.size());
  for (std::size_t i = 0; i < ra.size(); ++i) {
    SCOPED_TRACE(ra[i].first);
    if (ra[i].first == "query_mode") {
      EXPECT_EQ(ra[i].second, "0");
      EXPECT_EQ(rb[i].second, "2");
    } else {
      // Compares the whole pair, so a field that moved or changed its name fails here as well as
      // one with another value.
      EXPECT_EQ(ra[i], rb[i]);
    }
  }
}

// The golden table accepts a combine_password that decrypts to the password, so a scramble that
// came out the same on each build would pass there. This test is about the repetition.
TEST(VipRequestBuilders, SystemMessagesCarryAFreshScrambleEachTime) {
  fxtest::ExpectFreshScramble(
      F1, [](TBizPacker& p) { TPreParePack::PackQuerySystemMessages(p, Header(), kCheck); },
      "combine_password");
}

// With month_bill set, the bill date just picks the month, and the builder derives the first and
// last day from it. 20240215 becomes 20240201 to 20240229, while the same day in 2025 ends on
// 20250228.
TEST(VipRequestBuilders, MonthlyBillsAskForTheWholeMonth) {
  struct Case {
    std::int32_t billDate;
    std::string begin;
    std::string end;
  };
  // The dates cover a leap and a common February, a month of 30 days, and the last day of a year,
  // where a step into the next month would also change the year.
  const Case cases[] = {
      {20240215, "20240201", "20240229"},  // leap year
      {20250215, "20250201", "20250228"},
      {20261231, "20261201", "20261231"},
      {20260430, "20260401", "20260430"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.billDate);
    // A fresh header for each case, so nothing set for one date carries over to the next.
    TRequestHeader h = Header();
    // Without this flag the request covers the begin date alone: the golden entry sends 20261201
    // as both begin_date and end_date.
    h.month_bill = 1;
    // No end date is set here. The sample header's own end date, 20261213 in the history queries,
    // must not show up in the monthly request.
    h.begin_date = c.billDate;
    // The golden entry has total_type "0", so a value of 1 proves that the field comes from the
    // header and isn't fixed in the builder.
    h.total_type = 1;
    auto p = NewBizPacker(TBizFormat::Biz1);
    TPreParePack::PackQuerySettlementBill(*p, h, kCheck);
    const auto d = fxdesk::DecodeRequestBody(p->GetPack());
    EXPECT_EQ(d.Value("begin_date"), c.begin);
    EXPECT_EQ(d.Value("end_date"), c.end);
    EXPECT_EQ(d.Value("total_type"), "1");
  }
}

// Each case must throw ERequestBuildError with its own reason and leave no password in the packer.
// The reason is compared, so a refusal for some other cause doesn't count.
TEST(VipRequestBuilders, RefusalsLeaveNoBody) {
  TRequestHeader noDate = Header();
  noDate.month_bill = 1;
  // Month 13 and day 32: no calendar month can be derived from it, so there is no first or last
  // day to send.
  noDate.begin_date = 20261332;
  TEntrustRecord separator = Entrust();
  // The literal is split after \x01 because a hex escape takes in all hex digits that follow.
  // Written in one piece, the digits 2 and 4 would become part of the escape and not of the
  // contract code.
  platform::writeFixed(separator.contract_code,
                       "IF\x01"
                       "24");
  TEntrustRecord unreadable = Entrust();
  // Written straight into the record, where the password of 16 characters above goes through
  // PutPassword. The builder thus meets a text that it can't unscramble.
  platform::writeFixed(unreadable.password, "12x");
  struct Case {
    std::string name;
    std::function<void(TBizPacker&)> build;
    TBizFormat format;
    ERequestBuildError::TReason reason;
  };
  // Each case carries its own format because the empty code list belongs to a format 2 request,
  // while the other three are format 1.
  const Case cases[] = {
      {"monthly bill of no calendar date",
       [=](TBizPacker& p) { TPreParePack::PackQuerySettlementBill(p, noDate, kCheck); }, TBizFormat::Biz1,
       ERequestBuildError::TReason::InvalidValue},
      {"the format 1 separator in a text",
       [=](TBizPacker& p) { TPreParePack::PackSendEntrust(p, separator, kCheck); }, TBizFormat::Biz1,
       ERequestBuildError::TReason::ForbiddenByte},
      {"an empty code list", [](TBizPacker& p) { TPreParePack::PackSubscribeQuotes(p, {}); },
       TBizFormat::Biz2, ERequestBuildError::TReason::EmptyList},
      {"a password that does not unscramble",
       [=](TBizPacker& p) { TPreParePack::PackSendEntrust(p, unreadable, kCheck); }, TBizFormat::Biz1,
       ERequestBuildError::TReason::UnreadableSecret},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = NewBizPacker(c.format);
    try {
      c.build(*p);
      // Reached when the builder returns normally. ADD_FAILURE doesn't leave the test, so the
      // remaining check and the remaining cases still run.
      ADD_FAILURE() << "not refused";
    } catch (const ERequestBuildError& e) {
      EXPECT_EQ(e.Reason(), c.reason);
    }
    // Runs after the exception has been caught, on the same packer. A refusal can come after
    // earlier fields were added, so this makes sure that no password stays behind. value_or
    // accepts an absent field, which the subscription case needs because it has no password at
    // all.
    EXPECT_EQ(fxdesk::DecodeRequestBody(p->GetPack()).Value("password").value_or(""), "");
  }
}

}  // namespace
}  // namespace viptest
