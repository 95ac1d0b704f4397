/*
 * Passes the requests of the account pages on to the trade link. Each override asks a getter for
 * the current link and calls the link's method of the same name; without a link the call simply
 * returns. The factory hands the adapter out behind its interface, so callers depend on neither
 * the class nor the link.
 */
#include "vip/window/account/uAccountLink.h"

#include <utility>

#include "vip/link/links/uFuturesR4Comm.h"

namespace vip {

namespace {

// Each request hands the link a copy: the senders take their record by value.
#define VIP_ACCOUNT_REQUEST(Method, Record)         \
  void Method(const Record& r) override {           \
    if (TFuturesR4Comm* t = trade_()) t->Method(r); \
  }

class TAccountTradeLink final : public IAccountLink {
 public:
  explicit TAccountTradeLink(std::function<TFuturesR4Comm*()> trade) : trade_(std::move(trade)) {}
  // Each row needs the same method name in IAccountLink and TFuturesR4Comm. A request added to the
  // interface needs a row too, or the class stays abstract and cannot be created.
  VIP_ACCOUNT_REQUEST(QuerySettlementBill, TRequestHeader)
  VIP_ACCOUNT_REQUEST(ConfirmBill, TBillConfirmRecord)
  VIP_ACCOUNT_REQUEST(RequestTransfer, TBankReqParam)
  VIP_ACCOUNT_REQUEST(QueryBankBalance, TBankReqParam)
  VIP_ACCOUNT_REQUEST(QueryTransferAccounts, TSessionRecord)
  VIP_ACCOUNT_REQUEST(QueryTransferRequests, TSessionRecord)
  VIP_ACCOUNT_REQUEST(CheckFundPassword, TFundPasswordRecord)
  VIP_ACCOUNT_REQUEST(ChangeTradePassword, TChangePasswordRecord)
  VIP_ACCOUNT_REQUEST(ChangeFundPassword, TChangePasswordRecord)
  VIP_ACCOUNT_REQUEST(QueryAppointments, TPreServiceRecord)
  VIP_ACCOUNT_REQUEST(RegisterAppointment, TPreServiceRecord)
  VIP_ACCOUNT_REQUEST(CancelAppointment, TPreServiceRecord)
  VIP_ACCOUNT_REQUEST(AppointWithdrawal, TPreServiceRecord)
  VIP_ACCOUNT_REQUEST(QueryFuturesBankAccounts, TSessionRecord)
  VIP_ACCOUNT_REQUEST(QueryHistoryEntrusts, TRequestHeader)
  VIP_ACCOUNT_REQUEST(QueryHistoryBusiness, TRequestHeader)

 private:
  // Must hold a callable getter, since calling an empty std::function throws; the getter itself
  // may return null.
  std::function<TFuturesR4Comm*()> trade_;
};

#undef VIP_ACCOUNT_REQUEST

}  // namespace

std::unique_ptr<IAccountLink> NewAccountTradeLink(std::function<TFuturesR4Comm*()> trade) {
  return std::make_unique<TAccountTradeLink>(std::move(trade));
}

}  // namespace vip
