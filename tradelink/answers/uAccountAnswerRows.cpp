/*
 * Builds a bank account line and collects settlement bill text from the rows of an answer.
 */
#include "tradelink/answers/uAccountAnswerRows.h"

#include "platform/core/TextUtil.h"
#include "tradelink/answers/uProcessRecvDataText.h"

namespace fxdesk::answers {

std::string BankLine(TBizUnpacker& u) {
  // The bar is added before trimming, so it shields the name's trailing blanks: " Bank " becomes
  // "Bank |".
  return Trimmed(u, "bank_no") + "|" + Trimmed(u, "bank_account") + "|" +
         platform::trimBlanks(std::string(u.FieldByName("bank_name")->AsText()) + "|");
}

TBillAnswer ReadBillAnswer(TBizUnpacker& u) {
  TBillAnswer answer;
  if (u.FieldExists("l_customer_id")) {
    answer.text = u.FieldByName("check_tab_data")->AsText();
    answer.next = u.FieldByName("vc_frame")->AsText();
    return answer;
  }
  const bool blankOnly = u.GetRowCount() == 1 && Trimmed(u, "check_tab_data").empty();
  // Reading starts at the reader's current row; nothing here rewinds it.
  for (; !blankOnly && !u.IsEOF(); u.Next()) {
    answer.text += u.FieldByName("check_tab_data")->AsText();
    answer.text += "\r\n";
  }
  answer.next = "e";
  return answer;
}

}  // namespace fxdesk::answers
