/*
 * Shows a comma-separated file of contract data in an eight-column grid and passes refresh
 * requests on through a callback. The file is read on each show, so SetBailFile has to come first;
 * the refresh button itself does not touch the grid, and new rows appear only when LoadBailFile
 * runs again. lastRefresh_ holds the second of the day of the last accepted request and limits how
 * often requests go out.
 */
#include "dialogs/info/ufrmQueryBail.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>
#include <vector>

#include "platform/core/FileIo.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {

// LoadBailFile passes every field through here, not just the exchange column, so other text has to
// come back unchanged.
std::string ExchangeShownName(const std::string& text) {
  if (text == "F1") return "郑州";
  if (text == "F2") return "大连";
  if (text == "F3") return "上海";
  if (text == "F4") return "中金";
  return text;
}

TfrmQueryBail::TfrmQueryBail(QWidget* owner) : QDialog(owner) {
  setObjectName("frmQueryBail");
  setWindowTitle(QString::fromUtf8("查询合约保证金"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(600, 400);
  AdvGrid_CodeBail = new platform::ui::StringGrid(this, 1);
  AdvGrid_CodeBail->setColumns({{"Exchange", 0, "交易所", 45},
                                {"Code", 1, "合约代码", 55},
                                {"Name", 2, "合约名称", 80},
                                {"AmountPerHand", 3, "每手吨数", 64},
                                {"PriceStep", 4, "最小价差", 64},
                                {"HoldUnit", 5, "最小下单手数", 80},
                                {"Limited", 6, "最大下单手数", 80},
                                {"BailRatio", 7, "保证金比例", 75}});
  btnRefresh = new QPushButton(QString::fromUtf8("刷新"), this);
  btnOK = new QPushButton(QString::fromUtf8("确定"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnRefresh);
  buttons->addWidget(btnOK);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AdvGrid_CodeBail, 1);
  layout->addLayout(buttons);
  connect(btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::close);
  secondsOfDay = [] { return QTime::currentTime().msecsSinceStartOfDay() / 1000; };
}

void TfrmQueryBail::LoadBailFile() {
  std::vector<std::string> lines;
  // Reading comes before any change to the grid, so a failed read keeps the rows already shown.
  if (platform::readGbkLines(bailFile_, lines) != platform::FileReadStatus::Ok) return;
  platform::ui::StringGrid::UpdateBatch batch(*AdvGrid_CodeBail);
  AdvGrid_CodeBail->setRowCount(1 + static_cast<int>(std::max<std::size_t>(lines.size(), 1)));
  // Removes text from an earlier load, which a line with fewer fields would otherwise leave
  // standing in its last columns.
  AdvGrid_CodeBail->clearCells();
  int row = 1;
  for (const auto& line : lines) {
    std::size_t from = 0;
    for (int col = 0; col < 8; ++col) {
      const std::size_t at = line.find(',', from);
      // For "F1,SR" the first comma is at 2, so the cell gets "F1" as 郑州 and the next field starts
      // at 3. The last field runs to the end of the line, a trailing comma gives an empty cell,
      // and fields past the eighth are ignored.
      AdvGrid_CodeBail->setCell(
          col, row, ExchangeShownName(line.substr(from, at == std::string::npos ? at : at - from)));
      if (at == std::string::npos) break;
      from = at + 1;
    }
    ++row;
  }
}

void TfrmQueryBail::btnRefreshClick() {
  const int now = secondsOfDay();
  // Past midnight the difference is negative: accepted.
  if (now - lastRefresh_ >= 0 && now - lastRefresh_ < 10) {
    platform::ui::messageBox(this, "请不要在短时间内频繁执行此刷新操作，请稍候重试！", "操作提示",
                             platform::ui::MsgIcon::Warning);
    return;
  }
  lastRefresh_ = now;
  if (queryBailInfo) queryBailInfo();
}

void TfrmQueryBail::showEvent(QShowEvent* event) {
  LoadBailFile();
  // Zero stands for midnight, so a window opened at 09:00 (32400) can refresh at once, even if it
  // was used seconds before.
  lastRefresh_ = 0;
  QDialog::showEvent(event);
}

void TfrmQueryBail::hideEvent(QHideEvent* event) {
  // Tied to hiding, so a plain hide() reports the end as well as close() does.
  if (onClosed) onClosed();
  QDialog::hideEvent(event);
}

}  // namespace fxdesk
