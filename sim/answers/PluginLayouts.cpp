/*
 * Keeps a constant table of extra request layouts and gives a failed request check a second chance
 * against it: candidates are picked by function number, and the first that finds no problems in
 * the decoded body turns the failure into a pass.
 */
#include "sim/answers/PluginLayouts.h"

#include <array>

#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace fxsim {

namespace {

using fxdesk::TRequestFieldSpec;
using fxdesk::TRequestLayout;

constexpr TRequestFieldSpec kGroupTokenHeartbeat[] = {
    {"fund_account", kBizTypeInt, 20, 0, nullptr},
    {"token", kBizTypeString, 64, 0, nullptr},
    {"client_index", kBizTypeInt, 20, 0, nullptr},
    {"heartbeat_time", kBizTypeInt, 20, 0, "180"},
};

const std::array<TRequestLayout, 1> kPluginLayouts{{
    {fxdesk::TBuilderId::TokenHeartbeat, "basketplug PackTokenHeartbeat", fxdesk::FN_TOKEN_HEARTBEAT,
     TBizFormat::Biz2, false, kGroupTokenHeartbeat},
}};

}  // namespace

// The pointers lead into the constant table above, so they stay valid after the returned vector is
// gone.
std::vector<const TRequestLayout*> PluginRequestLayoutsOf(std::int32_t functionNo) {
  std::vector<const TRequestLayout*> out;
  for (const auto& l : kPluginLayouts)
    if (l.FunctionNo == functionNo) out.push_back(&l);
  return out;
}

fxdesk::TRequestCheck RecheckWithPluginLayouts(std::int32_t functionNo, fxdesk::TRequestCheck check) {
  if (check.Ok) return check;
  for (const TRequestLayout* layout : PluginRequestLayoutsOf(functionNo)) {
    if (!fxdesk::RequestBodyProblems(*layout, check.Decoded).empty()) continue;
    check.Ok = true;
    check.Layout = layout;
    // These problems came from layouts that did not fit and would contradict Ok.
    check.Problems.clear();
    break;
  }
  return check;
}

}  // namespace fxsim
