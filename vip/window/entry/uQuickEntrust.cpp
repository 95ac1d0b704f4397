/*
 * Turns a shortcut or menu command into an order built from the selected price row. Switching the
 * mode binds the keys of the configured type and greys the entry controls. Both kinds of command
 * first pass CommonStart, which checks that an order may be made and fills code, exchange and
 * limits; then side, price and quantity are set, and ConfirmOrSubmit sends the order or waits at
 * the button. The entry holds the order between these steps, so their sequence matters.
 */
#include "vip/window/entry/uQuickEntrust.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "mainwindow/entry/uQuickEntrustRules.h"
#include "platform/core/ShortCutText.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/ShortCutKeys.h"
#include "tradelink/records/uBillWord.h"
#include "vip/link/records/uSessionRecord.h"
#include "vip/link/seam/IMainWindowServices.h"
#include "vip/link/seam/uMainFormState.h"
#include "vip/window/entry/uOrderEntry.h"
#include "vip/window/entry/uQuickEntry.h"
#include "vip/window/settings/uTradeSettings.h"

namespace vip {

namespace {

// Bid and ask fall back to the last price where the row shows "-"; a cell
// that is no number reads as 0.
fxdesk::TQuickQuote QuoteOf(const fxdesk::TQuickPriceRow& row) {
  // With a bid of "-" and a last price of 3500 the bid counts as 3500. The limits have no such
  // substitute: a limit of "-" becomes 0.
  return {fxdesk::QuotePriceOrLast(row.BuyPrice1, row.CurrentPrice),
          fxdesk::QuotePriceOrLast(row.SellPrice1, row.CurrentPrice),
          fxdesk::QuotePriceOrLast(row.UpLimitPrice, "0"), fxdesk::QuotePriceOrLast(row.DownLimitPrice, "0")};
}

}  // namespace

// The window, check box, entry and main services are used without a null check and must be set;
// the label and the two functions may be left out.
TQuickEntrust::TQuickEntrust(TContext context) : c_(std::move(context)) {
  pmMain = new QMenu(c_.window);
  pmMain->setObjectName(QStringLiteral("pmMain"));
  mniNQuickSBuy = pmMain->addAction(QStringLiteral("卖价买进"));
  mniNQuickBBuy = pmMain->addAction(QStringLiteral("买价买进"));
  mniNQuickBSell = pmMain->addAction(QStringLiteral("买价卖出"));
  mniNQuickSSell = pmMain->addAction(QStringLiteral("卖价卖出"));
  const char* names[] = {"mniNQuickSBuy", "mniNQuickBBuy", "mniNQuickBSell", "mniNQuickSSell"};
  QAction* items[] = {mniNQuickSBuy, mniNQuickBBuy, mniNQuickBSell, mniNQuickSSell};
  // The position in items is the mode passed to QuickEntrustFromPrice and also the index into
  // keys_, so mode 2 is 买价卖出 with the BS key. Reordering one list means reordering the others.
  for (int mode = 0; mode < 4; ++mode) {
    items[mode]->setObjectName(QString::fromLatin1(names[mode]));
    // The commands keep their keys while the menu is closed.
    platform::ui::serveShortCut(*items[mode], *c_.window);
    connect(items[mode], &QAction::triggered, this, [this, mode] { QuickEntrustFromPrice(mode); });
  }
  connect(c_.chkQuickEntrust, &QCheckBox::toggled, this, [this] { chkQuickEntrustClick(); });
  if (c_.lblRealQuickEntrust) c_.lblRealQuickEntrust->installEventFilter(this);
}

TQuickEntrust::~TQuickEntrust() = default;

bool TQuickEntrust::QuickMode() const { return c_.chkQuickEntrust->isChecked(); }

void TQuickEntrust::ApplySettings(const TTradeSettings& settings) {
  const bool on = on_;
  // The old bindings are removed before the settings change and the new ones made afterwards, so a
  // switch from type 1 to type 2 leaves no rule keys active beside the fixed ones.
  if (on) {
    FreeQuickRuleItems();
    SetFixedKeys(false);
  }
  quickEntrustType_ = settings.QuickEntrustType;
  keys_[0] = settings.HotKeySB;
  keys_[1] = settings.HotKeyBB;
  keys_[2] = settings.HotKeyBS;
  keys_[3] = settings.HotKeySS;
  needConfirm_ = settings.QEntrustNeedConfirm;
  sets_ = settings.QuickEntrustSets;
  if (on) {
    if (quickEntrustType_ == 1) CreateQuickRuleItems();
    if (quickEntrustType_ == 2) SetFixedKeys(true);
  }
}

void TQuickEntrust::LoadRules(const std::filesystem::path& accountDir) {
  if (accountDir.empty()) return;
  // An unreadable file leaves the rules read so far; nothing is shown.
  module_.LoadQuickRules(accountDir / fxdesk::kQuickEntrustOptionFile);
  module_.LoadDefaultAmounts(accountDir);
  // The hidden items carry the key codes of the rules they were made from, so they are rebuilt
  // once new rules are loaded.
  if (on_ && quickEntrustType_ == 1) CreateQuickRuleItems();
}

void TQuickEntrust::SetFixedKeys(bool on) {
  // Same order as keys_. An empty key sequence takes the shortcut away, while the menu command
  // itself stays.
  QAction* items[] = {mniNQuickSBuy, mniNQuickBBuy, mniNQuickBSell, mniNQuickSSell};
  for (int i = 0; i < 4; ++i)
    items[i]->setShortcut(on ? platform::ui::toKeySequence(platform::KeyTextToShortCut(keys_[i]))
                             : QKeySequence());
}

void TQuickEntrust::chkQuickEntrustClick() {
  const bool on = QuickMode();
  // A call without a real change must stop here: a second run with the mode on would overwrite
  // sideBefore_ with the side an order had filled in, and the trader's choice would be lost.
  if (on == on_) return;
  on_ = on;
  TOrderEntry& e = *c_.entry;
  if (on) {
    // One-click orders fill the side and open/close boxes; the trader's own
    // choice comes back when the mode ends.
    sideBefore_ = e.Box().SideChoice();
    e.SetPriceMode(0);
    if (quickEntrustType_ == 1) CreateQuickRuleItems();
    if (quickEntrustType_ == 2) SetFixedKeys(true);
    // The list is emptied so that the first order fills it afresh for its own exchange.
    e.ClearTradingCodes();
  } else {
    FreeQuickRuleItems();
    SetFixedKeys(false);
    // CommonStart sets the tag to 0 for each order; a code still in the box gets the tag 1 when
    // the mode ends.
    if (!e.CodeText().empty()) e.SetCodeTag(1);
    e.Box().RestoreSideChoice(sideBefore_);
  }
  // Greyed while one-click orders fill them.
  QWidget* controls[] = {e.cbbEntrustCode, e.cbbFuturesAccount, e.cbbEntrustBS,
                         e.cbbEntrustKP,   e.edtEntrustPrice,   e.edtEntrustAmount};
  // Only the colour changes; the controls are not disabled. Base takes the button colour, and when
  // the mode ends a default palette lets each control inherit its normal colours again.
  for (QWidget* w : controls) {
    QPalette p;
    if (on) {
      p = w->palette();
      p.setColor(QPalette::Base, p.color(QPalette::Button));
    }
    w->setPalette(p);
  }
}

void TQuickEntrust::CreateQuickRuleItems() {
  // Clearing first makes this callable repeatedly without two items claiming the same key.
  FreeQuickRuleItems();
  for (const fxdesk::TQuickEntrustRule& rule : module_.FQuickRules) {
    QAction* item = platform::ui::addHiddenShortCutItem(*pmMain, *c_.window,
                                                        static_cast<platform::TShortCut>(rule.keycode));
    connect(item, &QAction::triggered, this, [this, item] { QuickRuleItemClick(item); });
    ruleItems_.push_back(item);
  }
}

void TQuickEntrust::FreeQuickRuleItems() {
  // Deleting an action also takes it out of the menu and ends its shortcut. The list is cleared
  // next, since its pointers are then dangling.
  for (QAction* item : ruleItems_) delete item;
  ruleItems_.clear();
}

void TQuickEntrust::QuickRuleItemClick(QAction* item) {
  // The rule is looked up by key code at the time of the click, and its distance from the start of
  // the list is its index: the third rule gives 2. A code without a rule does nothing.
  const fxdesk::TQuickEntrustRule* rule = module_.RuleByKeyCode(item->data().toInt());
  if (rule != nullptr) QuickModuleEntrust(static_cast<int>(rule - module_.FQuickRules.data()));
}

void TQuickEntrust::Refuse(const std::string& text) { c_.main->ShowStatusMessage(kStatusRefusal, text); }

// Checks run from the mode and the operator's refusal to the trade page and the row, before the
// entry is touched. Page index 5 still passes, 6 stops the order. Some stops are silent: mode off,
// a later trade page or no selected row.
bool TQuickEntrust::CommonStart(fxdesk::TQuickPriceRow& row, bool clearStatus) {
  if (!QuickMode()) return false;
  if (const std::string refusal = fxdesk::BillRefusal(c_.main->Operator()); !refusal.empty()) {
    Refuse(refusal);
    return false;
  }
  // The journal, bank and bill pages take no one-click orders.
  if (c_.tradePageIndex && c_.tradePageIndex() > kTradePagePreEntrust) return false;
  auto selected = c_.selectedPriceRow ? c_.selectedPriceRow() : std::nullopt;
  if (!selected) return false;
  row = *selected;
  row.Code = platform::trimBlanks(row.Code);
  if (row.Code.empty()) {
    Refuse("当前没有合约行情数据！");
    return false;
  }
  TOrderEntry& e = *c_.entry;
  e.SetCodeText(row.Code);
  e.SetCodeTag(0);
  const std::string exchange = platform::trimBlanks(row.ExchType);
  // A row without quotes shows "-" as its exchange, and no trading code could be listed for that.
  // The code box has already been filled at this point.
  if (exchange == "-") {
    Refuse("当前合约没有行情数据，一键下单操作终止！");
    return false;
  }
  // Rule orders clear the previous status text; the fixed commands leave it standing.
  if (clearStatus) c_.main->ShowStatusMessage(kStatusInfo, "");
  e.SetCodeHint(exchange);
  // The trading codes are listed by exchange, so this follows the exchange check.
  e.FillTradingCodeCombo(exchange);
  e.lbledtUpLimit->SetText(row.UpLimitPrice);
  e.lbledtDownLimit->SetText(row.DownLimitPrice);
  // Each order starts from the first open/close entry, and the change handler is run directly so
  // that whatever depends on the box follows.
  e.SetOpenCloseIndex(0);
  e.Box().cbbEntrustKPChange();
  return true;
}

void TQuickEntrust::ConfirmOrSubmit(bool confirm) {
  // Confirming only moves the focus: the filled order waits in the entry until the button is
  // pressed. Otherwise SubmitEntrust runs the entry's own checks at once.
  if (confirm)
    c_.entry->btnEntrust->setFocus();
  else
    c_.entry->SubmitEntrust();
}

void TQuickEntrust::QuickEntrustFromPrice(int mode) {
  fxdesk::TQuickPriceRow row;
  if (!CommonStart(row, false)) return;
  // The row's code goes along with sets_, from which the configured quantity and offset come. An
  // empty order means a refusal, and its error text is shown.
  const TFixedQuickOrder fixed = FixedQuickOrder(mode, QuoteOf(row), row.Code, sets_);
  if (!fixed.order.order) {
    Refuse(fixed.order.error);
    return;
  }
  TOrderEntry& e = *c_.entry;
  // Index 0 is buy and 1 is sell. Setting it runs the side change, and price and quantity are
  // written after that.
  e.SetSideIndex(fixed.order.order->buy ? 0 : 1);
  e.SetPriceText(fxdesk::FormatQuickPrice(fixed.order.order->price));
  e.SetAmountText(std::to_string(fixed.hands));
  ConfirmOrSubmit(needConfirm_);
}

void TQuickEntrust::QuickModuleEntrust(int ruleIndex) {
  // Valid indexes run from 0 to size minus 1, so with three rules 3 is ignored, as is everything
  // when no rules are loaded.
  if (ruleIndex < 0 || ruleIndex >= static_cast<int>(module_.FQuickRules.size())) return;
  fxdesk::TQuickPriceRow row;
  if (!CommonStart(row, true)) return;
  const fxdesk::TQuickEntrustRule& rule = module_.FQuickRules[static_cast<std::size_t>(ruleIndex)];
  TOrderEntry& e = *c_.entry;
  // The price now in the entry is passed too, for the actions that use the typed price rather than
  // a quote.
  const TRuleQuickOrder r = RuleQuickOrder(rule, module_, row.Code, c_.main->Lists().FContractList,
                                           QuoteOf(row), e.PriceText(), platform::trimBlanks(row.ExchType));
  if (!r.order) {
    Refuse(r.error);
    return;
  }
  e.SetSideIndex(r.order->buy ? 0 : 1);
  // Actions 7 and 8 keep the typed price.
  if (rule.action < 7) e.SetPriceText(fxdesk::FormatQuickPrice(r.order->price));
  e.SetAmountText(std::to_string(r.hands));
  // Confirmation is set per rule here, not by needConfirm_; a value other than 1 submits at once.
  ConfirmOrSubmit(rule.confirm == 1);
}

bool TQuickEntrust::eventFilter(QObject* watched, QEvent* event) {
  if (watched == c_.lblRealQuickEntrust && event->type() == QEvent::MouseButtonRelease) {
    // Toggling the box emits its signal, so a click on the label takes the same path as one on the
    // box. Returning true keeps the release from the label itself.
    c_.chkQuickEntrust->toggle();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vip
