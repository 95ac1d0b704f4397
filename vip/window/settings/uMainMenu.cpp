#include "vip/window/settings/uMainMenu.h"

namespace vip {

const std::vector<fxdesk::TMainMenuGroup>& MainMenuLayout() {
  static const std::vector<fxdesk::TMainMenuGroup> layout = {
      {"N1",
       "委托下单",
       {{"NNormalEntrust", "普通委托"},
        {"mniMiniEntrust", "迷你委托"},
        {"mniNQuickWithDrawAll", "全部撤单"},
        {"", "-"},
        {"mniNExit", "退出系统"}}},
      {"N2",
       "其他查询",
       {{"NShowCodeBailInfo", "合约保证金信息"},
        {"mniNEntrustLog", "委托日志"},
        {"NShowSysMsg", "系统消息"},
        {"mniNQueryHisData", "历史查询"}}},
      {"N3",
       "系统配置",
       {{"NLockScreen", "锁屏"},
        {"NChangePass", "修改密码"},
        {"", "-"},
        {"NSelfPriceSelect", "自选普通行情"},
        {"NQuickCode", "快捷合约"},
        {"NQuickModel", "快捷品种"},
        {"", "-"},
        {"mniNMenuHotKey", "菜单快捷键设置"},
        {"NEntrustConfig", "委托参数"},
        {"NPriceConfig", "行情设置"},
        {"NPriceLink", "行情关联下单"}}},
      {"N4",
       "显示",
       {{"NShowPrice", "显示行情", true},
        {"NShowInfoHint", "显示信息提示栏", true},
        {"NShowStatus", "显示状态栏", true}}},
      {"N5",
       "特色服务",
       {{"mniNSetIdentityInfo", "设置预留验证信息"},
        {"mniNPreService", "预约服务"},
        {"mniNPersonLink", "个性化链接"}}},
      {"N6", "帮助", {{"NUpdate", "在线升级"}, {"NHelp", "使用说明"}, {"", "-"}, {"mniNAbout", "关于"}}},
  };
  return layout;
}

}  // namespace vip
