/*
 * Keeps per-contract order defaults and an on/off switch in two cooperating dialogs. The first
 * holds the lines of DefaultAmount.csv in FLines and shows them in a grid. It rewrites the file
 * after an add, change or delete, so its cancel button discards only a change of the switch. The
 * second edits one line: leaving the code field looks up the contract's price step, and leaving
 * the points field turns points into a price offset. The parent sets the second dialog's inputs
 * before showing it and takes Line() only once it is accepted. SetConfigDir has to run before the
 * first show, which does the loading.
 */
#include "dialogs/quickentry/ufrmPriceLink.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <filesystem>

#include "dialogs/quickentry/uEntrustConfigRules.h"
#include "dialogs/quickentry/uQtText.h"
#include "dialogs/quickentry/uUpDownFocus.h"
#include "platform/core/FileIo.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/packets/BizPacketCommon.h"

namespace fxdesk {

using quickentry::q;
using quickentry::s;

using platform::ui::MsgButtons;
using platform::ui::MsgIcon;

// --- TfrmPriceLink ------------------------------------------------------------------

TfrmPriceLink::TfrmPriceLink(QWidget* parent) : QDialog(parent) {
  setWindowTitle("行情关联下单");
  auto* grid = new QGridLayout(this);
  chkUsePriceLinkEntrust =
      new QCheckBox("启用行情关联（点击行情列表中买价、买量、卖价、卖量传递到委托界面）", this);
  grid->addWidget(chkUsePriceLinkEntrust, 0, 0, 1, 5);
  AdvGrid_DefaultAmount = new platform::ui::StringGrid(this);
  // The column order is the field order of a CSV line: ReloadGrid copies field n into column n,
  // and btnModifyClick reads the cells back by these indexes. TfrmSetPriceLinkConfig::Line() has
  // to write the same order.
  AdvGrid_DefaultAmount->setColumns({{"Code", 0, "合约代码", 70},
                                     {"Buy", 0, "买入默认手数", 80},
                                     {"Sell", 0, "卖出默认手数", 80},
                                     {"Price", 0, "超买超卖价", 70},
                                     {"Point", 0, "超买超卖点数", 77},
                                     {"Step", 0, "最小价差", 0}});
  grid->addWidget(AdvGrid_DefaultAmount, 1, 0, 1, 5);
  btnNew = new QPushButton("增加", this);
  btnModify = new QPushButton("修改", this);
  btnDelete = new QPushButton("删除", this);
  btnOK = new QPushButton("确定", this);
  btnCancel = new QPushButton("取消", this);
  grid->addWidget(btnNew, 2, 0);
  grid->addWidget(btnModify, 2, 1);
  grid->addWidget(btnDelete, 2, 2);
  grid->addWidget(btnOK, 2, 3);
  grid->addWidget(btnCancel, 2, 4);
  resize(518, 297);
  // clicked is sent for user clicks but not for setChecked, so LoadSettings has to set the state
  // of the three buttons itself.
  connect(chkUsePriceLinkEntrust, &QCheckBox::clicked, this, [this](bool on) {
    for (QPushButton* b : {btnNew, btnModify, btnDelete}) b->setEnabled(on);
  });
  connect(btnNew, &QPushButton::clicked, this, [this] { btnNewClick(); });
  connect(btnModify, &QPushButton::clicked, this, [this] { btnModifyClick(); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(AdvGrid_DefaultAmount, &platform::ui::StringGrid::cellDoubleClicked, this, [this](int row, int) {
    // Row 0 is the header. Testing the button keeps a double click from opening the editor while
    // the switch is off.
    if (row > 0 && btnModify->isEnabled()) btnModifyClick();
  });
}

// FIniPath is derived here, so assigning FConfigDir alone would leave the switch being read and
// written in the old folder.
void TfrmPriceLink::SetConfigDir(const std::string& folder) {
  FConfigDir = folder;
  FIniPath = (std::filesystem::path(folder) / "ZiZizuv.ini").string();
}

void TfrmPriceLink::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once, and loading again would discard a switch change that is
  // not confirmed yet. LoadSettings sets loaded_ itself, so an explicit call before the first show
  // is not repeated.
  if (!loaded_) LoadSettings();
}

void TfrmPriceLink::LoadSettings() {
  loaded_ = true;
  const bool on = platform::IniFile(FIniPath).readBool("PriceLink", "UsePriceLink", true);
  chkUsePriceLinkEntrust->setChecked(on);
  for (QPushButton* b : {btnNew, btnModify, btnDelete}) b->setEnabled(on);
  FLines.clear();
  platform::readGbkLines(std::filesystem::path(FConfigDir) / "DefaultAmount.csv", FLines);
  ReloadGrid();
}

void TfrmPriceLink::ReloadGrid() {
  // The header plus one row is the minimum, so an empty table still has a blank row.
  // btnModifyClick recognises that state by the empty code in row 1.
  AdvGrid_DefaultAmount->setRowCount(2);
  AdvGrid_DefaultAmount->clearCells();
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    // Line i belongs in grid row i + 1. With three lines, row 1 exists already and rows 2 and 3
    // are appended as the loop reaches them.
    const int row = static_cast<int>(i) + 1;
    if (row >= AdvGrid_DefaultAmount->rowCount())
      AdvGrid_DefaultAmount->insertRows(AdvGrid_DefaultAmount->rowCount());
    for (int col = 0; col < 6; ++col) AdvGrid_DefaultAmount->setCell(col, row, CsvField(FLines[i], col));
  }
}

bool TfrmPriceLink::SaveUseFlag() {
  return platform::IniFile(FIniPath).writeBool("PriceLink", "UsePriceLink",
                                               chkUsePriceLinkEntrust->isChecked());
}

// Rewrites the whole file from FLines, so callers change the vector first and save afterwards.
bool TfrmPriceLink::SaveLines() {
  if (platform::writeGbkLines(std::filesystem::path(FConfigDir) / "DefaultAmount.csv", FLines)) return true;
  platform::ui::messageBox(this, "DefaultAmount.csv 写入失败", "错误信息", MsgIcon::Error, MsgButtons::Ok);
  return false;
}

void TfrmPriceLink::AddLine(const std::string& line) {
  FLines.push_back(line);
  SaveLines();
}

// The row is a grid row, so row 3 replaces FLines[2]. The header and the blank row of an empty
// table have no line behind them and change nothing.
void TfrmPriceLink::ReplaceLine(const std::string& line, int row) {
  if (row > 0 && row <= static_cast<int>(FLines.size())) FLines[static_cast<std::size_t>(row - 1)] = line;
  SaveLines();
}

void TfrmPriceLink::btnNewClick() {
  TfrmSetPriceLinkConfig dialog(this);
  dialog.FConfigDir = FConfigDir;
  // The row dialog refuses a code that occurs in these lines. btnModifyClick leaves them unset,
  // because the edited row would otherwise clash with itself.
  dialog.FExistingLines = FLines;
  if (platform::ui::showModal(dialog) == QDialog::Accepted) AddLine(dialog.Line());
  ReloadGrid();
}

void TfrmPriceLink::btnModifyClick() {
  if (AdvGrid_DefaultAmount->cell(0, 1).empty()) return;
  const int row = AdvGrid_DefaultAmount->row();
  TfrmSetPriceLinkConfig dialog(this);
  dialog.edtCodeName->setText(q(AdvGrid_DefaultAmount->cell(0, row)));
  dialog.edtCodeName->setEnabled(false);
  dialog.edtBuyAmount->setText(q(AdvGrid_DefaultAmount->cell(1, row)));
  dialog.edtSellAmount->setText(q(AdvGrid_DefaultAmount->cell(2, row)));
  dialog.edtPrice->setText(q(AdvGrid_DefaultAmount->cell(3, row)));
  dialog.edtPricePoint->setText(q(AdvGrid_DefaultAmount->cell(4, row)));
  // This has to follow the setText on edtCodeName: changing the code fires textChanged, which
  // clears this label.
  dialog.lblPriceStep->setText(q(AdvGrid_DefaultAmount->cell(5, row)));
  dialog.FConfigDir = FConfigDir;
  if (platform::ui::showModal(dialog) == QDialog::Accepted) ReplaceLine(dialog.Line(), row);
  ReloadGrid();
}

void TfrmPriceLink::btnDeleteClick() {
  if (platform::ui::messageBox(this, "确实要删除本条记录吗？", "操作提示", MsgIcon::Question,
                               MsgButtons::YesNo) != platform::ui::MsgResult::Yes)
    return;
  const int row = AdvGrid_DefaultAmount->row();
  // Grid rows start at 1 below the header, hence row - 1. The range test covers the blank row
  // shown when the table is empty.
  if (row > 0 && row <= static_cast<int>(FLines.size())) FLines.erase(FLines.begin() + (row - 1));
  SaveLines();
  ReloadGrid();
}

void TfrmPriceLink::btnOKClick() {
  // The dialog stays open when the write fails, so the user can try again or cancel.
  if (!SaveUseFlag()) {
    platform::ui::messageBox(this, "ZiZizuv.ini 写入失败", "错误信息", MsgIcon::Error, MsgButtons::Ok);
    return;
  }
  accept();
}

// --- TfrmSetPriceLinkConfig --------------------------------------------------------------

TfrmSetPriceLinkConfig::TfrmSetPriceLinkConfig(QWidget* parent) : QDialog(parent) {
  setWindowTitle("信息设置");
  auto* grid = new QGridLayout(this);
  auto edit = [&](const char* caption, int row) {
    grid->addWidget(new QLabel(caption, this), row, 0);
    auto* e = new QLineEdit(this);
    grid->addWidget(e, row, 1);
    return e;
  };
  edtCodeName = edit("合约代码：", 0);
  grid->addWidget(new QLabel("最小价差：", this), 0, 2);
  lblPriceStep = new QLabel(this);
  grid->addWidget(lblPriceStep, 0, 3);
  edtBuyAmount = edit("买默认手数：", 1);
  edtSellAmount = edit("卖默认手数：", 2);
  edtPricePoint = edit("超买超卖价差点数：", 3);
  udPricePointUp = new QToolButton(this);
  udPricePointUp->setArrowType(Qt::UpArrow);
  udPricePointDown = new QToolButton(this);
  udPricePointDown->setArrowType(Qt::DownArrow);
  auto* arrows = new QHBoxLayout;
  arrows->addWidget(udPricePointUp);
  arrows->addWidget(udPricePointDown);
  arrows->addWidget(new QLabel("点", this));
  grid->addLayout(arrows, 3, 2);
  edtPrice = edit("实际设置价差：", 4);
  // The pattern also matches empty text, so the amount may be left out, while signs and decimal
  // points cannot be typed.
  edtBuyAmount->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtBuyAmount));
  edtPricePoint->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtPricePoint));
  auto* note = new QLabel(
      "注：实际设置价差 = 超买超卖价差点数 * 最小价差\n"
      "如果自动计算有误或者最小价差获取失败不能自动计算的情况下请手工修正实际设置价差。",
      this);
  note->setObjectName("lblNote");
  note->setWordWrap(true);
  grid->addWidget(note, 5, 0, 1, 4);
  btnOK = new QPushButton("确定", this);
  btnCancel = new QPushButton("取消", this);
  grid->addWidget(btnOK, 6, 2);
  grid->addWidget(btnCancel, 6, 3);
  resize(362, 251);
  edtCodeName->installEventFilter(this);
  edtPricePoint->installEventFilter(this);
  // A price step belongs to one contract. Dropping it on an edit of the code keeps the old
  // contract's step out of the price calculation until the new code has been looked up.
  connect(edtCodeName, &QLineEdit::textChanged, this, [this] { lblPriceStep->clear(); });
  connect(udPricePointUp, &QToolButton::clicked, this, [this] { StepPoints(true); });
  connect(udPricePointDown, &QToolButton::clicked, this, [this] { StepPoints(false); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  TUpDownFocus::Install(this, {edtCodeName, edtBuyAmount, edtSellAmount, edtPricePoint, edtPrice});
}

void TfrmSetPriceLinkConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The contract list is read once, from FConfigDir, which the parent must have set by then.
  if (shown_) return;
  shown_ = true;
  LoadContracts();
}

void TfrmSetPriceLinkConfig::LoadContracts() { FContractLines = ReadBailInfoLines(FConfigDir); }

// A match replaces the typed code with the listed one and then sets the step, in that order
// because the code change clears the label. An unlisted code stays as typed and gets no step,
// which turns off both the automatic price and the tick check.
void TfrmSetPriceLinkConfig::edtCodeNameExit() {
  if (auto found = FindBailContract(FContractLines, s(edtCodeName->text()))) {
    edtCodeName->setText(q(found->code));
    lblPriceStep->setText(q(found->step));
  }
}

// Reacts to a field losing focus, then hands the event on so that the field still processes it.
// Leaving the points field again recalculates the price and overwrites one corrected by hand.
bool TfrmSetPriceLinkConfig::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (watched == edtCodeName) edtCodeNameExit();
    if (watched == edtPricePoint) PointsToPrice(s(edtPricePoint->text()));
  }
  return QDialog::eventFilter(watched, event);
}

// Without a count or a step the price is left alone, so a value typed by hand survives. By the
// rule on the note label, 3 points at a step of 5 mean 15.
void TfrmSetPriceLinkConfig::PointsToPrice(const std::string& points) {
  if (platform::trimView(points).empty() || platform::trimView(s(lblPriceStep->text())).empty()) return;
  edtPrice->setText(q(PointsToPriceText(points, s(lblPriceStep->text()))));
}

// An empty field counts as 0, so the up arrow gives 1 and the down arrow gives 0.
void TfrmSetPriceLinkConfig::StepPoints(bool up) {
  const int value = platform::parseInt32(platform::trimView(s(edtPricePoint->text()))).value_or(0);
  const int next = up ? value + 1 : value - 1;
  // The floor applies to downward steps: from 0, next is -1 and "0" is written, while from 3 it is
  // simply 2.
  edtPricePoint->setText(next <= 0 && !up ? QString("0") : QString::number(next));
  // Setting the text from code raises no FocusOut, so the price has to be recalculated here.
  PointsToPrice(s(edtPricePoint->text()));
}

std::string TfrmSetPriceLinkConfig::Line() const {
  std::string line;
  // The price comes before the points, unlike on the form. Code AB with amounts 2 and 1 and 3
  // points at a step of 5 gives "AB,2,1,15,3,5,".
  for (const QString& field : {edtCodeName->text(), edtBuyAmount->text(), edtSellAmount->text(),
                               edtPrice->text(), edtPricePoint->text(), lblPriceStep->text()})
    line += s(field) + ",";
  return line;
}

// The first failed check shows its message, moves the focus to the field concerned and ends the
// run. A successful run may still empty the points field, so Line() has to be taken afterwards.
bool TfrmSetPriceLinkConfig::CheckInput() {
  auto refuse = [this](const std::string& text, const char* caption, MsgIcon icon, QWidget* focus) {
    platform::ui::messageBox(this, text, caption, icon, MsgButtons::Ok);
    focus->setFocus();
    return false;
  };
  const std::string code = platform::trimBlanks(s(edtCodeName->text()));
  if (code.empty()) return refuse("请输入合约代码！", "操作提示", MsgIcon::Warning, edtCodeName);
  // Codes are compared without regard to case, so "ab01" is a duplicate of "AB01".
  for (const std::string& line : FExistingLines)
    if (platform::equalsNoCase(CsvField(line, 0), code))
      return refuse("该合约代码设置已存在！", "错误信息", MsgIcon::Error, edtCodeName);
  // A comma or a line break would shift the fields of DefaultAmount.csv.
  for (QLineEdit* e : {edtCodeName, edtBuyAmount, edtSellAmount, edtPrice})
    if (e->text().contains(',') || e->text().contains('\n'))
      return refuse("输入内容不能含有逗号！", "操作提示", MsgIcon::Warning, e);
  const std::string offset = platform::trimBlanks(s(edtPrice->text()));
  // The offset is optional: empty text or exactly "0" skips the tick check, and so does an unknown
  // step. By the messages below, at a step of 5 an offset of 3 is too small and 7 is not a whole
  // multiple.
  if (!offset.empty() && !platform::trimView(s(lblPriceStep->text())).empty() && offset != "0") {
    switch (CheckOffsetAgainstTick(offset, s(lblPriceStep->text()))) {
      case TOffsetCheck::Ok:
        break;
      case TOffsetCheck::Invalid:
        return refuse("价格输入非法！", "错误信息", MsgIcon::Error, edtPrice);
      case TOffsetCheck::BelowTick:
        return refuse(
            "超买超卖价不能小于该合约最小价差！\r\n合约" + code + "最小价差：" + s(lblPriceStep->text()),
            "错误信息", MsgIcon::Error, edtPrice);
      case TOffsetCheck::NotMultiple:
        return refuse("超买超卖价应为为该合约最小价差的整倍数！", "错误信息", MsgIcon::Error, edtPrice);
    }
  }
  double v = 0;
  // A points count is kept only beside a nonzero price. With price "0" and 3 points the count is
  // emptied, and the line then ends in "0,,5,".
  if (!bizpacket::ParseDouble(offset, v) || v == 0) edtPricePoint->clear();
  return true;
}

void TfrmSetPriceLinkConfig::btnOKClick() {
  if (CheckInput()) accept();
}

}  // namespace fxdesk
