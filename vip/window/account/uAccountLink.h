#pragma once
// Twin of mainwindow/account/uAccountLink.h: own records and requests (bill 1008, 1012; no 1532/1510/1057).
// The requests the VIP account pages send, as one narrow interface: the main
// window lends its trade link through NewAccountTradeLink; tests record the
// requests. Each call sends a copy of the record (the link wipes its copy
// once packed); the caller wipes its own.

#include <functional>
#include <memory>

#include "vip/link/records/uRequestRecords.h"
#include "vip/link/records/uSessionRecord.h"

namespace vip {

class TFuturesR4Comm;

class IAccountLink {
 public:
  virtual ~IAccountLink() = default;
  virtual void QuerySettlementBill(const TRequestHeader& header) = 0;         // 1521
  virtual void ConfirmBill(const TBillConfirmRecord& record) = 0;             // 1008
  virtual void RequestTransfer(const TBankReqParam& param) = 0;               // 1011
  virtual void QueryBankBalance(const TBankReqParam& param) = 0;              // 1013
  virtual void QueryTransferAccounts(const TSessionRecord& session) = 0;      // 452
  virtual void QueryTransferRequests(const TSessionRecord& session) = 0;      // 1012
  virtual void CheckFundPassword(const TFundPasswordRecord& record) = 0;      // 1056
  virtual void ChangeTradePassword(const TChangePasswordRecord& record) = 0;  // 201
  virtual void ChangeFundPassword(const TChangePasswordRecord& record) = 0;   // 201
  virtual void QueryAppointments(const TPreServiceRecord& record) = 0;        // 1525
  virtual void RegisterAppointment(const TPreServiceRecord& record) = 0;      // 1051
  virtual void CancelAppointment(const TPreServiceRecord& record) = 0;        // 1053
  virtual void AppointWithdrawal(const TPreServiceRecord& record) = 0;        // 1052
  virtual void QueryFuturesBankAccounts(const TSessionRecord& session) = 0;   // 1527
  virtual void QueryHistoryEntrusts(const TRequestHeader& header) = 0;        // 1505
  virtual void QueryHistoryBusiness(const TRequestHeader& header) = 0;        // 1507
};

// Over the trade link the getter returns at call time (none: nothing is sent).
std::unique_ptr<IAccountLink> NewAccountTradeLink(std::function<TFuturesR4Comm*()> trade);

}  // namespace vip
