#pragma once
// The back-end link object TFuturesR4Comm and what its SDK callbacks do.
//
// Each TFuturesR4Comm is a link core (tradelink/links/uLinkCore.h) with a
// trade half and a push half: a config, a connection, a callback and the
// link's current message each. The main window makes two objects, FTradeComm (only its trade half is used)
// and FPushComm (only its push half). The request methods live here and in the units uFuturesR4Comm*.cpp;
// every one of them follows one pattern (RunCatalogued): pack the body with its TPreParePack builder, replace
// the link's current message, send it, and for a synchronous request wait for the answer and hand it to the
// answer dispatcher on the calling thread.
//
// Threads: the link operations run on the main thread. Requests on one link
// never overlap: one lock per link is held from the replacement of the
// current message to the received answer (the main thread and a plug-in's
// pass-through may both send). The callback runs on the SDK's threads; it
// touches the main window only through posted calls (IMainWindowServices),
// the worker queues and the plug-in gate.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/r4sdk/R4Sdk.h"
#include "tradelink/links/uLinkCore.h"
#include "tradelink/links/uOrderSent.h"
#include "tradelink/links/uProxyInfo.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uContractPriceText.h"
#include "tradelink/records/uEntrustRecord.h"
#include "tradelink/records/uRequestRecords.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/requests/uRCTradeProc.h"
#include "tradelink/requests/uRequestCatalogue.h"
#include "tradelink/seam/IMainWindowServices.h"

namespace fxdesk {

class IAnswerDispatcher;
class TFuturesR4Comm;

// Wait of one connect try; a link is tried twice.
inline constexpr int kConnectWaitMs = 5000;

// Sizes of the quote records the push link carries.
inline constexpr std::size_t kQuoteRecordSize = 312;
inline constexpr std::size_t kArbitQuoteRecordSize = 128;

class TFuturesR4Comm : public TLinkCore, private ILinkEvents {
 public:
  // services: the main window (may be null in tests of the link alone).
  explicit TFuturesR4Comm(IMainWindowServices* services = nullptr);
  ~TFuturesR4Comm() override;

  IMainWindowServices* Services() const { return services_; }
  // Where synchronous answers go (TProcessRecvData); without one they are
  // received and dropped.
  void SetAnswerDispatcher(IAnswerDispatcher* dispatcher) { dispatcher_ = dispatcher; }
  IAnswerDispatcher* AnswerDispatcher() const { return dispatcher_; }
  // The main window's texts that some builders read (check field, token
  // reuse, bank page key), asked for at each request.
  void SetPackContextSource(std::function<TPackContext()> source) { packContext_ = std::move(source); }
  TPackContext PackContext() const { return packContext_ ? packContext_() : TPackContext{}; }

  // ---- the links
  // Writes the link's settings (servers, login name, language, queue sizes,
  // security level with its password or certificate, proxy).
  void ConfigTradeConnection(const TROperator& op, const TProxyInfo& proxy);
  // The same for the push link; stores the push login name in op first.
  void ConfigPushConnection(TROperator& op, const TProxyInfo& proxy);
  // The halves, their connections and the callbacks are the link core's
  // (a connect call makes two tries of kConnectWaitMs). The owner of the
  // worker queues detaches the callbacks (DetachCallbacks) before it frees
  // them; the destructor does it too.

  // ---- request methods (one per back-end operation)
  void ChangeTradePassword(TChangePasswordRecord record, TSessionRecord* session);
  void ChangeFundPassword(TChangePasswordRecord record);
  void QueryCurrents(TRequestHeader header);
  void QueryTransferAccounts(TSessionRecord session);
  void RequestTransfer(TBankReqParam param);
  void QueryTransferRequests(TSessionRecord session);
  void QueryBankBalance(TBankReqParam param);
  void QuerySystemMessages(TRequestHeader header);
  void RegisterAppointment(TPreServiceRecord record);
  void AppointWithdrawal(TPreServiceRecord record);
  void CancelAppointment(TPreServiceRecord record);
  void CheckFundPassword(TFundPasswordRecord record);
  void SetIdentityInfo(TIdentityInfoRecord record);
  void QueryHistoryEntrusts(TRequestHeader header);
  void QueryBusinessByCode(TRequestHeader header);
  void QueryHistoryBusiness(TRequestHeader header);
  void QueryContractMargins(TRequestHeader header);
  void QuerySettlementBill(TRequestHeader header);
  void QueryAppointments(TPreServiceRecord record);
  void QueryFuturesBankAccounts(TSessionRecord session);
  void GetExchangeTime(TSessionRecord session);
  void GetCfmmcKey(TSessionRecord session);
  void QueryIdentityInfo(TSessionRecord session);
  void QueryDictionary(TDictQueryRecord record);
  void ConfirmBill(TBillConfirmRecord record);
  void CheckContract(TEntrustRecord record);
  void CheckContractSync(TEntrustRecord record);
  void CheckEntrustPrice(TEntrustRecord record);
  TOrderSent SendEntrust(TEntrustRecord record);
  void WithdrawEntrust(TEntrustRecord record);
  void QueryTradeAccounts(TSessionRecord session);
  void QueryFund(TRequestHeader header);
  void QueryHold(TRequestHeader header);
  void QueryEntrusts(TRequestHeader header);
  void QueryBusiness(TRequestHeader header);

  // ---- log-in, token session, subsystem checks, push subscriptions and the
  // plug-in pass-through (uFuturesR4CommSession.cpp)
  // 200, synchronous; the answer goes to the dispatcher.
  void VerifyClient(TSessionRecord session);
  // 654099, then 634001 (synchronous each) for the main window's record: the
  // registration's return code and error text end in the record.
  void OpenTokenSession(TSessionRecord* session);
  // The same two requests after a lost token; the answers are read here.
  void ReLogin(TSessionRecord* session);
  void SendTokenHeartbeat(const TSessionRecord& session);
  void CloseTokenSession(const TSessionRecord& session);
  // 255503 / 250503 answered through the answer queue.
  void QueryUserSubsystem(std::string_view fundAccount);
  void QuerySubsystemStatus(std::string_view systemNo);
  // 255503, then 250503, synchronous after a failed registration: the
  // account's subsystem decides between the hand-over to the VIP edition and
  // the end of the program; no usable answer is reported on the status line.
  void CheckUserSubsystem(std::string_view fundAccount);
  void CheckSubsystemStatus();
  // Push link: an empty list (or fund account) sends nothing.
  void SubscribeQuotes(const std::vector<std::string>& contractCodes);
  void SubscribeArbitrageQuotes(const std::vector<std::string>& arbitIds);
  void SubscribeSystemMessages(std::string_view fundAccount, std::string_view branchNo);
  void CancelSubscription(std::int32_t cancelType, std::int32_t issueType);
  void QueryQuoteSnapshot(const std::vector<std::string>& contractCodes);
  void QueryArbitrageSnapshot(const std::vector<std::string>& arbitIds);
  void QueryCombinationCodes(TRequestHeader header);
  // A plug-in's packed body under its own number on the trade link; flag 0
  // waits for the answer and hands it to the plug-in's dispatch entry.
  void SendRawRequest(const void* data, std::int32_t length, std::int32_t functionNo, std::int32_t flag);

  // ---- cancel by contract, positions and contract data; these read their
  // answers themselves (uFuturesR4CommOrders.cpp)
  // What a synchronous request gives when nothing could be sent or no answer
  // came.
  static constexpr std::int32_t kNoAnswerResult = -1000;
  // 634020. Mode 0 cancels asynchronously (cancel all); mode 1 cancels
  // synchronously and then hands the record's order to ConfirmAndSendEntrust
  // (true) or leaves a cancel-then-send follow-up (false); false on failure.
  bool WithdrawThenEntrust(TEntrustRecord record, int mode);
  // 634020 synchronously: the answer's return code with its body opened into
  // unpacker, or kNoAnswerResult.
  std::int32_t WithdrawByContract(TEntrustRecord record, std::unique_ptr<TBizUnpacker>& unpacker);
  // Rebuilds the main window's position list by synchronous pages of 634102
  // until an empty page. False, with the reason, when a page failed (the list
  // then holds the rows read before it) or the paging did not end.
  bool LoadHoldsList(std::string* error = nullptr);
  // Synchronous pages of 634102 for the quick-close window; fill 1 hands
  // every page with rows to sink (append from the second page on). The last
  // return code, the SDK's code of a failed send or receive, kNoAnswerResult
  // when there are no positions, -1 when nothing was sent.
  using THoldRowsSink = std::function<void(TBizUnpacker& rows, bool append)>;
  std::int32_t QueryHoldsForQuickClose(TRequestHeader header, int fill, const THoldRowsSink& sink = {});
  // 634010 synchronously, its first row as texts; true when filled.
  bool FetchContractInfo(std::string_view code, std::string_view exchange, TContractPriceText& out);
  // The trade connection's text of an SDK code.
  std::string SdkErrorText(std::int32_t code) const;

  // ---- the request pattern, for the request methods of every unit (with
  // the link core's SendRequest and SendItems)
  // One request of a catalogued method (functionNo picks the entry of a
  // method that sends two; 0 for the only one): format, link, send mode and
  // wait from the catalogue; a synchronous answer is dispatched on this
  // thread unless the entry reads it itself; a step entry posts WM_NEXT_STEP
  // whatever happened, also when an exception leaves. callerWantsSync
  // chooses the mode of an entry whose caller chooses.
  TAnswer RunCatalogued(std::string_view method, std::int32_t functionNo, const TBodyBuilder& build,
                        bool callerWantsSync = false);
  // Hands an answered synchronous request to the answer dispatcher.
  void DispatchSyncAnswer(std::int32_t functionNo, TAnswer& answer);
  // WM_NEXT_STEP with the fixed tag value to the main window.
  void PostNextStep();

 private:
  // What the callbacks report (SDK threads).
  void LinkReady(TLinkSide side) override;
  void LinkClosed(TLinkSide side) override;
  void LinkMessage(TLinkSide side, r4sdk::IESBMessage& message) override;
  void RoutePushData(IMainWindowServices& services, std::int32_t issueType, std::string_view body);
  void AnswerHeartbeat(TLinkSide side, IMainWindowServices* services, r4sdk::IESBMessage& message);

  IMainWindowServices* services_;
  IAnswerDispatcher* dispatcher_ = nullptr;
  std::function<TPackContext()> packContext_;
};

// Writes the settings of one link into config (the link core's writer with
// the operator block's servers and security, and the push link's receive
// buffer of 2048 bytes).
void WriteLinkConfig(r4sdk::IConfigInterface& config, const TROperator& op, const TProxyInfo& proxy,
                     TLinkSide side, std::string_view loginName);

}  // namespace fxdesk
