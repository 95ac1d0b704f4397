#include "mainwindow/entry/uEntryArea.h"

#include <QComboBox>
#include <QLayout>
#include <QTabWidget>
#include <QWidget>

#include "dialogs/orders/uEntryBox.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/pluginhost/uPluginHost.h"
#include "platform/ui/AlignLayout.h"

namespace fxdesk {

namespace {

constexpr int kFirstPageWithoutEntry = 6;  // 流水查询, then the bank and bill pages
static_assert(TEntryAreaExtents{}.entrust == kEntrustPanelWidth &&
              TEntryAreaExtents{}.entrustWithPlugin == kEntrustPanelPluginWidth &&
              TEntryAreaExtents{}.strip == kStripHeight);

// The room left of the tab bar in pnlTrade's row: a corner of the page
// control as wide as the place the tabs keep.
class TTabsIndent : public QWidget {
 public:
  explicit TTabsIndent(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("tabsIndent")); }
  void SetWidth(int width) {
    if (width == width_) return;
    width_ = width;
    updateGeometry();
  }
  QSize sizeHint() const override { return {width_, 0}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 private:
  int width_ = 0;
};

}  // namespace

TEntryAreaLayout EntryAreaLayout(const TEntryAreaState& s, const TEntryAreaExtents& e) {
  TEntryAreaLayout out;
  if (s.page < kFirstPageWithoutEntry) {
    out.levelPrice = s.levelPriceChecked ? e.levelPrice : 0;
    if (!s.horizontal || s.orderPlugShown)
      out.entrust = s.orderPlugShown ? e.entrustWithPlugin : e.entrust;
    else
      out.strip = e.strip;
    return out;
  }
  out.entrust = 0;
  out.switchOffOneClick = true;
  if (s.horizontal)
    out.strip = 0;
  else
    out.levelPrice = 0;
  // What the entry pages give the entry, taken back here: the tab bar stays
  // where it stands on those pages.
  TEntryAreaState entryPage = s;
  entryPage.page = 0;
  const TEntryAreaLayout with = EntryAreaLayout(entryPage, e);
  // The depth frame stands beside the vertical panel (the order plug-in
  // forces it), else in the price area.
  const bool depthInCentre = !s.horizontal || s.orderPlugShown;
  out.tabsLeft = with.entrust.value_or(0);
  if (depthInCentre && out.levelPrice) out.tabsLeft += with.levelPrice.value_or(0) - *out.levelPrice;
  out.tabsTop = with.strip.value_or(0);
  return out;
}

void PlaceTradeTabs(QTabWidget* pages, QWidget* tradePanel, int left, int top) {
  if (pages == nullptr) return;
  auto* indent = dynamic_cast<TTabsIndent*>(pages->cornerWidget(Qt::TopLeftCorner));
  if (indent == nullptr && left > 0) {
    indent = new TTabsIndent(pages);
    pages->setCornerWidget(indent, Qt::TopLeftCorner);
    indent->show();
  }
  if (indent != nullptr) indent->SetWidth(left);
  if (QLayout* layout = tradePanel != nullptr ? tradePanel->layout() : nullptr) {
    QMargins margins = layout->contentsMargins();
    if (margins.top() != top) {
      margins.setTop(top);
      layout->setContentsMargins(margins);
    }
  }
}

void ClearEntryInput(TEntryPanel& panel) {
  panel.Box().SetCodeText("");
  panel.cbbEntrustCode->setFocus();
  panel.Box().SetAmountText("");
  panel.SetPriceText("");
  panel.FocusFirstEntryField();
  panel.ShowContractInfo(nullptr);
}

void DockDepthPanel(QWidget* depth, QWidget* priceArea, QWidget* center, bool horizontal,
                    QWidget* entryPanel) {
  using platform::ui::Align;
  using platform::ui::AlignLayout;
  QWidget* target = horizontal ? priceArea : center;
  if (depth == nullptr || target == nullptr || depth->parentWidget() == target) return;
  auto* to = dynamic_cast<AlignLayout*>(target->layout());
  if (to == nullptr) return;
  int width = depth->width();
  AlignLayout* from =
      depth->parentWidget() ? dynamic_cast<AlignLayout*>(depth->parentWidget()->layout()) : nullptr;
  if (from) {
    width = from->extentOf(depth);
    from->removeWidget(depth);
  }
  const bool hidden = depth->isHidden();
  depth->setParent(target);
  if (!horizontal && entryPanel != nullptr)
    to->insertWidgetAfter(entryPanel, depth, Align::Left, width);
  else
    to->addWidget(depth, horizontal ? Align::Right : Align::Left, width);
  depth->setVisible(!hidden);
  // Both areas take their new shape at once, not at the next layout pass.
  if (from) from->activate();
  to->activate();
}

}  // namespace fxdesk
