/*
 * Edits one quick-close rule per contract and writes it into the grid of the settings dialog
 * passed in, not to disk. FConfigDir, FModify and, for an existing rule, FillFromRow have to be
 * set before the first show, which reads the contract list and arranges the fields from them.
 * Edits of the code are looked up in that list, and codeMark_ remembers whether the last full
 * lookup failed. Apply and OK both pass through CheckInput, then FindRuleRow picks the row and
 * PutRuleRow fills it. In new mode Apply leaves the dialog open for another rule, in modify mode
 * it closes it.
 */
#include "dialogs/quickentry/ufrmQuickDropConfig.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "dialogs/quickentry/uEntrustConfigRules.h"
#include "dialogs/quickentry/uQtText.h"
#include "dialogs/quickentry/uUpDownFocus.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {

using quickentry::q;
using quickentry::s;

using platform::ui::MsgButtons;
using platform::ui::MsgIcon;

// The dialog keeps a reference to config and writes to its grid, so config has to outlive it.
TFrmQuickDropCfg::TFrmQuickDropCfg(TfrmEntrustConfig& config, QWidget* parent)
    : QDialog(parent), config_(config) {
  setWindowTitle("一键平仓设置");
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("合约代码：", this), 0, 0);
  edtQuickDropCode = new QLineEdit(this);
  grid->addWidget(edtQuickDropCode, 0, 1, 1, 2);
  grid->addWidget(new QLabel("平仓方式：", this), 1, 0);
  cbbQuickDropConfigtype = new QComboBox(this);
  // The item order is fixed by the code: index 1 is the rule with N ticks, and the other methods
  // test for that index.
  cbbQuickDropConfigtype->addItems({"以市价生成平仓单，上海市场取涨跌停", "以对手价浮动N个单位生成平仓单"});
  grid->addWidget(cbbQuickDropConfigtype, 1, 1, 1, 3);
  lblQuickDropStep = new QLabel("N=：", this);
  edtQuickConfigStep = new QLineEdit(this);
  edtQuickConfigStep->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtQuickConfigStep));
  lblStep = new QLabel(this);
  grid->addWidget(lblQuickDropStep, 2, 0);
  grid->addWidget(edtQuickConfigStep, 2, 1);
  grid->addWidget(lblStep, 2, 2, 1, 2);
  btnOK = new QPushButton("确认", this);
  btnNo = new QPushButton("取消", this);
  btnApply = new QPushButton("应用", this);
  btnApply->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnNo);
  buttons->addWidget(btnApply);
  grid->addLayout(buttons, 3, 0, 1, 4);
  ShowSteps(false);
  resize(327, 145);
  edtQuickDropCode->installEventFilter(this);
  edtQuickConfigStep->installEventFilter(this);
  connect(edtQuickDropCode, &QLineEdit::textChanged, this, [this] { edtQuickDropCodeChange(); });
  connect(edtQuickConfigStep, &QLineEdit::textChanged, this, [this] { btnApply->setEnabled(true); });
  // activated is sent for a user's choice only, so FillFromRow can select the tick rule without
  // its N being cleared by the handler.
  connect(cbbQuickDropConfigtype, &QComboBox::activated, this, [this] { cbbQuickDropConfigtypeChange(); });
  connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnNo, &QPushButton::clicked, this, &QDialog::reject);
  TUpDownFocus::Install(this, {edtQuickDropCode, cbbQuickDropConfigtype, edtQuickConfigStep});
}

void TFrmQuickDropCfg::ShowSteps(bool on) {
  lblQuickDropStep->setVisible(on);
  edtQuickConfigStep->setVisible(on);
  lblStep->setVisible(on);
}

// Has to run before the first show, because showEvent reads the selected index to decide whether
// the N field becomes visible. Without ticks the combo box keeps index 0 and step is ignored.
void TFrmQuickDropCfg::FillFromRow(const std::string& code, bool ticks, const std::string& step) {
  edtQuickDropCode->setText(q(code));
  if (ticks) {
    cbbQuickDropConfigtype->setCurrentIndex(1);
    edtQuickConfigStep->setText(q(step));
  }
}

void TFrmQuickDropCfg::LoadContracts() { FContractLines = ReadBailInfoLines(FConfigDir); }

void TFrmQuickDropCfg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  LoadContracts();
  if (FModify) {
    edtQuickDropCode->setEnabled(false);
    if (cbbQuickDropConfigtype->currentIndex() == 1) {
      // The lookup is repeated here because the list was loaded just above, after the code had
      // been filled in.
      if (auto found = FindBailContract(FContractLines, s(edtQuickDropCode->text())))
        lblStep->setText(q("最小价差为" + found->step));
      ShowSteps(true);
    }
  } else {
    edtQuickDropCode->setFocus();
  }
}

void TFrmQuickDropCfg::edtQuickDropCodeChange() {
  // Writing the listed code back fires textChanged again. The flag stops that nested call, which
  // would otherwise start another lookup.
  if (lookingUp_) return;
  btnApply->setEnabled(true);
  if (platform::trimView(s(edtQuickDropCode->text())).empty()) return;
  if (auto found = FindBailContract(FContractLines, s(edtQuickDropCode->text()))) {
    lookingUp_ = true;
    edtQuickDropCode->setText(q(found->code));
    lookingUp_ = false;
    lblStep->setText(q("最小价差为" + found->step));
  } else {
    lblStep->clear();
  }
}

// Settles codeMark_: 0 for a listed code, -1 for an unlisted one. A blank field returns early and
// leaves the old mark, so CheckInput has to test for blank text before it looks at the mark.
void TFrmQuickDropCfg::edtQuickDropCodeExit() {
  if (platform::trimView(s(edtQuickDropCode->text())).empty()) return;
  if (auto found = FindBailContract(FContractLines, s(edtQuickDropCode->text()))) {
    lookingUp_ = true;
    edtQuickDropCode->setText(q(found->code));
    lookingUp_ = false;
    codeMark_ = 0;
    lblStep->setText(q("最小价差为" + found->step));
  } else {
    codeMark_ = -1;
    lblStep->clear();
  }
}

// Text that does not parse, such as a field left blank, becomes 0 when the field loses focus.
void TFrmQuickDropCfg::edtQuickConfigStepExit() {
  edtQuickConfigStep->setText(
      QString::number(platform::parseInt32(platform::trimView(s(edtQuickConfigStep->text()))).value_or(0)));
}

bool TFrmQuickDropCfg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (watched == edtQuickDropCode) edtQuickDropCodeExit();
    if (watched == edtQuickConfigStep) edtQuickConfigStepExit();
  }
  return QDialog::eventFilter(watched, event);
}

void TFrmQuickDropCfg::cbbQuickDropConfigtypeChange() {
  btnApply->setEnabled(true);
  const bool ticks = cbbQuickDropConfigtype->currentIndex() == 1;
  ShowSteps(ticks);
  // Choosing the tick rule starts with an empty N, even when it was already selected, since
  // activated is also sent for the same item.
  if (ticks) edtQuickConfigStep->clear();
  if (!ticks && FModify) edtQuickDropCodeChange();
}

bool TFrmQuickDropCfg::CheckInput() {
  auto refuse = [this](const char* text, QWidget* focus) {
    platform::ui::messageBox(this, text, "操作提示", MsgIcon::Warning, MsgButtons::Ok);
    focus->setFocus();
    return false;
  };
  // A typed code is checked against the contract list here too, so that a
  // code confirmed without leaving the field is not taken unchecked. A
  // modified rule keeps its own code, listed or not: the user cannot change it.
  if (FModify) {
    codeMark_ = 0;
  } else {
    edtQuickDropCodeExit();
  }
  if (platform::trimView(s(edtQuickDropCode->text())).empty())
    return refuse("请输入合约代码！", edtQuickDropCode);
  if (codeMark_ == -1) return refuse("请输入正确的合约代码！", edtQuickDropCode);
  if (cbbQuickDropConfigtype->currentIndex() == 1) {
    // Zero is accepted as N, but blank text is refused if it has not yet been turned into 0 by
    // leaving the field.
    const auto n = platform::parseInt32(platform::trimView(s(edtQuickConfigStep->text())));
    if (!n || *n < 0) return refuse("请输入正确的N值！", edtQuickConfigStep);
  }
  return true;
}

// Returns a grid row, or -1 when the code has no rule. Row 0 is the header and is skipped. The
// comparison is exact, so callers pass the trimmed code, as PutRuleRow stores it.
int TFrmQuickDropCfg::FindRuleRow(const std::string& code) const {
  const platform::ui::StringGrid& grid = *config_.AdvGridQuickDropConfig;
  for (int row = 1; row < grid.rowCount(); ++row)
    if (grid.cell(0, row) == code) return row;
  return -1;
}

// A negative row means append. With two rows and a blank row 1, that row is used; if row 1 is
// taken, row 2 is inserted and filled.
void TFrmQuickDropCfg::PutRuleRow(int row) {
  platform::ui::StringGrid& grid = *config_.AdvGridQuickDropConfig;
  if (row < 0) {
    if (!grid.cell(0, grid.rowCount() - 1).empty()) grid.insertRows(grid.rowCount());
    row = grid.rowCount() - 1;
  }
  grid.setCell(0, row, platform::trimBlanks(s(edtQuickDropCode->text())));
  if (cbbQuickDropConfigtype->currentIndex() == 1) {
    grid.setCell(1, row, "以对手价浮动" + s(edtQuickConfigStep->text()) + "个单位生成平仓单");
    // Column 1 is the sentence for the user, while column 2 carries N by itself. The market-price
    // rule stores "0" there.
    grid.setCell(2, row, platform::trimBlanks(s(edtQuickConfigStep->text())));
  } else {
    grid.setCell(1, row, "以市价生成平仓单，上海市场取涨跌停");
    grid.setCell(2, row, "0");
  }
}

void TFrmQuickDropCfg::btnApplyClick() {
  if (!CheckInput()) return;
  const int row = FindRuleRow(platform::trimBlanks(s(edtQuickDropCode->text())));
  // The code field is disabled in this mode, so the lookup by code leads back to the rule being
  // edited and no overwrite question is needed.
  if (FModify) {
    PutRuleRow(row);
    accept();
    return;
  }
  if (row > 0 && platform::ui::messageBox(this, "该合约代码的一键平仓配置已存在，是否要修改？", "操作提示",
                                          MsgIcon::None, MsgButtons::YesNo) != platform::ui::MsgResult::Yes)
    return;
  // A row of -1 passes the question above and makes PutRuleRow append a new rule.
  PutRuleRow(row);
  lookingUp_ = true;
  edtQuickDropCode->clear();
  lookingUp_ = false;
  edtQuickConfigStep->clear();
  lblStep->clear();
  edtQuickDropCode->setFocus();
}

void TFrmQuickDropCfg::btnOKClick() {
  // btnApplyClick does not report a refusal, so without this check the dialog would close on
  // invalid input.
  if (!CheckInput()) return;
  btnApplyClick();
  accept();
}

}  // namespace fxdesk
