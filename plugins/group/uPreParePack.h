#pragma once
// Request bodies of the group plug-in: one builder per request, each writing
// one dataset with one row into the packer it is given. Classic services
// (1xxx) use packet format 1, token services (6340xx, 6341xx) format 2.
//
// Passwords and tokens are unscrambled just before packing, and every copy of
// them the builders make is wiped when it goes (the packer's own bytes are
// its sender's to wipe: NewSecretBizPacker). A scrambled text that does not
// unscramble raises TPackRefused: the request is not sent, rather than
// carrying the scrambler's failure text as a password.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/Secret.h"
#include "plugins/group/uAgencyRecords.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uSessionRecord.h"

namespace basketplug {

class TPackRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::int32_t FN_CONFIRM_BILL = 1008;
inline constexpr std::int32_t FN_QUERY_AGENCY_GROUPS = 1017;
inline constexpr std::int32_t FN_ADD_AGENCY_GROUP = 1018;
inline constexpr std::int32_t FN_MODIFY_AGENCY_GROUP = 1019;
inline constexpr std::int32_t FN_DELETE_AGENCY_GROUP = 1020;
inline constexpr std::int32_t FN_ADD_AGENCY_CLIENT = 1022;
inline constexpr std::int32_t FN_MODIFY_AGENCY_CLIENT = 1023;
inline constexpr std::int32_t FN_DELETE_AGENCY_CLIENT = 1024;
inline constexpr std::int32_t FN_WITHDRAW_AGENCY_ENTRUST = 1027;
inline constexpr std::int32_t FN_CHECK_AGENCY_PASSWORD = 1058;
inline constexpr std::int32_t FN_QUERY_SETTLEMENT_BILL = 1521;
inline constexpr std::int32_t FN_OPEN_TOKEN_SESSION = 634001;
inline constexpr std::int32_t FN_CLOSE_TOKEN_SESSION = 634002;
inline constexpr std::int32_t FN_QRT_CONFIRM_BILL = 634003;
inline constexpr std::int32_t FN_TOKEN_HEARTBEAT = 634004;
inline constexpr std::int32_t FN_CHECK_CONTRACT = 634010;
inline constexpr std::int32_t FN_CHECK_ENTRUST_PRICE = 634011;
inline constexpr std::int32_t FN_WITHDRAW_ENTRUST = 634014;
inline constexpr std::int32_t FN_SEND_AGENCY_ENTRUST = 634015;
inline constexpr std::int32_t FN_QUERY_FUND = 634101;
inline constexpr std::int32_t FN_QUERY_HOLD = 634102;
inline constexpr std::int32_t FN_QUERY_ENTRUSTS = 634103;
inline constexpr std::int32_t FN_QUERY_BUSINESS = 634104;
inline constexpr std::int32_t FN_QUERY_AGENCY_ENTRUSTS = 634107;
inline constexpr std::int32_t FN_QUERY_AGENCY_ENTRUST_DETAILS = 634108;
inline constexpr std::int32_t FN_PUSH_ENTRUST_REPORT = 644491;
inline constexpr std::int32_t FN_PUSH_BUSINESS_REPORT = 644492;
inline constexpr std::int32_t FN_GET_DB_TOKEN = 654099;

// What every builder may read of the host and the window.
struct TPackSource {
  const fxdesk::TSessionRecord* Session = nullptr;
  std::string CheckField;  // the host context's check field, trimmed
  std::string CombineNo;   // the window's combination number, trimmed
};

// The host's values as the builders send them. The clear secrets are wiped
// when they go.
std::string HostAccount(const TPackSource& src);
std::string HostStation(const TPackSource& src);
platform::SecretText HostPassword(const TPackSource& src);  // TPackRefused when damaged
platform::SecretText HostToken(const TPackSource& src);     // TPackRefused when damaged
// Clear text of a scrambled value; TPackRefused (naming what) when damaged.
platform::SecretText Unscramble(std::string_view scrambled, std::string_view what);

class TPreParePack {
 public:
  TPreParePack() = delete;
  using P = TBizPacker;
  using S = const TPackSource&;
  using C = const TAgencyClientRecord&;
  using T = std::string_view;

  static void PackQueryAgencyGroups(P& p, S s);
  static void PackAddAgencyGroup(P& p, S s, T groupNo, T groupName, T orderMode);
  static void PackModifyAgencyGroup(P& p, S s, T groupNo, T groupName, T orderMode);
  static void PackDeleteAgencyGroup(P& p, S s, T groupNo);
  static void PackAddAgencyClient(P& p, S s, T groupNo, T account, T baseRatio, T orderNo);
  static void PackModifyAgencyClient(P& p, S s, T groupNo, T account, T baseRatio, T orderNo);
  static void PackDeleteAgencyClient(P& p, S s, T groupNo, T account);
  static void PackCheckAgencyPassword(P& p, S s, T account, T scrambledPassword, T combinePassword);
  // frame: the part of a bill answered in parts to ask for; empty for the first.
  static void PackQuerySettlementBill(P& p, S s, T account, T password, std::int32_t billType,
                                      std::int32_t billDate, std::int32_t secondDate, T totalType,
                                      T frame = {});
  // clearPassword: the client's password in clear text (ClientPassword).
  static void PackGetDbToken(P& p, S s, C client, T clearPassword);
  static void PackOpenTokenSession(P& p, S s, C client);
  static void PackCloseTokenSession(P& p, S s, C client);
  static void PackTokenHeartbeat(P& p, S s, C client);
  static void PackQRTConfirmBill(P& p, S s, T account, T password, T scrambledToken);
  static void PackCheckContract(P& p, S s, T code, T account, T scrambledToken);
  static void PackCheckEntrustPrice(P& p, S s, T exchType, T code, T bs, T kp, T price, T hedge, T account,
                                    T scrambledToken);
  static void PackWithdrawEntrust(P& p, S s, T entrustNo, T account, T scrambledToken);
  static void PackSendAgencyEntrust(P& p, S s, const TCombineOrderItem& item, std::int32_t batchNo);
  static void PackQueryFund(P& p, S s, C client);
  static void PackQueryHold(P& p, S s, C client, T position);
  static void PackQueryEntrusts(P& p, S s, C client, T position);
  static void PackQueryBusiness(P& p, S s, C client, T position);
  static void PackQueryAgencyEntrusts(P& p, S s, std::int32_t batchNo, T position, T hideFilter);
  static void PackQueryAgencyEntrustDetails(P& p, S s, T batchNo, T position);
};

}  // namespace basketplug
