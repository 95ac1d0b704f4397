#include "tradelink/reports/uContractMargins.h"

#include <cctype>
#include <cstring>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/threads/uLogWriter.h"
#include "tradelink/threads/uSharedLists.h"
#include "tradelink/toolkit/FixedConstants.h"

namespace fxdesk {

namespace {

std::string trimmedText(TBizUnpacker& r, std::string_view name) {
  return platform::trimBlanks(r.FieldByName(name)->AsText());
}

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
  auto h = std::make_unique<THoldsinfo>();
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

bool TMarginPaging::Repeats(std::int32_t rows, const std::string& lastPosition) const {
  return pages_ > 0 && rows >= kMarginPageRows && lastPosition == lastPosition_;
}

TMarginPaging::TStep TMarginPaging::Advance(std::int32_t rows, const std::string& lastPosition) {
  ++pages_;
  if (rows < kMarginPageRows) return TStep::End;
  if (pages_ >= kMaxMarginPages) return TStep::TooMany;
  lastPosition_ = lastPosition;
  return TStep::Next;
}

void TMarginPaging::Reset() {
  pages_ = 0;
  lastPosition_.clear();
}

void TContractMarginsPager::End(IMainWindowServices& main) {
  Reset();
  main.QueryBailInfo("e");
}

void TContractMarginsPager::Answer(IMainWindowServices& main, TBizUnpacker& r, std::int32_t errorNo) {
  if (errorNo != 0) {
    main.ShowStatusMessage(kStatusError, std::string(kMarginQueryFailText) + trimmedText(r, "error_info"));
    Reset();
    if (!main.BailQueryByDialog()) {
      main.PostMainMessage(WM_NEXT_STEP, static_cast<platform::WParam>(kFixedTagValue), 0);
      main.PostToWindow(main.WaitWindow(), WM_STEP_PROGRESS, static_cast<platform::WParam>(-1),
                        FN_QUERY_CONTRACT_MARGINS);
    }
    return;
  }
  const std::int32_t rows = r.GetRowCount();
  std::string position;
  if (rows > 0) {
    r.Last();
    position = trimmedText(r, "futu_position_str");
  }
  // A full page that ends where the previous one ended brings nothing new:
  // the peer ignores the paging key.
  if (paging_.Repeats(rows, position)) {
    const std::string text = std::string(kMarginQueryFailText) + std::string(kPagingStuckText);
    main.WriteLog(lkApp, text);
    main.ShowStatusMessage(kStatusError, text);
    End(main);
    return;
  }
  TSharedLists& lists = main.Lists();
  for (r.First(); !r.IsEOF(); r.Next()) {
    // An answer without contracts arrives as one row of empty values.
    if (trimmedText(r, "contract_code").empty()) continue;
    auto c = std::make_unique<TContractInfo>(ContractInfoFromRow(r));
    std::string key = upper(platform::readFixed(c->contract_code));
    lists.FContractList.emplace(std::move(key), std::move(c));
  }
  switch (paging_.Advance(rows, position)) {
    case TMarginPaging::TStep::End:
      End(main);
      return;
    case TMarginPaging::TStep::TooMany: {
      const std::string text = std::string(kMarginQueryFailText) + std::string(kPagingLimitText);
      main.WriteLog(lkApp, text);
      main.ShowStatusMessage(kStatusError, text);
      End(main);
      return;
    }
    case TMarginPaging::TStep::Next:
      break;
  }
  main.QueryBailInfo(position);
}

}  // namespace fxdesk
