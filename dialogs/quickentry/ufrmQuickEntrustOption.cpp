/*
 * Collects one quick-order rule, made of price type, tick offset, amount, hot key and
 * confirmation, and puts it into the settings dialog's rule table. Changes in the fields enable
 * Apply, and that enabled state doubles as the mark for unapplied input. CollectRule validates the
 * fields and builds the rule, btnApplyClick stores it through config_ and empties the form, and
 * btnOKClick closes only when nothing is left unapplied. FMode is handed to the settings dialog
 * with the rule; at 1 the dialog closes after a single successful apply.
 */
#include "dialogs/quickentry/ufrmQuickEntrustOption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "dialogs/quickentry/uEntrustConfigRules.h"
#include "dialogs/quickentry/uKeyCaptureEdit.h"
#include "dialogs/quickentry/uQtText.h"
#include "dialogs/quickentry/uUpDownFocus.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"

namespace fxdesk {

using quickentry::q;
using quickentry::s;

namespace {

// Links the enabled state with the background colour. CollectRule later reads isEnabled to decide
// whether a field is required, so greying a field also exempts it from the checks.
void setGrey(QLineEdit* edit, bool grey) {
  edit->setEnabled(!grey);
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, grey ? edit->palette().color(QPalette::Button) : QColor(Qt::white));
  edit->setPalette(palette);
}
}  // namespace

TfrmQuickEntrustOption::TfrmQuickEntrustOption(TfrmEntrustConfig& config, QWidget* parent)
    : QDialog(parent), config_(config) {
  setWindowTitle("一键下单参数设置");
  auto* grid = new QGridLayout(this);
  cbbBSPriceType = new QComboBox(this);
  // The position in this list is the stored action minus 1, so the order must not change. The last
  // two entries take the user's own price and therefore have no N.
  cbbBSPriceType->addItems({"1-以低于买价N个变动价位生成买单", "2-以高于卖价N个变动价位生成买单",
                            "3-以低于买价N个变动价位生成卖单", "4-以高于卖价N个变动价位生成卖单",
                            "5-以高于买价N个变动价位生成买单", "6-以低于卖价N个变动价位生成卖单",
                            "7-以用户输入价格生成买单", "8-以用户输入价格生成卖单"});
  // Starting without a selection forces a deliberate choice, since CollectRule refuses an index
  // below 0.
  cbbBSPriceType->setCurrentIndex(-1);
  edtPriceStep = new QLineEdit(this);
  edtPriceStep->setMaxLength(5);
  // The pattern lets a minus stand anywhere, so text such as "5-" can be typed and is only caught
  // when CollectRule parses it.
  edtPriceStep->setValidator(new QRegularExpressionValidator(QRegularExpression("[-0-9]*"), edtPriceStep));
  cbbQuickAmount = new QComboBox(this);
  cbbQuickAmount->addItems({"1-默认手数", "2-指定手数"});
  edtQuickAmount = new QLineEdit(this);
  edtQuickAmount->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtQuickAmount));
  // The amount box starts on its first entry, the default amount, and its handler is not connected
  // yet, so the field is greyed directly.
  setGrey(edtQuickAmount, true);
  edtHotKey = new TKeyCaptureEdit(this);
  chkConfirm = new QCheckBox("一键下单需手工确认", this);
  auto* note = new QLabel(
      "注：快捷键支持字母键、横向数字键和小键盘数字键，不支持其他键。\n"
      "如果申报数量使用默认手数，请检查默认数量已设置完毕，防止委托不能正常发出。",
      this);
  note->setObjectName("lbl1");
  note->setWordWrap(true);
  btnOK = new QPushButton("确定", this);
  btnCancel = new QPushButton("取消", this);
  btnApply = new QPushButton("应用(&A)", this);
  btnApply->setEnabled(false);
  grid->addWidget(new QLabel("买卖及价格", this), 0, 0);
  grid->addWidget(cbbBSPriceType, 0, 1, 1, 3);
  grid->addWidget(new QLabel("N = ", this), 1, 0);
  grid->addWidget(edtPriceStep, 1, 1);
  grid->addWidget(new QLabel("申报数量", this), 2, 0);
  grid->addWidget(cbbQuickAmount, 2, 1);
  grid->addWidget(new QLabel("手数", this), 2, 2);
  grid->addWidget(edtQuickAmount, 2, 3);
  grid->addWidget(new QLabel("快捷键", this), 3, 0);
  grid->addWidget(edtHotKey, 3, 1);
  grid->addWidget(chkConfirm, 3, 2, 1, 2);
  grid->addWidget(note, 4, 0, 1, 4);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnApply);
  grid->addLayout(buttons, 5, 0, 1, 4);

  auto dirty = [this] { btnApply->setEnabled(true); };
  connect(cbbBSPriceType, &QComboBox::currentIndexChanged, this, [this, dirty] {
    cbbBSPriceTypeChange();
    dirty();
  });
  connect(cbbQuickAmount, &QComboBox::currentIndexChanged, this, [this, dirty] {
    cbbQuickAmountChange();
    dirty();
  });
  connect(edtPriceStep, &QLineEdit::textChanged, this, dirty);
  connect(edtQuickAmount, &QLineEdit::textChanged, this, dirty);
  connect(edtHotKey, &QLineEdit::textChanged, this, dirty);
  connect(chkConfirm, &QCheckBox::clicked, this, dirty);
  // The text and the key code in Tag are set together, and a key that CaptureSingleKey does not
  // accept leaves both unchanged.
  edtHotKey->onKeyUp = [this](const TKeyCaptureEdit::Key& k) {
    if (const auto key = CaptureSingleKey(k.vk)) {
      edtHotKey->setText(q(key->text));
      edtHotKey->Tag = key->code;
    }
  };
  connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  TUpDownFocus::Install(this, {cbbBSPriceType, edtPriceStep, cbbQuickAmount, edtQuickAmount, edtHotKey,
                               chkConfirm, btnOK, btnCancel, btnApply});
}

void TfrmQuickEntrustOption::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (FMode == 1) btnApply->setEnabled(false);
}

void TfrmQuickEntrustOption::FillFromRow(int action, const std::string& priceUnit, const std::string& amount,
                                         const std::string& hotKey, int keyCode, bool confirm) {
  // Action 3 selects index 2, while 0 or 9 falls outside the list and selects nothing.
  cbbBSPriceType->setCurrentIndex(action >= 1 && action <= 8 ? action - 1 : -1);
  edtPriceStep->setText(q(priceUnit));
  // A numeric amount means a specified amount; other text selects the default entry.
  if (platform::parseInt32(platform::trimView(amount))) {
    cbbQuickAmount->setCurrentIndex(1);
    edtQuickAmount->setText(q(amount));
  } else {
    cbbQuickAmount->setCurrentIndex(0);
  }
  // Called directly because setCurrentIndex sends no signal when the index stays the same, and the
  // field must be greyed or opened either way.
  cbbQuickAmountChange();
  edtHotKey->setText(q(hotKey));
  edtHotKey->Tag = keyCode;
  chkConfirm->setChecked(confirm);
  // Has to come last, because the assignments above trigger the handlers that enable Apply.
  btnApply->setEnabled(false);
}

void TfrmQuickEntrustOption::cbbBSPriceTypeChange() {
  const int index = cbbBSPriceType->currentIndex();
  if (index < 0) return;
  // Indexes 6 and 7 are the user-price entries, which need no N, so a leftover count is removed
  // before the field is greyed.
  if (index >= 6) edtPriceStep->clear();
  setGrey(edtPriceStep, index >= 6);
}

void TfrmQuickEntrustOption::cbbQuickAmountChange() {
  if (cbbQuickAmount->currentIndex() == 0) edtQuickAmount->clear();
  setGrey(edtQuickAmount, cbbQuickAmount->currentIndex() == 0);
}

void TfrmQuickEntrustOption::Refuse(const char* text, QWidget* focus) {
  platform::ui::messageBox(this, text, "操作提示", platform::ui::MsgIcon::Warning,
                           platform::ui::MsgButtons::Ok);
  focus->setFocus();
}

// Checks the fields from top to bottom and stops at the first refusal, leaving rule untouched
// until every check has passed. Disabled fields are not required.
bool TfrmQuickEntrustOption::CollectRule(TQuickEntrustRule& rule) {
  if (cbbBSPriceType->currentIndex() < 0) {
    Refuse("请选择买卖及价格类型！", cbbBSPriceType);
    return false;
  }
  const std::string step = platform::trimBlanks(s(edtPriceStep->text()));
  if (edtPriceStep->isEnabled() && step.empty()) {
    Refuse("请输入变动价位！", edtPriceStep);
    return false;
  }
  // A tick count is a whole number: "5-" or "-" is no count at all.
  const auto units = platform::parseInt32(step);
  if (edtPriceStep->isEnabled() && !units) {
    Refuse("请输入变动价位！", edtPriceStep);
    return false;
  }
  const auto amount = platform::parseInt32(platform::trimView(s(edtQuickAmount->text())));
  // A specified amount must be a nonzero number. For the default amount the field is disabled and
  // empty, and amount is stored as 0 below.
  if (edtQuickAmount->isEnabled() && (!amount || *amount == 0)) {
    Refuse("请输入指定手数！", edtQuickAmount);
    return false;
  }
  const std::string key = platform::trimBlanks(s(edtHotKey->text()));
  if (key.empty() || edtHotKey->Tag < 0) {
    Refuse("请输入快捷键！", edtHotKey);
    return false;
  }
  // A hot key may serve one purpose, so it is compared with the other quick rules, the multiplier
  // keys and the main menu shortcuts in turn.
  if (config_.QuickRuleKeyExists(key, FMode)) {
    Refuse("快捷键设置有重复！", edtHotKey);
    return false;
  }
  if (config_.IsMultiplierKey(key)) {
    Refuse("快捷键设置与数量倍率快捷键冲突！", edtHotKey);
    return false;
  }
  if (config_.IsMenuShortCutText(key)) {
    Refuse("快捷键设置与主菜单快捷键设置冲突！", edtHotKey);
    return false;
  }
  rule = TQuickEntrustRule{};
  SetRuleHotKeyText(rule, s(edtHotKey->text()));
  rule.keycode = static_cast<std::int16_t>(edtHotKey->Tag);
  // Stored values count from 1: index 4 becomes action 5, and amounttype is 1 for the default and
  // 2 for a specified amount.
  rule.action = cbbBSPriceType->currentIndex() + 1;
  // units is read only while the field is enabled, where the check above has established a value.
  // The user-price actions 7 and 8 store 0.
  rule.priceunit = edtPriceStep->isEnabled() ? *units : 0;
  rule.amounttype = cbbQuickAmount->currentIndex() + 1;
  rule.amount = amount.value_or(0);
  rule.confirm = chkConfirm->isChecked() ? 1 : 0;
  return true;
}

void TfrmQuickEntrustOption::btnApplyClick() {
  TQuickEntrustRule rule;
  if (!CollectRule(rule)) return;
  config_.PutQuickRuleRow(rule, FMode);
  cbbBSPriceType->blockSignals(true);
  cbbBSPriceType->setCurrentIndex(-1);
  cbbBSPriceType->blockSignals(false);
  edtPriceStep->clear();
  edtHotKey->clear();
  edtHotKey->Tag = 0;
  edtQuickAmount->clear();
  chkConfirm->setChecked(false);
  cbbBSPriceType->setFocus();
  // Clearing the fields has just enabled Apply again, so this must follow the clearing. btnOKClick
  // takes the disabled button as proof that the rule was stored.
  btnApply->setEnabled(false);
  if (FMode == 1) accept();
}

void TfrmQuickEntrustOption::btnOKClick() {
  // A refusal in btnApplyClick leaves Apply enabled, so the second test keeps the dialog open.
  // With nothing to apply, OK closes at once.
  if (btnApply->isEnabled()) btnApplyClick();
  if (!btnApply->isEnabled()) accept();
}

}  // namespace fxdesk
