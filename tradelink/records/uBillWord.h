#pragma once
// The back end's word on the day's settlement bill as both editions keep it
// in their operator block (TabConfirmFlag, TabConfirmAskedAgain), and the
// refusal of an opening order while the bill waits for the trader's
// confirmation.

#include <cstdint>
#include <string>

namespace fxdesk {

inline constexpr char kBillUnconfirmedText[] = "帐单尚未确认！";
// The refusal once the back end the trade link came back to has asked for
// the confirmation: the trader was never shown that back end's bill, so the
// refusal says where he queries and confirms it.
inline constexpr char kBillUnconfirmedWhereText[] = "帐单尚未确认！请到结算单页面查询并确认帐单。";

constexpr const char* BillRefusalText(bool askedAgain) {
  return askedAgain ? kBillUnconfirmedWhereText : kBillUnconfirmedText;
}

// Whether the bill waits for the trader's confirmation (tabconfirm_flag "1").
template <class TOperatorBlock>
bool BillUnconfirmed(const TOperatorBlock& op) {
  return op.TabConfirmFlag == "1";
}

// The refusal an opening order meets; empty when the bill waits for nothing.
template <class TOperatorBlock>
std::string BillRefusal(const TOperatorBlock& op) {
  return BillUnconfirmed(op) ? BillRefusalText(op.TabConfirmAskedAgain) : std::string();
}

// The answer to the bill's word asked again once the log-in was over (the
// form state's FBillWordAsked): true when it is that answer. The log-in
// dialog is gone by then, and what the back end says now of the bill
// (read by readFlag, only from a good answer) replaces what an earlier one
// said.
template <class TFormState, class TOperatorBlock, class ReadFlag>
bool TakeBillWordAskedAgain(TFormState& state, TOperatorBlock& op, std::int32_t errorNo, ReadFlag readFlag) {
  if (!state.FBillWordAsked) return false;
  state.FBillWordAsked = false;
  if (errorNo == 0) {
    op.TabConfirmFlag = readFlag();
    op.TabConfirmAskedAgain = true;
  }
  return true;
}

}  // namespace fxdesk
