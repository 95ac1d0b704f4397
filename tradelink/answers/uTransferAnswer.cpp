/*
 * Reports a transfer's outcome on the status line and, only after a success, runs the caller's
 * follow-up queries.
 */
#include "tradelink/answers/uTransferAnswer.h"

#include <string>

#include "tradelink/answers/uProcessRecvDataText.h"
#include "tradelink/seam/IWindowTexts.h"

namespace fxdesk::answers {

void TransferAnswered(IWindowTexts& texts, TBizUnpacker& u, std::int32_t errorNo,
                      const TTransferFollowUp& followUp) {
  if (errorNo != 0) {
    texts.ShowStatusMessage(kStatusError, "『转帐操作』失败：" + Trimmed(u, "error_info"));
    return;
  }
  texts.ShowStatusMessage(kStatusInfo, "『转帐操作』返回成功！");
  // Either callback may be unset; calling an empty std::function would throw.
  if (followUp.queryTransfers) followUp.queryTransfers();
  if (followUp.refreshFund) followUp.refreshFund();
}

}  // namespace fxdesk::answers
