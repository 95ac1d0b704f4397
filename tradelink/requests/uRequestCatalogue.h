#pragma once
// The request catalogue as data: every request method of the connection
// object (function number, method, input, builder, link, send mode, wait,
// step flag) and, per request builder, the body it writes (packet format and
// the declared fields in their order, with the constant value a field always
// carries). The builders of TPreParePack declare their fields from these
// layouts, so the simulator's checks (tradelink/uRequestCheck.h) and the
// builders can never disagree.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tradelink/links/uLinkSide.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace fxdesk {

// One request builder of TPreParePack each.
enum class TBuilderId : std::uint8_t {
  // format 1
  VerifyClient,
  ChangeTradePassword,
  ChangeFundPassword,
  QueryCurrents,
  QueryTransferAccounts,
  RequestTransfer,
  QueryTransferRequests,
  QueryBankBalance,
  QuerySystemMessages,
  RegisterAppointment,
  AppointWithdrawal,
  CancelAppointment,
  CheckFundPassword,
  SetIdentityInfo,
  QueryHistoryEntrusts,
  QueryBusinessByCode,
  QueryHistoryBusiness,
  QueryContractMargins,
  QuerySettlementBill,
  QueryAppointments,
  QueryFuturesBankAccounts,
  GetExchangeTime,
  GetCfmmcKey,
  QueryCombinationCodes,
  QueryIdentityInfo,
  QueryDictionary,
  GetDbToken,
  // format 2
  OpenTokenSession,
  CloseTokenSession,
  QRTConfirmBill,
  TokenHeartbeat,
  RenewToken,
  CheckContract,
  CheckEntrustPrice,
  SendEntrust,
  WithdrawEntrust,
  WithdrawByContract,
  QueryTradeAccounts,
  QueryFund,
  QueryHold,
  QueryHoldPage,
  HoldsListPage,
  QueryEntrusts,
  QueryBusinessByMode,
  QuerySubsystemStatus,
  QueryUserSubsystem,
  SubscribeQuotes,
  SubscribeArbitrageQuotes,
  SubscribeSystemMessages,
  CancelSubscription,
  QueryQuoteSnapshot,
  QueryArbitrageSnapshot,
  Count,
  None = Count,  // a request method that packs nothing itself (plug-in pass-through)
};

inline constexpr std::size_t kBuilderCount = static_cast<std::size_t>(TBuilderId::Count);

// One declared field of a request body.
struct TRequestFieldSpec {
  std::string_view Name;
  char Type;           // kBizTypeInt, kBizTypeFloat or kBizTypeString
  std::int32_t Width;  // the S width; 20 for I and 24 for F fields
  std::uint8_t Scale;  // decimals of an F field
  const char* Fixed;   // the wire text the field always carries; nullptr when it varies
};

// Field declarations for the layout tables of both editions: an integer, a
// float with its decimals, a text of its width; fixed is the wire text the
// field always carries.
namespace layout {
constexpr TRequestFieldSpec I(std::string_view name, const char* fixed = nullptr) {
  return {name, kBizTypeInt, 20, 0, fixed};
}
constexpr TRequestFieldSpec F(std::string_view name, std::uint8_t scale) {
  return {name, kBizTypeFloat, 24, scale, nullptr};
}
constexpr TRequestFieldSpec S(std::string_view name, std::int32_t width, const char* fixed = nullptr) {
  return {name, kBizTypeString, width, 0, fixed};
}
}  // namespace layout

// The body one builder writes: one dataset; one row, or one row per list
// entry for the multi-row requests.
struct TRequestLayout {
  TBuilderId Id;             // TBuilderId::None for the layouts of the VIP edition's catalogue
  std::string_view Builder;  // the TPreParePack operation, e.g. "PackSendEntrust"
  std::int32_t FunctionNo;
  TBizFormat Format;
  bool MultiRow;
  std::span<const TRequestFieldSpec> Fields;
};

const TRequestLayout& RequestLayout(TBuilderId id);
std::span<const TRequestLayout> RequestLayouts();
// nullptr for an unknown name.
const TRequestLayout* FindRequestLayout(std::string_view builder);
// Every layout written under the number (620001 has three, 634102 and 201
// have several builders); empty for a number the client never sends.
std::vector<const TRequestLayout*> RequestLayoutsOf(std::int32_t functionNo);
// The same two lookups in another catalogue of layouts.
const TRequestLayout* FindRequestLayout(std::span<const TRequestLayout> layouts, std::string_view builder);
std::vector<const TRequestLayout*> RequestLayoutsOf(std::span<const TRequestLayout> layouts,
                                                    std::int32_t functionNo);

// The link a request goes on.
using TRequestLink = TLinkSide;

enum class TSendMode : std::uint8_t {
  Async,        // the answer takes the callback path
  Sync,         // waits WaitMs on the calling thread
  CallerChoice  // async or sync (WaitMs) as the caller asks
};

// One request method of the connection object and one request it sends. A
// method that sends two requests in a row has two entries, the second marked
// AfterSuccess (sent only when the first was answered with return code 0).
struct TRequestMethodInfo {
  std::int32_t FunctionNo;  // 0: whatever number the plug-in passes
  std::string_view Method;  // member of TFuturesR4Comm
  std::string_view Input;   // what the caller hands over
  TBuilderId Builder;       // TBuilderId::None: the body arrives packed
  TRequestLink Link;
  TSendMode Mode;
  std::int32_t WaitMs;  // wait of a synchronous send; 0 for async-only methods
  bool Step;            // posts WM_NEXT_STEP when it ends, whatever happened
  bool AfterSuccess;    // second request of a two-request method
  bool ReadsAnswer;     // the method reads the answer itself instead of dispatching it
};

// The catalogue in the order of function numbers; entries of one method with
// two requests follow each other.
std::span<const TRequestMethodInfo> RequestCatalogue();
// The entries of one method (one, or two for a two-request method).
std::vector<const TRequestMethodInfo*> FindRequestMethod(std::string_view method);
// The body format of an entry; nullopt for the plug-in pass-through.
std::optional<TBizFormat> RequestFormat(const TRequestMethodInfo& info);

// The fields every body of the number must carry, in order: those declared
// by all its builders (for 620001 only issue_type). Empty for an unknown
// number.
std::vector<std::string_view> RequiredRequestFields(std::int32_t functionNo);

}  // namespace fxdesk
