/*
 * Holds alternative request layouts as constant tables and matches a decoded body against them.
 * The matcher picks candidates by function number, format and field count, then compares names and
 * fixed values position by position, so the order of entries in a table is part of the rule.
 */
#include "sim/answers/GroupQueryLayouts.h"

#include <array>

#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace fxsim {

namespace {

using fxdesk::TRequestFieldSpec;
using fxdesk::TRequestLayout;

// The last value of an entry is what the body must carry; nullptr leaves it open, so request_num
// must be "50" while contract_code may hold anything.
constexpr TRequestFieldSpec kGroupQueryHold[] = {
    {"fund_account", kBizTypeInt, 20, 0, nullptr},     {"token", kBizTypeString, 64, 0, nullptr},
    {"contract_code", kBizTypeString, 20, 0, nullptr}, {"query_direction", kBizTypeString, 1, 0, "1"},
    {"query_mode", kBizTypeString, 1, 0, "0"},         {"request_num", kBizTypeInt, 20, 0, "50"},
    {"position_str", kBizTypeString, 128, 0, nullptr}, {"action_in", kBizTypeInt, 20, 0, "1"},
};
constexpr TRequestFieldSpec kGroupConfirmBill[] = {
    {"fund_account", kBizTypeInt, 20, 0, nullptr},
    {"token", kBizTypeString, 64, 0, nullptr},
    {"bill_flag", kBizTypeString, 1, 0, "1"},
    {"password", kBizTypeString, 256, 0, nullptr},
};

const std::array<TRequestLayout, 2> kLayouts{{
    {fxdesk::TBuilderId::QueryHold, "basketplug PackQueryHold", fxdesk::FN_QUERY_HOLD, TBizFormat::Biz2,
     false, kGroupQueryHold},
    {fxdesk::TBuilderId::QRTConfirmBill, "basketplug PackQRTConfirmBill", fxdesk::FN_QRT_CONFIRM_BILL,
     TBizFormat::Biz2, false, kGroupConfirmBill},
}};

}  // namespace

std::span<const TRequestLayout> GroupQueryLayouts() { return kLayouts; }

bool FitsGroupQueryLayout(std::int32_t functionNo, const fxdesk::TDecodedRequest& decoded) {
  if (!decoded.Error.empty() || decoded.Rows.size() != 1) return false;
  for (const TRequestLayout& layout : kLayouts) {
    if (layout.FunctionNo != functionNo || layout.Format != decoded.Format) continue;
    // Equal counts keep index i valid for the decoded columns below.
    if (layout.Fields.size() != decoded.Columns.size()) continue;
    bool fits = true;
    for (std::size_t i = 0; fits && i < layout.Fields.size(); ++i) {
      const TRequestFieldSpec& f = layout.Fields[i];
      // A positions query with query_mode "1" fails at index 4, where the table fixes "0"; the
      // field's type and width are not compared.
      fits = decoded.Columns[i].Name == f.Name && (!f.Fixed || decoded.Rows[0][i] == f.Fixed);
    }
    if (fits) return true;
  }
  return false;
}

}  // namespace fxsim
