// Order and check answers: contract check (634010), price check (634011),
// order (634012) and cancel (634014, 634020).

#include <cmath>
#include <cstdio>

#include "platform/core/TextUtil.h"
#include "tradelink/answers/uContractCheckViews.h"
#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/answers/uProcessRecvDataText.h"
#include "tradelink/links/uPluginGate.h"
#include "tradelink/records/uBusinessToolKit.h"

namespace fxdesk {

using answers::AnswerIsFor;
using answers::AsCurrency;
using answers::FloatText;
using answers::PutOppositePrice;
using answers::Trimmed;

namespace {

// Matched verbatim against the entry panel's list, so the same text serves to find, add and remove
// the item.
constexpr std::string_view kCloseTodayItem = "4 平今仓";

// Bytes outside a to z stay as they are, so the result doesn't depend on the locale and multi-byte
// characters survive.
std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// Offers the answer to one taker after another and stops at the first: the mini entrust window,
// the amend dialog, a pending reverse-open, a pending lock, and last the entry panel. The order
// matters, because each taker returns and so keeps the later ones from being filled with its
// contract.
void TProcessRecvData::CheckContractAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  // The success text only for an answer that succeeded.
  if (errorNo == 0) Status(kStatusInfo, "『检查合约代码』返回成功");

  // A showing mini window gets failures as well as successes, so this branch stands before the
  // error check and the failure text below is not shown for it.
  if (auto* mini = services_.MiniEntrust(); mini && mini->IsShowing()) {
    mini->ApplyContractCheck(errorNo == 0, u);
    return;
  }
  if (errorNo != 0) {
    Failure("『检查合约代码』失败：", u);
    // The amend dialog waits for the check: it goes on without limits.
    if (auto* modi = services_.ModiPriceWindow(); modi && modi->IsShowing()) modi->ContractCheckFailed();
    return;
  }

  // Read once here, since the same row serves whichever dialog or panel takes the answer.
  const double step = u.FieldByName("futu_price_step")->AsFloat();
  const double upper = u.FieldByName("uplimited_price")->AsFloat();
  const double lower = u.FieldByName("downlimited_price")->AsFloat();
  const double saleLow = u.FieldByName("sale_low_price")->AsFloat();
  const double buyHigh = u.FieldByName("buy_high_price")->AsFloat();
  const double last = u.FieldByName("futu_last_price")->AsFloat();
  const std::string exch = Trimmed(u, "futu_exch_type");
  const std::string contract = Trimmed(u, "contract_code");
  auto& state = services_.FormState();

  // The dialog that shows takes the answer unless it names another contract
  // than the dialog checked: that one is the entry's.
  if (auto* modi = services_.ModiPriceWindow(); modi && modi->IsShowing() && AnswerIsFor(*modi, contract)) {
    modi->SetLimits(AsCurrency(upper), AsCurrency(lower));
    return;
  }
  auto* done = services_.HoldDoneWindow();
  // The request flag alone claims the answer: without a window it is dropped here and doesn't
  // reach the entry panel. With a window that checked another contract, the answer falls through
  // to the next taker.
  if (state.FReverseOpenRequest && (!done || AnswerIsFor(*done, contract))) {
    if (done) {
      PutOppositePrice(*done, saleLow, buyHigh);
      done->SetLimits(upper, lower);
    }
    return;
  }
  auto* lock = services_.LockHoldWindow();
  if (state.FLockHoldRequest && (!lock || AnswerIsFor(*lock, contract))) {
    if (lock) {
      PutOppositePrice(*lock, saleLow, buyHigh);
      // The tag counts thousandths, so a step of 0.2 is handed over as 200.
      lock->SetPriceStepTag(answers::PriceStepTag(step));
      lock->SetLimits(upper, lower);
      lock->SetExchangeHint(exch);
    }
    return;
  }

  IEntryPanel* panel = services_.EntryPanel();
  if (!panel) return;
  panel->SetCodeHint(exch);

  // The depth frame is retargeted only when it shows another contract. With a page outside 0 to 4
  // the method ends here, leaving the rest of the panel as it was.
  if (services_.DepthFrameVisible() && services_.DepthFrameContract() != contract) {
    const int page = services_.ActivePricePage();
    if (page < 0 || page > 4) return;
    services_.RetargetDepthFrame();
  }

  // With an empty code box the price, subscription and open/close steps are skipped; the contract
  // info and step tag below are still set.
  if (!platform::trimBlanks(panel->CodeText()).empty()) {
    // Codes of exchange types F1 and F4 are put in upper case, those of the others in lower case.
    const bool upperCase = exch == "F1" || exch == "F4";
    panel->SetCodeText(upperCase ? UpperAscii(panel->CodeText()) : LowerAscii(panel->CodeText()));
    // Read again after the case change, so that the subscription below uses the code in its
    // exchange's form.
    const std::string code = platform::trimBlanks(panel->CodeText());

    // Fills in the last price only where the box is blank and the mode is 0, so a price already
    // entered is kept.
    if (platform::trimBlanks(panel->PriceText()).empty() && panel->PriceMode() == 0) {
      std::string text = FloatText(last);
      // A last price of 3520 on a step of 0.2 gets the mask "0.0" and shows as "3520.0"; a last
      // price of zero stays a plain "0".
      if (text != "0") text = answers::FormatWithMask(last, answers::PriceMaskOfStep(step));
      panel->SetPriceText(text);
    }

    if (panel->PriceMode() == 1) {
      const std::string subscribed = services_.SubscribedCodes();
      if (("," + subscribed).find("," + code + ",") == std::string::npos)
        services_.SubscribeVisibleQuotes(subscribed + "," + code);
    }

    const auto items = panel->OpenCloseItems();
    const bool hasCloseToday = std::find(items.begin(), items.end(), kCloseTodayItem) != items.end();
    // Only F3 contracts offer this item. It is added when missing and taken out for other exchange
    // types, so repeated checks neither duplicate it nor leave it behind.
    if (exch == "F3") {
      if (!hasCloseToday) panel->AddOpenCloseItem(kCloseTodayItem);
    } else if (hasCloseToday) {
      // The selection moves to the first item before the removal, so that it doesn't rest on an
      // item that is gone.
      if (panel->OpenCloseText() == kCloseTodayItem) panel->SetOpenCloseIndex(0);
      panel->RemoveOpenCloseItem(kCloseTodayItem);
    }
  }

  panel->SetCodeTag(0);
  services_.ShowContractInfo(u);
  panel->SetPriceStepTag(answers::PriceStepTag(step));

  // The flag works once: it is cleared before the price is put in, so a later check doesn't
  // overwrite the price again.
  if (state.FOppositePrice) {
    state.FOppositePrice = false;
    PutOppositePrice(*panel, saleLow, buyHigh);
  }
}

// A failure goes to the mini window's own status line if it shows, otherwise to the common one. A
// success updates both the mini window and the entry panel with the same amount.
void TProcessRecvData::CheckEntrustPriceAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  auto* mini = services_.MiniEntrust();
  const bool miniShows = mini && mini->IsShowing();
  if (errorNo != 0) {
    if (miniShows)
      mini->ShowStatusMessage(kStatusError, AnswerErrorText(u));
    else
      Failure("『检查委托价格』失败：", u);
    return;
  }
  const std::string amount = std::to_string(u.FieldByName("enable_amount")->AsInteger());
  Status(kStatusInfo, "『检查委托价格』返回成功");
  if (miniShows) mini->SetEnableAmount(amount);
  if (auto* panel = services_.EntryPanel()) panel->SetEnableAmount(amount);
}

// On failure only the hint and a showing mini window are told; grids, holds and funds are left
// alone. On success the row is copied out first, then the follow-ups run, and the hint is built
// from the copies.
void TProcessRecvData::SendEntrustAnswer(TBizUnpacker& u, std::int32_t errorNo, const std::string& stamp) {
  Status(kStatusError, "");
  auto* mini = services_.MiniEntrust();
  if (errorNo != 0) {
    const std::string error = AnswerErrorText(u);
    services_.ShowEntrustHint(kHintError, stamp + "委托指令发送失败：" + error);
    if (mini && mini->IsShowing()) mini->ShowEntrustResult(0, "委托指令发送失败！" + error);
    return;
  }

  // The row's values first: the follow-ups and the grid may move the cursor.
  const double enableBalance = u.FieldByName("enable_balance")->AsFloat();
  const std::string entrustNo = std::to_string(u.FieldByName("entrust_no")->AsInteger());
  const double price = u.FieldByName("futu_entrust_price")->AsFloat();
  const std::int32_t amount = u.FieldByName("entrust_amount")->AsInteger();
  const std::string contract(u.FieldByName("contract_code")->AsText());
  const std::string bs(u.FieldByName("entrust_bs")->AsText());
  const std::string hedge(u.FieldByName("hedge_type")->AsText());
  const std::string direction(u.FieldByName("futures_direction")->AsText());

  services_.MatchReverseOpenEntrust(u);
  // Back to the first row, as the matching above works on the same unpacker and the grid insert
  // reads from its cursor.
  u.First();
  // Only the grid of the active page gets the new row; on other pages nothing is inserted.
  switch (services_.ActiveTradePage()) {
    case kTradePageOrders:
      services_.Grids().InsertEntrustRow(TTradeGrid::AdvGridEntrust, u);
      break;
    case 1:
      services_.Grids().InsertQueryEntrustRow(TTradeGrid::AdvGridQueryEntrust, u);
      break;
    default:
      break;
  }
  services_.RefreshHolds();
  // The order froze money: the fund follows.
  services_.RequestDelayedRefresh();

  IEntryPanel* panel = services_.EntryPanel();
  // A balance of zero or less leaves the panel's figure unchanged; 1234.5 shows as "1234.50".
  if (enableBalance > 0 && panel) panel->SetEnableMoney(answers::FormatNumber("%.2f", enableBalance));
  if (mini && mini->IsShowing()) mini->ShowEntrustResult(1, "委托指令已发出！委托号：" + entrustNo);

  // The number of decimals comes from the contract, so the hint shows the price as that contract
  // is quoted.
  const std::string priceText =
      answers::FormatNumber(PriceFormatOf(services_.GetPriceDecimals(platform::trimBlanks(contract))), price);
  std::string hint = stamp + "委托指令已发出！委托号：" + entrustNo + "|" + contract + "|" +
                     TBusinessToolKit::BuySellText(bs) + "(" + TBusinessToolKit::HedgeText(hedge) + ")" +
                     "|" + TBusinessToolKit::OpenCloseText(direction) + "|" + priceText + "|" +
                     std::to_string(amount) + "|";
  services_.ShowEntrustHint(kHintOk, hint);
  if (panel) panel->SetCodeTag(1);
}

// After a successful cancel the orders, the contract check and the holds are brought up to date; a
// refused cancel only shows its reason and returns.
void TProcessRecvData::WithdrawEntrustAnswer(TBizUnpacker& u, std::int32_t errorNo,
                                             const std::string& stamp) {
  if (errorNo != 0) {
    services_.ShowEntrustHint(kHintError, stamp + "委托撤单指令发送失败:" + AnswerErrorText(u));
    return;
  }
  services_.ShowEntrustHint(kHintOk, stamp + "委托撤单指令已发出！");

  // A cancel-all marks its cancels (WithDrawAllTag 1) and queries the orders
  // itself: the answer that finds the mark takes it away instead.
  auto& state = services_.FormState();
  if (state.WithDrawAllTag == 1)
    state.WithDrawAllTag = 0;
  else
    services_.QueryEntrusts();

  IEntryPanel* panel = services_.EntryPanel();
  const std::string code = panel ? platform::trimBlanks(panel->CodeText()) : std::string();
  TPluginDispatchGate* plugin = services_.PluginGate();
  // A loaded plug-in is sent the command and the host makes no contract check of its own. Without
  // one the panel's code is checked again, unless the box is empty.
  if (plugin && plugin->Loaded())
    plugin->Dispatch(nullptr, 0, PLUGIN_CMD_WITHDRAW_DONE, 0);
  else if (!code.empty())
    services_.CheckContract(code, "");
  services_.RefreshHolds();
}

}  // namespace fxdesk
