/*
 * Places an order from the selected price row with one key or menu command while the quick-order
 * box is ticked. A key press leads to QuickEntrustFromPrice for the four menu commands or to
 * QuickModuleEntrust for a configured rule. Both read the row through ReadRow, work out side,
 * price and hands, fill the entry panel and finish in ConfirmOrSubmit. The keys are built from
 * settings_ and the module's rules, so they must be removed and rebuilt when the settings change.
 * A multiplier field with its own keys is shown in the same mode.
 */
#include "mainwindow/entry/uQuickEntrust.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "dialogs/quickentry/uEntrustConfigRules.h"
#include "dialogs/quickentry/uQtText.h"
#include "mainwindow/entry/uQuickEntrustRules.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ShortCutKeys.h"

namespace fxdesk {

using quickentry::q;
using quickentry::s;

namespace {

double cellNumber(const std::string& text) { return QuotePriceOrLast(text, "0"); }

// Bid and ask fall back to the last price where the row shows "-".
TQuickQuote QuoteOf(const TQuickPriceRow& row) {
  // Only bid and ask borrow the last price; a limit shown as "-" becomes 0, so a missing limit is
  // not mistaken for a real price.
  return {QuotePriceOrLast(row.BuyPrice1, row.CurrentPrice),
          QuotePriceOrLast(row.SellPrice1, row.CurrentPrice), cellNumber(row.UpLimitPrice),
          cellNumber(row.DownLimitPrice)};
}

// The panel filled from the row with the order's side and price.
TQuickEntryFill FillOf(const TQuickPriceRow& row, const TQuickOrder& order) {
  // hands is left unset here because the two callers treat it differently: a rule fills it every
  // time, a menu command only when no typed quantity is used.
  TQuickEntryFill fill;
  fill.code = row.Code;
  fill.exchange = platform::trimBlanks(row.ExchType);
  fill.upLimit = row.UpLimitPrice;
  fill.downLimit = row.DownLimitPrice;
  fill.buy = order.buy;
  fill.price = FormatQuickPrice(order.price);
  return fill;
}

}  // namespace

TQuickEntrust::TQuickEntrust(IQuickEntryTarget& target, QWidget& window, QMenu& pmMain,
                             TRCQuickMoudleOne& module, const TContractList& contracts)
    : target_(target), window_(window), pmMain_(pmMain), module_(module), contracts_(contracts) {
  pnlQuickEntrust = new QWidget(&window);
  pnlQuickEntrust->setObjectName("pnlQuickEntrust");
  auto* row = new QHBoxLayout(pnlQuickEntrust);
  row->setContentsMargins(0, 0, 0, 0);
  chkQuickEntrust = new QCheckBox(pnlQuickEntrust);
  chkQuickEntrust->setObjectName("chkQuickEntrust");
  lblQuickEntrust = new QLabel("一键下单", pnlQuickEntrust);
  lblRealQuickEntrust = new QLabel(pnlQuickEntrust);
  row->addWidget(chkQuickEntrust);
  row->addWidget(lblQuickEntrust);
  row->addWidget(lblRealQuickEntrust);
  row->addStretch();
  // A QLabel has no clicked signal, so eventFilter turns a mouse release on either label into a
  // click on the box.
  for (QLabel* label : {lblQuickEntrust, lblRealQuickEntrust}) label->installEventFilter(this);
  connect(chkQuickEntrust, &QCheckBox::clicked, this, [this] { chkQuickEntrustClick(); });

  pnlRadio = new QWidget(&window);
  pnlRadio->setObjectName("pnlRadio");
  auto* radioRow = new QHBoxLayout(pnlRadio);
  radioRow->setContentsMargins(0, 0, 0, 0);
  lblRatio = new QLabel("倍率", pnlRadio);
  edtRadio = new QLineEdit("1", pnlRadio);
  edtRadio->setObjectName("edtRadio");
  edtRadio->setMaxLength(3);
  edtRadio->setFixedWidth(40);
  edtRadio->installEventFilter(this);
  udRadioUp = new QToolButton(pnlRadio);
  udRadioUp->setArrowType(Qt::UpArrow);
  udRadioDown = new QToolButton(pnlRadio);
  udRadioDown->setArrowType(Qt::DownArrow);
  radioRow->addWidget(lblRatio);
  radioRow->addWidget(edtRadio);
  radioRow->addWidget(udRadioUp);
  radioRow->addWidget(udRadioDown);
  radioRow->addStretch();
  connect(udRadioUp, &QToolButton::clicked, this, [this] { udRadioClick(true); });
  connect(udRadioDown, &QToolButton::clicked, this, [this] { udRadioClick(false); });
  // Hidden and disabled to match the box, which starts unticked.
  pnlRadio->setVisible(false);
  pnlRadio->setEnabled(false);

  mniNQuickSBuy = pmMain.addAction("卖价买进");
  mniNQuickBBuy = pmMain.addAction("买价买进");
  mniNQuickBSell = pmMain.addAction("买价卖出");
  mniNQuickSSell = pmMain.addAction("卖价卖出");
  connect(mniNQuickSBuy, &QAction::triggered, this, [this] { mniNQuickSBuyClick(); });
  connect(mniNQuickBBuy, &QAction::triggered, this, [this] { mniNQuickBBuyClick(); });
  connect(mniNQuickBSell, &QAction::triggered, this, [this] { mniNQuickBSellClick(); });
  connect(mniNQuickSSell, &QAction::triggered, this, [this] { mniNQuickSSellClick(); });
  // The popup commands keep their keys while the menu is closed.
  for (QAction* item : {mniNQuickSBuy, mniNQuickBBuy, mniNQuickBSell, mniNQuickSSell})
    platform::ui::serveShortCut(*item, window);
}

TQuickEntrust::~TQuickEntrust() = default;

bool TQuickEntrust::QuickMode() const { return chkQuickEntrust->isChecked(); }

// The old keys go before the settings are replaced, because each multiplier key stores an index
// into settings_.Radio. With the mode off only the settings are stored, and the keys are made when
// it is switched on.
void TQuickEntrust::ApplySettings(const TQuickEntrustSettings& settings) {
  const bool on = QuickMode();
  if (on) SetQuickKeys(false);
  settings_ = settings;
  if (on) SetQuickKeys(true);
}

// Type 1 uses the rule keys and type 2 the four menu shortcuts; with another type only the
// multiplier keys are active. Switching off clears every kind whatever the type, so no key of a
// previous type is left behind.
void TQuickEntrust::SetQuickKeys(bool on) {
  if (on) {
    if (settings_.QuickEntrustType == 1) {
      CreateQuickRuleHotKeys();
    } else if (settings_.QuickEntrustType == 2) {
      mniNQuickSBuy->setShortcut(platform::ui::toKeySequence(platform::KeyTextToShortCut(settings_.SB)));
      mniNQuickBBuy->setShortcut(platform::ui::toKeySequence(platform::KeyTextToShortCut(settings_.BB)));
      mniNQuickBSell->setShortcut(platform::ui::toKeySequence(platform::KeyTextToShortCut(settings_.BS)));
      mniNQuickSSell->setShortcut(platform::ui::toKeySequence(platform::KeyTextToShortCut(settings_.SS)));
    }
    CreateRadioHotKeys();
  } else {
    FreeQuickRuleHotKeys();
    for (QAction* item : {mniNQuickSBuy, mniNQuickBBuy, mniNQuickBSell, mniNQuickSSell})
      item->setShortcut(QKeySequence());
    FreeRadioHotKeys();
  }
}

void TQuickEntrust::chkQuickEntrustClick() {
  const bool on = QuickMode();
  pnlRadio->setVisible(on);
  pnlRadio->setEnabled(on);
  // The multiplier restarts at 1 each time the mode is switched on, so an earlier value does not
  // carry over into new orders.
  if (on) edtRadio->setText("1");
  target_.SetQuickEntryLook(on);
  SetQuickKeys(on);
}

void TQuickEntrust::CreateQuickRuleHotKeys() {
  FreeQuickRuleHotKeys();
  for (const TQuickEntrustRule& rule : module_.FQuickRules) {
    QAction* item =
        platform::ui::addHiddenShortCutItem(pmMain_, window_, static_cast<platform::TShortCut>(rule.keycode));
    // The handler gets the action and not the rule. The rule is looked up by key code when the key
    // is pressed, so no reference into FQuickRules is kept.
    connect(item, &QAction::triggered, this, [this, item] { QuickRuleHotKeyClick(item); });
    ruleItems_.push_back(item);
  }
}

void TQuickEntrust::FreeQuickRuleHotKeys() {
  // Deleting a QAction also takes it out of the menu and window it was added to, so its shortcut
  // stops working.
  for (QAction* item : ruleItems_) delete item;
  ruleItems_.clear();
}

void TQuickEntrust::CreateRadioHotKeys() {
  FreeRadioHotKeys();
  for (std::size_t i = 0; i < settings_.Radio.size(); ++i) {
    QAction* item = platform::ui::addHiddenShortCutItem(
        pmMain_, window_, platform::KeyTextToShortCut(settings_.Radio[i].first));
    // The position in settings_.Radio: the third entry gets Tag 2, and RadioHotKeyClick sets the
    // multiplier to Radio[2].second.
    item->setProperty("Tag", static_cast<int>(i));
    connect(item, &QAction::triggered, this, [this, item] { RadioHotKeyClick(item); });
    radioItems_.push_back(item);
  }
}

void TQuickEntrust::FreeRadioHotKeys() {
  for (QAction* item : radioItems_) delete item;
  radioItems_.clear();
}

void TQuickEntrust::RadioHotKeyClick(QAction* item) {
  const int tag = item->property("Tag").toInt();
  if (tag >= 0 && tag < static_cast<int>(settings_.Radio.size()))
    edtRadio->setText(q(settings_.Radio[tag].second));
}

// Lets a digit that is also an order key still be typed as a quantity. All three conditions must
// hold: typed quantities are in use, the key is a digit and the quantity field has focus. A true
// result means the key is used up and the caller must not place an order.
bool TQuickEntrust::TypedIntoQuantity(platform::TShortCut shortCut) {
  if (!settings_.UseRealAmount || !IsDigitHotKey(shortCut) || !target_.QuantityHasFocus()) return false;
  target_.TypeIntoQuantity(static_cast<char>(shortCut));
  return true;
}

void TQuickEntrust::PopupCommand(QAction* item, int kind) {
  if (TypedIntoQuantity(platform::ui::fromKeySequence(item->shortcut()))) return;
  QuickEntrustFromPrice(kind);
}

void TQuickEntrust::QuickRuleHotKeyClick(QAction* item) {
  const int key = item->data().toInt();
  if (TypedIntoQuantity(static_cast<platform::TShortCut>(key))) return;
  if (const TQuickEntrustRule* rule = module_.RuleByKeyCode(key)) QuickModuleEntrust(*rule);
}

// The common gate for both order paths. It changes row before the last checks, so the caller may
// use row only after a true result. With the mode off, on an unsuitable trade page or without a
// selected row it returns silently; the other refusals show a status text.
bool TQuickEntrust::ReadRow(TQuickPriceRow& row) {
  if (!QuickMode()) return false;
  if (const std::string refusal = target_.BillRefusal(); !refusal.empty()) {
    target_.ShowStatus(refusal, true);
    return false;
  }
  if (target_.TradePageAfterPreEntrust()) return false;
  auto selected = target_.SelectedPriceRow();
  if (!selected) return false;
  row = *selected;
  // Trimmed here because the code is later compared with the configured contract codes and used to
  // look up the tick size.
  row.Code = platform::trimBlanks(row.Code);
  if (row.Code.empty()) {
    target_.ShowStatus("当前没有合约行情数据！", true);
    return false;
  }
  if (platform::trimView(row.ExchType) == "-") {
    target_.ShowStatus("当前合约没有行情数据，一键下单操作终止！", true);
    return false;
  }
  return true;
}

void TQuickEntrust::QuickEntrustFromPrice(int kind) {
  TQuickPriceRow row;
  if (!ReadRow(row)) return;
  const std::string typed = platform::trimBlanks(target_.QuantityText());
  // A typed quantity counts only if the setting allows it and the field is not blank; otherwise
  // the hands come from the contract's set.
  const bool useTyped = settings_.UseRealAmount && !typed.empty();
  if (useTyped) {
    const auto hands = platform::parseInt32(typed);
    if (!hands || *hands == 0) {
      target_.ShowStatus("委托数量输入不合法,请检查", true);
      return;
    }
  }
  const TQuickQuote quote = QuoteOf(row);
  int buyHands = 1, sellHands = 1;
  double overBuy = 0, overSell = 0;
  for (const TQuickEntrustSet& set : settings_.Sets) {
    if (platform::trimView(set.ContractCode) != row.Code) continue;
    // The first set for the contract wins, and an amount of 0 means 1 hand. BuyAmount 0 with
    // SellAmount 3 gives 1 hand for a buy and 3 for a sell. Without a matching set both sides use
    // 1 hand and no price offset.
    buyHands = set.BuyAmount == 0 ? 1 : set.BuyAmount;
    sellHands = set.SellAmount == 0 ? 1 : set.SellAmount;
    overBuy = set.OverBuy;
    overSell = set.OverSell;
    break;
  }
  const TQuickResult result = QuickKindOrder(kind, quote, overBuy, overSell);
  if (!result.order) {
    target_.ShowStatus(result.error, true);
    return;
  }
  TQuickEntryFill fill = FillOf(row, *result.order);
  const std::string hands = useTyped ? typed : std::to_string(fill.buy ? buyHands : sellHands);
  // A typed quantity is already in the panel, so hands stays unset in the fill and is only passed
  // on for the confirmation text.
  if (!useTyped) fill.hands = hands;
  target_.FillEntry(fill);
  ConfirmOrSubmit(settings_.QEntrustNeedConfirm, fill.code, fill.buy, fill.price, hands);
}

void TQuickEntrust::QuickModuleEntrust(const TQuickEntrustRule& rule) {
  TQuickPriceRow row;
  if (!ReadRow(row)) return;
  target_.ShowStatus("", false);
  const TQuickQuote quote = QuoteOf(row);
  const double tick = module_.GetTickSize(row.Code, contracts_);
  // The rule's price offset is counted in ticks, so no price can be worked out without a tick
  // size.
  if (tick == 0) {
    target_.ShowStatus("获取当前合约最小价差失败，一键下单操作终止！", true);
    return;
  }
  // The contract's default amount is looked up only for amount type 1; for other types 0 is passed
  // along.
  const int defaultAmount = rule.amounttype == 1 ? module_.GetDefaultAmount(row.Code) : 0;
  const THandsResult hands = QuickRuleHands(settings_.UseRealAmount, target_.QuantityText(), rule.amounttype,
                                            rule.amount, defaultAmount);
  if (!hands.error.empty()) {
    target_.ShowStatus(hands.error, true);
    return;
  }
  // Only checks that the multiplier text is valid. The value is not applied to the hands here, and
  // the confirmation shows it separately.
  if (!MultiplierValue(s(edtRadio->text()))) {
    target_.ShowStatus("委托倍率输入不合法,请检查", true);
    return;
  }
  const TQuickResult result = QuickActionOrder(rule.action, rule.priceunit, tick, quote, target_.PriceText(),
                                               platform::trimView(row.ExchType));
  if (!result.order) {
    target_.ShowStatus(result.error, true);
    return;
  }
  TQuickEntryFill fill = FillOf(row, *result.order);
  // Actions from 7 up use the text of the panel's price field, merely trimmed, in place of the
  // formatted result. A typed " 3520 " is passed on as "3520".
  if (rule.action >= 7) fill.price = platform::trimBlanks(target_.PriceText());
  fill.hands = std::to_string(hands.hands);
  target_.FillEntry(fill);
  ConfirmOrSubmit(rule.confirm == 1, fill.code, fill.buy, fill.price, *fill.hands);
}

// SubmitEntrust receives only the source, so the order itself must already be in the panel:
// FillEntry has to come before this call. The other arguments serve only the question text.
void TQuickEntrust::ConfirmOrSubmit(bool confirm, const std::string& code, bool buy, const std::string& price,
                                    const std::string& hands) {
  if (confirm) {
    const std::string text = QuickConfirmText(code, buy, target_.HedgeIsHedging(),
                                              target_.OpenCloseItemText(), price, hands, s(edtRadio->text()));
    if (platform::ui::messageBox(&window_, text, "下单确认", platform::ui::MsgIcon::Question,
                                 platform::ui::MsgButtons::YesNo) != platform::ui::MsgResult::Yes) {
      // After a No the panel stays filled, and with the order button focused the user can still
      // send the order by hand.
      target_.FocusOrderButton();
      return;
    }
  }
  target_.SubmitEntrust(kQuickEntrustSource);
}

void TQuickEntrust::udRadioClick(bool up) {
  // When StepMultiplier gives no next value, the field keeps its text.
  if (auto next = StepMultiplier(s(edtRadio->text()), up, settings_.RadioPoint)) edtRadio->setText(q(*next));
}

bool TQuickEntrust::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == lblQuickEntrust || watched == lblRealQuickEntrust) &&
      event->type() == QEvent::MouseButtonRelease) {
    chkQuickEntrust->setChecked(!chkQuickEntrust->isChecked());
    // setChecked does not emit clicked, so the handler is called directly to switch the look and
    // the keys as well.
    chkQuickEntrustClick();
    return true;
  }
  if (watched == edtRadio && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The arrow keys act like the two step buttons, and returning true keeps them from the line
    // edit.
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      udRadioClick(key->key() == Qt::Key_Up);
      return true;
    }
    const QString text = key->text();
    if (text.size() != 1) return false;  // navigation and editing keys pass
    // Backspace and Enter are mapped by key, so they do not depend on the text the event carries.
    // A character outside ASCII becomes 0 instead of being cut down to some other character.
    const char c = key->key() == Qt::Key_Backspace ? '\b'
                   : (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                       ? '\r'
                       : static_cast<char>(text.at(0).unicode() < 128 ? text.at(0).unicode() : 0);
    switch (MultiplierKeyPress(s(edtRadio->text()), c, edtRadio->hasSelectedText())) {
      case TMultiplierKey::Pass:
        return false;
      case TMultiplierKey::Refuse:
        return true;
      case TMultiplierKey::InsertPoint:
        // The point is added automatically: if the field holds "1" and the key is 5, the text
        // becomes "1.5". The event ends here, or the line edit would insert the 5 again.
        edtRadio->setText(edtRadio->text() + "." + QChar(c));
        return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace fxdesk
