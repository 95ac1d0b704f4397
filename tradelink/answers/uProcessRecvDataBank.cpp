// Bank and appointment answers: bank accounts of both sides (452, 1527), bank
// balance (1013), transfer (1011), transfer list (1012), guaranteed funds
// (1534) and the booked withdrawals (1525, 1051, 1052, 1053).

#include "platform/core/FixedConstants.h"
#include "platform/core/TextUtil.h"
#include "tradelink/answers/uAccountAnswerRows.h"
#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/answers/uProcessRecvDataText.h"
#include "tradelink/answers/uTransferAnswer.h"

namespace fxdesk {

using answers::Trimmed;

using answers::BankLine;

// The loop starts at the row the unpacker stands on and does not call First(). The success text is
// set per account found, so an answer with only the blank row reports none.
void TProcessRecvData::TransferAccountsAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『查转帐账户』失败：", u);
    return;
  }
  auto* window = services_.PreServiceWindow();
  bool toWindow = false;
  for (; !u.IsEOF(); u.Next()) {
    // The one blank row of an empty answer is no account.
    if (Trimmed(u, "bank_no").empty()) continue;
    Status(kStatusInfo, "『查询转帐账户』返回成功！");
    services_.AddTransferAccount(BankLine(u));
    if (window && window->IsShowing()) {
      window->AddBank(0, Trimmed(u, "bank_no"), Trimmed(u, "bank_account"), Trimmed(u, "bank_name"));
      toWindow = true;
    }
  }
  // The fund query follows unless at least one account went into the showing window. Two accounts
  // with the window closed give two AddTransferAccount calls and then one BankQueryFund; one
  // account with the window showing gives no BankQueryFund.
  if (!toWindow) services_.BankQueryFund();
}

void TProcessRecvData::FuturesBankAccountsAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『查期货银行账户』失败：", u);
    return;
  }
  auto* window = services_.PreServiceWindow();
  // Without a showing window the whole answer is dropped, including the AddFuturesBankAccount
  // calls. The 1 passed to AddBank below marks this side, where TransferAccountsAnswer passes 0.
  if (!window || !window->IsShowing()) return;
  for (; !u.IsEOF(); u.Next()) {
    if (Trimmed(u, "bank_no").empty()) continue;
    services_.AddFuturesBankAccount(BankLine(u));
    window->AddBank(1, Trimmed(u, "bank_no"), Trimmed(u, "bank_account"), Trimmed(u, "bank_name"));
  }
}

void TProcessRecvData::BankBalanceAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『查银行余额』失败：", u);
    return;
  }
  // No figure is read from the answer here; success is reported and the transfer list is asked for
  // next.
  Status(kStatusInfo, "『查银行余额』返回成功！");
  services_.QueryBankTransfers();
}

void TProcessRecvData::RequestTransferAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  // TransferAnswered decides what the outcome means and gets the two follow-up actions as lambdas.
  // They capture this, so they must not be kept beyond the life of this object.
  answers::TransferAnswered(
      services_, u, errorNo,
      {[this] { services_.QueryBankTransfers(); }, [this] { services_.RequestDelayedRefresh(); }});
}

void TProcessRecvData::TransferRequestsAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『查转帐请求』失败：", u);
    return;
  }
  services_.Grids().FillGridByFunction(TTradeGrid::AdvGridBankReq, u, FN_QUERY_TRANSFER_REQUESTS);
  Status(kStatusInfo, "『查转帐请求』返回成功！");
}

void TProcessRecvData::GuaranteedFundsAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『查保底资金』失败：", u);
    return;
  }
  // Stored before the fund query goes out, so that the new limit is in place when that query's
  // answer arrives.
  services_.Operator().BkLowerLimitOut = Trimmed(u, "bk_lower_limit_out");
  services_.QueryFund();
}

void TProcessRecvData::AppointmentsAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『查预约流水』失败：", u);
    return;
  }
  // The grid is filled only while its window shows, whereas a failure is reported in either case.
  if (auto* window = services_.PreServiceWindow(); window && window->IsShowing())
    services_.Grids().FillGridByFunction(TTradeGrid::AdvGridPreService, u, FN_QUERY_APPOINTMENTS);
}

namespace {

// The result tells the window both action and outcome: 1 and 2 for registering, 3 and 4 for
// booking a withdrawal, 5 and 6 for cancelling one, odd for success and even for failure. With no
// window the result is dropped; a window that exists but is hidden still gets it.
void PostPreService(IMainWindowServices& services, platform::LParam result) {
  if (auto* window = services.PreServiceWindow())
    services.PostToWindow(window->Handle(), WM_PRESERVICE_RESULT, kFixedTagValue, result);
}

}  // namespace

// A failure is told only by the 2; unlike the two handlers below, this one puts no error text on
// the status line.
void TProcessRecvData::RegisterAppointmentAnswer(TBizUnpacker&, std::int32_t errorNo) {
  PostPreService(services_, errorNo == 0 ? 1 : 2);
}

void TProcessRecvData::AppointWithdrawalAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo == 0) {
    Status(kStatusError, "");
    PostPreService(services_, 3);
    return;
  }
  PostPreService(services_, 4);
  Failure("『预约取款』失败：", u);
}

void TProcessRecvData::CancelAppointmentAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo == 0) {
    PostPreService(services_, 5);
    return;
  }
  PostPreService(services_, 6);
  Failure("『预约作废』失败：", u);
}

}  // namespace fxdesk
