#include "mainwindow/entry/uEntryArea.h"

#include <QComboBox>

#include "dialogs/orders/uEntryBox.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/pluginhost/uPluginHost.h"

namespace fxdesk {

namespace {
constexpr int kFirstPageWithoutEntry = 6;  // 流水查询, then the bank and bill pages
constexpr int kLevelPriceWidth = 175;
constexpr int kHorizontalStripHeight = 85;
}  // namespace

TEntryAreaLayout EntryAreaLayout(const TEntryAreaState& s) {
  TEntryAreaLayout out;
  if (s.page < kFirstPageWithoutEntry) {
    out.levelPrice = s.levelPriceChecked ? kLevelPriceWidth : 0;
    if (!s.horizontal || s.orderPlugShown)
      out.entrust = s.orderPlugShown ? kEntrustPanelPluginWidth : kEntrustPanelWidth;
    else
      out.strip = kHorizontalStripHeight;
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

}  // namespace fxdesk
