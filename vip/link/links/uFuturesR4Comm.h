#pragma once
// The VIP edition's back-end link object TFuturesR4Comm over the shared link
// core (tradelink/links/uLinkCore.h): its two link configurations, the push
// link's requests, what its SDK callbacks do with what they receive, and the
// request senders of the trade link.
//
// Links: the trade link logs in under the bare fund account, the push link
// under account + "_H_" + network-card address + "_" + main thread id, a
// name that every push-link request and heart-beat answer repeat. Each link
// connects with one attempt of 1000 ms; the main window's reconnect timer
// tries again. The main window owns two objects: FTradeComm (only its trade
// half is used) and FPushComm (only its push half).
//
// Callbacks (SDK threads): return codes -1 and 1 put their text on the status
// line and drop the packet; pushed quotes (issue 16) go to the market-price
// queue as 308-byte records, pushed order and fill reports (issue 17) to the
// real-back queue as 248-byte records (kinds 2 and 3), system messages (issue
// 19) to the main window's message list; the push link's heart-beat is
// answered on the push connection; acknowledgements of subscriptions are
// dropped; every other message goes to the trade-answer queue. Link events
// and texts reach the main window through posted tasks, in arrival order.
//
// Senders (main thread): each packs its own copy of the caller's record with
// its builder, sends it on the trade link and wipes the copy. Synchronous
// senders wait up to 5000 ms, read the answer in format 1 and dispatch it on
// the calling thread; the return codes -1 and 1 get the reaction of the
// sender's group (vip/link/requests/uRequestCatalogue.h), and a sender of
// group S posts WM_NEXT_STEP on every path.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tradelink/links/IAnswerDispatcher.h"
#include "tradelink/links/uLinkCore.h"
#include "tradelink/links/uOrderSent.h"
#include "tradelink/links/uProxyInfo.h"
#include "vip/link/records/uEntrustRecord.h"
#include "vip/link/records/uRequestRecords.h"
#include "vip/link/records/uSessionRecord.h"
#include "vip/link/requests/uRCTradeProc.h"
#include "vip/link/requests/uRequestCatalogue.h"
#include "vip/link/seam/IMainWindowServices.h"

namespace vip {

using fxdesk::TProxyInfo;

// Wait of the one connect attempt of a link.
inline constexpr int kConnectWaitMs = 1000;

// The text of a log-in refused before anything is sent: the fund account
// cannot be sent as the number every request carries.
inline constexpr std::string_view kAccountNotNumberText = "资金帐号不是有效的数字帐号，无法登录！";

class TFuturesR4Comm : public fxdesk::TLinkCore, private fxdesk::ILinkEvents {
 public:
  // services: the main window (may be null in tests of the link alone).
  explicit TFuturesR4Comm(IMainWindowServices* services = nullptr);
  ~TFuturesR4Comm() override;

  IMainWindowServices* Services() const { return services_; }
  // Where synchronous answers go (TProcessRecvData); without one they are
  // received and dropped.
  void SetAnswerDispatcher(fxdesk::IAnswerDispatcher* dispatcher) { dispatcher_ = dispatcher; }

  // ---- the links (the halves themselves are the link core's)
  // The trade link's settings; its login name is the operator block's fund
  // account as it stands.
  void ConfigTradeConnection(const TROperator& op, const TProxyInfo& proxy);
  // Builds the push login name, stores it in op and writes the push link's
  // settings.
  void ConfigPushConnection(TROperator& op, const TProxyInfo& proxy);

  // ---- push-link requests (asynchronous; the acknowledgements are dropped)
  // An empty list sends nothing.
  void SubscribeQuotes(const std::vector<std::string>& contractCodes);
  void CancelSubscription(std::int32_t cancelType, std::int32_t issueType);
  // An empty account sends nothing; "0" is an account.
  void SubscribeEntrustReports(std::string_view fundAccount, std::string_view branchNo);
  void SubscribeSystemMessages(std::string_view fundAccount, std::string_view branchNo);
  // An empty list sends nothing. The answer comes back on the push link.
  void QueryQuoteSnapshot(const std::vector<std::string>& contractCodes);

  // ---- trade-link senders
  // 200. A fund account that is not a 32-bit number is refused before
  // anything is sent, with kAccountNotNumberText as the log-in's failure.
  void VerifyClient(TSessionRecord session);
  void QueryTradeAccounts(TSessionRecord session);
  void QueryContractMargins(TRequestHeader header);
  void GetCfmmcKey(TSessionRecord session);
  void GetExchangeTime(TSessionRecord session);
  void QuerySystemMessages(TRequestHeader header);
  void QuerySettlementBill(TRequestHeader header);
  void ConfirmBill(TBillConfirmRecord record);
  void QueryEntrusts(TRequestHeader header);
  void QueryBusiness(TRequestHeader header);
  void QueryFund(TRequestHeader header);
  void QueryHold(TRequestHeader header);
  void QueryCurrents(TRequestHeader header);
  // True when the check went out (its answer will come).
  bool CheckContract(TEntrustRecord record);
  void CheckContractSync(TEntrustRecord record);
  void CheckEntrustPrice(TEntrustRecord record);
  void WithdrawEntrust(TEntrustRecord record);
  void WithdrawAllEntrusts(TEntrustRecord record);
  // What became of the order: on its way, refused by its builder, or not
  // sent because the trade link is down.
  fxdesk::TOrderSent SendEntrust(TEntrustRecord record);
  void ChangeTradePassword(TChangePasswordRecord record);
  void ChangeFundPassword(TChangePasswordRecord record);
  void CheckFundPassword(TFundPasswordRecord record);
  void QueryTransferAccounts(TSessionRecord session);
  // 1012 with the 452 body.
  void QueryTransferRequests(TSessionRecord session);
  void RequestTransfer(TBankReqParam param);
  void QueryBankBalance(TBankReqParam param);
  void QueryIdentityInfo(TSessionRecord session);
  // 1060 with the operator block's values and the system's: client type
  // 'V', direction 'I' and "VIP Login" at log-in, 'O' and "VIP Logout" at
  // log-out.
  void SendClientInfo(char clientType, char direction, std::string_view remark);
  void SetIdentityInfo(TIdentityInfoRecord record);
  void QueryDictionary(TDictQueryRecord record);
  void QueryAppointments(TPreServiceRecord record);
  void QueryFuturesBankAccounts(TSessionRecord session);
  void RegisterAppointment(TPreServiceRecord record);
  void CancelAppointment(TPreServiceRecord record);
  void AppointWithdrawal(TPreServiceRecord record);
  void QueryHistoryEntrusts(TRequestHeader header);
  void QueryHistoryBusiness(TRequestHeader header);

 private:
  // One sender of the catalogue with its body builder: the family algorithm.
  // What became of the request on the link.
  TSendResult RunSender(std::string_view method, const TBodyBuilder& build);
  // A sender of a record and the check field: its own copy of the record is
  // packed, sent and wiped.
  template <typename Record>
  TSendResult RunRecordSender(std::string_view method, Record& record,
                              void (*pack)(TBizPacker&, const Record&, std::string_view));

  // What the callbacks report (SDK threads).
  void LinkReady(TLinkSide side) override;
  void LinkClosed(TLinkSide side) override;
  void LinkMessage(TLinkSide side, r4sdk::IESBMessage& message) override;
  void RoutePushData(std::int32_t issueType, std::string_view body);

  std::string CheckField() const;
  void Fail(TFailGroup group, std::string_view text);
  // An answer that could not be read or handled: the application log and the
  // status line.
  void AnswerFailed(std::int32_t functionNo, std::string_view what);
  void PostNextStep();

  IMainWindowServices* services_;
  fxdesk::IAnswerDispatcher* dispatcher_ = nullptr;
};

// What 1060 reports for the operator block and the running system.
TClientInfo ClientInfoOf(const TROperator& op, char clientType, char direction, std::string_view remark);

}  // namespace vip
