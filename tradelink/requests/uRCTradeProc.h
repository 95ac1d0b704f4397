#pragma once
// Request builders: TPreParePack turns the input of one back-end operation
// into the body of its request, written into the packer that the request
// method created (format 1 or 2; the builders use only the abstract packer).
// Each builder opens the packet, declares the fields of its layout
// (tradelink/uRequestCatalogue.h) in order, sets their values and closes the
// packet.
//
// Secrets: records hold the trade password and the token scrambled; a builder
// unscrambles one just before it is set, so the plain text lives only in the
// builder's temporaries and the packer's buffer. When a scrambled text cannot
// be unscrambled the builder refuses the request (ERequestBuildError) rather
// than sending a wrong credential. A value the packet format cannot carry
// (the separator byte 0x01 in format 1, a NUL byte in format 2) is refused the
// same way, naming the field. After a refusal the packer holds no usable body.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uEntrustRecord.h"
#include "tradelink/records/uRequestRecords.h"
#include "tradelink/records/uSessionRecord.h"

namespace fxdesk {

// Texts of the main window that some builders read besides their input.
struct TPackContext {
  std::string CheckField;          // TfrmMain.FCheckField: check_field of the format 1 requests
  std::string ReuseToken;          // TROperator.ReuseToken ("1" or "0"): 634001, 634005
  std::string BankReqPositionStr;  // page key kept with the transfer grid: 1012
};

// A request that must not be sent.
class ERequestBuildError : public std::runtime_error {
 public:
  enum class TReason : std::uint8_t {
    UnreadableSecret,  // a scrambled password or token that does not unscramble
    ForbiddenByte,     // a text the packet format cannot carry
    InvalidValue,      // a value the request cannot be built from (a bill date that is no date)
    EmptyList,         // a multi-row request without entries
    PacketRefused      // any other refusal of the packer
  };

  ERequestBuildError(std::int32_t functionNo, TReason reason, std::string field, std::string detail);

  std::int32_t FunctionNo() const noexcept { return functionNo_; }
  TReason Reason() const noexcept { return reason_; }
  // The request field concerned ("" when none).
  const std::string& Field() const noexcept { return field_; }
  // The text for the status line, naming the request, the field and the problem.
  std::string StatusText() const;

 private:
  std::int32_t functionNo_;
  TReason reason_;
  std::string field_;
  std::string detail_;
};

class TPreParePack {
 public:
  TPreParePack() = delete;

  // ---- orders, positions and trading queries (format 2) ----
  static void PackCheckContract(TBizPacker& packer, const TEntrustRecord& record);
  static void PackCheckEntrustPrice(TBizPacker& packer, const TEntrustRecord& record);
  static void PackSendEntrust(TBizPacker& packer, const TEntrustRecord& record);
  static void PackWithdrawEntrust(TBizPacker& packer, const TEntrustRecord& record);
  static void PackWithdrawByContract(TBizPacker& packer, const TEntrustRecord& record);
  static void PackQueryTradeAccounts(TBizPacker& packer, const TSessionRecord& session);
  static void PackQueryFund(TBizPacker& packer, const TRequestHeader& header);
  static void PackQueryHold(TBizPacker& packer, const TRequestHeader& header);
  // The same fields with the header's request_num as the page size.
  static void PackQueryHoldPage(TBizPacker& packer, const TRequestHeader& header);
  // One page of the position-list rebuild: four text fields of width 20; the
  // first page's key is "0".
  static void PackHoldsListPage(TBizPacker& packer, const TSessionRecord& session,
                                std::string_view positionStr);
  static void PackQueryEntrusts(TBizPacker& packer, const TRequestHeader& header);
  static void PackQueryBusinessByMode(TBizPacker& packer, const TRequestHeader& header);

  // ---- log-in, token, subsystem and subscription requests ----
  static void PackVerifyClient(TBizPacker& packer, const TSessionRecord& session);
  static void PackGetDbToken(TBizPacker& packer, const TSessionRecord& session);
  static void PackOpenTokenSession(TBizPacker& packer, const TSessionRecord& session,
                                   const TPackContext& ctx);
  static void PackCloseTokenSession(TBizPacker& packer, const TSessionRecord& session);
  static void PackTokenHeartbeat(TBizPacker& packer, const TSessionRecord& session);
  static void PackRenewToken(TBizPacker& packer, const TSessionRecord& session, const TPackContext& ctx);
  static void PackQuerySubsystemStatus(TBizPacker& packer, std::string_view systemNo);
  static void PackQueryUserSubsystem(TBizPacker& packer, std::string_view fundAccount);
  // The list builders write one row per entry and refuse an empty list.
  static void PackSubscribeQuotes(TBizPacker& packer, const std::vector<std::string>& contractCodes);
  static void PackSubscribeArbitrageQuotes(TBizPacker& packer, const std::vector<std::string>& arbitIds);
  static void PackSubscribeSystemMessages(TBizPacker& packer, std::string_view fundAccount,
                                          std::string_view branchNo);
  static void PackCancelSubscription(TBizPacker& packer, std::int32_t cancelType, std::int32_t issueType);
  static void PackQueryQuoteSnapshot(TBizPacker& packer, const std::vector<std::string>& contractCodes);
  static void PackQueryArbitrageSnapshot(TBizPacker& packer, const std::vector<std::string>& arbitIds);

  // ---- bank transfers and booked withdrawals (format 1) ----
  static void PackQueryTransferAccounts(TBizPacker& packer, const TSessionRecord& session,
                                        const TPackContext& ctx);
  static void PackQueryFuturesBankAccounts(TBizPacker& packer, const TSessionRecord& session,
                                           const TPackContext& ctx);
  static void PackQueryTransferRequests(TBizPacker& packer, const TSessionRecord& session,
                                        const TPackContext& ctx);
  static void PackRequestTransfer(TBizPacker& packer, const TBankReqParam& param, const TPackContext& ctx);
  static void PackQueryBankBalance(TBizPacker& packer, const TBankReqParam& param, const TPackContext& ctx);
  static void PackCheckFundPassword(TBizPacker& packer, const TFundPasswordRecord& record,
                                    const TPackContext& ctx);
  static void PackRegisterAppointment(TBizPacker& packer, const TPreServiceRecord& record,
                                      const TPackContext& ctx);
  static void PackAppointWithdrawal(TBizPacker& packer, const TPreServiceRecord& record,
                                    const TPackContext& ctx);
  static void PackCancelAppointment(TBizPacker& packer, const TPreServiceRecord& record,
                                    const TPackContext& ctx);
  static void PackQueryAppointments(TBizPacker& packer, const TPreServiceRecord& record,
                                    const TPackContext& ctx);

  // ---- bills, passwords, information and history (format 1 but 634003) ----
  static void PackChangeTradePassword(TBizPacker& packer, const TChangePasswordRecord& record,
                                      const TPackContext& ctx);
  static void PackChangeFundPassword(TBizPacker& packer, const TChangePasswordRecord& record,
                                     const TPackContext& ctx);
  static void PackQueryCurrents(TBizPacker& packer, const TRequestHeader& header, const TPackContext& ctx);
  static void PackQuerySystemMessages(TBizPacker& packer, const TRequestHeader& header,
                                      const TPackContext& ctx);
  static void PackSetIdentityInfo(TBizPacker& packer, const TIdentityInfoRecord& record,
                                  const TPackContext& ctx);
  static void PackQueryIdentityInfo(TBizPacker& packer, const TSessionRecord& session,
                                    const TPackContext& ctx);
  static void PackGetExchangeTime(TBizPacker& packer, const TSessionRecord& session, const TPackContext& ctx);
  static void PackGetCfmmcKey(TBizPacker& packer, const TSessionRecord& session, const TPackContext& ctx);
  static void PackQueryHistoryEntrusts(TBizPacker& packer, const TRequestHeader& header,
                                       const TPackContext& ctx);
  static void PackQueryHistoryBusiness(TBizPacker& packer, const TRequestHeader& header,
                                       const TPackContext& ctx);
  static void PackQueryBusinessByCode(TBizPacker& packer, const TRequestHeader& header,
                                      const TPackContext& ctx);
  static void PackQueryContractMargins(TBizPacker& packer, const TRequestHeader& header,
                                       const TPackContext& ctx);
  // Refuses a monthly bill whose date is not a calendar date (InvalidValue,
  // field begin_date).
  static void PackQuerySettlementBill(TBizPacker& packer, const TRequestHeader& header,
                                      const TPackContext& ctx);
  static void PackQueryCombinationCodes(TBizPacker& packer, const TRequestHeader& header,
                                        const TPackContext& ctx);
  static void PackQueryDictionary(TBizPacker& packer, const TDictQueryRecord& record,
                                  const TPackContext& ctx);
  static void PackQRTConfirmBill(TBizPacker& packer, const TBillConfirmRecord& record);

  // The date range of a settlement bill: the day itself for a daily bill;
  // for a monthly bill the first to the last day of the date's month (leap
  // years counted). False for a monthly bill whose date is no calendar date.
  static bool SettlementBillRange(std::int32_t billDate, bool monthly, std::int32_t& beginDate,
                                  std::int32_t& endDate);
};

}  // namespace fxdesk
