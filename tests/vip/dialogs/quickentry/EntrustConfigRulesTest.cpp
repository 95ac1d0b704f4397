// The VIP order-entry settings' checks: the withdraw-all key, AutoLockTime,
// the scrambled default trading code, and the rule file written or its
// failure reported.
#include <gtest/gtest.h>

#include <cstring>

#include "dialogs/quickentry/uEntrustConfigRules.h"
#include "support/TempDir.h"
#include "vip/dialogs/quickentry/uEntrustConfigRules.h"

namespace vip {
namespace {

TEST(VipEntrustConfig, WithdrawAllKey) {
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
  EXPECT_EQ(fxdesk::AutoLockRefusal(" 00 "), "自动锁屏间隔时间不能为0!");
  EXPECT_EQ(fxdesk::AutoLockRefusal("5"), "");
  EXPECT_EQ(fxdesk::AutoLockRefusal("x"), "");
  EXPECT_EQ(fxdesk::AutoLockMinutes("x"), 1);  // written as 1
  EXPECT_EQ(fxdesk::AutoLockMinutes("12"), 12);
}

TEST(VipEntrustConfig, DefaultTradingCodeIsStoredScrambled) {
  const std::vector<std::string> codes = {"T0001", "T0002"};
  const std::string stored = StoredDefaultCode("T0002");
  EXPECT_NE(stored, "T0002");
  EXPECT_EQ(DefaultCodeIndex(codes, stored), 1);
  EXPECT_EQ(DefaultCodeIndex(codes, StoredDefaultCode("T0009")), 0);  // gone: the first code
  EXPECT_EQ(DefaultCodeIndex(codes, ""), 0);
  EXPECT_EQ(DefaultCodeIndex({}, stored), -1);
  EXPECT_EQ(StoredDefaultCode(""), "");
}

class VipQuickRulesFile : public fxdesk::testing::TempDirTest {};

TEST_F(VipQuickRulesFile, WrittenAndReadBackOrItsFailureReported) {
  fxdesk::TQuickEntrustRule a;
  std::memset(&a, 0, sizeof a);
  fxdesk::SetRuleHotKeyText(a, "K");
  a.keycode = 'K';
  a.action = 2;
  a.priceunit = 3;
  a.amounttype = 2;
  a.amount = 5;
  a.confirm = 1;
  fxdesk::TQuickEntrustRule b = a;
  b.action = 7;
  const auto file = dir_ / "QuickEntrustOption.xml";
  ASSERT_EQ(SaveQuickRules(file, {a, b}), "");
  fxdesk::TRCQuickMoudleOne module;
  EXPECT_EQ(module.LoadQuickRules(file), "");
  ASSERT_EQ(module.FQuickRules.size(), 2u);
  // The same key twice: the rule written later wins.
  EXPECT_EQ(+module.RuleByKeyCode('K')->action, 7);
  EXPECT_EQ(+module.FQuickRules[1].amount, 5);
  EXPECT_EQ(module.FQuickRules[1].confirm, 1);
  // A folder that is not there: the failure comes back, nothing is claimed.
  EXPECT_NE(SaveQuickRules(dir_ / "gone" / "QuickEntrustOption.xml", {a}), "");
  // A file of another kind is left as it was and reported.
  fxdesk::testing::writeBytes(dir_ / "other.xml", "<?xml version=\"1.0\"?><Other/>");
  EXPECT_NE(SaveQuickRules(dir_ / "other.xml", {a}), "");
  EXPECT_EQ(fxdesk::testing::readBytes(dir_ / "other.xml"), "<?xml version=\"1.0\"?><Other/>");
}

}  // namespace
}  // namespace vip
