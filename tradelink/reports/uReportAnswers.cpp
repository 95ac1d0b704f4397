/*
 * Converts pushed order and fill reports into fixed-size records and queues them for the report
 * and position-update threads. InstallReportAnswers hooks the handlers into the dispatcher; each
 * handler builds its record through TRowReader, which throws on a field it cannot represent, and
 * the handler catches that and reports it to the log and the status line. Only reports of the
 * session's own fund account reach the report queue, while the refresh of the positions does not
 * depend on whose report it was or on whether it could be converted.
 */
#include "tradelink/reports/uReportAnswers.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/reports/uContractMargins.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/threads/uCommThread.h"
#include "tradelink/threads/uLogWriter.h"

namespace fxdesk {

namespace {

// Number texts of report rows lose spaces and tabs around them; any other
// byte (a line break, a control character) makes the field no number.
std::string_view trimNumber(std::string_view s) { return platform::trimAny(s, " \t"); }

// The message starts with the field's name, so the log shows which field stopped the conversion.
// Being noreturn, it lets Int and Float end in a call to it without a return value.
[[noreturn]] void fail(std::string_view field, std::string_view problem) {
  throw EReportConversion(std::string(field), std::string(field) + " " + std::string(problem));
}

// Reads one row field by field, each a typed conversion that refuses what it
// cannot represent.
class TRowReader {
 public:
  explicit TRowReader(TBizUnpacker& reader) : reader_(reader) {}

  bool Has(std::string_view name) const { return reader_.FieldExists(name); }
  std::string Text(std::string_view name) const { return std::string(reader_.FieldByName(name)->AsText()); }

  std::int32_t Int(std::string_view name) const {
    if (!Has(name)) fail(name, "缺少");
    TBizField* f = reader_.FieldByName(name);
    // A field that arrived as an integer is taken as it is; every other kind, a double included,
    // is judged by its text.
    if (f->GetKind() == TBizValue::Kind::Int) return f->AsInteger();
    const std::string_view t = trimNumber(f->AsText());
    if (const auto v = platform::parseInt32(t)) return *v;
    // A number text with a zero fraction ("12.0") is still a whole number.
    double d = 0;
    // "12.0" gives 12, while "12.5" fails the trunc comparison and "3000000000" the range check.
    // The range must be tested before the cast, since converting a double that does not fit into
    // an int32 is undefined.
    auto rd = std::from_chars(t.data(), t.data() + t.size(), d);
    if (!t.empty() && rd.ec == std::errc() && rd.ptr == t.data() + t.size() && std::isfinite(d) &&
        d == std::trunc(d) && d >= std::numeric_limits<std::int32_t>::min() &&
        d <= std::numeric_limits<std::int32_t>::max())
      return static_cast<std::int32_t>(d);
    fail(name, "不是整数: \"" + std::string(t) + "\"");
  }

  double Float(std::string_view name) const {
    if (!Has(name)) fail(name, "缺少");
    TBizField* f = reader_.FieldByName(name);
    const auto kind = f->GetKind();
    if (kind == TBizValue::Kind::Int || kind == TBizValue::Kind::Double) return f->AsFloat();
    const std::string_view t = trimNumber(f->AsText());
    double d = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), d);
    // from_chars also accepts "inf" and "nan"; isfinite turns them away, so a text never brings
    // such a value into a record.
    if (!t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(d)) return d;
    fail(name, "不是数值: \"" + std::string(t) + "\"");
  }

  // First character of a required one-character field.
  char Char(std::string_view name) const {
    const std::string t = Text(name);
    // An empty text has no first character to take, so a required code fails here, whereas CharOr
    // falls back to its default.
    if (t.empty()) fail(name, "为空");
    return t[0];
  }
  // First character, or the default when the field is missing or empty.
  char CharOr(std::string_view name, char def) const {
    if (!Has(name)) return def;
    const std::string t = Text(name);
    return t.empty() ? def : t[0];
  }

 private:
  TBizUnpacker& reader_;
};

template <std::size_t N>
void put(char (&field)[N], std::string_view utf8) {
  platform::writeFixed(field, utf8);
}

std::string failureDetail(const std::exception& e) { return e.what(); }

// Writes the same text to the application log and the status line, so what the trader saw can be
// found again in the log.
void reportFailure(IMainWindowServices& main, std::string_view head, const std::string& detail) {
  const std::string text = std::string(head) + detail;
  main.WriteLog(lkApp, text);
  main.ShowStatusMessage(kStatusError, text);
}

}  // namespace

namespace {

// The fields that order and fill reports share, under the same names in both
// records. The record is zero-filled first; texts are cut to their fields.
template <typename Record>
void fillCommonReportFields(TRowReader& row, Record& r) {
  // The records are queued as raw bytes, so the whole object is cleared, and a text that is not
  // set later stays empty. This requires Record to be a plain, trivially copyable type.
  std::memset(&r, 0, sizeof r);
  r.entrust_no = row.Int("entrust_no");
  put(r.futures_account, row.Text("futures_account"));
  // The exchange, side, direction and hedge codes are stored as display texts, not as the codes
  // the row carries.
  put(r.exchange_name, TBusinessToolKit::ExchangeName(row.Text("futu_exch_type")));
  put(r.contract_code, row.Text("contract_code"));
  put(r.bs_name, TBusinessToolKit::BuySellShortText(row.Text("entrust_bs")));
  put(r.direction_name, TBusinessToolKit::OpenCloseShortText(row.Text("futures_direction")));
  put(r.hedge_name, TBusinessToolKit::HedgeText(row.Text("hedge_type")));
  r.fund_account = row.Int("fund_account");
  put(r.futu_report_no, row.Text("futu_report_no"));
  put(r.firm_no, row.Text("firm_no"));
  put(r.operator_no, row.Text("operator_no"));
  r.client_group = row.Int("client_group");
  r.entrust_amount = row.Int("entrust_amount");
  r.business_total_amount = row.Int("business_total_amount");
  r.cacel_amount = row.Int("cacel_amount");
  r.entrust_price = row.Float("entrust_price");
  r.entrust_status = row.Char("entrust_status");
  r.branch_no = row.Int("branch_no");
  r.batch_no = row.Int("batch_no");
  r.futu_entrust_type = row.Char("futu_entrust_type");
  r.amount_per_hand = row.Int("amount_per_hand");
  // One of the fields whose absence is tolerated; a missing Int or Float field aborts the whole
  // record.
  r.forceclose_reason = row.CharOr("forceclose_reason", kDefaultForceCloseReason);
  put(r.confirm_no, row.Text("confirm_no"));
  r.frozen_fare = row.Float("frozen_fare");
}

}  // namespace

// When a field throws, r is left partly filled: the fields read before it are set and the rest are
// still zero. Callers must not use the record after an exception without clearing it.
void BuildEntrustReportRecord(TBizUnpacker& reader, TEntrustReportRecord& r) {
  TRowReader row(reader);
  fillCommonReportFields(row, r);
  r.curr_time = row.Int("curr_time");
  r.weave_type = row.CharOr("weave_type", kDefaultWeaveType);
  // A missing arbitrage code is no error; the field then keeps the empty text from the zero fill.
  if (row.Has("arbitrage_code")) put(r.arbitrage_code, row.Text("arbitrage_code"));
  r.time_condition = row.CharOr("time_condition", kDefaultTimeCondition);
  r.volume_condition = row.CharOr("volume_condition", kDefaultVolumeCondition);
  r.futu_entrust_prop = row.CharOr("futu_entrust_prop", kDefaultEntrustProp);
}

void BuildBusinessReportRecord(TBizUnpacker& reader, TBusinessReportRecord& r) {
  TRowReader row(reader);
  fillCommonReportFields(row, r);
  put(r.futu_business_no, row.Text("futu_business_no"));
  r.business_price = row.Float("business_price");
  r.business_amount = row.Float("business_amount");
  r.business_time = row.Int("business_time");
}

// Applied to order reports only; fill reports are not filtered by type.
bool IsIgnoredEntrustType(char t) noexcept { return t == '2' || t == '4' || t == '5'; }

// notANumber stands in for a session account that does not parse. With 0, such a session matches
// reports whose fund account is 0; with nullopt it matches none. A session account "1001" matches
// only 1001 in either case.
bool IsOwnFundAccount(std::string_view sessionAccount, std::int32_t reportFundAccount,
                      std::optional<std::int32_t> notANumber) {
  const std::optional<std::int32_t> account = platform::parseInt32(platform::trimView(sessionAccount));
  const std::optional<std::int32_t> own = account ? account : notANumber;
  return own && *own == reportFundAccount;
}

// While the group plug-in is active no report counts as own, so nothing goes to the report queue,
// but the handlers still trigger their position refresh.
bool IsOwnReport(const TSessionRecord& session, std::int32_t reportFundAccount, bool groupPluginActive) {
  return !groupPluginActive && IsOwnFundAccount(SessionFundAccount(session), reportFundAccount, 0);
}

void EntrustReportAnswer(IMainWindowServices& main, const TReportSinks& sinks, TBizUnpacker& reader,
                         std::int32_t errorNo) {
  if (errorNo != 0) return;
  // The order type decides before anything else is read.
  const std::string type(reader.FieldByName("futu_entrust_type")->AsText());
  // An empty type is let through here and then fails in the conversion as a required field, so it
  // is reported instead of vanishing silently.
  if (!type.empty() && IsIgnoredEntrustType(type[0])) return;
  TEntrustReportRecord record;
  try {
    BuildEntrustReportRecord(reader, record);
    // The order of the conditions matters: a report for another account, or a missing report sink,
    // skips the push without a message, and only a push that was tried and refused is reported.
    if (IsOwnReport(main.Session(), record.fund_account, main.GroupPluginActive()) && sinks.report &&
        !sinks.report->PushKind(&record, sizeof record, qkEntrustReport))
      reportFailure(main, kEntrustReportFailText, "无法排队");
  } catch (const std::exception& e) {
    reportFailure(main, kEntrustReportFailText, failureDetail(e));
  }
  // Runs after a failed conversion and for other accounts' reports too. Only an answer with an
  // error number or an ignored order type returns before it.
  if (sinks.refreshHolds) sinks.refreshHolds();
}

void BusinessReportAnswer(IMainWindowServices& main, const TReportSinks& sinks, TBizUnpacker& reader,
                          std::int32_t errorNo) {
  if (errorNo != 0) return;
  TBusinessReportRecord record;
  // Tells a failed conversion from a later failure: an exception thrown after the record was
  // completed leaves it intact for the update queue, while a half-filled one is cleared.
  bool built = false;
  try {
    BuildBusinessReportRecord(reader, record);
    built = true;
    if (IsOwnReport(main.Session(), record.fund_account, main.GroupPluginActive()) && sinks.report &&
        !sinks.report->PushKind(&record, sizeof record, qkBusinessReport))
      reportFailure(main, kBusinessReportFailText, "无法排队");
  } catch (const std::exception& e) {
    reportFailure(main, kBusinessReportFailText, failureDetail(e));
  }
  // The position-update handler does not read the item's bytes, so a fill
  // that could not be converted still rebuilds the positions.
  if (!built) std::memset(&record, 0, sizeof record);
  // The update queue gets every fill, own or not. Refreshing the holds directly is the fallback
  // for a queue that refuses the item; without an update sink neither happens.
  if (sinks.update && !sinks.update->PushKind(&record, sizeof record, qkBusinessReport) && sinks.refreshHolds)
    sinks.refreshHolds();
}

// The handlers keep main and margins by reference, so both must outlive every call the dispatcher
// can still make. sinks is copied into each handler, so later changes to the caller's object do
// not reach them.
void InstallReportAnswers(TProcessRecvData& dispatcher, IMainWindowServices& main, TReportSinks sinks,
                          TContractMarginsPager& margins) {
  dispatcher.SetOutsideHandler(FN_ENTRUST_REPORT, [&main, sinks](TBizUnpacker& u, std::int32_t e) {
    EntrustReportAnswer(main, sinks, u, e);
  });
  dispatcher.SetOutsideHandler(FN_BUSINESS_REPORT, [&main, sinks](TBizUnpacker& u, std::int32_t e) {
    BusinessReportAnswer(main, sinks, u, e);
  });
  // Margin answers need no sinks: the pager handles the rows and the error number itself.
  dispatcher.SetOutsideHandler(FN_QUERY_CONTRACT_MARGINS, [&main, &margins](TBizUnpacker& u, std::int32_t e) {
    margins.Answer(main, u, e);
  });
}

}  // namespace fxdesk
