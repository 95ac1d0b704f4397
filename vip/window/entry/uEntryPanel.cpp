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

QComboBox* Combo(QWidget* parent, const char* name, std::initializer_list<const char*> items, bool editable) {
  auto* c = Make<QComboBox>(parent, name);
  c->setEditable(editable);
  for (const char* item : items) c->addItem(QString::fromUtf8(item));
  c->resize(80, 22);
  return c;
}

}  // namespace

TEntryPanel::TEntryPanel(TPanels panels) : QObject(panels.pnlEntrust), panels_(std::move(panels)) {
  setObjectName(QStringLiteral("EntryPanel"));
  QWidget* outer = panels_.pnlEntrust;
  if (panels_.entry != nullptr)
    AdoptControls(*panels_.entry);
  else
    BuildControls();
  chkQuickEntrust = Make<QCheckBox>(outer, "chkQuickEntrust");
  chkQuickEntrust->setText(QStringLiteral("一键下单"));
  chkQuickEntrust->adjustSize();
  lblRealQuickEntrust = Label(outer, "lblRealQuickEntrust", "一键下单");
  btnPreEntrust = Make<QPushButton>(outer, "btnPreEntrust");
  btnPreEntrust->setText(QStringLiteral("预埋"));
  btnPreEntrust->resize(60, 25);
  chkShowLevelPrice = Make<QCheckBox>(outer, "chkShowLevelPrice");
  chkShowLevelPrice->setText(QStringLiteral("行情盘口"));
  chkShowLevelPrice->adjustSize();
}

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

void TEntryPanel::BuildControls() {
  QWidget* outer = panels_.pnlEntrust;
  pnlEntrustInput = Make<QWidget>(outer, "pnlEntrustInput");
  QWidget* in = pnlEntrustInput;
  lblEntrustCode = Label(in, "lblEntrustCode", "合约");
  cbbEntrustCode = Combo(in, "cbbEntrustCode", {}, true);
  lblFuturesAccount = Label(in, "lblFuturesAccount", "交易编码");
  cbbFuturesAccount = Combo(in, "cbbFuturesAccount", {}, false);
  lblEntrustBS = Label(in, "lblEntrustBS", "买卖");
  cbbEntrustBS = Combo(in, "cbbEntrustBS", {"买入", "卖出"}, false);
  lblEntrustKP = Label(in, "lblEntrustKP", "开平");
  cbbEntrustKP = Combo(in, "cbbEntrustKP", {"开仓", "平仓", "平今仓"}, false);
  lblEntrustPrice = Label(in, "lblEntrustPrice", "固定价");
  edtEntrustPrice = Make<QLineEdit>(in, "edtEntrustPrice");
  lblEntrustAmount = Label(in, "lblEntrustAmount", "数量");
  edtEntrustAmount = Make<QLineEdit>(in, "edtEntrustAmount");
  for (QLineEdit* e : {edtEntrustPrice, edtEntrustAmount}) e->resize(80, 22);
  btnEntrust = Make<QPushButton>(in, "btnEntrust");
  btnEntrust->setText(QStringLiteral("下单"));
  btnEntrust->resize(75, 30);
  udEntrustPrice = Make<fxdesk::TUpDown>(outer, "udEntrustPrice");
  udEntrustAmount = Make<fxdesk::TUpDown>(outer, "udEntrustAmount");
  chkHedge = Make<QCheckBox>(outer, "chkHedge");
  chkHedge->resize(15, 17);
  lblHedge = Label(in, "lblHedge", "套保");

  pnlEntrustInfo = Make<QWidget>(outer, "pnlEntrustInfo");
  auto box = [this](const char* name, const char* caption) {
    auto* b = new fxdesk::TInfoBox(QString::fromUtf8(caption), pnlEntrustInfo);
    b->setObjectName(QString::fromLatin1(name));
    b->setReadOnly(true);
    return b;
  };
  lbledtEnableMoney = box("lbledtEnableMoney", "可用金");
  lbledtHoldInfo = box("lbledtHoldInfo", "买持/卖持");
  lbledtEnableAmount = box("lbledtEnableAmount", "最大量");
  lbledtDownLimit = box("lbledtDownLimit", "跌停价");
  lbledtUpLimit = box("lbledtUpLimit", "涨停价");
}

TEntryPanel::~TEntryPanel() = default;

fxdesk::TEntryControls TEntryPanel::Controls() const {
  fxdesk::TEntryControls c;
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
  c.lblFuturesAccount = lblFuturesAccount;
  c.cbbFuturesAccount = cbbFuturesAccount;
  return c;
}

fxdesk::TInfoBoxes TEntryPanel::InfoBoxes() const {
  fxdesk::TInfoBoxes b;
  b.lbledtEnableMoney = lbledtEnableMoney;
  b.lbledtBuyHoldInfo = lbledtHoldInfo;
  b.lbledtEnableAmount = lbledtEnableAmount;
  b.lbledtDownLimit = lbledtDownLimit;
  b.lbledtUpLimit = lbledtUpLimit;
  return b;
}

void TEntryPanel::Reparent(QWidget* parent, std::initializer_list<QWidget*> widgets) {
  for (QWidget* w : widgets) {
    w->setParent(parent);
    w->show();
  }
}

void TEntryPanel::SetEntryLayout(bool horizontal) {
  horizontal_ = horizontal;
  QWidget* strip = panels_.pnlEntrustHorizontal;
  QWidget* block = panels_.pnlEntrust;
  auto* stripLayout = dynamic_cast<platform::ui::AlignLayout*>(strip->layout());
  if (horizontal) {
    panels_.setExtent(strip, 85);
    Reparent(strip, {pnlEntrustInput, udEntrustPrice, udEntrustAmount, chkHedge, btnPreEntrust,
                     chkQuickEntrust, pnlEntrustInfo});
    if (stripLayout) {
      stripLayout->addWidget(pnlEntrustInfo, platform::ui::Align::Bottom, 35);
      stripLayout->addWidget(pnlEntrustInput, platform::ui::Align::Client);
    }
    panels_.setExtent(block, 0);
    // The depth panel and its box go into the price panel, the box at the
    // price panel's right edge.
    fxdesk::DockDepthPanel(panels_.pnlLevelPrice, panels_.pnlPrice, panels_.pnlCenter, true);
    if (panels_.pnlLevelPrice && panels_.pnlPrice) {
      chkShowLevelPrice->setParent(panels_.pnlPrice);
      PlaceDepthBox();
      chkShowLevelPrice->show();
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
  pnlEntrustInput->setGeometry(0, 21, 181, 189);
  panels_.setExtent(strip, 0);
  pnlEntrustInfo->setGeometry(0, 213, 171, 110);
  panels_.setExtent(block, 181);
}

void TEntryPanel::PlaceDepthBox() {
  const int frame = panels_.pnlLevelPrice->isHidden() ? 0 : panels_.pnlLevelPrice->width();
  chkShowLevelPrice->move(panels_.pnlPrice->width() - chkShowLevelPrice->width() - frame - 10, 0);
  chkShowLevelPrice->raise();
}

bool TEntryPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && horizontal_ && chkShowLevelPrice->parentWidget() == panels_.pnlPrice)
    PlaceDepthBox();
  return QObject::eventFilter(watched, event);
}

void TEntryPanel::ApplyEntryOrder(const std::filesystem::path& accountDir) {
  firstEntryControl_ =
      fxdesk::TSetEntrustOrder::ArrangeEntryControls(accountDir, Controls(), false, fxdesk::kVipEntryLayout);
  fxdesk::TSetEntrustOrder::ArrangeInfoBoxes(InfoBoxes(), horizontal_, fxdesk::kVipInfoBoxLayout);
}

void TEntryPanel::FocusFirstEntryControl() {
  QWidget* fields[] = {cbbEntrustCode, cbbEntrustBS, cbbEntrustKP, edtEntrustPrice, edtEntrustAmount};
  if (firstEntryControl_ >= 1 && firstEntryControl_ <= 5) fields[firstEntryControl_ - 1]->setFocus();
}

}  // namespace vip
