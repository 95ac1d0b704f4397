#pragma once
// What a transfer's answer (1011) does in both editions' windows. A refusal
// is told on the status line with the back end's reason. A transfer done is
// told, the transfer list is asked for again, and, since the money moved, so
// are the fund figures: the bank page's transferable amount follows the
// transfer without the page being shown again. The editions differ only in
// how they ask.

#include <cstdint>
#include <functional>

#include "tradelink/packets/BizPacket.h"

namespace fxdesk {

class IWindowTexts;

namespace answers {

struct TTransferFollowUp {
  std::function<void()> queryTransfers;  // the transfer list (1012)
  std::function<void()> refreshFund;     // the fund figures, soon
};

void TransferAnswered(IWindowTexts& texts, TBizUnpacker& u, std::int32_t errorNo,
                      const TTransferFollowUp& followUp);

}  // namespace answers
}  // namespace fxdesk
