// Order and check answers of the VIP edition: contract check (622102), price
// check (622103), order (622104), cancel (622105) and cancel-all (1059).

#include <algorithm>
#include <cmath>

#include "platform/core/TextUtil.h"
#include "tradelink/answers/uContractCheckViews.h"
#include "tradelink/answers/uProcessRecvDataText.h"
#include "vip/link/answers/uProcessRecvData.h"
#include "vip/link/records/uContractList.h"
#include "vip/toolkit/uBusinessToolKit.h"

namespace vip {

using fxdesk::answers::AsCurrency;
using fxdesk::answers::FormatNumber;
using fxdesk::answers::PutOppositePrice;
using fxdesk::answers::Trimmed;

namespace {

// Adding, finding and removing the item all compare this whole text, so they must use this one
// constant.
constexpr std::string_view kCloseTodayItem = "4 平今仓";
constexpr int kHintFailure = -1;
constexpr int kHintInfo = 0;

// The step in units of 1 / scale as the up-downs keep it ("%10.0f" of
// step * scale read back as an integer); 1 when that gives no integer.
int StepTag(double step, double scale) { return fxdesk::answers::PriceStepTag(step * scale / 1000.0); }

// Changes ASCII letters only; digits and other bytes pass through. With "F1", "sr701" becomes
// "SR701"; with "F3", "CU701" becomes "cu701". Any exchange type other than "F1" and "F4", an
// empty one included, gives lower case.
std::string CaseForExchange(std::string text, std::string_view exch) {
  const bool upper = exch == "F1" || exch == "F4";
  for (char& c : text) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Matches whole codes, not parts of them: the commas placed around the code keep "SR70" from being
// found in a list holding "SR701,".
bool Listed(std::string_view list, std::string_view code) {
  return ("," + std::string(list)).find("," + std::string(code) + ",") != std::string::npos;
}

// Accepts null, so callers can pass a window getter's result directly.
bool Shows(const IEntryDialog* w) { return w && w->IsShowing(); }

}  // namespace

// ---------------------------------------------------------------------------
// Contract check, 622102

bool TProcessRecvData::CheckAskerWaits(TCheckAsker asker) {
  // Two askers are judged by their window being on screen and two by a running flag in the main
  // form's state. The same test filters the recorded checks and picks the dialog for an answer
  // without a stamp.
  const TMainFormState& state = services_.FormState();
  switch (asker) {
    case TCheckAsker::MiniEntrust: {
      IMiniEntrust* mini = services_.MiniEntrust();
      return mini && mini->IsShowing();
    }
    case TCheckAsker::ModiPrice:
      return Shows(services_.ModiPriceWindow());
    case TCheckAsker::ReverseOpen:
      return state.FReverseOpenRunning;
    case TCheckAsker::LockHold:
      return state.FLockRunning;
    default:
      return true;
  }
}

// A stamped answer for which no waiting asker is recorded goes on to the search below, just like
// one without a stamp.
TCheckAsker TProcessRecvData::ContractCheckAsker(const std::string& stamp, std::string_view contract) {
  // An asynchronous answer belongs to the open check of its contract; a
  // synchronous one (no stamp) to the dialog whose handler waits for it.
  if (!stamp.empty())
    if (const auto asker = services_.FormState().FContractChecks.Answered(
            contract, [this](TCheckAsker a) { return CheckAskerWaits(a); }))
      return *asker;
  // The order is the priority when several wait at once: with both the mini window and the amend
  // dialog showing, the mini window gets the answer.
  for (const TCheckAsker asker :
       {TCheckAsker::MiniEntrust, TCheckAsker::ModiPrice, TCheckAsker::ReverseOpen, TCheckAsker::LockHold})
    if (CheckAskerWaits(asker)) return asker;
  return TCheckAsker::MainEntry;
}

// The asker is settled once and decides where everything goes, errors included. Each window is
// still fetched and tested again before use, because an asker from the list may have no window
// behind it.
void TProcessRecvData::CheckContractAnswer(TBizUnpacker& u, std::int32_t errorNo, const std::string& stamp) {
  const TCheckAsker asker = ContractCheckAsker(stamp, Trimmed(u, "contract_code"));
  if (asker == TCheckAsker::MiniEntrust) {
    // The mini window shows its own result, nothing in the main window.
    if (IMiniEntrust* mini = services_.MiniEntrust(); mini && mini->IsShowing())
      mini->ApplyContractCheck(errorNo == 0, u);
    // Success and failure have both been passed on through the flag, so the main window's status
    // line stays as it is.
    return;
  }
  if (errorNo != 0) {
    Failure("『检查合约代码』失败：", u);
    // The amend dialog waits for the check: it goes on without limits.
    if (IEntryDialog* modi = services_.ModiPriceWindow(); asker == TCheckAsker::ModiPrice && Shows(modi))
      modi->ContractCheckFailed();
    // After an error the other askers get only the status text; their prices and limits are not
    // changed.
    return;
  }
  const double step = u.FieldByName("futu_price_step")->AsFloat();
  switch (asker) {
    case TCheckAsker::ModiPrice:
      if (IEntryDialog* modi = services_.ModiPriceWindow(); Shows(modi))
        modi->SetLimits(AsCurrency(u.FieldByName("uplimited_price")->AsFloat()),
                        AsCurrency(u.FieldByName("downlimited_price")->AsFloat()));
      return;
    case TCheckAsker::ReverseOpen:
      services_.ShowStatusMessage(kStatusError, "");
      // The reverse-open order is shown in the hold-done window. If that is not there, the answer
      // does no more than clear the status line.
      if (IEntryDialog* done = services_.HoldDoneWindow()) {
        PutOppositePrice(*done, u.FieldByName("sale_low_price")->AsFloat(),
                         u.FieldByName("buy_high_price")->AsFloat());
        done->SetLimits(u.FieldByName("uplimited_price")->AsFloat(),
                        u.FieldByName("downlimited_price")->AsFloat());
      }
      return;
    case TCheckAsker::LockHold:
      services_.ShowStatusMessage(kStatusError, "");
      if (IEntryDialog* lock = services_.LockHoldWindow()) {
        PutOppositePrice(*lock, u.FieldByName("sale_low_price")->AsFloat(),
                         u.FieldByName("buy_high_price")->AsFloat());
        // This dialog counts the step in hundredths, so a step of 0.2 becomes 20. The entry panels
        // count in thousandths and get 200 for the same step.
        lock->SetPriceStepTag(StepTag(step, 100));
        lock->SetLimits(u.FieldByName("uplimited_price")->AsFloat(),
                        u.FieldByName("downlimited_price")->AsFloat());
        // The dialog keeps the exchange type; its hedge box follows it (cleared
        // and disabled for "F4").
        lock->SetExchangeHint(Trimmed(u, "futu_exch_type"));
      }
      return;
    default:
      services_.ShowStatusMessage(kStatusError, "");
      ContractCheckIntoEntry(u, step);
      return;
  }
}

// Serves the main entry and the mini window alike. The part that depends on the typed code is
// skipped when the code box is blank; the price step, the format and the contract figures are set
// in either case.
void ApplyContractCheckToEntry(IMainWindowServices& services, IEntryPanel& panel, TBizUnpacker& u) {
  const std::string exch = Trimmed(u, "futu_exch_type");
  panel.SetCodeHint(exch);
  const std::string typed = panel.CodeText();
  if (!platform::trimBlanks(typed).empty()) {
    panel.SetCodeText(CaseForExchange(typed, exch));
    // Read back from the panel, so the subscription below uses the code in its corrected case.
    const std::string code = platform::trimBlanks(panel.CodeText());
    // Quotes are subscribed only in price mode 1, and the new code is added to those already
    // subscribed so that they are kept.
    if (panel.PriceMode() == 1) {
      const std::string subscribed = services.SubscribedCodes();
      if (!Listed(subscribed, code)) services.SubscribeVisibleQuotes(subscribed + "," + code);
    }
    panel.FillTradingCodeCombo(exch);
    const auto items = panel.OpenCloseItems();
    const bool hasCloseToday = std::find(items.begin(), items.end(), kCloseTodayItem) != items.end();
    // Only "F3" offers the close-today item. It is added at most once and taken away again when
    // the code changes to another exchange.
    if (exch == "F3") {
      if (!hasCloseToday) panel.AddOpenCloseItem(kCloseTodayItem);
    } else if (hasCloseToday) {
      // The selection moves to the first item before the selected one is removed, so it never
      // rests on an item that is gone.
      if (panel.OpenCloseText() == kCloseTodayItem) panel.SetOpenCloseIndex(0);
      panel.RemoveOpenCloseItem(kCloseTodayItem);
    }
    panel.SetHedgeEnabled(exch != "F4");
  }

  // In thousandths: a step of 0.2 gives 200. The price format is derived from the same tag, so the
  // step and the decimals shown agree.
  const int tag = StepTag(u.FieldByName("futu_price_step")->AsFloat(), 1000);
  panel.SetPriceStepTag(tag);
  panel.SetPriceFormat(GetPriceFormatByStep(tag));
  panel.ShowContractInfo(&u);
  // The check is answered: leaving the code box sends no new one.
  panel.SetCodeTag(0);
}

void TProcessRecvData::ContractCheckIntoEntry(TBizUnpacker& u, double) {
  IEntryPanel* panel = services_.EntryPanel();
  if (!panel) return;
  const std::string typed = panel->CodeText();
  // Uses the code as typed, before its case is corrected below, and switches the depth display
  // only when it is shown and holds a different contract.
  if (services_.PricePanelShown() && services_.DepthFrameContract() != typed) services_.SetLevelCode(typed);
  ApplyContractCheckToEntry(services_, *panel, u);

  TMainFormState& state = services_.FormState();
  // A one-time request: clearing the flag keeps later checks from overwriting a price the user has
  // entered. The price is put in after the step and format of the new contract are set.
  if (state.FPriceFromHold) {
    state.FPriceFromHold = false;
    PutOppositePrice(*panel, u.FieldByName("sale_low_price")->AsFloat(),
                     u.FieldByName("buy_high_price")->AsFloat());
  }
}

// ---------------------------------------------------------------------------
// Price check, 622103

void TProcessRecvData::CheckEntrustPriceAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  // An error appears in one place, the mini window if it shows and otherwise the main status line.
  // On success the amount goes to both entries.
  IMiniEntrust* mini = services_.MiniEntrust();
  const bool miniShows = mini && mini->IsShowing();
  if (errorNo != 0) {
    if (miniShows)
      mini->ShowStatusMessage(kStatusError, Trimmed(u, "error_info"));
    else
      Failure("『检查委托价格』失败：", u);
    return;
  }
  // The format pads to ten characters and the trim removes the padding, so 12 is shown as "12".
  const std::string amount =
      platform::trimBlanks(FormatNumber("%10.0f", u.FieldByName("enable_amount")->AsFloat()));
  services_.ShowStatusMessage(kStatusInfo, "『检查委托价格』返回成功");
  if (miniShows) mini->SetEnableAmount(amount);
  if (IEntryPanel* panel = services_.EntryPanel()) panel->SetEnableAmount(amount);
}

// ---------------------------------------------------------------------------
// Order, 622104

void TProcessRecvData::SendEntrustAnswer(TBizUnpacker& u, std::int32_t errorNo, const std::string& stamp) {
  services_.ShowStatusMessage(kStatusError, "");
  IMiniEntrust* mini = services_.MiniEntrust();
  const bool miniShows = mini && mini->IsShowing();
  if (errorNo != 0) {
    // A refused order stops here: no grid row is added, and the balance and the open/close choice
    // stay unchanged.
    const std::string error = Trimmed(u, "error_info");
    services_.ShowEntrustHint(kHintFailure, stamp + "委托指令发送失败：" + error);
    if (miniShows) mini->ShowEntrustResult(0, "委托指令发送失败！" + error);
    return;
  }

  // The row's values first: the follow-ups and the grid may move the cursor.
  const double enableBalance = u.FieldByName("enable_balance")->AsFloat();
  const std::string entrustNo = std::to_string(u.FieldByName("entrust_no")->AsInteger());
  const std::string contract = Trimmed(u, "contract_code");
  const std::string bs = Trimmed(u, "entrust_bs");
  const std::string hedge = Trimmed(u, "hedge_type");
  const std::string account = Trimmed(u, "futures_account");
  const std::string direction = Trimmed(u, "futures_direction");
  const double price = u.FieldByName("futu_entrust_price")->AsFloat();
  const double amount = u.FieldByName("entrust_amount")->AsFloat();

  services_.MatchReverseOpenEntrust(u);
  // The reverse-open matching may have moved the cursor, and the grid insert below needs the first
  // row.
  u.First();
  // Just the page on screen gets the new row; on any other page the order is not inserted.
  switch (services_.ActiveTradePage()) {
    case kTradePageEntrust:
      services_.Grids().InsertEntrustRow(TTradeGrid::AdvGridEntrust, u);
      break;
    case kTradePageQueryEntrust:
      services_.Grids().InsertQueryEntrustRow(TTradeGrid::AdvGridQueryEntrust, u);
      break;
    default:
      break;
  }

  IEntryPanel* panel = services_.EntryPanel();
  // A balance of zero or less leaves the shown figure alone.
  if (enableBalance > 0 && panel)
    panel->SetEnableMoney(platform::trimBlanks(FormatNumber("%10.2f", enableBalance)));
  if (miniShows) mini->ShowEntrustResult(1, "委托指令已发出！委托号：" + entrustNo);

  // The decimals come from the contract's entry in the contract list, not from this answer.
  const std::string priceText =
      platform::trimBlanks(FormatPrice(GetPriceFormat(services_.Lists().FContractList, contract), price));
  // The parts stand in a fixed order with a bar after each: entrust number, contract, side with
  // hedge type and account in brackets, open/close, price and amount.
  services_.ShowEntrustHint(kHintInfo, stamp + "委托指令已发出！委托号：" + entrustNo + "|" + contract + "|" +
                                           platform::trimBlanks(TBusinessToolKit::BuySellText(bs)) + "(" +
                                           TBusinessToolKit::HedgeText(hedge) + "," + account + ")" + "|" +
                                           platform::trimBlanks(TBusinessToolKit::OpenCloseText(direction)) +
                                           "|" + priceText + "|" +
                                           platform::trimBlanks(FormatNumber("%.0f", amount)) + "|");

  if (!panel || !panel->QuickEntrustChecked()) return;
  // One-click mode keeps the open/close of the order that went out.
  if (direction == "1") {
    // Directions "1" and "2" stand at fixed places in the box, 0 and 1. Direction "4" is searched
    // by its text, and any other value leaves the selection alone.
    panel->SetOpenCloseIndex(0);
  } else if (direction == "2") {
    panel->SetOpenCloseIndex(1);
  } else if (direction == "4") {
    auto items = panel->OpenCloseItems();
    if (std::find(items.begin(), items.end(), kCloseTodayItem) == items.end()) {
      panel->AddOpenCloseItem(kCloseTodayItem);
      // The list was copied before the item was added, so it has to be read again for the search
      // to find the item.
      items = panel->OpenCloseItems();
    }
    panel->SetOpenCloseIndex(
        static_cast<int>(std::find(items.begin(), items.end(), kCloseTodayItem) - items.begin()));
  }
}

// ---------------------------------------------------------------------------
// Cancel, 622105, and cancel-all, 1059

void TProcessRecvData::WithdrawEntrustAnswer(TBizUnpacker& u, std::int32_t errorNo,
                                             const std::string& stamp) {
  if (errorNo != 0) {
    services_.ShowEntrustHint(kHintFailure, stamp + "委托撤单指令发送失败:" + Trimmed(u, "error_info"));
    return;
  }
  services_.ShowEntrustHint(kHintInfo, stamp + "委托撤单指令已发出！");
  TMainFormState& state = services_.FormState();
  // The tag covers one answer: it is reset here, so the next cancel answer queries the orders
  // again.
  if (state.FWithDrawAllTag == 1)
    state.FWithDrawAllTag = 0;  // the cancel-all queries the orders itself
  else
    services_.QueryEntrusts(kFirstEntrustsPage);
  if (IEntryPanel* panel = services_.EntryPanel()) {
    const std::string code = panel->CodeText();
    // Checking the contract again fetches fresh figures for the entry after the cancel. An empty
    // code box sends nothing.
    if (!code.empty()) services_.CheckContract(code, TCheckAsker::MainEntry);
  }
}

void TProcessRecvData::WithdrawAllAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0)
    Failure("『撤所有可撤委托』失败：", u);
  else
    services_.ShowStatusMessage(kStatusInfo, "『撤所有可撤委托』返回成功!");
  // Sent after a failure too, so the orders are read again whatever the cancel-all achieved.
  services_.QueryEntrusts(kFirstEntrustsPage);
}

}  // namespace vip
