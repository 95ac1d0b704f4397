// The VIP order-entry settings' checks: the withdraw-all key, AutoLockTime
// and the scrambled default trading code.
#include <gtest/gtest.h>

#include "dialogs/quickentry/uEntrustConfigRules.h"
#include "vip/dialogs/quickentry/uEntrustConfigRules.h"

namespace vip {
namespace {

TEST(VipEntrustConfig, WithdrawAllKey) {
  // Stands in for the main menu's shortcut lookup and claims only Ctrl+F5, so Shift+Ctrl+W passes
  // while the equally combined Ctrl+F5 is refused as a clash.
  auto menu = [](std::string_view k) { return k == "Ctrl+F5"; };
  struct Case {
    const char* key;
    const char* refusal;
  } cases[] = {
      {"", ""},
      {"  ", ""},
      {"W", "全部撤单快捷键只支持组合键，请重新设置！"},
      {"F5", "全部撤单快捷键只支持组合键，请重新设置！"},
      {"Shift+Ctrl+W", ""},
      {"Ctrl+F5", "全部撤单快捷键与主菜单快捷键设置冲突"},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckWithdrawAllKey(c.key, menu), c.refusal) << c.key;
}

TEST(VipEntrustConfig, AutoLockTimeAsInFxdesk) {
  EXPECT_EQ(fxdesk::AutoLockRefusal("0"), "自动锁屏间隔时间不能为0!");
  // Blanks around the number and repeated zeros still count as zero.
  EXPECT_EQ(fxdesk::AutoLockRefusal(" 00 "), "自动锁屏间隔时间不能为0!");
  EXPECT_EQ(fxdesk::AutoLockRefusal("5"), "");
  // Text that is no number passes the refusal check; AutoLockMinutes then turns it into 1.
  EXPECT_EQ(fxdesk::AutoLockRefusal("x"), "");
  EXPECT_EQ(fxdesk::AutoLockMinutes("x"), 1);  // written as 1
  EXPECT_EQ(fxdesk::AutoLockMinutes("12"), 12);
}

TEST(VipEntrustConfig, DefaultTradingCodeIsStoredScrambled) {
  const std::vector<std::string> codes = {"T0001", "T0002"};
  const std::string stored = StoredDefaultCode("T0002");
  EXPECT_NE(stored, "T0002");
  // The lookup takes the scrambled form, not the plain code; T0002 is second in the list, hence
  // the zero-based index 1.
  EXPECT_EQ(DefaultCodeIndex(codes, stored), 1);
  EXPECT_EQ(DefaultCodeIndex(codes, StoredDefaultCode("T0009")), 0);  // gone: the first code
  EXPECT_EQ(DefaultCodeIndex(codes, ""), 0);
  // With no codes there is no first one to fall back on, so the result is -1, not 0.
  EXPECT_EQ(DefaultCodeIndex({}, stored), -1);
  EXPECT_EQ(StoredDefaultCode(""), "");
}

}  // namespace
}  // namespace vip
