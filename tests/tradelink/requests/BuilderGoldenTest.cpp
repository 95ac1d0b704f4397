// Golden bodies of every request builder, as one table over the catalogue:
// builder -> packet format and the rows of (field, declaration, value) in
// order. Each body is read back with the reader its first byte selects, its
// declarations are compared with what format 2 carries (and, for format 1,
// with the builder's layout), and the simulator's check must accept it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Samples.h"
#include "support/RequestGolden.h"
#include "tradelink/requests/uRequestCatalogue.h"
#include "tradelink/requests/uRequestCheck.h"

namespace buildertest {
namespace {

using Cell = fxtest::GoldenCell;
using Row = fxtest::GoldenRow;
using fxtest::DeclOf;
using fxtest::Golden;
using fxtest::operator+;

// Value marker: the stored scrambled password scrambled once more.
const std::string kRescrambled = "<password scrambled twice>";

// The sample values as strings, so that they can be joined and compared with decoded fields. kPw
// is the plain password: the requests carry it in clear inside the body, whereas the records store
// it scrambled.
const std::string kPw(kPassword);
const std::string kTk(kToken);
const std::string kSt(kStation);
// The station without its surrounding blanks. Whether a row expects this or kSt records whether
// its builder trims, and the builders differ, so the two must not be swapped for the sake of
// uniformity.
const std::string kStT(kStationTrimmed);
constexpr TBizFormat F1 = TBizFormat::Biz1;
constexpr TBizFormat F2 = TBizFormat::Biz2;

// op_entrust_way, op_station, function_id, fund_account of the format 1 requests.
Row Head(const std::string& no, const std::string& station) {
  // Numbers are given as text because the decoded body is compared as text; the declaration "I" is
  // what marks them as integers. The station is a parameter since some of these builders trim it
  // and others do not.
  return {{"op_entrust_way", "S1", "L"},
          {"op_station", "S64", station},
          {"function_id", "I", no},
          {"fund_account", "I", "10086"}};
}
// identity_type to password of the history and code queries.
Row HistoryHead(const std::string& no) {
  // Not an extension of Head(): identity_type goes in front and is sent empty, and branch_no
  // stands between the station and the function number. The order of the fields is part of what is
  // checked.
  return Row{{"identity_type", "S1", ""}, {"op_entrust_way", "S1", "L"}, {"op_station", "S64", kStT},
             {"branch_no", "I", "0"},     {"function_id", "I", no},      {"fund_account", "I", "10086"},
             {"password", "S15", kPw}};
}
// The usual declaration of the check field. Some builders declare it as S15, S64 or S255 instead,
// and their rows spell the cell out.
const Cell kCheck256{"check_field", "S256", "CHK123"};

// Starts from the sample header and lets a row change just the fields it is about. Each call works
// on its own copy, so a change made for one builder cannot reach another row.
TRequestHeader HeaderWith(const std::function<void(TRequestHeader&)>& f) {
  TRequestHeader h = Header();
  f(h);
  return h;
}

// Each entry holds the builder's name, its format, a function that fills a packer, and the
// expected rows. Most requests have a single row, and the doubled braces are the list of rows
// around the list of cells. A new builder needs an entry here with its fields in the order it adds
// them.
std::vector<Golden> Table() {
  // Passed to the builders that need more than their record. Each row with a check_field belongs
  // to a builder that takes it; PackOpenTokenSession and PackRenewToken take it too, but send no
  // such field.
  const TPackContext ctx = Context();
  // One session feeds builders that treat it differently: PackVerifyClient sends the station
  // trimmed, while PackGetDbToken sends it with its blanks and declares the text fields as S256.
  const TSessionRecord s = Session();
  // One order record for all order builders, which brings out where they differ. PackCheckContract
  // sends the code in capitals, AG2412, while the others that carry it keep ag2412.
  // PackCheckEntrustPrice leaves the blank in futures_direction, "1 ", where PackSendEntrust sends
  // "1".
  const TEntrustRecord e = Entrust();
  using P = TPreParePack;
  // The functions run after this one has returned, so those that use the samples above capture
  // them by value; a reference would dangle. The expected texts are exact down to blanks:
  // PackHoldsListPage sends the account as "10086 ", and PackQueryAppointments sends treat_status
  // as a single NUL character, which has to be built with a length because a literal would end
  // before it.
  return {
      // ---- log-in and token ----
      {"PackVerifyClient",
       F1,
       [=](TBizPacker& p) { P::PackVerifyClient(p, s); },
       {{{"op_entrust_way", "S1", "L"},
         {"op_station", "S64", kStT},
         {"function_id", "I", "200"},
         {"fund_account", "I", "0"},
         {"input_content", "S1", "1"},
         {"content_type", "S1", "0"},
         {"account_content", "S20", "10086"},
         {"password", "S15", kPw}}}},
      {"PackGetDbToken",
       F1,
       [=](TBizPacker& p) { P::PackGetDbToken(p, s); },
       {{{"fund_account", "I", "10086"},
         {"password", "S256", kPw},
         {"op_station", "S256", kSt},
         {"op_entrust_way", "S256", "L"}}}},
      {"PackOpenTokenSession",
       F2,
       [=](TBizPacker& p) { P::PackOpenTokenSession(p, s, ctx); },
       {{{"fund_account", "I", "10086"},
         {"op_station", "S64", kSt},
         {"db_token", "S64", "DB-TOKEN-42"},
         {"reuse_token", "S1", "1"},
         {"heartbeat_time", "I", "180"},
         {"report_flag", "I", "1"}}}},
      {"PackCloseTokenSession",
       F2,
       [=](TBizPacker& p) { P::PackCloseTokenSession(p, s); },
       {{{"fund_account", "I", "10086"}, {"token", "S64", kTk}, {"client_index", "I", "7"}}}},
      {"PackTokenHeartbeat",
       F2,
       [=](TBizPacker& p) { P::PackTokenHeartbeat(p, s); },
       {{{"fund_account", "I", "10086"},
         {"token", "S64", kTk},
         {"client_index", "I", "7"},
         {"heartbeat_time", "I", "180"},
         {"report_flag", "I", "1"}}}},
      {"PackRenewToken",
       F2,
       [=](TBizPacker& p) { P::PackRenewToken(p, s, ctx); },
       {{{"fund_account", "I", "10086"},
         {"token", "S64", kTk},
         {"reuse_token", "S1", "1"},
         {"heartbeat_time", "I", "180"},
         {"report_flag", "I", "1"}}}},
      {"PackQRTConfirmBill",
       F2,
       [=](TBizPacker& p) { P::PackQRTConfirmBill(p, BillConfirm()); },
       {{{"fund_account", "I", "10086"},
         {"password", "S256", kPw},
         {"token", "S64", kTk},
         {"bill_flag", "S1", "1"}}}},

      // ---- subsystems and push link ----
      {"PackQuerySubsystemStatus",
       F2,
       [](TBizPacker& p) { P::PackQuerySubsystemStatus(p, "3"); },
       {{{"system_no", "S256", "3"}}}},
      {"PackQueryUserSubsystem",
       F2,
       [](TBizPacker& p) { P::PackQueryUserSubsystem(p, "10086"); },
       {{{"fund_account", "S256", "10086"}}}},
      {"PackSubscribeQuotes",
       F2,
       [](TBizPacker& p) {
         // One row for each contract, in the order given, and each repeats the issue type 16. The
         // spelling is left alone, so ag2412 and IF2412 go out as they came. Arbitrage quotes
         // follow the same pattern with type 18 and the field arbicontract_id.
         P::PackSubscribeQuotes(p, {"ag2412", "cu2501", "IF2412"});
       },
       {{{"issue_type", "I", "16"}, {"contract_code", "S64", "ag2412"}},
        {{"issue_type", "I", "16"}, {"contract_code", "S64", "cu2501"}},
        {{"issue_type", "I", "16"}, {"contract_code", "S64", "IF2412"}}}},
      {"PackSubscribeArbitrageQuotes",
       F2,
       [](TBizPacker& p) { P::PackSubscribeArbitrageQuotes(p, {"SP a&b"}); },
       {{{"issue_type", "I", "18"}, {"arbicontract_id", "S64", "SP a&b"}}}},
      {"PackSubscribeSystemMessages",
       F2,
       [](TBizPacker& p) { P::PackSubscribeSystemMessages(p, "10086", "12"); },
       {{{"issue_type", "I", "19"}, {"branch_no", "I", "12"}, {"fund_account", "S64", "10086"}}}},
      {"PackCancelSubscription",
       F2,
       [](TBizPacker& p) { P::PackCancelSubscription(p, 2, 16); },
       {{{"issue_type", "I", "16"}, {"cancel_type", "I", "2"}}}},
      {"PackQueryQuoteSnapshot",
       F2,
       [](TBizPacker& p) {
         // Again one row for each contract, but with the code alone: a snapshot is asked for once
         // and carries no issue type.
         P::PackQueryQuoteSnapshot(p, {"ag2412", "cu2501"});
       },
       {{{"contract_code", "S64", "ag2412"}}, {{"contract_code", "S64", "cu2501"}}}},
      {"PackQueryArbitrageSnapshot",
       F2,
       [](TBizPacker& p) { P::PackQueryArbitrageSnapshot(p, {"SP a&b"}); },
       {{{"arbicontract_id", "S64", "SP a&b"}}}},

      // ---- orders ----
      {"PackCheckContract",
       F2,
       [=](TBizPacker& p) { P::PackCheckContract(p, e); },
       {{{"fund_account", "I", "10086"},
         {"token", "S255", kTk},
         {"futu_exch_type", "S2", "F3"},
         {"contract_code", "S20", "AG2412"},
         {"futures_account", "S12", "888777"},
         {"hedge_type", "S1", "0"}}}},
      {"PackCheckEntrustPrice",
       F2,
       [=](TBizPacker& p) { P::PackCheckEntrustPrice(p, e); },
       {{{"fund_account", "I", "10086"},
         {"token", "S255", kTk},
         {"op_entrust_way", "S1", "L"},
         {"futu_exch_type", "S2", "F3"},
         {"contract_code", "S20", "ag2412"},
         {"futures_account", "S12", "888777"},
         {"hedge_type", "S1", "0"},
         {"entrust_bs", "S1", "1"},
         {"futures_direction", "S1", "1 "},
         {"futu_entrust_price", "F3", "4567.500"}}}},
      {"PackSendEntrust",
       F2,
       [=](TBizPacker& p) { P::PackSendEntrust(p, e); },
       {{{"fund_account", "I", "10086"},
         {"token", "S255", kTk},
         {"op_station", "S64", "10.0.0.7;AA"},
         {"op_entrust_way", "S1", "L"},
         {"futu_exch_type", "S2", "F3"},
         {"futures_account", "S12", "888777"},
         {"contract_code", "S20", "ag2412"},
         {"entrust_bs", "S1", "1"},
         {"hedge_type", "S1", "0"},
         {"futures_direction", "S1", "1"},
         {"futu_entrust_prop", "S1", "0"},
         {"futu_entrust_price", "F3", "4567.500"},
         {"entrust_amount", "I", "3"},
         {"entrust_kind", "S1", "4"}}}},
      {"PackWithdrawEntrust",
       F2,
       [=](TBizPacker& p) { P::PackWithdrawEntrust(p, e); },
       {{{"fund_account", "I", "10086"},
         {"token", "S64", kTk},
         {"op_entrust_way", "S1", "L"},
         {"op_station", "S64", "10.0.0.7;AA"},
         {"entrust_no", "I", "991"}}}},
      {"PackWithdrawByContract",
       F2,
       [=](TBizPacker& p) { P::PackWithdrawByContract(p, e); },
       {{{"fund_account", "I", "10086"},
         {"token", "S64", kTk},
         {"op_entrust_way", "S1", "L"},
         {"op_station", "S64", "10.0.0.7;AA"},
         {"futu_exch_type", "S2", "F3"},
         {"contract_code", "S20", "ag2412"},
         {"withdraw_direction", "I", "2"},
         {"withdraw_bs", "I", "1"}}}},

      // ---- trading queries ----
      {"PackQueryTradeAccounts",
       F2,
       [=](TBizPacker& p) { P::PackQueryTradeAccounts(p, s); },
       {{{"fund_account", "I", "10086"}, {"token", "S64", kTk}}}},
      {"PackQueryFund",
       F2,
       [](TBizPacker& p) { P::PackQueryFund(p, Header()); },
       {{{"fund_account", "I", "10086"}, {"token", "S64", kTk}, {"money_type", "S1", "0"}}}},
      {"PackQueryHold",
       F2,
       [](TBizPacker& p) {
         // The position string shows a difference between the formats: here " 77 " goes out with
         // its blanks, while the format 1 queries built from the same header send "77".
         P::PackQueryHold(p, HeaderWith([](TRequestHeader& h) {
                            platform::writeFixed(h.futu_exch_type, "F3");
                            platform::writeFixed(h.contract_code, "ag2412");
                            // Goes out as "1". The positions query in EdgeValues leaves the field
                            // alone and expects "0", so the value follows the header and is not
                            // fixed by the builder.
                            h.action_in = 1;
                          }));
       },
       {{{"fund_account", "I", "10086"},
         {"token", "S64", kTk},
         {"futu_exch_type", "S2", "F3"},
         {"contract_code", "S20", "ag2412"},
         {"query_direction", "S1", "1"},
         {"query_mode", "S1", "0"},
         {"request_num", "I", "50"},
         {"position_str", "S128", " 77 "},
         {"action_in", "I", "1"}}}},
      {"PackQueryHoldPage",
       F2,
       [](TBizPacker& p) {
         // The exchange and the contract are not set, and the row expects them as empty fields:
         // they are sent and not left out, so the number of fields stays the same. The page size
         // follows the header, 20 here.
         P::PackQueryHoldPage(p, HeaderWith([](TRequestHeader& h) { h.request_num = 20; }));
       },
       {{{"fund_account", "I", "10086"},
         {"token", "S64", kTk},
         {"futu_exch_type", "S2", ""},
         {"contract_code", "S20", ""},
         {"query_direction", "S1", "1"},
         {"query_mode", "S1", "0"},
         {"request_num", "I", "20"},
         {"position_str", "S128", " 77 "},
         {"action_in", "I", "0"}}}},
      {"PackHoldsListPage",
       F2,
       [=](TBizPacker& p) { P::PackHoldsListPage(p, s, "0"); },
       {{{"fund_account", "S20", "10086 "},
         {"token", "S20", kTk},
         {"request_num", "S20", "50"},
         {"position_str", "S20", "0"}}}},
      {"PackQueryEntrusts",
       F2,
       [](TBizPacker& p) {
         // The wanted states travel as one string with a character for each state, and the builder
         // passes it on unchanged.
         P::PackQueryEntrusts(
             p, HeaderWith([](TRequestHeader& h) { platform::writeFixed(h.en_entrust_status, "0127D"); }));
       },
       {{{"fund_account", "I", "10086"},
         {"token", "S64", kTk},
         {"en_entrust_status", "S32", "0127D"},
         {"query_direction", "S1", "1"},
         {"request_num", "I", "50"},
         {"position_str", "S128", " 77 "}}}},
      {"PackQueryBusinessByMode",
       F2,
       [](TBizPacker& p) {
         // The mode is the last field of this request and is declared as an integer. The history
         // query of the same records sends "0" whatever the header says.
         P::PackQueryBusinessByMode(p, HeaderWith([](TRequestHeader& h) { h.query_mode = 2; }));
       },
       {{{"fund_account", "I", "10086"},
         {"token", "S64", kTk},
         {"query_direction", "S1", "1"},
         {"request_num", "I", "50"},
         {"position_str", "S128", " 77 "},
         {"query_mode", "I", "2"}}}},

      // ---- bank link and booked withdrawals ----
      {"PackQueryTransferAccounts",
       F1,
       [=](TBizPacker& p) { P::PackQueryTransferAccounts(p, s, ctx); },
       {Head("452", kStT) + Row{{"password", "S15", kPw}, kCheck256}}},
      {"PackQueryFuturesBankAccounts",
       F1,
       [=](TBizPacker& p) { P::PackQueryFuturesBankAccounts(p, s, ctx); },
       {Head("1527", kSt) + Row{{"password", "S15", kPw}, kCheck256}}},
      {"PackQueryTransferRequests",
       F1,
       [=](TBizPacker& p) { P::PackQueryTransferRequests(p, s, ctx); },
       {Head("1012", kStT) + Row{{"password", "S15", kPw},
                                 kCheck256,
                                 {"request_num", "I", "500"},
                                 {"position_str", "S128", "P-500"}}}},
      {"PackRequestTransfer",
       F1,
       [=](TBizPacker& p) { P::PackRequestTransfer(p, BankParam("1", 1011), ctx); },
       {{{"identity_type", "S1", ""},
         {"op_entrust_way", "S1", "L"},
         {"op_station", "S64", kStT},
         {"branch_no", "I", "0"},
         {"function_id", "I", "1011"},
         {"fund_account", "I", "10086"},
         {"password", "S15", kPw},
         {"fund_password", "S10", "fp11"},
         {"bank_password", "S10", "bp22"},
         {"money_type", "S1", "0"},
         {"transfer_direction", "S1", "1"},
         {"occur_balance", "F2", "1000.00"},
         {"bank_no", "S4", "0102"},
         kCheck256}}},
      {"PackQueryBankBalance",
       F1,
       [=](TBizPacker& p) { P::PackQueryBankBalance(p, BankParam("4", 1013), ctx); },
       {{{"op_entrust_way", "S1", "L"},
         {"op_station", "S64", kStT},
         {"branch_no", "I", "0"},
         {"function_id", "I", "1013"},
         {"fund_account", "I", "10086"},
         {"password", "S15", kPw},
         {"fund_password", "S10", "fp11"},
         {"bank_password", "S10", "bp22"},
         {"money_type", "S1", "0"},
         {"transfer_direction", "S1", ""},
         {"occur_balance", "F2", "0.00"},
         {"bank_no", "S4", "0102"},
         kCheck256}}},
      {"PackCheckFundPassword",
       F1,
       [=](TBizPacker& p) { P::PackCheckFundPassword(p, FundPassword(), ctx); },
       {Head("1056", kStT) + Row{{"fund_password", "S15", "fp11"}, {"check_field", "S255", "CHK123"}}}},
      {"PackRegisterAppointment",
       F1,
       [=](TBizPacker& p) { P::PackRegisterAppointment(p, PreService(), ctx); },
       {{{"op_entrust_way", "S1", "L"},
         {"op_station", "S64", kSt},
         {"branch_no", "I", "12"},
         {"function_id", "I", "1051"},
         {"fund_account", "I", "10086"},
         {"password", "S15", kPw},
         {"money_type", "S1", "0"},
         {"bank_no", "S6", "0102"},
         {"draw_type", "S1", "3"},
         {"precont_date", "I", "20241108"},
         {"valid_date", "I", "29991231"},
         {"max_balance", "F3", "2500.500"},
         {"remark", "S256", "备注"},
         kCheck256}}},
      {"PackAppointWithdrawal",
       F1,
       [=](TBizPacker& p) { P::PackAppointWithdrawal(p, PreService(), ctx); },
       {{{"op_entrust_way", "S1", "L"},
         {"op_station", "S64", kSt},
         {"branch_no", "I", "12"},
         {"function_id", "I", "1052"},
         {"fund_account", "I", "10086"},
         {"password", "S15", kPw},
         {"fund_password", "S15", "fp11"},
         {"money_type", "S1", "0"},
         {"bank_no", "S6", "0102"},
         {"occur_balance", "F3", "2500.500"},
         {"remark", "S256", "周边预约取款：0102"},
         {"occur_date", "I", "20241108"},
         {"serial_no", "I", "55"},
         {"draw_type", "S1", "3"},
         {"audit_action", "S1", ""},
         {"action_in", "I", "0"},
         {"check_type", "S1", "2"},
         {"op_branch_no", "S6", " 12"},
         kCheck256}}},
      {"PackCancelAppointment",
       F1,
       [=](TBizPacker& p) { P::PackCancelAppointment(p, PreService(), ctx); },
       {{{"op_entrust_way", "S1", "L"},
         {"op_station", "S64", kSt},
         {"branch_no", "I", "12"},
         {"function_id", "I", "1053"},
         {"fund_account", "I", "10086"},
         {"password", "S15", kPw},
         {"occur_date", "I", "20241108"},
         {"serial_no", "I", "55"},
         {"max_balance", "F3", "2500.500"},
         {"check_field", "S64", "CHK123"}}}},
      {"PackQueryAppointments",
       F1,
       [=](TBizPacker& p) { P::PackQueryAppointments(p, PreService(), ctx); },
       {{{"op_entrust_way", "S1", "L"},
         {"op_station", "S64", kSt},
         {"branch_no", "I", "12"},
         {"function_id", "I", "1525"},
         {"fund_account", "I", "10086"},
         {"password", "S15", kPw},
         {"begin_date", "I", "20241101"},
         {"end_date", "I", "20241130"},
         {"draw_type", "S1", "3"},
         {"treat_status", "S1", std::string(1, '\0')},
         {"en_bank_no", "S10", "0102"},
         {"en_money_type", "S3", "0"},
         {"request_num", "I", "50"},
         {"position_str", "S128", ""},
         kCheck256}}},

      // ---- passwords, information, history, bills ----
      {"PackChangeTradePassword",
       F1,
       [=](TBizPacker& p) { P::PackChangeTradePassword(p, ChangePassword(), ctx); },
       {Head("201", kStT) + Row{{"password", "S15", "old123"},
                                {"password_type", "S1", "2"},
                                {"new_password", "S15", "new456"},
                                kCheck256}}},
      {"PackChangeFundPassword",
       F1,
       [=](TBizPacker& p) { P::PackChangeFundPassword(p, ChangePassword(), ctx); },
       {Head("201", kStT) + Row{{"password", "S15", "old123"},
                                {"password_type", "S1", "1"},
                                {"new_password", "S15", "new456"},
                                kCheck256}}},
      {"PackQueryCurrents",
       F1,
       [=](TBizPacker& p) { P::PackQueryCurrents(p, Header(), ctx); },
       {Head("404", kStT) + Row{{"password", "S15", kPw},
                                {"money_type", "S1", "0"},
                                {"query_direction", "S1", "0"},
                                {"request_num", "I", "50"},
                                {"position_str", "S256", "77"},
                                kCheck256}}},
      {"PackQuerySystemMessages",
       F1,
       [=](TBizPacker& p) {
         // This request has no token field. It carries the header's password as combine_password
         // instead, scrambled a second time, so the bytes cannot be written down in the row and a
         // marker stands in their place.
         P::PackQuerySystemMessages(p, HeaderWith([](TRequestHeader& h) {
                                      // Blanks the whole array and not just its first character,
                                      // so nothing of the sample token remains in the record.
                                      std::fill(std::begin(h.token), std::end(h.token), '\0');
                                      // The kind of check and the date below come from the header
                                      // and go out as the integers "1" and "20241105"; combine_no
                                      // is expected as "0".
                                      h.check_type = 1;
                                      h.valid_date = 20241105;
                                    }),
                                    ctx);
       },
       {Head("1016", kSt) + Row{{"combine_password", "S32", kRescrambled},
                                {"combine_no", "I", "0"},
                                {"check_type", "I", "1"},
                                {"valid_date", "I", "20241105"},
                                kCheck256}}},
      {"PackSetIdentityInfo",
       F1,
       [=](TBizPacker& p) { P::PackSetIdentityInfo(p, IdentityInfo(), ctx); },
       {Head("1057", kSt) + Row{{"password", "S15", kPw},
                                {"remark", "S255", "新身份"},
                                {"valid_date", "I", "20080808"},
                                {"check_field", "S255", "CHK123"}}}},
      {"PackQueryIdentityInfo",
       F1,
       [=](TBizPacker& p) { P::PackQueryIdentityInfo(p, s, ctx); },
       {Head("1535", kSt) + Row{{"password", "S15", kPw}, kCheck256}}},
      {"PackGetExchangeTime",
       F1,
       [=](TBizPacker& p) { P::PackGetExchangeTime(p, s, ctx); },
       {Head("1528", kStT) + Row{{"password", "S15", kPw}, {"check_field", "S15", "CHK123"}}}},
      {"PackGetCfmmcKey",
       F1,
       [=](TBizPacker& p) { P::PackGetCfmmcKey(p, s, ctx); },
       {Head("1532", kStT) + Row{{"password", "S15", kPw}, {"check_field", "S255", "CHK123"}}}},
      {"PackQueryHistoryEntrusts",
       F1,
       [=](TBizPacker& p) {
         // The filters for exchange, futures account and contract stay unset and go out as empty
         // fields. The position string arrives as "77", without the blanks it has in the header.
         P::PackQueryHistoryEntrusts(p, HeaderWith([](TRequestHeader& h) {
                                       // All 16 states in one string. The field is declared as
                                       // S32, so there is room to spare.
                                       platform::writeFixed(h.en_entrust_status, "0123456789CDGWYZ");
                                       // Dates are whole numbers written as year, month and day,
                                       // so 20241101 is sent as the text "20241101".
                                       h.begin_date = 20241101;
                                       h.end_date = 20241105;
                                     }),
                                     ctx);
       },
       {HistoryHead("1505") + Row{{"futu_exch_type", "S2", ""},
                                  {"futures_account", "S12", ""},
                                  {"contract_code", "S20", ""},
                                  {"begin_date", "I", "20241101"},
                                  {"end_date", "I", "20241105"},
                                  {"en_entrust_status", "S32", "0123456789CDGWYZ"},
                                  {"query_direction", "S1", "1"},
                                  {"request_num", "I", "50"},
                                  {"position_str", "S128", "77"},
                                  kCheck256}}},
      {"PackQueryHistoryBusiness",
       F1,
       [=](TBizPacker& p) {
         P::PackQueryHistoryBusiness(p, HeaderWith([](TRequestHeader& h) {
                                       h.begin_date = 20241101;
                                       h.end_date = 20241105;
                                       h.query_mode = 2;  // not carried: always 0
                                     }),
                                     ctx);
       },
       {HistoryHead("1507") + Row{{"begin_date", "I", "20241101"},
                                  {"end_date", "I", "20241105"},
                                  {"futu_exch_type", "S2", ""},
                                  {"futures_account", "S12", ""},
                                  {"contract_code", "S20", ""},
                                  {"query_mode", "I", "0"},
                                  {"query_direction", "I", "1"},
                                  {"request_num", "I", "50"},
                                  {"position_str", "S128", "77"},
                                  kCheck256}}},
      {"PackQueryBusinessByCode",
       F1,
       [=](TBizPacker& p) {
         P::PackQueryBusinessByCode(p, HeaderWith([](TRequestHeader& h) {
                                      // Carried this time: the row expects "3", unlike the history
                                      // query above, which sends "0" for a header that asks for 2.
                                      h.query_mode = 3;
                                      // Replaces the sample position. It goes out under the name
                                      // futu_position_str and not position_str, and the page size
                                      // beside it is expected as "0".
                                      platform::writeFixed(h.position_str, "999999");
                                    }),
                                    ctx);
       },
       {HistoryHead("1506") + Row{{"futu_exch_type", "S2", ""},
                                  {"futures_account", "S12", ""},
                                  {"contract_code", "S20", ""},
                                  {"query_mode", "I", "3"},
                                  {"query_direction", "I", "1"},
                                  {"request_num", "I", "0"},
                                  {"futu_position_str", "S128", "999999"},
                                  kCheck256}}},
      {"PackQueryContractMargins",
       F1,
       [=](TBizPacker& p) { P::PackQueryContractMargins(p, Header(), ctx); },
       {Head("1510", kStT) + Row{{"password", "S15", kPw},
                                 {"request_num", "I", "200"},
                                 {"futu_position_str", "S128", "77"},
                                 kCheck256}}},
      {"PackQuerySettlementBill",
       F1,
       [=](TBizPacker& p) {
         // Sets the first day alone, and the row expects end_date to be that same day: a daily
         // bill covers one date.
         P::PackQuerySettlementBill(p, HeaderWith([](TRequestHeader& h) {
                                      h.begin_date = 20240229;
                                      h.total_type = 2;  // a daily bill sends "0"
                                      // A number in the header but text in the request: the row
                                      // declares it as S256, like total_type and money_type.
                                      h.vc_frame = 3;
                                    }),
                                    ctx);
       },
       {{{"op_entrust_way", "S256", "L"},
         {"op_station", "S256", kStT},
         {"function_id", "I", "1521"},
         {"fund_account", "I", "10086"},
         {"password", "S256", kPw},
         {"begin_date", "I", "20240229"},
         {"end_date", "I", "20240229"},
         {"total_type", "S256", "0"},
         {"money_type", "S256", "0"},
         {"vc_frame", "S256", "3"},
         kCheck256}}},
      {"PackQueryCombinationCodes",
       F1,
       [=](TBizPacker& p) {
         // The exchange comes last here, after a page size of 1000, while the history queries
         // place it before theirs. The shared head ends with the password, so the rest of the
         // layout is this builder's own.
         P::PackQueryCombinationCodes(
             p, HeaderWith([](TRequestHeader& h) { platform::writeFixed(h.futu_exch_type, "F2"); }), ctx);
       },
       {HistoryHead("1533") + Row{{"request_num", "I", "1000"}, {"futu_exch_type", "S2", "F2"}, kCheck256}}},
      {"PackQueryDictionary",
       F1,
       [=](TBizPacker& p) { P::PackQueryDictionary(p, DictQuery(), ctx); },
       {{{"op_entrust_way", "S1", "L"},
         {"op_station", "S16", kStT},
         {"branch_no", "I", "12"},
         {"function_id", "I", "622101"},
         {"fund_account", "I", "10086"},
         {"init_date", "I", "20241105"},
         kCheck256}}},
  };
}

// Walks the whole table at once. The layouts of the catalogue are passed beside it, so that the
// expected declarations and the catalogue have to agree, and each body also goes through the check
// that the simulator applies to requests.
TEST(RequestBuilders, GoldenBodiesOfTheWholeCatalogue) {
  fxtest::ExpectGoldenCatalogue(
      Table(), RequestLayouts(),
      [](std::int32_t no, std::string_view body) { return CheckRequestBody(no, body); },
      [](const std::string& want, const std::string& got) {
        // Anything but the marker is an ordinary value: false leaves it to the plain comparison of
        // the texts.
        if (want != kRescrambled) return false;
        // Undoes the outer scramble, which yields the password as the record stores it, still
        // scrambled once. The second call below has to give the plain password; a value scrambled
        // only once would not get through both steps.
        auto once = TryDecryptText(got);
        EXPECT_TRUE(once.has_value());
        // value_or keeps the test running if the first step gave nothing: the failure above is
        // then reported, and this line does not read an empty optional.
        EXPECT_EQ(TryDecryptText(once.value_or("")), std::optional<std::string>(kPw));
        // True means that the value has been dealt with here. A mismatch has already been reported
        // by the expectations above, so the marker must not be compared as text as well.
        return true;
      });
}

// Format 1 byte for byte: counts, names and values, each closed by 0x01.
TEST(RequestBuilders, Format1BodyBytes) {
  // The other tests decode a body before they compare it, so a mistake made alike in writing and
  // reading would pass them. This one compares the raw bytes of the shortest format 1 request,
  // which has four fields.
  auto packer = Packer(F1);
  TPreParePack::PackGetDbToken(*packer, Session());
  // The field count takes four digits and the row count eight: 4 fields and 1 row give 0004 and
  // 00000001. The literals are split after \x01 where a digit or a letter from a to f follows,
  // because a hex escape takes in as many hex digits as it finds; "\x01" joined to "fund_account"
  // would read the f as part of the number.
  std::string want = std::string("0004\x01") + "00000001\x01" +
                     "fund_account\x01password\x01op_station\x01op_entrust_way\x01" + "10086\x01" + kPw +
                     "\x01" + kSt + "\x01L\x01";
  EXPECT_EQ(std::string(packer->GetPack()), want);
}

TEST(RequestBuilders, SystemMessagesCarryAFreshScrambleEachTime) {
  // One header: its stored password is scrambled once.
  const TRequestHeader h = Header();
  // The scramble gives other bytes each time, even for equal input, so bodies built from this one
  // header must differ in combine_password. Capturing by reference is enough here because the
  // function is used only during this call.
  fxtest::ExpectFreshScramble(
      F1, [&](TBizPacker& p) { TPreParePack::PackQuerySystemMessages(p, h, Context()); }, "combine_password");
}

// Single values that hinge on one input: field -> value as sent.
TEST(RequestBuilders, EdgeValues) {
  // A market order needs both inputs, price "0" and property 1. The price is still sent, written
  // with three decimals as "0.000", and the property goes out as "1"; the limit order in the table
  // expects "4567.500" and "0".
  TEntrustRecord market = Entrust();
  platform::writeFixed(market.futu_entrust_price, "0");
  market.futu_entrust_prop = 1;
  TEntrustRecord fullCode = Entrust();
  // memcpy sets just the seven characters. The builder therefore has to stop at the size of the
  // array and not look for a terminator, or it would run on into the next field of the record.
  std::memcpy(fullCode.contract_code, "IF2412X", 7);  // the whole array, no NUL
  TRequestHeader firstPage = Header();
  // An empty position asks for the first page, and it must go out as an empty field and not be
  // left out. The whole array is cleared because the sample header holds " 77 ".
  std::fill(std::begin(firstPage.position_str), std::end(firstPage.position_str), '\0');
  TDictQueryRecord fullStation = DictQuery();
  // The record has room for 40 characters while the request declares the field as S16. The full 40
  // are expected, so the declared length does not cut the value.
  platform::writeFixed(fullStation.op_station, std::string(40, 's'));
  // Each entry names the case, the format, the builder call, the field to look at and its expected
  // text. The records are captured by value, so the cases do not affect each other.
  fxtest::ExpectFieldValues({
      {"market order price", F2, [=](TBizPacker& p) { TPreParePack::PackSendEntrust(p, market); },
       "futu_entrust_price", "0.000"},
      {"market order property", F2, [=](TBizPacker& p) { TPreParePack::PackSendEntrust(p, market); },
       "futu_entrust_prop", "1"},
      {"contract filling its array", F2, [=](TBizPacker& p) { TPreParePack::PackSendEntrust(p, fullCode); },
       "contract_code", "IF2412X"},
      {"contract filling its array, checked", F2,
       [=](TBizPacker& p) { TPreParePack::PackCheckContract(p, fullCode); }, "contract_code", "IF2412X"},
      {"first page of the orders", F2, [=](TBizPacker& p) { TPreParePack::PackQueryEntrusts(p, firstPage); },
       "position_str", ""},
      {"first page of the positions", F2, [=](TBizPacker& p) { TPreParePack::PackQueryHold(p, firstPage); },
       "position_str", ""},
      {"all positions", F2, [=](TBizPacker& p) { TPreParePack::PackQueryHold(p, firstPage); }, "action_in",
       "0"},
      {"station of 40 in a field of 16", F1,
       [=](TBizPacker& p) { TPreParePack::PackQueryDictionary(p, fullStation, Context()); }, "op_station",
       std::string(40, 's')},
  });
}

// The length in a declaration is not a limit for the sender. Cutting to it would silently change
// what the user typed, and a shortened password would then be a different one.
TEST(RequestBuilders, OverlongValuesGoOutWhole) {
  // A station longer than the declared 16 in 622101; a typed fund password
  // longer than its S 10 field in 1011.
  auto p = Packer(F1);
  // The sample record with its station replaced, so that this field alone is longer than declared.
  TDictQueryRecord dict = DictQuery();
  platform::writeFixed(dict.op_station, std::string(40, 'x'));
  TPreParePack::PackQueryDictionary(*p, dict, Context());
  // Read back through the decoder, so the comparison covers the value as a receiver would see it
  // and not just what was handed to the packer.
  EXPECT_EQ(DecodeRequestBody(p->GetPack()).Value("op_station"), std::string(40, 'x'));

  // A second packer, because the first already holds the dictionary request and a body carries one
  // request.
  auto q = Packer(F1);
  TBankReqParam bank = BankParam("2", 1011);
  // 13 characters against a declared length of 10. A cut would leave "fp-0123456", so the
  // comparison with the full text below would notice it.
  bank.fund_password = "fp-0123456789";
  TPreParePack::PackRequestTransfer(*q, bank, Context());
  EXPECT_EQ(DecodeRequestBody(q->GetPack()).Value("fund_password"), "fp-0123456789");
}

}  // namespace
}  // namespace buildertest
