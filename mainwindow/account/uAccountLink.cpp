/*
 * Passes each account request on, unchanged, to the trade link that is current at the moment of
 * the call. The adapter holds a callable rather than a link pointer and runs it anew for each
 * request, so a link that is replaced or gone is noticed on the next call. When the callable gives
 * null the request is dropped and the caller is not told, since these methods return nothing.
 */
#include "mainwindow/account/uAccountLink.h"

#include <functional>
#include <utility>

#include "tradelink/links/uFuturesR4Comm.h"

namespace fxdesk {

namespace {

class TAccountTradeLink final : public IAccountLink {
 public:
  explicit TAccountTradeLink(std::function<TFuturesR4Comm*()> trade) : trade_(std::move(trade)) {}
  void QuerySettlementBill(const TRequestHeader& h) override {
    if (auto* t = trade_()) t->QuerySettlementBill(h);
  }
  void ConfirmBill(const TBillConfirmRecord& r) override {
    if (auto* t = trade_()) t->ConfirmBill(r);
  }
  void GetCfmmcKey(const TSessionRecord& s) override {
    if (auto* t = trade_()) t->GetCfmmcKey(s);
  }
  void QueryContractMargins(const TRequestHeader& h) override {
    if (auto* t = trade_()) t->QueryContractMargins(h);
  }
  void RequestTransfer(const TBankReqParam& p) override {
    if (auto* t = trade_()) t->RequestTransfer(p);
  }
  void QueryBankBalance(const TBankReqParam& p) override {
    if (auto* t = trade_()) t->QueryBankBalance(p);
  }
  void CheckFundPassword(const TFundPasswordRecord& r) override {
    if (auto* t = trade_()) t->CheckFundPassword(r);
  }
  // The session pointer goes through as it came; nothing here keeps it or checks it for null.
  void ChangeTradePassword(const TChangePasswordRecord& r, TSessionRecord* s) override {
    if (auto* t = trade_()) t->ChangeTradePassword(r, s);
  }
  void ChangeFundPassword(const TChangePasswordRecord& r) override {
    if (auto* t = trade_()) t->ChangeFundPassword(r);
  }
  void SetIdentityInfo(const TIdentityInfoRecord& r) override {
    if (auto* t = trade_()) t->SetIdentityInfo(r);
  }
  void QueryAppointments(const TPreServiceRecord& r) override {
    if (auto* t = trade_()) t->QueryAppointments(r);
  }
  void RegisterAppointment(const TPreServiceRecord& r) override {
    if (auto* t = trade_()) t->RegisterAppointment(r);
  }
  void CancelAppointment(const TPreServiceRecord& r) override {
    if (auto* t = trade_()) t->CancelAppointment(r);
  }
  void AppointWithdrawal(const TPreServiceRecord& r) override {
    if (auto* t = trade_()) t->AppointWithdrawal(r);
  }
  void QueryFuturesBankAccounts(const TSessionRecord& s) override {
    if (auto* t = trade_()) t->QueryFuturesBankAccounts(s);
  }
  void QueryTransferAccounts(const TSessionRecord& s) override {
    if (auto* t = trade_()) t->QueryTransferAccounts(s);
  }
  void QueryHistoryEntrusts(const TRequestHeader& h) override {
    if (auto* t = trade_()) t->QueryHistoryEntrusts(h);
  }
  void QueryHistoryBusiness(const TRequestHeader& h) override {
    if (auto* t = trade_()) t->QueryHistoryBusiness(h);
  }

 private:
  // Must hold a target: calling an empty std::function throws std::bad_function_call before the
  // null test on the link is reached.
  std::function<TFuturesR4Comm*()> trade_;
};

}  // namespace

// The adapter takes over the callable, so whatever that captures by reference or pointer must
// outlive the returned link.
std::unique_ptr<IAccountLink> NewAccountTradeLink(std::function<TFuturesR4Comm*()> trade) {
  return std::make_unique<TAccountTradeLink>(std::move(trade));
}

}  // namespace fxdesk
