/*
 * Edits one contract's default hands and its over-buy and over-sell offsets, then passes the row
 * to the settings dialog's table. An offset can be given as a price or as ticks; ticks are turned
 * into a price with the step found for the contract code, and only the price goes into the row.
 * The owner sets FConfigDir and FModify, and calls FillFromRow for a modify, before the first
 * show, because showEvent loads the contracts and works out the ticks just once. FDirty decides
 * whether ApplyRow checks and passes on the row, while the enabled state of btnApply tells OK
 * whether something is still pending.
 */
#include "dialogs/quickentry/ufrmQuickEntrustSet.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <algorithm>

#include "dialogs/quickentry/uEntrustConfigRules.h"
#include "dialogs/quickentry/uQtText.h"
#include "dialogs/quickentry/uUpDownFocus.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "tradelink/packets/BizPacketCommon.h"

namespace fxdesk {

using quickentry::q;
using quickentry::s;

using platform::ui::MsgButtons;
using platform::ui::MsgIcon;

namespace {
// Callers pick the default to steer their next test: 0 makes unparsable text fail a "> 0" check,
// and CheckOffset compares the result with its own default.
double numberOr(std::string_view text, double def) {
  double v = 0;
  return bizpacket::ParseDouble(platform::trimView(text), v) ? v : def;
}
// The edit is the validator's parent and deletes it. The pattern filters typing only; text put in
// with setText is not held to it.
void digits(QLineEdit* edit, const char* pattern) {
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
}
}  // namespace

TfrmQuickEntrustSet::TfrmQuickEntrustSet(TfrmEntrustConfig& config, QWidget* parent, bool typedTicksSetPrice)
    : QDialog(parent), config_(config), typedTicksSetPrice_(typedTicksSetPrice) {
  setWindowTitle("一键下单默认参数设置");
  auto* grid = new QGridLayout(this);
  // The caption goes to col and the edit to col + 1. A maxLength of 0 keeps Qt's own limit, as for
  // the two ticks edits.
  auto edit = [&](const char* caption, int row, int col, int maxLength) {
    grid->addWidget(new QLabel(caption, this), row, col);
    auto* e = new QLineEdit(this);
    if (maxLength > 0) e->setMaxLength(maxLength);
    grid->addWidget(e, row, col + 1);
    return e;
  };
  edtCodeName = edit("合约代码：", 0, 0, 7);
  grid->addWidget(new QLabel("最小价差：", this), 0, 2);
  lblPriceStep = new QLabel(this);
  grid->addWidget(lblPriceStep, 0, 3);
  edtBuyAmount = edit("买入手数：", 1, 0, 4);
  edtSellAmount = edit("卖出手数：", 1, 2, 4);
  edtBuyPricePoint = edit("超买点数：", 2, 0, 0);
  edtBuyPrice = edit("超买价：", 2, 2, 6);
  edtSellPricePoint = edit("超卖点数：", 3, 0, 0);
  edtSellPrice = edit("超卖价：", 3, 2, 6);
  // up and down refer to the dialog's members, so both calls must come before the connects that
  // use the buttons.
  auto arrows = [&](int row, QToolButton*& up, QToolButton*& down) {
    auto* box = new QHBoxLayout;
    up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    box->addWidget(up);
    box->addWidget(down);
    grid->addLayout(box, row, 4);
  };
  arrows(2, udBuyPricePointUp, udBuyPricePointDown);
  arrows(3, udSellPricePointUp, udSellPricePointDown);
  digits(edtBuyAmount, "[0-9]*");
  digits(edtSellAmount, "[0-9]*");
  digits(edtBuyPrice, "[0-9.]*");
  digits(edtSellPrice, "[0-9.]*");
  digits(edtBuyPricePoint, "[0-9]*");
  digits(edtSellPricePoint, "[0-9]*");
  auto* note = new QLabel(
      "注：超买(卖)价 = 超买(卖)点数 * 最小价差\n"
      "如果自动计算有误或者最小价差获取失败不能自动计算的情况下请手工修正实际设置价差。",
      this);
  note->setObjectName("lbl9");
  note->setWordWrap(true);
  grid->addWidget(note, 4, 0, 1, 5);
  btnOK = new QPushButton("确定", this);
  btnCancel = new QPushButton("取消", this);
  btnApply = new QPushButton("应用(&A)", this);
  btnApply->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnApply);
  grid->addLayout(buttons, 5, 0, 1, 5);

  auto dirty = [this] {
    btnApply->setEnabled(true);
    FDirty = true;
  };
  // The step shown belongs to the former code, so a changed code drops it. edtCodeNameExit looks
  // it up again when the edit loses focus.
  connect(edtCodeName, &QLineEdit::textChanged, this, [this, dirty] {
    dirty();
    lblPriceStep->clear();
  });
  edtCodeName->installEventFilter(this);
  for (QLineEdit* e : {edtBuyAmount, edtSellAmount, edtBuyPrice, edtSellPrice})
    connect(e, &QLineEdit::textChanged, this, dirty);
  for (QLineEdit* points : {edtBuyPricePoint, edtSellPricePoint}) {
    // Ticks are not part of the stored row, so a change here enables Apply but leaves FDirty
    // alone. If the price is rewritten as a result, its own signal sets FDirty.
    connect(points, &QLineEdit::textChanged, this, [this, points](const QString& t) {
      btnApply->setEnabled(true);
      // A price the trader corrected by hand stays unless typed ticks rule it.
      if (typedTicksSetPrice_) PointsToPrice(s(t), PriceOf(*points));
    });
    points->installEventFilter(this);
  }
  connect(udBuyPricePointUp, &QToolButton::clicked, this, [this] { StepPoints(*edtBuyPricePoint, true); });
  connect(udBuyPricePointDown, &QToolButton::clicked, this, [this] { StepPoints(*edtBuyPricePoint, false); });
  connect(udSellPricePointUp, &QToolButton::clicked, this, [this] { StepPoints(*edtSellPricePoint, true); });
  connect(udSellPricePointDown, &QToolButton::clicked, this,
          [this] { StepPoints(*edtSellPricePoint, false); });
  connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  TUpDownFocus::Install(this, {edtCodeName, edtBuyAmount, edtSellAmount, edtBuyPricePoint, edtBuyPrice,
                               edtSellPricePoint, edtSellPrice});
  // The note wraps: the window is as tall as its rows need at its width.
  resize(387, std::max(201, grid->totalHeightForWidth(387)));
}

// Leaves the ticks empty, as they need the contract's step, which showEvent looks up later. A
// setText that changes its edit fires the same signals as typing, so it turns on FDirty and Apply
// too.
void TfrmQuickEntrustSet::FillFromRow(const std::string& code, const std::string& buy,
                                      const std::string& sell, const std::string& overBuy,
                                      const std::string& overSell) {
  edtCodeName->setText(q(code));
  edtBuyAmount->setText(q(buy));
  edtSellAmount->setText(q(sell));
  edtBuyPrice->setText(q(overBuy));
  edtSellPrice->setText(q(overSell));
}

void TfrmQuickEntrustSet::LoadContracts() { FContractLines = ReadBailInfoLines(FConfigDir); }

// The work after the base call runs on the first show only. The contracts must be loaded before
// the code is looked up, and the step must be known before prices can be turned into ticks.
void TfrmQuickEntrustSet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  LoadContracts();
  // The code identifies the row being modified, so it is locked. A disabled edit gets no focus to
  // lose, hence the direct call that fetches the step.
  if (FModify == 1) {
    edtCodeName->setEnabled(false);
    edtCodeNameExit();
  }
  const double step = numberOr(s(lblPriceStep->text()), 0);
  if (step > 0) {
    for (auto [price, points] :
         {std::pair{edtBuyPrice, edtBuyPricePoint}, std::pair{edtSellPrice, edtSellPricePoint}}) {
      // An offset of 10 with a step of 5 gives 2 ticks. An offset that is empty, zero or
      // unparsable leaves its ticks as they are.
      const double offset = numberOr(s(price->text()), 0);
      if (offset > 0) {
        const QString keep = price->text();
        points->setText(q(GeneralNumber(offset / step)));
        price->setText(keep);  // the points' change must not round what was stored
      }
    }
  } else {
    edtBuyPricePoint->clear();
    edtSellPricePoint->clear();
  }
}

// Replaces the typed code with the one from the contract list and shows its step. An unknown code
// keeps its text and has no step, so ticks cannot set a price for it.
void TfrmQuickEntrustSet::edtCodeNameExit() {
  if (auto found = FindBailContract(FContractLines, s(edtCodeName->text()))) {
    const bool dirty = FDirty;
    // Taking over the list's code is not an edit by the user, so FDirty gets its former value
    // back. The step has to be shown after setText, whose signal clears the label when the text
    // changes.
    edtCodeName->setText(q(found->code));
    FDirty = dirty;
    lblPriceStep->setText(q(found->step));
  }
}

// Compares addresses: an edit other than edtBuyPricePoint gets the sell price, so pass only the
// two ticks edits.
QLineEdit& TfrmQuickEntrustSet::PriceOf(const QLineEdit& points) const {
  return &points == edtBuyPricePoint ? *edtBuyPrice : *edtSellPrice;
}

bool TfrmQuickEntrustSet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtCodeName && event->type() == QEvent::FocusOut) edtCodeNameExit();
  // Ticks left with their price still empty give it its value.
  if ((watched == edtBuyPricePoint || watched == edtSellPricePoint) && event->type() == QEvent::FocusOut &&
      !typedTicksSetPrice_) {
    auto& points = *static_cast<QLineEdit*>(watched);
    QLineEdit& price = PriceOf(points);
    if (numberOr(s(points.text()), 0) > 0 && price.text().isEmpty()) PointsToPrice(s(points.text()), price);
  }
  return QDialog::eventFilter(watched, event);
}

// With no ticks or no step the price stays as it is, so clearing the ticks does not wipe a price
// typed by hand.
void TfrmQuickEntrustSet::PointsToPrice(const std::string& points, QLineEdit& edit) {
  if (platform::trimView(points).empty() || platform::trimView(s(lblPriceStep->text())).empty()) return;
  edit.setText(q(PointsToPriceText(points, s(lblPriceStep->text()))));
}

// Text that is not an integer counts as 0, so from an empty edit up gives 1 and down gives 0. Down
// stops at 0: from 1 and from 0 alike the result is "0".
void TfrmQuickEntrustSet::StepPoints(QLineEdit& points, bool up) {
  const int value = platform::parseInt32(platform::trimView(s(points.text()))).value_or(0);
  const int next = up ? value + 1 : value - 1;
  points.setText(!up && next < 1 ? QString("0") : QString::number(next));
  // In the other mode the textChanged handler of the ticks edit sets the price, so nothing more is
  // needed here.
  if (!typedTicksSetPrice_) {
    // The arrow sets the price even when the ticks stay (0 on the down arrow).
    btnApply->setEnabled(true);
    PointsToPrice(s(points.text()), PriceOf(points));
  }
}

// An empty offset is allowed. Otherwise the text must be a number and then fit the contract's
// step; a refusal shows the message for its case, puts the focus on the edit and returns false.
bool TfrmQuickEntrustSet::CheckOffset(QLineEdit& edit, const char* wrong, const char* invalid,
                                      const char* below, const char* multiple) {
  if (edit.text().isEmpty()) return true;
  auto refuse = [&](const std::string& text, const char* caption, MsgIcon icon) {
    platform::ui::messageBox(this, text, caption, icon, MsgButtons::Ok);
    edit.setFocus();
    return false;
  };
  // The default 0.0001 marks text that did not parse. A typed 0.0001 compares equal and takes the
  // same branch.
  if (numberOr(s(edit.text()), 0.0001) == 0.0001) return refuse(wrong, "操作提示", MsgIcon::Warning);
  switch (CheckOffsetAgainstTick(s(edit.text()), s(lblPriceStep->text()))) {
    case TOffsetCheck::Ok:
      return true;
    case TOffsetCheck::Invalid:
      return refuse(invalid, "错误信息", MsgIcon::Error);
    case TOffsetCheck::BelowTick:
      return refuse(std::string(below) + "\r\n合约" + platform::trimBlanks(s(edtCodeName->text())) +
                        "最小价差：" + s(lblPriceStep->text()),
                    "错误信息", MsgIcon::Error);
    case TOffsetCheck::NotMultiple:
      return refuse(multiple, "错误信息", MsgIcon::Error);
  }
  return true;
}

// Stops at the first failure, so the user sees one message at a time with the focus on the edit
// concerned.
bool TfrmQuickEntrustSet::CheckInput() {
  const std::string code = platform::trimBlanks(s(edtCodeName->text()));
  if (code.empty()) {
    platform::ui::messageBox(this, "请输入合约代码！", "操作提示", MsgIcon::Warning, MsgButtons::Ok);
    edtCodeName->setFocus();
    return false;
  }
  // In modify mode the code is expected to be in the table already, so only adding looks for a
  // duplicate.
  if (FModify == 0 && config_.DefaultCodeExists(code)) {
    platform::ui::messageBox(this, "该合约代码设置已存在！", "错误信息", MsgIcon::Warning, MsgButtons::Ok);
    edtCodeName->setFocus();
    return false;
  }
  // A comma would shift the fields of QuickEntrustSet.csv.
  for (QLineEdit* e : {edtCodeName, edtBuyAmount, edtSellAmount, edtBuyPrice, edtSellPrice}) {
    if (!CsvCell(s(e->text()))) {
      platform::ui::messageBox(this, "输入内容不能含有逗号！", "操作提示", MsgIcon::Warning, MsgButtons::Ok);
      e->setFocus();
      return false;
    }
  }
  return CheckOffset(*edtBuyPrice, "超买价设置有误！", "超买价输入非法！", "超买价不能小于该合约最小价差！",
                     "超买价应为该合约最小价差的整倍数！") &&
         CheckOffset(*edtSellPrice, "超卖价设置有误！", "超卖价输入非法！", "超卖价不能小于该合约最小价差！",
                     "超卖价应为该合约最小价差的整倍数！");
}

// With FDirty unset nothing is checked or passed on, but the edits are still cleared and the
// result is true.
bool TfrmQuickEntrustSet::ApplyRow() {
  // A failed check leaves the row dirty: the next Apply or OK checks it again
  // instead of throwing the user's edit away.
  if (FDirty) {
    if (!CheckInput()) return false;
    config_.PutDefaultAmountRow(s(edtCodeName->text()), s(edtBuyAmount->text()), s(edtSellAmount->text()),
                                s(edtBuyPrice->text()), s(edtSellPrice->text()), FModify);
  }
  // Clearing fires the textChanged handlers, which turn FDirty and Apply on again, so both are
  // reset only after the loop. The emptied ticks do not refill the prices, because PointsToPrice
  // returns on empty text.
  for (QLineEdit* e : {edtCodeName, edtBuyAmount, edtSellAmount, edtBuyPrice, edtSellPrice, edtBuyPricePoint,
                       edtSellPricePoint})
    e->clear();
  lblPriceStep->clear();
  FDirty = false;
  btnApply->setEnabled(false);
  return true;
}

// When adding, the dialog stays open with empty edits and the focus on the code, ready for the
// next row. When modifying, a successful apply closes it.
void TfrmQuickEntrustSet::btnApplyClick() {
  const bool applied = ApplyRow();
  if (edtCodeName->isEnabled()) edtCodeName->setFocus();
  // A failed check in modify mode keeps the dialog open with the user's edit.
  if (FModify == 1 && applied) accept();
}

// btnApply carries the outcome: ApplyRow disables it on success, while a failed check leaves it
// enabled and so keeps the dialog open.
void TfrmQuickEntrustSet::btnOKClick() {
  if (btnApply->isEnabled()) btnApplyClick();
  if (!btnApply->isEnabled()) accept();
}

}  // namespace fxdesk
