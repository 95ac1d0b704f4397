// Differs from fxdesk's: 全部撤单 and 行情设置 among its items; no plug-ins, no combination prices.
#include "vip/window/settings/uMainMenu.h"

namespace vip {

const std::vector<fxdesk::TMainMenuGroup>& MainMenuLayout() {
  static const std::vector<fxdesk::TMainMenuGroup> layout = fxdesk::MainMenuLayout({
      .EntrustItems = {{"mniNQuickWithDrawAll", "全部撤单"}},
      .PriceItems = {},
      .ConfigItems = {{"NPriceConfig", "行情设置"}},
  });
  return layout;
}

}  // namespace vip
