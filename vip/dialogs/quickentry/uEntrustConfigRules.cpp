/*
 * Checks the withdraw-all key and converts the default trading code to and from its scrambled
 * stored form.
 */
#include "vip/dialogs/quickentry/uEntrustConfigRules.h"

#include "platform/core/TextUtil.h"
#include "vip/toolkit/uSDK.h"

namespace vip {

std::string CheckWithdrawAllKey(std::string_view key,
                                const std::function<bool(std::string_view)>& isMenuShortCutText) {
  const std::string_view k = platform::trimView(key);
  if (k.empty()) return {};
  // Tested before the menu, so a single key such as "F3" gets this text even if the menu uses it.
  if (k.find('+') == std::string_view::npos) return "全部撤单快捷键只支持组合键，请重新设置！";
  // Without a callback the menu check is skipped.
  if (isMenuShortCutText && isMenuShortCutText(k)) return "全部撤单快捷键与主菜单快捷键设置冲突";
  return {};
}

int DefaultCodeIndex(const std::vector<std::string>& codes, std::string_view stored) {
  if (codes.empty()) return -1;
  const std::string code = TToolKit::UnscrambleText(platform::trimView(stored));
  // The test for an empty code keeps a blank setting from matching a blank list entry.
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (!code.empty() && codes[i] == code) return static_cast<int>(i);
  return 0;
}

std::string StoredDefaultCode(std::string_view code) {
  const std::string_view c = platform::trimView(code);
  return c.empty() ? std::string() : TToolKit::ScrambleText(c);
}

}  // namespace vip
