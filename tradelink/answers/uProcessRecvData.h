#pragma once
// TProcessRecvData: every answer of the trading back end and the two pushed
// report messages end in DispatchAnswer on the main thread. It marks the
// waited-for answer as arrived, runs the one handler that the routing table
// gives for the function number, and re-opens the token session after the
// session errors 22004 to 22006 of a trading request; the requests of the
// lost session that have a re-ask (SetReask) are asked again once the
// session is open again. The handlers turn an
// answer into changes of the main window, which they reach only through
// IMainWindowServices.
//
// Handlers whose subject lives elsewhere (token session, subsystem checks,
// dictionary, contract margins, order and fill reports) are listed in the
// routing table as outside handlers and are installed by their owners with
// SetOutsideHandler.
//
// Reporting: query and account handlers report on the status line, kind 1
// with their fixed success text, kind 0 with their failure prefix followed by
// the trimmed error_info of the answer; order, cancel and combination-code
// handlers report on the order hint; post-login step handlers report to the
// waiting window with WM_STEP_PROGRESS.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/LocalTime.h"
#include "tradelink/links/IAnswerDispatcher.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/threads/uSharedLists.h"

namespace platform::cfmmc {
class CfmmcLibrary;
}

namespace fxdesk {

// Session errors that re-open the token session, and the function numbers
// whose answers may trigger it.
inline constexpr std::int32_t kReloginErrorFirst = 22004;
inline constexpr std::int32_t kReloginErrorLast = 22006;
inline constexpr std::int32_t kReloginFunctionFirst = 634003;
inline constexpr std::int32_t kReloginFunctionLast = 634998;
inline constexpr std::string_view kReloginDoneMessage = "0重新注册成功...";
// After a re-log-in the session is not opened again for this long.
inline constexpr std::uint32_t kReloginQuietMs = 5000;

// Plug-in command after a successful cancel.
inline constexpr std::int32_t PLUGIN_CMD_WITHDRAW_DONE = -2019;

// Record sizes of the market snapshots.
inline constexpr std::size_t kQuoteRecordBytes = 312;
inline constexpr std::size_t kArbitQuoteRecordBytes = 128;

// Exchange types the client knows; nothing else becomes part of a file name.
bool IsKnownExchangeType(std::string_view exchType);

class TProcessRecvData final : public IAnswerDispatcher {
 public:
  using Handler = void (TProcessRecvData::*)(TBizUnpacker& unpacker, std::int32_t errorNo,
                                             const std::string& stamp);
  // A handler installed by its owner.
  using OutsideHandler = std::function<void(TBizUnpacker& unpacker, std::int32_t errorNo)>;
  // The trade link's re-login (a new database token, then a new token
  // session, each synchronous); writes the session record's return code.
  using Relogin = std::function<void(TSessionRecord& session)>;

  // One row of the routing table.
  struct TRoute {
    std::int32_t functionNo;
    const char* handlerName;  // "TProcessRecvData.EntrustsAnswer"; "" for none
    Handler handler;          // null for an outside handler or none
  };
  static std::span<const TRoute> RoutingTable();
  // The row of a function number; null when it has none.
  static const TRoute* FindRoute(std::int32_t functionNo);

  explicit TProcessRecvData(IMainWindowServices& services);
  ~TProcessRecvData() override;
  TProcessRecvData(const TProcessRecvData&) = delete;
  TProcessRecvData& operator=(const TProcessRecvData&) = delete;

  void SetRelogin(Relogin relogin) { relogin_ = std::move(relogin); }
  // How a request of the function number is asked again: a request refused
  // for the lost session (22004 to 22006) is asked again once the session
  // is open again, at most once per re-log-in. For requests that ask
  // something (a contract's check); never for one that changes the account.
  void SetReask(std::int32_t functionNo, std::function<void()> reask) {
    reasks_[functionNo] = std::move(reask);
  }
  // For a function number whose table row names an outside handler; false
  // (and nothing installed) for any other number.
  bool SetOutsideHandler(std::int32_t functionNo, OutsideHandler handler);
  // Local time for the exchange clocks (tests fix it).
  void SetClock(platform::LocalClock clock) { clock_ = std::move(clock); }
  // Where the margin centre's library is looked for (default: the program
  // folder).
  void SetCfmmcLibrary(platform::cfmmc::CfmmcLibrary* library) { cfmmc_ = library; }
  // Called with the handler name before a handler runs (diagnostics, tests).
  void SetTrace(std::function<void(std::string_view)> trace) { trace_ = std::move(trace); }

  // Main thread. An exception of a handler passes through.
  void DispatchAnswer(std::int32_t functionNo, std::int32_t errorNo, TBizUnpacker& unpacker,
                      const std::string& stamp) override;

  // ---- order and check answers
  void CheckContractAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void CheckEntrustPriceAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void SendEntrustAnswer(TBizUnpacker& u, std::int32_t errorNo, const std::string& stamp);
  void WithdrawEntrustAnswer(TBizUnpacker& u, std::int32_t errorNo, const std::string& stamp);
  // ---- query answers
  void EntrustsAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void BusinessAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void FundAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void HoldAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void CurrentsAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void HistoryEntrustsAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void HistoryBusinessAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void QuoteSnapshotAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void ArbitrageSnapshotAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void CombinationCodesAnswer(TBizUnpacker& u, std::int32_t errorNo);
  // ---- account and information answers
  void VerifyClientAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void TradeAccountsAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void CfmmcKeyAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void ExchangeTimeAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void SystemMessagesAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void IdentityInfoAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void SetIdentityInfoAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void ChangePasswordAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void CheckFundPasswordAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void ConfirmBillAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void QRTConfirmBillAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void SettlementBillAnswer(TBizUnpacker& u, std::int32_t errorNo);
  // ---- bank and appointment answers
  void TransferAccountsAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void FuturesBankAccountsAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void BankBalanceAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void RequestTransferAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void TransferRequestsAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void GuaranteedFundsAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void AppointmentsAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void RegisterAppointmentAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void AppointWithdrawalAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void CancelAppointmentAnswer(TBizUnpacker& u, std::int32_t errorNo);

  // The fund answer's figures of the current row into the values the
  // calculation thread works from.
  static void StoreFundSnapshot(TFundValues& fund, TBizUnpacker& u);

 private:
  template <void (TProcessRecvData::*F)(TBizUnpacker&, std::int32_t)>
  void Plain(TBizUnpacker& u, std::int32_t errorNo, const std::string&) {
    (this->*F)(u, errorNo);
  }
  void Outside(std::int32_t functionNo, TBizUnpacker& u, std::int32_t errorNo);
  void StepProgress(int result, std::int32_t functionNo);
  void Status(std::uint8_t kind, std::string_view text);
  void Failure(std::string_view prefix, TBizUnpacker& u);
  // A session error of a trading request: the session opened again, what
  // it refused asked again.
  void SessionRefused(std::int32_t functionNo);
  void ReaskOnce(std::int32_t functionNo);
  platform::cfmmc::CfmmcLibrary& Cfmmc();

  IMainWindowServices& services_;
  Relogin relogin_;
  bool reloginTried_ = false;
  std::uint32_t lastRelogin_ = 0;  // tick of the last re-log-in
  bool sessionOpen_ = false;       // the last re-log-in opened the session
  std::map<std::int32_t, std::function<void()>> reasks_;
  std::set<std::int32_t> refused_;  // refused for the lost session, waiting for it
  std::set<std::int32_t> reasked_;  // asked again since the last re-log-in
  platform::LocalClock clock_;
  platform::cfmmc::CfmmcLibrary* cfmmc_ = nullptr;
  std::function<void(std::string_view)> trace_;
  std::map<std::int32_t, OutsideHandler> outsiders_;
};

// The trimmed error_info of the current row; "" without that field.
std::string AnswerErrorText(TBizUnpacker& u);

}  // namespace fxdesk
