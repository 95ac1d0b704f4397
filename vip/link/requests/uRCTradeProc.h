#pragma once
// The VIP edition's request builders: TPreParePack turns the input of one
// back-end operation into the body of its request, written into the packer
// the sender created. Each builder opens the packet, declares the fields of
// its layout (vip/link/requests/uRequestCatalogue.h) in order, sets their
// values and closes the packet.
//
// Almost every request is one format 1 row that starts with the head
// identity_type, op_entrust_way "L", op_station, branch_no, function_id,
// fund_account and the trade password (plain on the wire; a record holds it
// scrambled and the builder unscrambles it), and ends with check_field,
// the main window's check-field text. Record texts are read up to their
// width and trimmed of blanks; a text in an integer field that is no number
// goes out as 0 and a float field carries its declared decimals (the
// packer's rules). The builders check nothing else; what the packet format
// cannot carry (the byte 0x01 in a format 1 text, a NUL in format 2) is
// refused with ERequestBuildError, as is a monthly bill for a date that is no
// calendar date, or a trade password that does not unscramble, and the
// packer then holds no usable body. Plain passwords read from a record are
// wiped from the builder's temporaries once set.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tradelink/packets/BizPacket.h"
#include "tradelink/requests/uRCTradeProc.h"
#include "vip/link/records/uEntrustRecord.h"
#include "vip/link/records/uRequestRecords.h"
#include "vip/link/records/uSessionRecord.h"

namespace vip {

using fxdesk::ERequestBuildError;

// What the client report 1060 carries: the main window's values and the
// system's.
struct TClientInfo {
  std::string TradeServer;   // TROperator's trade server address (op_station, login_station)
  std::string FundAccount;   // TROperator's fund account
  std::string BranchNo;      // TROperator's branch
  std::string ClientType;    // "V"
  std::string FileVersion;   // of the running program
  std::string OsName;        // the operating system's name
  std::string ComputerName;  // at most 128 characters
  std::string UserName;      // at most 128 characters
  std::string ClientIp;      // TROperator's client IP
  std::string MacAddress;    // TROperator's network-card address
  std::string LoginMark;     // "I" at log-in, "O" at log-out
  std::string Remark;        // "VIP Login" or "VIP Logout"
};

class TPreParePack {
 public:
  TPreParePack() = delete;

  // ---- trading requests and queries (format 1); checkField is
  // TfrmMain.FCheckField
  static void PackCheckContract(TBizPacker& packer, const TEntrustRecord& record,
                                std::string_view checkField);
  static void PackCheckEntrustPrice(TBizPacker& packer, const TEntrustRecord& record,
                                    std::string_view checkField);
  static void PackSendEntrust(TBizPacker& packer, const TEntrustRecord& record, std::string_view checkField);
  static void PackWithdrawEntrust(TBizPacker& packer, const TEntrustRecord& record,
                                  std::string_view checkField);
  // No check_field.
  static void PackWithdrawAll(TBizPacker& packer, const TEntrustRecord& record);
  static void PackQueryEntrusts(TBizPacker& packer, const TRequestHeader& header,
                                std::string_view checkField);
  static void PackQueryBusinessByMode(TBizPacker& packer, const TRequestHeader& header,
                                      std::string_view checkField);
  static void PackQueryHold(TBizPacker& packer, const TRequestHeader& header, std::string_view checkField);
  static void PackQueryFund(TBizPacker& packer, const TRequestHeader& header, std::string_view checkField);
  static void PackQueryCurrents(TBizPacker& packer, const TRequestHeader& header,
                                std::string_view checkField);
  static void PackQueryHistoryEntrusts(TBizPacker& packer, const TRequestHeader& header,
                                       std::string_view checkField);
  static void PackQueryHistoryBusiness(TBizPacker& packer, const TRequestHeader& header,
                                       std::string_view checkField);
  static void PackQueryContractMargins(TBizPacker& packer, const TRequestHeader& header,
                                       std::string_view checkField);
  static void PackQueryTradeAccounts(TBizPacker& packer, const TSessionRecord& session,
                                     std::string_view checkField);

  // ---- log-in, log-in steps and account services (format 1)
  static void PackVerifyClient(TBizPacker& packer, const TSessionRecord& session);
  static void PackChangeFundPassword(TBizPacker& packer, const TChangePasswordRecord& record,
                                     std::string_view checkField);
  static void PackChangeTradePassword(TBizPacker& packer, const TChangePasswordRecord& record,
                                      std::string_view checkField);
  static void PackConfirmBill(TBizPacker& packer, const TBillConfirmRecord& record,
                              std::string_view checkField);
  static void PackRequestTransfer(TBizPacker& packer, const TBankReqParam& param,
                                  std::string_view checkField);
  static void PackQueryBankBalance(TBizPacker& packer, const TBankReqParam& param,
                                   std::string_view checkField);
  // The body of both 452 and 1012 (function_id 452).
  static void PackQueryTransferAccounts(TBizPacker& packer, const TSessionRecord& session,
                                        std::string_view checkField);
  // combine_password: the trimmed trade password scrambled by EncryptText, a
  // new scramble on every call.
  static void PackQuerySystemMessages(TBizPacker& packer, const TRequestHeader& header,
                                      std::string_view checkField);
  static void PackRegisterAppointment(TBizPacker& packer, const TPreServiceRecord& record,
                                      std::string_view checkField);
  static void PackAppointWithdrawal(TBizPacker& packer, const TPreServiceRecord& record,
                                    std::string_view checkField);
  static void PackCancelAppointment(TBizPacker& packer, const TPreServiceRecord& record,
                                    std::string_view checkField);
  static void PackCheckFundPassword(TBizPacker& packer, const TFundPasswordRecord& record,
                                    std::string_view checkField);
  static void PackReportClientInfo(TBizPacker& packer, const TClientInfo& info);
  static void PackQuerySettlementBill(TBizPacker& packer, const TRequestHeader& header,
                                      std::string_view checkField);
  static void PackQueryAppointments(TBizPacker& packer, const TPreServiceRecord& record,
                                    std::string_view checkField);
  static void PackQueryFuturesBankAccounts(TBizPacker& packer, const TSessionRecord& session,
                                           std::string_view checkField);
  static void PackGetExchangeTime(TBizPacker& packer, const TSessionRecord& session,
                                  std::string_view checkField);
  static void PackGetCfmmcKey(TBizPacker& packer, const TSessionRecord& session, std::string_view checkField);
  static void PackQueryDictionary(TBizPacker& packer, const TDictQueryRecord& record,
                                  std::string_view checkField);
  static void PackSetIdentityInfo(TBizPacker& packer, const TIdentityInfoRecord& record,
                                  std::string_view checkField);
  static void PackQueryIdentityInfo(TBizPacker& packer, const TSessionRecord& session,
                                    std::string_view checkField);

  // ---- the push link (format 2); the list builders write one row per
  // entry, in list order
  static void PackSubscribeQuotes(TBizPacker& packer, const std::vector<std::string>& contractCodes);
  static void PackSubscribeOrderReports(TBizPacker& packer, std::string_view fundAccount,
                                        std::string_view branchNo);
  static void PackSubscribeSystemMessages(TBizPacker& packer, std::string_view fundAccount,
                                          std::string_view branchNo);
  static void PackCancelSubscription(TBizPacker& packer, std::int32_t cancelType, std::int32_t issueType);
  static void PackQueryQuoteSnapshot(TBizPacker& packer, const std::vector<std::string>& contractCodes);
};

}  // namespace vip
