#pragma once
// The VIP edition's request catalogue as data: per request builder the body
// it writes (packet format and the declared fields in order, with the
// constant a fixed field carries), and per request sender its function
// number, builder, link, send mode and failure reaction. The builders of
// TPreParePack declare their fields from these layouts, so a back end's
// check of the bodies (CheckRequestBody) and the builders can never
// disagree. The layout types are fxdesk's (tradelink/requests/
// uRequestCatalogue.h); their Id is fxdesk's TBuilderId::None.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tradelink/requests/uRequestCatalogue.h"
#include "tradelink/requests/uRequestCheck.h"
#include "vip/link/records/uFunctionNumbers.h"

namespace vip {

using fxdesk::TRequestFieldSpec;
using fxdesk::TRequestLayout;

// One request builder of TPreParePack each.
enum class TBuilderId : std::uint8_t {
  // format 1, trading requests and queries
  CheckContract,
  CheckEntrustPrice,
  SendEntrust,
  WithdrawEntrust,
  WithdrawAll,
  QueryEntrusts,
  QueryBusinessByMode,
  QueryHold,
  QueryFund,
  QueryCurrents,
  QueryHistoryEntrusts,
  QueryHistoryBusiness,
  QueryContractMargins,
  QueryTradeAccounts,
  // format 1, log-in, log-in steps and account services
  VerifyClient,
  ChangeFundPassword,
  ChangeTradePassword,
  ConfirmBill,
  RequestTransfer,
  QueryBankBalance,
  QueryTransferAccounts,
  QuerySystemMessages,
  RegisterAppointment,
  AppointWithdrawal,
  CancelAppointment,
  CheckFundPassword,
  ReportClientInfo,
  QuerySettlementBill,
  QueryAppointments,
  QueryFuturesBankAccounts,
  GetExchangeTime,
  GetCfmmcKey,
  QueryDictionary,
  SetIdentityInfo,
  QueryIdentityInfo,
  // format 2, the push link
  SubscribeQuotes,
  SubscribeOrderReports,
  SubscribeSystemMessages,
  CancelSubscription,
  QueryQuoteSnapshot,
  Count
};

inline constexpr std::size_t kBuilderCount = static_cast<std::size_t>(TBuilderId::Count);

const TRequestLayout& RequestLayout(TBuilderId id);
std::span<const TRequestLayout> RequestLayouts();
// nullptr for an unknown name.
const TRequestLayout* FindRequestLayout(std::string_view builder);
// Every layout written under the number (620001 has three, 201 two); empty
// for a number this edition never sends. 1012 goes out with the 452 body.
std::vector<const TRequestLayout*> RequestLayoutsOf(std::int32_t functionNo);

// A body held against the layouts of the number it was sent under.
fxdesk::TRequestCheck CheckRequestBody(std::int32_t functionNo, std::string_view body);

// How a synchronous sender reacts to the return codes -1 and 1.
enum class TFailGroup : std::uint8_t {
  None,  // an asynchronous sender: the callback reports the codes
  L,     // the log-in: the text into FLastError, WM_LOGIN_RESULT -1 to the log-in window
  S,     // a log-in step: the text on the status line; WM_NEXT_STEP on every path
  D      // a dialog's request: the text on the status line
};

// Every synchronous request waits this long for its answer.
inline constexpr std::int32_t kSyncWaitMs = 5000;

// One sender of TFuturesR4Comm on the trade link.
struct TSenderInfo {
  std::int32_t FunctionNo;
  std::string_view Method;  // member of TFuturesR4Comm
  TBuilderId Builder;
  bool Sync;
  TFailGroup Group;
};

std::span<const TSenderInfo> SenderCatalogue();
// nullptr for an unknown method.
const TSenderInfo* FindSender(std::string_view method);

}  // namespace vip
