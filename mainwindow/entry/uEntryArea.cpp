#include "mainwindow/entry/uEntryArea.h"

#include <QComboBox>
#include <QWidget>

#include "dialogs/orders/uEntryBox.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/pluginhost/uPluginHost.h"
#include "platform/ui/AlignLayout.h"

namespace fxdesk {

namespace {
constexpr int kFirstPageWithoutEntry = 6;  // 流水查询, then the bank and bill pages
constexpr int kLevelPriceWidth = 175;
}  // namespace

TEntryAreaLayout EntryAreaLayout(const TEntryAreaState& s) {
  TEntryAreaLayout out;
  if (s.page < kFirstPageWithoutEntry) {
    out.levelPrice = s.levelPriceChecked ? kLevelPriceWidth : 0;
    if (!s.horizontal || s.orderPlugShown)
      out.entrust = s.orderPlugShown ? kEntrustPanelPluginWidth : kEntrustPanelWidth;
    else
      out.strip = kStripHeight;
    return out;
  }
  out.entrust = 0;
  out.switchOffOneClick = true;
  if (s.horizontal)
    out.strip = 0;
  else
    out.levelPrice = 0;
  return out;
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
