// The answers of the VIP account requests, installed into the answer
// dispatcher by the account pages: passwords (201, 1056), the bank tab (452,
// 1011, 1012, 1013), the settlement bill (1521), the booked transfers (1525,
// 1527, 1051, 1052, 1053) and the history (1505, 1507).

#include "dialogs/info/ufrmQueryBill.h"
#include "dialogs/info/ufrmQueryHisdata.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "dialogs/orders/ufrmPreService.h"
#include "mainwindow/account/uBillPage.h"
#include "tradelink/answers/uAccountAnswerRows.h"
#include "tradelink/answers/uProcessRecvDataText.h"
#include "tradelink/answers/uTransferAnswer.h"
#include "vip/link/answers/uProcessRecvData.h"
#include "vip/link/seam/IMainWindowServices.h"
#include "vip/window/account/uAccountPages.h"
#include "vip/window/account/uBankPanel.h"

namespace vip {

using fxdesk::answers::BankLine;
using fxdesk::answers::Trimmed;

namespace {

// One answer: the failure's status-line prefix, then what success does;
// always runs on failure too (after the status line), with the error number.
// A handler of its own (own) takes the whole answer instead.
struct TAnswer {
  using Done = std::function<void(TBizUnpacker& u)>;
  using Always = std::function<void(std::int32_t errorNo)>;
  using Own = std::function<void(TBizUnpacker& u, std::int32_t errorNo)>;
  // Rows may leave out always and own, so most of the table stays short. A row with own passes
  // nullptr and empty functions for the other parts, since they are not consulted once own is set.
  TAnswer(std::int32_t fn, const char* fail, Done d, Always a = {}, Own o = {})
      : functionNo(fn), failText(fail), done(std::move(d)), always(std::move(a)), own(std::move(o)) {}

  std::int32_t functionNo;
  const char* failText;  // followed by the back end's error_info
  Done done;
  Always always;
  Own own;
};

}  // namespace

// Builds a local table with one row per function number, then registers one handler per row. The
// handlers keep a raw pointer to this object, so it must outlive their use by the dispatcher.
void TAccountPages::InstallAnswers(TProcessRecvData& dispatcher) {
  // The rows capture this helper by copy, so it stays usable after the method returns.
  auto status = [this](std::uint8_t kind, std::string_view text) { services_.ShowStatusMessage(kind, text); };
  const std::vector<TAnswer> answers{
      {FN_CHANGE_PASSWORD,
       nullptr,
       {},
       {},
       [this](TBizUnpacker& u, std::int32_t e) {
         // The error text is read on failure only. The call also marks the change as answered,
         // which ChangePassword tests right after sending.
         ShowChangePassResult(e == 0, e == 0 ? std::string() : Trimmed(u, "error_info"));
       }},
      {FN_QUERY_TRANSFER_ACCOUNTS,
       "『查转帐账户』失败：",
       [this, status](TBizUnpacker& u) {
         // Decided once, before the rows are read. With the booking window open, the accounts also
         // go into its list 0 and no fund query follows; otherwise the fund query runs after the
         // last row.
         const bool toWindow = preService_ && preService_->isVisible();
         for (u.First(); !u.IsEOF(); u.Next()) {
           // The one blank row of an empty answer is no account.
           if (Trimmed(u, "bank_no").empty()) continue;
           // Reported inside the loop, so an answer holding just the blank row shows no success.
           status(kStatusInfo, "『查询转帐账户』返回成功！");
           AddTransferAccount(BankLine(u));
           if (toWindow)
             preService_->AddBank(0, Trimmed(u, "bank_no"), Trimmed(u, "bank_account"),
                                  Trimmed(u, "bank_name"));
         }
         if (!toWindow) BankQueryFund();
       },
       {}},
      {FN_REQUEST_TRANSFER,
       nullptr,
       {},
       {},
       [this](TBizUnpacker& u, std::int32_t e) {
         // Success and failure both go to the shared transfer handling; this window adds only the
         // two follow-ups, a new query of the transfer requests and a delayed refresh.
         fxdesk::answers::TransferAnswered(
             services_, u, e,
             {[this] { QueryBankTransfers(); }, [this] { services_.RequestDelayedRefresh(); }});
       }},
      {FN_QUERY_BANK_BALANCE,
       "『查银行余额』失败：",
       [this, status](TBizUnpacker&) {
         status(kStatusInfo, "『查银行余额』返回成功！");
         QueryBankTransfers();
       },
       {}},
      {FN_QUERY_TRANSFER_REQUESTS,
       "『查转帐请求』失败：",
       [this, status](TBizUnpacker& u) {
         // Without a grid or a filler the fill is skipped and the success line still shows.
         platform::ui::StringGrid* grid = hooks_.bankGrid ? hooks_.bankGrid() : nullptr;
         // A fill that stopped part way has said so: no success over it.
         if (grid && hooks_.fillGrid && !hooks_.fillGrid(*grid, u, FN_QUERY_TRANSFER_REQUESTS)) return;
         status(kStatusInfo, "『查转帐请求』返回成功！");
       },
       {}},
      {FN_CHECK_FUND_PASSWORD,
       "『资金密码校验』失败：",
       [this](TBizUnpacker&) {
         // The check panel must be hidden before the refresh: RefreshBankPage only sets the focus
         // while the panel shows and would send nothing.
         bankPanel_->ShowFundPassCheck(false);
         if (hooks_.refreshActivePage) hooks_.refreshActivePage();
       },
       {}},
      {FN_QUERY_SETTLEMENT_BILL,
       nullptr,
       {},
       {},
       [this](TBizUnpacker& u, std::int32_t e) {
         if (e != 0) {
           // The page drops what it collected and, when the post-login steps
           // wait for the bill, moves them on.
           const std::string error = Trimmed(u, "error_info");
           services_.ShowStatusMessage(kStatusError, std::string(kBillQueryFailText) + error);
           billPage_->BillQueryFailed(error);
           return;
         }
         // The bill arrives in parts. Each text is appended before QueryBill gets the next
         // position, so the page already holds the last part when it is passed "e". With "e" the
         // done text follows; with another value the loop goes on with the next answer.
         const fxdesk::answers::TBillAnswer bill = fxdesk::answers::ReadBillAnswer(u);
         AppendBillText(bill.text);
         QueryBill(bill.next);
         if (bill.next == "e") services_.ShowStatusMessage(kStatusInfo, kBillQueryDoneText);
       }},
      {FN_QUERY_APPOINTMENTS,
       "『查预约流水』失败：",
       [this](TBizUnpacker& u) {
         // preService_ is null outside the window's modal run, so an answer that comes after
         // closing is dropped.
         if (preService_ && preService_->isVisible()) preService_->FillFromAnswer(u);
       },
       {}},
      {FN_QUERY_FUTURES_BANK_ACCOUNTS,
       "『查期货银行账户』失败：",
       [this](TBizUnpacker& u) {
         // Works like the transfer accounts above, but fills list 1 and the cache of futures
         // accounts, with no status line and no fund query.
         const bool toWindow = preService_ && preService_->isVisible();
         for (u.First(); !u.IsEOF(); u.Next()) {
           if (Trimmed(u, "bank_no").empty()) continue;
           AddFuturesBankAccount(BankLine(u));
           if (toWindow)
             preService_->AddBank(1, Trimmed(u, "bank_no"), Trimmed(u, "bank_account"),
                                  Trimmed(u, "bank_name"));
         }
       },
       {}},
      {FN_REGISTER_APPOINTMENT, "", {}, [this](std::int32_t e) { PostPreServiceResult(e == 0 ? 1 : 2); }},
      {FN_APPOINT_WITHDRAWAL, "『预约取款』失败：", [status](TBizUnpacker&) { status(kStatusError, ""); },
       [this](std::int32_t e) { PostPreServiceResult(e == 0 ? 3 : 4); }},
      {FN_CANCEL_APPOINTMENT,
       "『预约作废』失败：",
       {},
       [this](std::int32_t e) { PostPreServiceResult(e == 0 ? 5 : 6); }},
      {FN_QUERY_HISTORY_ENTRUSTS,
       "『查历史委托』失败：",
       [this](TBizUnpacker& u) { FillHistory(true, u, FN_QUERY_HISTORY_ENTRUSTS); },
       {}},
      {FN_QUERY_HISTORY_BUSINESS,
       "『查历史成交』失败：",
       [this](TBizUnpacker& u) { FillHistory(false, u, FN_QUERY_HISTORY_BUSINESS); },
       {}},
  };
  for (const TAnswer& a : answers) {
    // Each handler holds its own copy of the row, because the table is gone when InstallAnswers
    // returns.
    dispatcher.SetHandler(a.functionNo, [this, a](TBizUnpacker& u, std::int32_t errorNo, const std::string&) {
      if (a.own) {
        a.own(u, errorNo);
        return;
      }
      if (errorNo != 0) {
        // A null or empty prefix keeps a failure off the status line; the row's always still
        // learns of it.
        if (a.failText && *a.failText)
          services_.ShowStatusMessage(kStatusError, a.failText + Trimmed(u, "error_info"));
      } else if (a.done) {
        a.done(u);
      }
      // Comes last, after the status line or done, and runs for errorNo 0 as well.
      if (a.always) a.always(errorNo);
    });
  }
}

// Puts a history answer into the entrust or the business grid of the open history window, as the
// flag says.
void TAccountPages::FillHistory(bool entrust, TBizUnpacker& u, std::int32_t gridFunction) {
  // Sent before the window check, so the empty text goes out even when the answer finds no window.
  services_.ShowStatusMessage(kStatusError, "");
  if (!history_ || !history_->isVisible() || !hooks_.fillGrid) return;
  hooks_.fillGrid(entrust ? *history_->AdvGridQueryHisEntrust : *history_->AdvGridQueryHisBusin, u,
                  gridFunction);
}

}  // namespace vip
