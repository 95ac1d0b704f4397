#pragma once
// Records of the group window: one row of the agency-groups answer and one
// client's share of a group order.

#include <cstddef>
#include <cstdint>

namespace basketplug {

// credited_type of a groups-answer row.
inline constexpr std::int32_t kCreditedCombination = 1;
inline constexpr std::int32_t kCreditedClient = 2;
inline constexpr std::int32_t kCreditedGroup = 3;
inline constexpr std::int32_t kCreditedMember = 4;

// Texts are UTF-8, NUL-padded, written with platform::writeFixed (cut without
// splitting a character); scrambled texts only through storeScrambled, which
// refuses a text that does not fit.
struct TAgencyClientRecord {
  std::int32_t Kind;           // 2 client, 3 group, 4 group member
  char FundAccount[32];        // kinds 2 and 4
  char ClientName[101];        // kind 2
  char Password[101];          // kind 2, scrambled
  std::int32_t GroupNo;        // kinds 3 and 4
  char GroupName[32];          // kind 3
  std::int32_t OrderMode;      // kind 3: 1 by base, 2 by total
  std::int32_t BaseRatio;      // kind 4
  std::int32_t OrderNo;        // kind 4
  std::uint8_t CheckResult;    // kind 2: 1 passed
  char Token[65];              // kind 2, scrambled; empty until logged in
  std::uint8_t LoggedIn;       // kind 2
  std::int32_t ClientIndex;    // kind 2
  char DbToken[65];            // kind 2: the database token of this client's log-in
  std::uint8_t SessionFailed;  // kind 2: its token session could not be opened
};

// The widest contract code an order carries (the request's field is wider).
inline constexpr std::size_t kContractCodeWidth = 20;

#pragma pack(push, 1)
struct TCombineOrderItem {
  std::int32_t FundAccount;
  char Token[65];  // scrambled
  std::int32_t CombineNo;
  std::int32_t GroupNo;  // 0: one client
  char ExchType[2];
  char ContractCode[kContractCodeWidth];
  char EntrustBs;
  char FuturesDirection;
  char HedgeType;
  char Price[16];
  char OrderMode;  // '1' by base, '2' by total, '0' one client
  std::int32_t Lots;
};
#pragma pack(pop)
static_assert(sizeof(TCombineOrderItem) == 123);
static_assert(offsetof(TCombineOrderItem, CombineNo) == 69);
static_assert(offsetof(TCombineOrderItem, ExchType) == 77);
static_assert(offsetof(TCombineOrderItem, Price) == 102);
static_assert(offsetof(TCombineOrderItem, Lots) == 119);

}  // namespace basketplug
