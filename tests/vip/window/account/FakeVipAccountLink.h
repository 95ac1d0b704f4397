#pragma once
// Records every request the VIP account pages send; a synchronous request
// may have its answer run before the call returns (answerNow).

#include <functional>
#include <vector>

#include "vip/window/account/uAccountLink.h"

namespace viptest {

struct FakeVipAccountLink final : vip::IAccountLink {
  using Header = vip::TRequestHeader;
  // Each vector keeps its own call order; the order between requests of different kinds is not
  // recorded.
  std::vector<Header> bills, hisEntrusts, hisBusiness;
  std::vector<vip::TBillConfirmRecord> confirms;
  std::vector<vip::TBankReqParam> transfers, balances;
  std::vector<vip::TFundPasswordRecord> fundChecks;
  // Both changes carry the same record type, so only the vector tells which password was meant.
  std::vector<vip::TChangePasswordRecord> tradePasswords, fundPasswords;
  std::vector<vip::TPreServiceRecord> appointmentQueries, bookings, cancels, withdrawals;
  // The session record passed in is dropped for these queries; only the number of calls can be
  // checked.
  int transferAccountQueries = 0;
  int transferRequestQueries = 0;
  int futuresBankQueries = 0;
  // Runs inside a synchronous request (1056, 201), as its answer would.
  std::function<void()> answerNow;

  void QuerySettlementBill(const Header& h) override { bills.push_back(h); }
  void ConfirmBill(const vip::TBillConfirmRecord& r) override { confirms.push_back(r); }
  void RequestTransfer(const vip::TBankReqParam& p) override { transfers.push_back(p); }
  void QueryBankBalance(const vip::TBankReqParam& p) override { balances.push_back(p); }
  void QueryTransferAccounts(const vip::TSessionRecord&) override { ++transferAccountQueries; }
  void QueryTransferRequests(const vip::TSessionRecord&) override { ++transferRequestQueries; }
  // The record is stored before the answer runs, so the callback already finds it at the back of
  // fundChecks.
  void CheckFundPassword(const vip::TFundPasswordRecord& r) override {
    fundChecks.push_back(r);
    Answer();
  }
  void ChangeTradePassword(const vip::TChangePasswordRecord& r) override {
    tradePasswords.push_back(r);
    Answer();
  }
  void ChangeFundPassword(const vip::TChangePasswordRecord& r) override {
    fundPasswords.push_back(r);
    Answer();
  }
  void QueryAppointments(const vip::TPreServiceRecord& r) override { appointmentQueries.push_back(r); }
  void RegisterAppointment(const vip::TPreServiceRecord& r) override { bookings.push_back(r); }
  void CancelAppointment(const vip::TPreServiceRecord& r) override { cancels.push_back(r); }
  void AppointWithdrawal(const vip::TPreServiceRecord& r) override { withdrawals.push_back(r); }
  void QueryFuturesBankAccounts(const vip::TSessionRecord&) override { ++futuresBankQueries; }
  void QueryHistoryEntrusts(const Header& h) override { hisEntrusts.push_back(h); }
  void QueryHistoryBusiness(const Header& h) override { hisBusiness.push_back(h); }

 private:
  // One callback serves one request: with it set once, two password checks in a row run it for the
  // first only.
  void Answer() {
    // The slot is emptied before the call, so a request sent from inside the callback does not run
    // it again, and a callback set there stays for the next request.
    if (auto answer = std::exchange(answerNow, nullptr)) answer();
  }
};

}  // namespace viptest
