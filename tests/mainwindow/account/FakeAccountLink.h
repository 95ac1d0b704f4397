/*
 * Stands in for the account link in tests and sends nothing. Each request is either appended as a
 * copy to a list of its own kind or merely counted, so a test can check what a page asked for and
 * in which order within one kind. No call produces an answer, so a test has to deliver any reply
 * to the page itself. The lists only grow, and a test that wants a fresh start clears them.
 */
#pragma once
// Records every request the account pages send.

#include <string>
#include <vector>

#include "mainwindow/account/uAccountLink.h"

namespace fxdesk {

struct FakeAccountLink final : IAccountLink {
  // These four queries share one record type, so separate lists are what tells them apart.
  std::vector<TRequestHeader> bills, margins, hisEntrusts, hisBusiness;
  std::vector<TBillConfirmRecord> confirms;
  std::vector<TBankReqParam> transfers, balances;
  std::vector<TFundPasswordRecord> fundChecks;
  std::vector<TChangePasswordRecord> tradePasswords, fundPasswords;
  std::vector<TIdentityInfoRecord> identities;
  std::vector<TPreServiceRecord> appointmentQueries, bookings, cancels, withdrawals;
  // Requests that carry only the session are counted, and the record itself is dropped.
  int cfmmcKeys = 0;
  int futuresBankQueries = 0;
  int transferAccountQueries = 0;

  void QuerySettlementBill(const TRequestHeader& h) override { bills.push_back(h); }
  void ConfirmBill(const TBillConfirmRecord& r) override { confirms.push_back(r); }
  void GetCfmmcKey(const TSessionRecord&) override { ++cfmmcKeys; }
  void QueryContractMargins(const TRequestHeader& h) override { margins.push_back(h); }
  void RequestTransfer(const TBankReqParam& p) override { transfers.push_back(p); }
  void QueryBankBalance(const TBankReqParam& p) override { balances.push_back(p); }
  void CheckFundPassword(const TFundPasswordRecord& r) override { fundChecks.push_back(r); }
  // The session pointer is ignored, so the session a page passes in stays unchanged here.
  void ChangeTradePassword(const TChangePasswordRecord& r, TSessionRecord*) override {
    tradePasswords.push_back(r);
  }
  void ChangeFundPassword(const TChangePasswordRecord& r) override { fundPasswords.push_back(r); }
  void SetIdentityInfo(const TIdentityInfoRecord& r) override { identities.push_back(r); }
  void QueryAppointments(const TPreServiceRecord& r) override { appointmentQueries.push_back(r); }
  void RegisterAppointment(const TPreServiceRecord& r) override { bookings.push_back(r); }
  void CancelAppointment(const TPreServiceRecord& r) override { cancels.push_back(r); }
  void AppointWithdrawal(const TPreServiceRecord& r) override { withdrawals.push_back(r); }
  void QueryFuturesBankAccounts(const TSessionRecord&) override { ++futuresBankQueries; }
  void QueryTransferAccounts(const TSessionRecord&) override { ++transferAccountQueries; }
  void QueryHistoryEntrusts(const TRequestHeader& h) override { hisEntrusts.push_back(h); }
  void QueryHistoryBusiness(const TRequestHeader& h) override { hisBusiness.push_back(h); }
};

}  // namespace fxdesk
