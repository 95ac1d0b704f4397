/*
 * Places the order-entry controls in one of two layouts, a vertical block or a horizontal strip,
 * and moves the depth-of-market box along with them. The constructor borrows the controls
 * TOrderEntry has built and adds four of its own, without placing them. SetEntryLayout then
 * reparents and sizes everything and notes the layout in horizontal_, which ApplyEntryOrder and
 * the event filter read; so the layout is set before the order is applied. ApplyEntryOrder keeps
 * the number of the first field for FocusFirstEntryControl.
 */
#include "vip/window/entry/uEntryPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/orders/uEntryWidgets.h"
#include "mainwindow/entry/uEntryArea.h"
#include "platform/ui/AlignLayout.h"
#include "vip/window/entry/uOrderEntry.h"

namespace vip {

namespace {

// The parent owns the new widget and deletes it, so the pointers kept in the panel are not deleted
// here.
template <typename W>
W* Make(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QLabel* Label(QWidget* parent, const char* name, const char* text) {
  auto* l = Make<QLabel>(parent, name);
  l->setText(QString::fromUtf8(text));
  return l;
}

}  // namespace

// The QObject base is built before panels_, so panels.pnlEntrust is read before the struct is
// moved from. As that widget's child, this object is deleted with it.
TEntryPanel::TEntryPanel(TPanels panels, const TOrderEntry& entry)
    : QObject(panels.pnlEntrust), panels_(std::move(panels)) {
  setObjectName(QStringLiteral("EntryPanel"));
  QWidget* outer = panels_.pnlEntrust;
  AdoptControls(entry);
  chkQuickEntrust = Make<QCheckBox>(outer, "chkQuickEntrust");
  chkQuickEntrust->setText(QStringLiteral("一键下单"));
  chkQuickEntrust->adjustSize();
  lblRealQuickEntrust = Label(outer, "lblRealQuickEntrust", "一键下单");
  btnPreEntrust = Make<QPushButton>(outer, "btnPreEntrust");
  btnPreEntrust->setText(QStringLiteral("预埋"));
  btnPreEntrust->resize(60, 25);
  chkShowLevelPrice = Make<QCheckBox>(outer, "chkShowLevelPrice");
  chkShowLevelPrice->setText(QStringLiteral("行情盘口"));
  // PlaceDepthBox reckons with this box's width, so it gets its text's size here.
  chkShowLevelPrice->adjustSize();
}

// Copies pointers, not widgets: both objects work on the same controls, so the order entry must
// have built them before this runs and must not replace them afterwards.
void TEntryPanel::AdoptControls(const TOrderEntry& e) {
  pnlEntrustInput = e.pnlEntrustInput;
  pnlEntrustInfo = e.pnlEntrustInfo;
  lblEntrustCode = e.lblEntrustCode;
  cbbEntrustCode = e.cbbEntrustCode;
  lblFuturesAccount = e.lblFuturesAccount;
  cbbFuturesAccount = e.cbbFuturesAccount;
  lblEntrustBS = e.lblEntrustBS;
  cbbEntrustBS = e.cbbEntrustBS;
  lblEntrustKP = e.lblEntrustKP;
  cbbEntrustKP = e.cbbEntrustKP;
  lblEntrustPrice = e.lblEntrustPrice;
  edtEntrustPrice = e.edtEntrustPrice;
  udEntrustPrice = e.udEntrustPrice;
  lblEntrustAmount = e.lblEntrustAmount;
  edtEntrustAmount = e.edtEntrustAmount;
  udEntrustAmount = e.udEntrustAmount;
  chkHedge = e.chkHedge;
  lblHedge = e.lblHedge;
  btnEntrust = e.btnEntrust;
  lbledtEnableMoney = e.lbledtEnableMoney;
  lbledtHoldInfo = e.lbledtHoldInfo;
  lbledtEnableAmount = e.lbledtEnableAmount;
  lbledtDownLimit = e.lbledtDownLimit;
  lbledtUpLimit = e.lbledtUpLimit;
}

TEntryPanel::~TEntryPanel() = default;

fxdesk::TEntryControls TEntryPanel::Controls() const {
  fxdesk::TEntryControls c;
  // Labels and inputs are paired by index, in the order code, direction, open/close, price,
  // quantity. FocusFirstEntryControl lists its fields in the same order, so a change here needs
  // the same change there.
  c.labels = {lblEntrustCode, lblEntrustBS, lblEntrustKP, lblEntrustPrice, lblEntrustAmount};
  c.inputs = {cbbEntrustCode, cbbEntrustBS, cbbEntrustKP, edtEntrustPrice, edtEntrustAmount};
  c.udEntrustPrice = udEntrustPrice;
  c.udEntrustAmount = udEntrustAmount;
  c.chkHedge = chkHedge;
  c.lblHedge = lblHedge;
  c.btnEntrust = btnEntrust;
  c.btnPreEntrust = btnPreEntrust;
  c.chkQuickEntrust = chkQuickEntrust;
  c.lblRealQuickEntrust = lblRealQuickEntrust;
  // The trading code is not one of the five ordered fields, so it is handed over apart from the
  // two lists.
  c.lblFuturesAccount = lblFuturesAccount;
  c.cbbFuturesAccount = cbbFuturesAccount;
  return c;
}

fxdesk::TInfoBoxes TEntryPanel::InfoBoxes() const {
  fxdesk::TInfoBoxes b;
  b.lbledtEnableMoney = lbledtEnableMoney;
  // One box shows both sides' holdings ("买持/卖持"); it takes the place of the buy box.
  b.lbledtBuyHoldInfo = lbledtHoldInfo;
  b.lbledtEnableAmount = lbledtEnableAmount;
  b.lbledtDownLimit = lbledtDownLimit;
  b.lbledtUpLimit = lbledtUpLimit;
  return b;
}

// Qt hides a widget when its parent changes, hence the show. Widgets join the new parent in list
// order and later ones lie on top, so the up-downs and the hedge box are listed after
// pnlEntrustInput, which they overlap.
void TEntryPanel::Reparent(QWidget* parent, std::initializer_list<QWidget*> widgets) {
  for (QWidget* w : widgets) {
    w->setParent(parent);
    w->show();
  }
}

void TEntryPanel::SetEntryLayout(bool horizontal) {
  // Set before any panel changes size, because the event filter reads it during the resizes below.
  horizontal_ = horizontal;
  QWidget* strip = panels_.pnlEntrustHorizontal;
  QWidget* block = panels_.pnlEntrust;
  auto* stripLayout = dynamic_cast<platform::ui::AlignLayout*>(strip->layout());
  if (horizontal) {
    panels_.setExtent(strip, 85);
    Reparent(strip, {pnlEntrustInput, udEntrustPrice, udEntrustAmount, chkHedge, btnPreEntrust,
                     chkQuickEntrust, pnlEntrustInfo});
    if (stripLayout) {
      // Of the strip's 85 pixels the information panel takes 35 at the bottom; the input panel is
      // added as the client, for the rest.
      stripLayout->addWidget(pnlEntrustInfo, platform::ui::Align::Bottom, 35);
      stripLayout->addWidget(pnlEntrustInput, platform::ui::Align::Client);
    }
    // The block is closed once its controls have moved out to the strip.
    panels_.setExtent(block, 0);
    // The depth panel and its box go into the price panel, the box at the
    // price panel's right edge.
    fxdesk::DockDepthPanel(panels_.pnlLevelPrice, panels_.pnlPrice, panels_.pnlCenter, true);
    if (panels_.pnlLevelPrice && panels_.pnlPrice) {
      chkShowLevelPrice->setParent(panels_.pnlPrice);
      PlaceDepthBox();
      chkShowLevelPrice->show();
      // Installing the same filter again does not double it, so a repeated call with the strip
      // already up is harmless.
      for (QWidget* panel : {panels_.pnlPrice, panels_.pnlLevelPrice}) panel->installEventFilter(this);
    }
    return;
  }
  for (QWidget* panel : {panels_.pnlPrice, panels_.pnlLevelPrice})
    if (panel) panel->removeEventFilter(this);
  // Taken out of the strip, the two panels leave its layout as well.
  fxdesk::DockDepthPanel(panels_.pnlLevelPrice, panels_.pnlPrice, panels_.pnlCenter, false, block);
  Reparent(block, {pnlEntrustInput, udEntrustPrice, udEntrustAmount, chkHedge, btnPreEntrust, chkQuickEntrust,
                   pnlEntrustInfo, chkShowLevelPrice});
  // Level with the one-click box on the block's top row.
  chkShowLevelPrice->move(5, 5);
  // The 21 pixels above are for the row of the check boxes. The input panel ends at 21 + 189 = 210
  // and the information panel starts 3 pixels below it.
  pnlEntrustInput->setGeometry(0, 21, 181, 189);
  panels_.setExtent(strip, 0);
  pnlEntrustInfo->setGeometry(0, 213, 171, 110);
  panels_.setExtent(block, 181);
}

// Needs both the price and the depth panel; the two callers make sure of that. With a price panel
// 400 wide, a box of 80 and a frame of 120 the box goes to 400 - 80 - 120 - 10 = 190 and ends at
// 270, 10 short of the frame; with the frame hidden it goes to 310.
void TEntryPanel::PlaceDepthBox() {
  // isHidden asks about the panel's own state: a frame that is merely waiting for its window to be
  // shown still counts with its width.
  const int frame = panels_.pnlLevelPrice->isHidden() ? 0 : panels_.pnlLevelPrice->width();
  chkShowLevelPrice->move(panels_.pnlPrice->width() - chkShowLevelPrice->width() - frame - 10, 0);
  chkShowLevelPrice->raise();
}

bool TEntryPanel::eventFilter(QObject* watched, QEvent* event) {
  // A resize event arrives with the new size already set, so the widths read are current. The
  // parent check skips a box that is not in the price panel.
  if (event->type() == QEvent::Resize && horizontal_ && chkShowLevelPrice->parentWidget() == panels_.pnlPrice)
    PlaceDepthBox();
  return QObject::eventFilter(watched, event);
}

void TEntryPanel::ApplyEntryOrder(const std::filesystem::path& accountDir) {
  firstEntryControl_ =
      fxdesk::TSetEntrustOrder::ArrangeEntryControls(accountDir, Controls(), false, fxdesk::kVipEntryLayout);
  // The arrangement depends on horizontal_, so it has to be applied again after a layout change.
  fxdesk::TSetEntrustOrder::ArrangeInfoBoxes(InfoBoxes(), horizontal_, fxdesk::kVipInfoBoxLayout);
}

void TEntryPanel::FocusFirstEntryControl() {
  QWidget* fields[] = {cbbEntrustCode, cbbEntrustBS, cbbEntrustKP, edtEntrustPrice, edtEntrustAmount};
  // A number outside 1 to 5 leaves the focus where it is; 4 gives fields[3], the price.
  if (firstEntryControl_ >= 1 && firstEntryControl_ <= 5) fields[firstEntryControl_ - 1]->setFocus();
}

}  // namespace vip
