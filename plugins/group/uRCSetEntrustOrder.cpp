/*
 * Lays out the order entry fields row by row in the order read from the user's ini file.
 * OrderString turns the stored names into digits, and ArrangeEntryControls walks those digits to
 * place each label and box and to collect the tab order. The position of a name in kNames fixes
 * its digit, which the switch and the returned focus number rely on.
 */
#include "plugins/group/uRCSetEntrustOrder.h"

#include <array>

#include "platform/core/IniFile.h"
#include "platform/core/TextUtil.h"
#include "plugins/group/uSDK.h"

namespace basketplug {

namespace {

constexpr std::array<std::string_view, 5> kNames = {"合约", "买卖", "开平", "价格", "数量"};

}  // namespace

// 买卖|合约|开平|价格|数量| gives 21345. A single unknown name drops the whole setting for the default
// order.
std::string TSetEntrustOrder::OrderString(std::string_view setting) {
  std::string order;
  for (int i = 0; i < 5; ++i) {
    const std::string name = TToolKit::GetField(setting, i, '|');
    std::size_t n = 0;
    while (n < kNames.size() && kNames[n] != name) ++n;
    if (n == kNames.size()) return "12345";
    order += static_cast<char>('1' + n);
  }
  return order;
}

int TSetEntrustOrder::ArrangeEntryControls(const std::filesystem::path& userFolder, const TEntryControls& c,
                                           int panelFlag) {
  platform::IniFile ini(userFolder / "ZiZizuv.ini");
  std::string setting = ini.readString("EntrustOrder", "Order");
  // A blank setting is replaced in the file as well. One with unknown names stays there as it is
  // and is only laid out in the default order.
  if (platform::trimView(setting).empty()) {
    setting = std::string(kDefaultOrder);
    ini.writeString("EntrustOrder", "Order", setting);
  }
  const std::string order = OrderString(setting);
  const bool outer = panelFlag == 0;
  int y = 8;
  std::vector<QWidget*> tabOrder;
  for (char digit : order) {
    // The box starts 4 pixels above its label. With labels 12 high the rows start at 8, 30, 52 and
    // so on.
    const int t = y - 4;
    QWidget* label = nullptr;
    QWidget* box = nullptr;
    int width = 110;
    switch (digit) {
      case '1':
        label = c.lblCode, box = c.cbbCode;
        break;
      case '2':
        label = c.lblBS, box = c.cbbBS, width = 75;
        break;
      case '3':
        label = c.lblKP, box = c.cbbKP;
        break;
      case '4':
        label = c.lblPrice, box = c.edtPrice, width = 92;
        break;
      default:
        label = c.lblAmount, box = c.edtAmount, width = 92;
        break;
    }
    label->move(7, y);
    box->setGeometry(label->x() + 46, t, width, box->height());
    tabOrder.push_back(box);
    y += label->height() + 10;
    if (digit == '2') {
      // The hedge box and the up-downs follow their field to whatever row it takes. The outer
      // panel adds 63 pixels to both offsets.
      c.chkHedge->move(box->x() + box->width() + 3, box->y() + (outer ? 73 : 10));
      // Uses the position lblBS was given just above, so it must come after that move.
      c.lblHedge->move(c.lblBS->x() + c.lblBS->width() + box->width() + c.chkHedge->width() + 15,
                       c.lblBS->y() + 1);
    } else if (digit == '4' || digit == '5') {
      QWidget* upDown = digit == '4' ? c.udPrice : c.udAmount;
      upDown->move(box->x() + box->width() + 2, box->y() + (outer ? 67 : 4));
    }
  }
  c.btnEntrust->move(86, y - 4);
  tabOrder.push_back(c.btnEntrust);
  if (c.btnPreEntrust) c.btnPreEntrust->move(10, 203);
  // Qt links two widgets at a time, so the pairs are set from first to last to form one chain that
  // ends at the entrust button.
  for (std::size_t i = 1; i < tabOrder.size(); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
  return order.empty() || order[0] < '1' || order[0] > '9' ? 1 : order[0] - '0';
}

}  // namespace basketplug
