// Query answers of the VIP edition: orders (622201), fills (622202),
// positions (1503), funds (1508) and the fund journal (404).

#include "platform/core/TextUtil.h"
#include "tradelink/answers/uProcessRecvDataText.h"
#include "vip/link/answers/uProcessRecvData.h"
#include "vip/link/records/uSessionRecord.h"

namespace vip {

using fxdesk::answers::FloatText;
using fxdesk::answers::FormatNumber;
using fxdesk::answers::NumberOrZero;
using fxdesk::answers::Trimmed;

void TProcessRecvData::FillAndReport(TTradeGrid grid, TBizUnpacker& u, std::int32_t gridFunction,
                                     std::string_view done) {
  // A fill that stops part way has said so itself: no success over a grid
  // that shows only part of the answer.
  u.First();
  if (services_.Grids().FillGridByFunction(grid, u, gridFunction))
    services_.ShowStatusMessage(kStatusInfo, done);
}

void TProcessRecvData::EntrustsAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『查委托』失败：", u);
    services_.Grids().EntrustsAnswered(std::nullopt);
    return;
  }
  services_.RunFollowUpActions(u);
  std::optional<TTradeGrid> shown;
  bool filled = true;
  u.First();
  switch (services_.ActiveTradePage()) {
    case kTradePageEntrust:
      shown = TTradeGrid::AdvGridEntrust;
      filled = services_.Grids().FillGridByFunction(*shown, u, kFillPendingEntrusts);
      break;
    case kTradePageQueryEntrust:
      shown = TTradeGrid::AdvGridQueryEntrust;
      filled = services_.Grids().FillGridByFunction(*shown, u, kFillEntrusts);
      break;
    default:
      break;
  }
  // A fill that stops part way has said so itself. A page of a longer list
  // says nothing: the line keeps saying that the orders are awaited until the
  // list is in.
  if (services_.Grids().EntrustsAnswered(shown) && filled)
    services_.ShowStatusMessage(kStatusInfo, "『查委托』返回成功！");
}

void TProcessRecvData::BusinessAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『查成交』失败：", u);
    return;
  }
  const bool beside = services_.ActiveTradePage() == kTradePageEntrust && services_.ShowBusinessDetail();
  FillAndReport(beside ? TTradeGrid::AdvGridEntrustBusin : TTradeGrid::AdvGridQueryBusin, u, kFillBusiness,
                "『查成交』返回成功！");
}

void TProcessRecvData::HoldAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『查持仓』失败：", u);
    return;
  }
  const IEntryDialog* lock = services_.LockHoldWindow();
  if (lock && lock->IsShowing())
    FillAndReport(TTradeGrid::AdvGrid_LockHold, u, kFillLockHold, "『查持仓』返回成功！");
  else
    FillAndReport(TTradeGrid::AdvGridQueryHold, u, kFillHold, "『查持仓』返回成功！");
}

void TProcessRecvData::FundAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『查资金』失败：", u);
    return;
  }
  TROperator& op = services_.Operator();
  op.FetchBalance = Trimmed(u, "fetch_balance");
  constexpr std::string_view done = "『查资金』返回成功！";
  if (services_.BankTabVisible()) {
    const double canDraw = NumberOrZero(op.FetchBalance) - NumberOrZero(op.GuaranteedFunds);
    services_.SetCanDrawMoney(FloatText(canDraw > 0 ? canDraw : 0.0));
  }
  // The entry's 可用金 shows the fund's figure, as the fund page does,
  // whatever its sign.
  if (IEntryPanel* panel = services_.EntryPanel(); panel && u.FieldExists("enable_balance"))
    panel->SetFundMoney(
        platform::trimBlanks(FormatNumber("%10.2f", u.FieldByName("enable_balance")->AsFloat())));
  if (services_.ActiveTradePage() == kTradePageFund)
    FillAndReport(TTradeGrid::AdvGridQueryFund, u, kFillFund, done);
  else
    services_.ShowStatusMessage(kStatusInfo, done);
}

void TProcessRecvData::CurrentsAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『查流水』失败：", u);
    return;
  }
  FillAndReport(TTradeGrid::AdvGridQueryCurrent, u, kFillCurrents, "『查流水』成功！");
}

}  // namespace vip
