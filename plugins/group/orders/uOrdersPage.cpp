/*
 * Links the batch grid and the detail grid to the group window: clicks and keys choose a batch,
 * ask for its orders, fetch further pages and cancel what is still open. Requests leave through
 * the hooks, and Fill writes the answers into the grids and updates the count. Paging rests on two
 * properties of each grid: lastPosition is sent with the request for the next page, and appendTag
 * makes the next fill add rows. Cancelling a batch works from the detail rows, so these must
 * belong to that batch before anything is sent.
 */
#include "plugins/group/orders/uOrdersPage.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QWidget>
#include <vector>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/uRCAdvGrid.h"

namespace basketplug {

using platform::ui::Align;
using platform::ui::AlignLayout;
using platform::ui::MsgButtons;
using platform::ui::MsgIcon;
using platform::ui::MsgResult;
using platform::ui::StringGrid;

namespace {

constexpr const char* kCancelTitle = "撤单提示";

// The parent must already have a layout, since the box is added to it at once; the parent also
// owns the box.
QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption, bool checked) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setObjectName(name);
  box->setChecked(checked);
  parent->layout()->addWidget(box);
  return box;
}

}  // namespace

TOrdersPage::TOrdersPage(QWidget* page, StringGrid* batchGrid, StringGrid* detailGrid, QWidget* detailPanel,
                         TOrdersPageHooks hooks, QObject* parent)
    : QObject(parent),
      AdvGridEntrust(batchGrid),
      AdvGridEntrustDetail(detailGrid),
      pnlEntrustDetail(detailPanel),
      hooks_(std::move(hooks)) {
  // The check boxes sit under the batch grid only: the grid moves into a
  // panel of its own that takes the page's client area.
  auto* pageLayout = static_cast<AlignLayout*>(page->layout());
  // The page and the detail panel must both come with an AlignLayout, as the casts are unchecked.
  // The grid leaves the old layout before it joins the new one, so only one layout places it.
  pageLayout->removeWidget(AdvGridEntrust);
  auto* pnlBatch = new QWidget(page);
  pnlBatch->setObjectName("pnlEntrustBatch");
  pageLayout->addWidget(pnlBatch, Align::Client);
  auto* batchLayout = new AlignLayout(pnlBatch);
  auto* pnlChecks = new QWidget(pnlBatch);
  pnlChecks->setObjectName("pnlEntrustChecks");
  batchLayout->addWidget(pnlChecks, Align::Bottom, 24);
  AdvGridEntrust->setParent(pnlBatch);
  batchLayout->addWidget(AdvGridEntrust, Align::Client);
  auto* checksRow = new QHBoxLayout(pnlChecks);
  checksRow->setContentsMargins(2, 0, 0, 0);
  checksRow->setSpacing(2);
  chkHideWithDrw = checkBox(pnlChecks, "chkHideWithDrw", "隐藏已撤", false);
  chkHideBusin = checkBox(pnlChecks, "chkHideBusin", "隐藏已成", false);
  chkShowEntrustDetail = checkBox(pnlChecks, "chkShowEntrustDetail", "显示委托明细", true);
  checksRow->addStretch(1);

  auto* pnlCount = new QWidget(pnlEntrustDetail);
  pnlCount->setObjectName("pnlDetailCount");
  static_cast<AlignLayout*>(pnlEntrustDetail->layout())->addWidget(pnlCount, Align::Bottom, 24);
  auto* lblTotal = new QLabel(QString::fromUtf8("合计："), pnlCount);
  lblTotal->setGeometry(6, 4, 40, 16);
  lblDetailcount = new QLabel("0", pnlCount);
  lblDetailcount->setObjectName("lblDetailcount");
  lblDetailcount->setGeometry(46, 4, 80, 16);

  // The buy/sell column is found by its tag, so it may stand anywhere in the grid; row 0 is the
  // heading and keeps its colour.
  AdvGridEntrust->setCellColorHook([this](int row, int col, QColor& color) {
    if (row >= 1 && AdvGridEntrust->columnTag(col) == 4) color = BuySellColor(AdvGridEntrust->cell(col, row));
  });

  // The clicked signal is not emitted by setChecked, so ticking a box from code sends no query.
  connect(chkShowEntrustDetail, &QCheckBox::clicked, this, [this] { chkShowEntrustDetailClick(); });
  connect(chkHideWithDrw, &QCheckBox::clicked, this, [this] { chkHideWithDrwClick(); });
  connect(chkHideBusin, &QCheckBox::clicked, this, [this] { chkHideWithDrwClick(); });
  connect(AdvGridEntrust, &StringGrid::cellClicked, this,
          [this](int row, int col) { AdvGridEntrustClickCell(row, col); });
  connect(AdvGridEntrust, &StringGrid::cellDoubleClicked, this,
          [this](int row, int col) { AdvGridEntrustDblClickCell(row, col); });
  connect(AdvGridEntrustDetail, &StringGrid::cellDoubleClicked, this,
          [this](int row, int col) { AdvGridEntrustDetailDblClickCell(row, col); });
  AdvGridEntrust->view()->installEventFilter(this);
  AdvGridEntrustDetail->view()->installEventFilter(this);
}

// Searches for the character inside the text, so "买入" and "1 买入" get the same colour; text with
// neither character is black.
QColor TOrdersPage::BuySellColor(std::string_view text) {
  if (text.find("买") != std::string_view::npos) return QColor(0x80, 0, 0);
  if (text.find("卖") != std::string_view::npos) return QColor(0, 0x80, 0);
  return QColor(Qt::black);
}

// The hook runs long after this call, so it captures a pointer and the tag by value; the pointer
// leads to the same grid the hook is set on.
void TOrdersPage::ColorBuySellColumn(StringGrid& grid, int tag) {
  StringGrid* g = &grid;
  grid.setCellColorHook([g, tag](int row, int col, QColor& color) {
    if (row >= 1 && g->columnTag(col) == tag && !g->cell(col, row).empty())
      color = BuySellColor(g->cell(col, row));
  });
}

// The filter sees a key press before the view does, so paging tests the row that was current
// before the key moves it: arriving on the last row does not page, pressing Down once more does.
// The release comes after the move, so the details follow the new row. Events are passed on, and
// the view still handles its keys.
bool TOrdersPage::eventFilter(QObject* watched, QEvent* event) {
  const bool batch = watched == AdvGridEntrust->view();
  const bool detail = watched == AdvGridEntrustDetail->view();
  if ((batch || detail) && event->type() == QEvent::KeyPress) {
    AdvGridEntrustDetailKeyDown(batch ? *AdvGridEntrust : *AdvGridEntrustDetail,
                                static_cast<QKeyEvent*>(event)->key());
  } else if (batch && event->type() == QEvent::KeyRelease) {
    AdvGridEntrustKeyUp(static_cast<QKeyEvent*>(event)->key());
  }
  return QObject::eventFilter(watched, event);
}

// An unknown column or a row outside the grid reads as empty, so callers treat missing and blank
// cells alike.
std::string TOrdersPage::Cell(const StringGrid& grid, std::string_view column, int row) const {
  const int col = grid.columnByName(column);
  if (col < 0 || row < 0 || row >= grid.rowCount()) return {};
  return platform::trimBlanks(grid.cell(col, row));
}

std::string TOrdersPage::HideFilter() const {
  return basketplug::HideFilter(chkHideWithDrw->isChecked(), chkHideBusin->isChecked());
}

void TOrdersPage::SendQueryAgencyEntrusts(const std::string& position) {
  // The hide filter is read from the boxes at the moment of sending, for a first page as well as
  // for a following one.
  if (hooks_.queryBatches) hooks_.queryBatches(0, HideFilter(), position);
}

void TOrdersPage::ShowBatchDetails() {
  if (!chkShowEntrustDetail->isChecked()) return;
  const int row = AdvGridEntrust->row();
  if (row < 1 || row >= AdvGridEntrust->rowCount()) return;
  const std::string batch = Cell(*AdvGridEntrust, "BatchNo", row);
  // The grid shrinks to the heading and one blank row. The paging position is cleared too,
  // otherwise Down on that row would ask for more of the batch shown before.
  if (batch.empty()) {
    StringGrid::UpdateBatch update(*AdvGridEntrustDetail);
    AdvGridEntrustDetail->setRowCount(2);
    for (int col = 0; col < AdvGridEntrustDetail->colCount(); ++col)
      AdvGridEntrustDetail->setCell(col, 1, "");
    AdvGridEntrustDetail->setProperty("lastPosition", QString());
    SetDetailCount("0");
    return;
  }
  if (hooks_.queryDetails) hooks_.queryDetails(batch, "");
}

void TOrdersPage::SetDetailCount(std::string_view text) { lblDetailcount->setText(QString::fromUtf8(text)); }

bool TOrdersPage::Fill(TRCCommnGrid& filler, std::string_view grid, TBizUnpacker& reader) {
  StringGrid* target = grid == "AdvGridEntrust"         ? AdvGridEntrust
                       : grid == "AdvGridEntrustDetail" ? AdvGridEntrustDetail
                                                        : nullptr;
  if (!target) return false;
  // The tag counts for one fill only: it is read and cleared before the rows are written, so the
  // next answer replaces the rows unless paging sets it again.
  const bool append = target->property("appendTag").toInt() != 0;
  target->setProperty("appendTag", 0);
  if (target == AdvGridEntrust) return filler.FillAgencyEntrustGrid(*target, reader, append);
  const bool ok = filler.FillAgencyEntrustDetailGrid(*target, reader, append);
  // The count of client orders shown (an empty answer leaves one empty row).
  int count = 0;
  // Counts the whole grid, not just the new answer: 50 orders shown and 20 appended give 70. The
  // label is updated even when the fill reports failure.
  for (int row = 1; row < target->rowCount(); ++row)
    if (!Cell(*target, "EntrustNo", row).empty()) ++count;
  SetDetailCount(std::to_string(count));
  return ok;
}

void TOrdersPage::AdvGridEntrustClickCell(int, int) { ShowBatchDetails(); }

// Only keys that can move the current row ask for details; others would repeat the query for the
// same batch.
void TOrdersPage::AdvGridEntrustKeyUp(int key) {
  switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
      ShowBatchDetails();
      break;
    default:
      break;
  }
}

// Only a hook that answers false skips the question; with no hook set, the user is asked.
bool TOrdersPage::AskCancel() {
  if (hooks_.askBeforeCancel && !hooks_.askBeforeCancel()) return true;
  return platform::ui::messageBox(AdvGridEntrust->window(), "确实要撤消该笔委托吗？", "撤单确认",
                                  MsgIcon::Question, MsgButtons::YesNo) == MsgResult::Yes;
}

void TOrdersPage::AdvGridEntrustDblClickCell(int row, int) {
  if (row < 1 || row >= AdvGridEntrust->rowCount()) return;
  const std::string batch = Cell(*AdvGridEntrust, "BatchNo", row);
  if (batch.empty()) return;
  // Asked for before the refusal is checked, so the orders are refreshed even for a batch that can
  // no longer be cancelled.
  if (hooks_.queryDetails) hooks_.queryDetails(batch, "");
  const std::string refusal = BatchCancelRefusal(Cell(*AdvGridEntrust, "EntrustAmount", row),
                                                 Cell(*AdvGridEntrust, "BusinessAmount", row),
                                                 Cell(*AdvGridEntrust, "CancelAmount", row));
  if (!refusal.empty()) {
    platform::ui::messageBox(AdvGridEntrust->window(), refusal, kCancelTitle, MsgIcon::Warning);
    return;
  }
  // The first data row stands for the grid, as a details query covers one batch. waitFor calls
  // this repeatedly while answers come in, so it reads the grid afresh each time.
  auto showsBatch = [&] {
    return AdvGridEntrustDetail->rowCount() > 1 && Cell(*AdvGridEntrustDetail, "BatchNo", 1) == batch;
  };
  // The details of this batch may still be on their way to the main thread;
  // without them in about a second nothing is cancelled and nothing is said.
  if (!showsBatch() && (!hooks_.waitFor || !hooks_.waitFor(showsBatch))) return;

  // The rows are taken before the question: answers that arrive while it is
  // open may refill the grid.
  struct Target {
    std::string entrustNo, account, token;
  };
  std::vector<Target> targets;
  for (int r = 1; r < AdvGridEntrustDetail->rowCount(); ++r) {
    if (!IsCancellableStatus(Cell(*AdvGridEntrustDetail, "Status", r))) continue;
    const std::string account = Cell(*AdvGridEntrustDetail, "FundAccount", r);
    // Orders of clients that are not checked are left out without a message. The token is copied
    // into the target, so the client pointer is not needed once the question is open.
    const TAgencyClientRecord* client = hooks_.checkedClient ? hooks_.checkedClient(account) : nullptr;
    if (!client) continue;
    targets.push_back({Cell(*AdvGridEntrustDetail, "EntrustNo", r), account,
                       platform::trimBlanks(platform::readFixed(client->Token))});
  }
  // Reached when no order is in a cancellable state and also when those that are belong to
  // unchecked clients; both get the same text.
  if (targets.empty()) {
    platform::ui::messageBox(AdvGridEntrust->window(), "该笔委托的明细中没有可撤委托！", kCancelTitle,
                             MsgIcon::Warning);
    return;
  }
  if (!AskCancel()) return;
  for (const Target& t : targets)
    if (hooks_.sendWithdraw) hooks_.sendWithdraw(t.entrustNo, t.account, t.token);
  // One line for the whole batch, however many orders it held. The withdrawals are asynchronous,
  // so it records that they were requested, not that they succeeded.
  if (hooks_.orderLog) hooks_.orderLog("代理委托撤单|撤单批号：" + batch, 0);
}

void TOrdersPage::AdvGridEntrustDetailDblClickCell(int row, int) {
  if (row < 1 || row >= AdvGridEntrustDetail->rowCount()) return;
  const std::string no = Cell(*AdvGridEntrustDetail, "EntrustNo", row);
  if (no.empty()) return;
  const std::string status = Cell(*AdvGridEntrustDetail, "Status", row);
  if (!IsCancellableStatus(status)) {
    platform::ui::messageBox(AdvGridEntrust->window(), OrderCancelRefusal(status), kCancelTitle,
                             MsgIcon::Warning);
    return;
  }
  const std::string account = Cell(*AdvGridEntrustDetail, "FundAccount", row);
  if (!AskCancel()) return;
  // Looked up after the question, so the check mark and token are those at the time of sending; a
  // client unchecked meanwhile gets no withdrawal. The order number and account were copied before
  // it, so a refill of the grid cannot change them.
  const TAgencyClientRecord* client = hooks_.checkedClient ? hooks_.checkedClient(account) : nullptr;
  if (!client) return;
  if (hooks_.sendWithdraw)
    hooks_.sendWithdraw(no, account, platform::trimBlanks(platform::readFixed(client->Token)));
  if (hooks_.orderLog) hooks_.orderLog("委托撤单|原委托号：" + no, 0);
}

void TOrdersPage::AdvGridEntrustDetailKeyDown(StringGrid& grid, int key) {
  if (key != Qt::Key_Down && key != Qt::Key_PageDown) return;
  const int row = grid.row();
  // The row count includes the heading: with 21 rows the last order is row 20, and only there does
  // the key ask for more.
  if (row < 1 || row != grid.rowCount() - 1) return;
  const std::string position = grid.property("lastPosition").toString().toStdString();
  // Empty when there is nothing further to fetch or when the next page has already been requested.
  if (position.empty()) return;
  // Tested last, so only a key press that would really send a query uses up the interval. Both
  // grids share this one throttle.
  if (throttle_.Refuse()) {
    platform::ui::messageBox(grid.window(), std::string(TQueryThrottle::kRefusedText), "操作提示",
                             MsgIcon::Warning);
    return;
  }
  // Marked before the request: a synchronous answer fills the grid inside it.
  grid.setProperty("lastPosition", QString());
  // Fill only checks that the tag is not zero.
  grid.setProperty("appendTag", kAppendTag);
  if (&grid == AdvGridEntrustDetail) {
    if (hooks_.queryDetails)
      hooks_.queryDetails(Cell(*AdvGridEntrust, "BatchNo", AdvGridEntrust->row()), position);
  } else {
    SendQueryAgencyEntrusts(position);
  }
}

void TOrdersPage::chkShowEntrustDetailClick() {
  const bool show = chkShowEntrustDetail->isChecked();
  pnlEntrustDetail->setVisible(show);
  // The details did not follow the batch grid while hidden, so they are fetched for the row that
  // is current now.
  if (show) ShowBatchDetails();
}

void TOrdersPage::chkHideWithDrwClick() { SendQueryAgencyEntrusts(); }

void TOrdersPage::AdvGridQueryHoldDblClickCell(const StringGrid& hold, int row, int col,
                                               const std::string& account) {
  // The grid signal gives row before column, the rule takes column before row.
  const TCloseFromPosition close = CloseFromPosition(hold, col, row, account);
  if (!close.switchPage) return;
  if (hooks_.showSingleClient) hooks_.showSingleClient(account);
  if (!close.order) return;
  // An unchecked client does not stop the hand-over; the flag tells the entry panel how much of
  // the order to fill in.
  const bool checked = hooks_.checkedClient && hooks_.checkedClient(account) != nullptr;
  if (hooks_.fillEntryForClose) hooks_.fillEntryForClose(*close.order, checked);
}

}  // namespace basketplug
