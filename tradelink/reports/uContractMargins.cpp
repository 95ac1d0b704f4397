/*
 * Turns rows of the margins and positions answers into records, and drives the paging of the
 * margins query. Each answer page goes to TContractMarginsPager::Answer, which hands its rows to
 * an IMarginWindow and then asks that window for the next page or ends the paging. The page count
 * and last position live in the pager between answers, so one pager must see all pages of a query.
 * TMainMarginWindow connects this to the main window's contract list.
 */
#include "tradelink/reports/uContractMargins.h"

#include <cctype>
#include <cstring>

#include "platform/core/FixedConstants.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/threads/uLogWriter.h"
#include "tradelink/threads/uSharedLists.h"

namespace fxdesk {

namespace {

std::string trimmedText(TBizUnpacker& r, std::string_view name) {
  return platform::trimBlanks(r.FieldByName(name)->AsText());
}

// Changes ASCII letters by range and not with toupper, so the keys do not depend on the locale.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

template <std::size_t N>
void put(char (&field)[N], std::string_view text) {
  platform::writeFixed(field, text);
}

}  // namespace

TContractInfo ContractInfoFromRow(TBizUnpacker& r) {
  TContractInfo c;
  // Zeroes the members that no line below sets. This needs TContractInfo to stay plain data.
  std::memset(&c, 0, sizeof c);
  put(c.contract_code, trimmedText(r, "contract_code"));
  put(c.futu_exch_type, trimmedText(r, "futu_exch_type"));
  put(c.contract_name, trimmedText(r, "contract_name"));
  c.hold_unit = r.FieldByName("hold_unit")->AsInteger();
  c.limited_amount = r.FieldByName("limited_amount")->AsInteger();
  c.amount_per_hand = r.FieldByName("amount_per_hand")->AsInteger();
  c.futu_price_step = r.FieldByName("futu_price_step")->AsFloat();
  c.open_bail_ratio = r.FieldByName("open_bail_ratio")->AsFloat();
  return c;
}

std::unique_ptr<THoldsinfo> HoldsInfoFromRow(TBizUnpacker& r) {
  // Not cleared with memset as the contract record is: hedge_type takes its text by assignment and
  // is not a byte array.
  auto h = std::make_unique<THoldsinfo>();
  // Unlike the contract record, the position texts are stored untrimmed.
  auto text = [&](std::string_view name) { return std::string(r.FieldByName(name)->AsText()); };
  put(h->futu_exch_type, text("futu_exch_type"));
  put(h->futures_account, text("futures_account"));
  put(h->contract_code, text("contract_code"));
  put(h->contract_name, text("contract_name"));
  put(h->entrust_bs, text("entrust_bs"));
  put(h->money_type, text("money_type"));
  h->begin_amount = r.FieldByName("begin_amount")->AsInteger();
  h->enable_amount = r.FieldByName("enable_amount")->AsInteger();
  h->current_amount = r.FieldByName("current_amount")->AsInteger();
  h->hold_profit_float = r.FieldByName("hold_profit_float")->AsFloat();
  h->hold_profit = r.FieldByName("hold_profit")->AsFloat();
  h->hold_balance = r.FieldByName("hold_balance")->AsFloat();
  h->today_enable_amount = r.FieldByName("today_enable_amount")->AsInteger();
  h->futu_average_price = r.FieldByName("futu_average_price")->AsFloat();
  h->futu_last_price = r.FieldByName("futu_last_price")->AsFloat();
  h->hedge_type = text("hedge_type");
  h->today_busin_balance = r.FieldByName("today_busin_balance")->AsFloat();
  h->his_busin_balance = r.FieldByName("his_busin_balance")->AsFloat();
  h->his_current_amount = r.FieldByName("his_current_amount")->AsInteger();
  return h;
}

// Without this, pages left over from a broken-off query would count towards the page limit of the
// next one, and its last position could make a good page look stuck.
void TContractMarginsPager::Reset() {
  pages_ = 0;
  lastPosition_.clear();
}

// The state is cleared before the window is called, so a query started from inside that call
// begins with clean paging.
void TContractMarginsPager::End(IMarginWindow& window) {
  Reset();
  window.QueryBailInfo("e");
}

void TContractMarginsPager::Answer(IMarginWindow& window, TBizUnpacker& r, std::int32_t errorNo) {
  // An error drops the paging without sending "e". Only a query of the log-in steps reports
  // StepFailed, because those steps wait for the result; a query from the dialog has none to move
  // on.
  if (errorNo != 0) {
    window.ShowError(std::string(kMarginQueryFailText) + trimmedText(r, "error_info"), false);
    Reset();
    if (!window.BailQueryByDialog()) window.StepFailed();
    return;
  }
  const std::int32_t rows = r.GetRowCount();
  std::string position;
  // The paging key is read first because it sits in the last row and the reader has a single
  // cursor; the loop below goes back with First.
  if (rows > 0) {
    r.Last();
    position = trimmedText(r, "futu_position_str");
  }
  // A full page that ends where the previous one ended brings nothing new:
  // the peer ignores the paging key.
  if (pages_ > 0 && rows >= kMarginPageRows && position == lastPosition_) {
    // The repeated page's rows are not added, and the list keeps what earlier pages brought.
    window.ShowError(std::string(kMarginQueryFailText) + std::string(kPagingStuckText), true);
    End(window);
    return;
  }
  for (r.First(); !r.IsEOF(); r.Next()) {
    // An answer without contracts arrives as one row of empty values.
    if (trimmedText(r, "contract_code").empty()) continue;
    window.AddContract(r);
  }
  ++pages_;
  // A short page is the last one. With exactly 400 contracts two full pages arrive, and a third,
  // short or blank, ends the paging.
  if (rows < kMarginPageRows) {
    End(window);
    return;
  }
  // Checked after the rows were added, so the 100th full page still counts before the paging
  // stops.
  if (pages_ >= kMaxMarginPages) {
    window.ShowError(std::string(kMarginQueryFailText) + std::string(kPagingLimitText), true);
    End(window);
    return;
  }
  // Stored before the request goes out, so that the next answer finds it in place for the
  // comparison.
  lastPosition_ = position;
  window.QueryBailInfo(position);
}

namespace {

// fxdesk's main window: the contracts into its sorted contract list.
class TMainMarginWindow final : public IMarginWindow {
 public:
  explicit TMainMarginWindow(IMainWindowServices& main) : main_(main) {}
  void AddContract(TBizUnpacker& row) override {
    auto c = std::make_unique<TContractInfo>(ContractInfoFromRow(row));
    // The key is built from the stored field, so it matches the record even if the code was cut.
    // It is upper case while the record keeps the code as sent, so lookups need an upper-case
    // code.
    std::string key = upper(platform::readFixed(c->contract_code));
    main_.Lists().FContractList.emplace(std::move(key), std::move(c));
  }
  void QueryBailInfo(std::string_view positionStr) override { main_.QueryBailInfo(positionStr); }
  bool BailQueryByDialog() const override { return main_.BailQueryByDialog(); }
  void ShowError(std::string_view text, bool log) override {
    if (log) main_.WriteLog(lkApp, text);
    main_.ShowStatusMessage(kStatusError, text);
  }
  void StepFailed() override {
    main_.PostMainMessage(WM_NEXT_STEP, static_cast<platform::WParam>(kFixedTagValue), 0);
    main_.PostToWindow(main_.WaitWindow(), WM_STEP_PROGRESS, static_cast<platform::WParam>(-1),
                       FN_QUERY_CONTRACT_MARGINS);
  }

 private:
  IMainWindowServices& main_;
};

}  // namespace

// The adapter lives for one page only; that is enough because the paging state is kept in the
// pager.
void TContractMarginsPager::Answer(IMainWindowServices& main, TBizUnpacker& r, std::int32_t errorNo) {
  TMainMarginWindow window(main);
  Answer(window, r, errorNo);
}

}  // namespace fxdesk
