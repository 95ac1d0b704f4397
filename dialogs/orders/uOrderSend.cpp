/*
 * Takes one order through question, send and log, and each early return leaves the later steps
 * undone: a No stops it before send is called, a failed send before any hook runs.
 */
#include "dialogs/orders/uOrderSend.h"

#include <QTime>
#include <algorithm>

#include "platform/ui/MessageBoxes.h"

namespace fxdesk {

TOrderSendResult TOrderSendStep::Run(QWidget* parent, const TOrderToSend& order,
                                     const std::function<bool()>& send) {
  if (order.confirmEntrust && !order.reverseOpenRunning && !order.oneClick) {
    std::string question = order.text;
    std::replace(question.begin(), question.end(), '|', '\n');
    const auto answer = platform::ui::messageBox(
        parent, question, "下单确认", platform::ui::MsgIcon::Question, platform::ui::MsgButtons::YesNo);
    if (answer != platform::ui::MsgResult::Yes) return TOrderSendResult::Declined;
  }
  // Read before the send, so the logged time does not include the wait for send to return.
  std::string line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss zzz")).toStdString();
  // An empty send counts as not sent.
  if (!send || !send()) return TOrderSendResult::NotSent;
  // The order log holds the orders that went out.
  line += " ->委托单：";
  line += order.text;
  line += "|";
  line += order.source;
  if (hooks_.writeOrderLog) hooks_.writeOrderLog(line);
  if (hooks_.showWaiting) hooks_.showWaiting();
  if (!refreshStarted_) {
    refreshStarted_ = true;
    if (hooks_.startRefresh) hooks_.startRefresh();
  }
  return TOrderSendResult::Sent;
}

}  // namespace fxdesk
