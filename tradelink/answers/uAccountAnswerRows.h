#pragma once
// What the account answers of both editions read from their rows: a bank
// account line of 452 and 1527, and one answer of the settlement bill 1521.

#include <string>

#include "tradelink/packets/BizPacket.h"

namespace fxdesk::answers {

// bank_no|bank_account|bank_name| with the name's trailing blanks kept.
std::string BankLine(TBizUnpacker& row);

// One answer of the bill: its text, and the part to ask for next ("e" when
// the answer was the last).
struct TBillAnswer {
  std::string text;
  std::string next;
};
// An answer with l_customer_id is a part: its check_tab_data as it is and
// vc_frame next. Otherwise the last: every row's check_tab_data followed by
// CR LF (the one blank row of an empty last part adds nothing), then "e".
TBillAnswer ReadBillAnswer(TBizUnpacker& u);

}  // namespace fxdesk::answers
