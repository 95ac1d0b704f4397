/*
 * Shows the clients of an order with their order amounts and fetches the largest amount for one
 * client at a time. The front of pending_ is the client being checked: a short timer sends its
 * check, and AddCheckedAmount writes its row, removes it and starts the timer for the next. A
 * second timer limits the wait, so a missing answer cannot stall the queue. Accepting or rejecting
 * the dialog is the user's decision on the order and does not wait for the checks.
 */
#include "plugins/group/entry/ufrmEntrustDetail.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/StringGrid.h"

namespace basketplug {

namespace {

// At most n GBK bytes, never half a character.
std::string cut(std::string_view text, std::size_t n) {
  std::string buf(n + 1, '\0');
  platform::writeFixed(buf.data(), n, text);
  return platform::readFixed(buf.data(), n);
}

}  // namespace

TfrmEntrustDetail::TfrmEntrustDetail(CheckSender sendCheck, QWidget* parent)
    : QDialog(parent), sendCheck_(std::move(sendCheck)) {
  setObjectName("frmEntrustDetail");
  setWindowTitle(QString::fromUtf8("委托明细"));
  setFixedSize(379, 235);
  QFont font(QString::fromUtf8("宋体"));
  font.setPointSize(9);
  setFont(font);
  lblHint = new QLabel(this);
  lblHint->setObjectName("lblHint");
  lblHint->setGeometry(8, 6, 363, 18);
  AdvGridDetail = new platform::ui::StringGrid(this);
  AdvGridDetail->setObjectName("AdvGridDetail");
  AdvGridDetail->setColumns({{"FundAccount", 0, "客户帐号", 80},
                             {"EntrustAmount", 0, "委托数量", 80},
                             {"EnableAmount", 0, "最大委托数量", 80}});
  // One row for the headings and one blank row, which the first client fills.
  AdvGridDetail->setRowCount(2);
  AdvGridDetail->setDataRowHeight(19);
  AdvGridDetail->setGeometry(8, 28, 363, 164);
  btn1 = new QPushButton(QString::fromUtf8("确定"), this);
  btn1->setObjectName("btn1");
  btn1->setGeometry(206, 202, 75, 25);
  btn2 = new QPushButton(QString::fromUtf8("取消"), this);
  btn2->setObjectName("btn2");
  btn2->setGeometry(292, 202, 75, 25);
  connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
  connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });
  tmrCheckAmount = new QTimer(this);
  tmrCheckAmount->setSingleShot(true);
  tmrCheckAmount->setInterval(50);
  connect(tmrCheckAmount, &QTimer::timeout, this, [this] { tmrCheckAmountTimer(); });
  tmrCheckTimeout_ = new QTimer(this);
  tmrCheckTimeout_->setSingleShot(true);
  tmrCheckTimeout_->setInterval(3000);
  connect(tmrCheckTimeout_, &QTimer::timeout, this, [this] {
    // The held text is moved to a local first because AddCheckedAmount resets held_ while still
    // using its argument, which is only a view.
    if (held_) {
      // The earlier check's answer was lost: what came is this check's.
      const std::string amount = std::move(*held_);
      if (OnHeldAnswerUsed) OnHeldAnswerUsed();
      AddCheckedAmount(amount);
      return;
    }
    // Noted before AddCheckedAmount, which removes the front entry.
    if (!pending_.empty()) gaveUp_.push_back(platform::trimBlanks(pending_.front().FundAccount));
    AddCheckedAmount(kNoAmount);
  });
}

TfrmEntrustDetail::~TfrmEntrustDetail() { ClearPendingClients(); }

void TfrmEntrustDetail::SetCheckTimeout(int ms) { tmrCheckTimeout_->setInterval(ms); }

void TfrmEntrustDetail::AddPendingClient(std::string_view account, std::string_view amount) {
  pending_.push_back({cut(account, 32), cut(amount, 10)});
}

void TfrmEntrustDetail::ClearPendingClients() { pending_.clear(); }

// Closes the window from outside. Stopping the timers and dropping the sender prevents further
// checks, and reject makes the modal result something other than Accepted, so no order follows.
void TfrmEntrustDetail::Abandon() {
  tmrCheckAmount->stop();
  tmrCheckTimeout_->stop();
  ClearPendingClients();
  sendCheck_ = nullptr;
  reject();
}

void TfrmEntrustDetail::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

// Checks begin only once the window is shown, since the owner passes amounts on only while it is
// visible.
void TfrmEntrustDetail::FormShow() { tmrCheckAmount->start(); }

void TfrmEntrustDetail::tmrCheckAmountTimer() {
  tmrCheckAmount->stop();
  if (pending_.empty()) return;
  const std::string account = platform::trimBlanks(pending_.front().FundAccount);
  // A client that cannot be checked still gets its row, and the next one its check.
  // The answer may come inside the send; it stops the time-out.
  tmrCheckTimeout_->start();
  if (!sendCheck_ || !sendCheck_(account)) AddCheckedAmount(kNoAmount);
}

// Completes the front client, whatever the amount's source: an answer, a failed send or the
// time-out. No account is passed in, so the caller must know that the amount belongs to the front.
void TfrmEntrustDetail::AddCheckedAmount(std::string_view amount) {
  tmrCheckTimeout_->stop();
  held_.reset();
  if (pending_.empty()) return;
  auto& grid = *AdvGridDetail;
  // A row is added only if the last one is taken: with 2 rows the first client fills row 1, then
  // the second grows the grid to 3 and fills row 2.
  if (!grid.cell(0, grid.rowCount() - 1).empty()) grid.setRowCount(grid.rowCount() + 1);
  const int row = grid.rowCount() - 1;
  grid.setCell(0, row, platform::trimBlanks(pending_.front().FundAccount));
  grid.setCell(1, row, platform::trimBlanks(pending_.front().EntrustAmount));
  grid.setCell(2, row, amount);
  grid.setRow(row);
  pending_.pop_front();
  if (!pending_.empty()) tmrCheckAmount->start();
}

// Both sides are trimmed, so padding does not prevent a match; false once the queue is empty.
bool TfrmEntrustDetail::Awaits(std::string_view account) const {
  return !pending_.empty() &&
         platform::trimBlanks(pending_.front().FundAccount) == platform::trimView(account);
}

// True for clients whose check timed out with no held amount. Entries are not removed here, so it
// stays true after the queue has moved on.
bool TfrmEntrustDetail::GaveUpOn(std::string_view account) const {
  return std::find(gaveUp_.begin(), gaveUp_.end(), platform::trimView(account)) != gaveUp_.end();
}

// Keeps an amount aside until the time-out, and only while a check is running. A later one
// replaces it, and a direct AddCheckedAmount discards it.
void TfrmEntrustDetail::HoldCheckedAmount(std::string_view amount) {
  if (!pending_.empty() && tmrCheckTimeout_->isActive()) held_ = std::string(amount);
}

void TfrmEntrustDetail::btn1Click() { accept(); }
void TfrmEntrustDetail::btn2Click() { reject(); }

}  // namespace basketplug
