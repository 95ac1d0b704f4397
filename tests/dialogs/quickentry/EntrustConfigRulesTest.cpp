// Key capture, clash checks, clock times and offset checks of the settings
// dialogs, by tables.

#include <gtest/gtest.h>

#include "dialogs/info/uClockTime.h"
#include "dialogs/quickentry/uEntrustConfigRules.h"

namespace fxdesk {
namespace {

// Each row feeds CaptureActionKey a virtual-key code with the Shift, Ctrl and Alt states and
// expects the text to be stored; an empty text means the action doesn't take that key. Modifiers
// are written in the fixed order Shift, Ctrl, Alt whatever was pressed first, so '5' with all
// three gives "Shift+Ctrl+Alt+5". A bare letter is captured too and is only turned down later, by
// CheckActionKey.
TEST(ActionKeys, CaptureAndStoredForms) {
  struct Case {
    TActionKey which;
    int vk;
    bool shift, ctrl, alt;
    const char* stored;
  } cases[] = {
      {TActionKey::WithdrawAll, 111, false, false, false, "/"},
      {TActionKey::WithdrawAll, 111, false, true, false, "/"},  // modifiers ignored
      {TActionKey::WithdrawAll, 191, false, false, false, ""},  // the main keyboard's slash
      {TActionKey::WithdrawAll, 'K', false, true, false, "Ctrl+K"},
      {TActionKey::WithdrawAll, '5', true, true, true, "Shift+Ctrl+Alt+5"},
      {TActionKey::WithdrawAll, 'K', false, false, false, "K"},
      {TActionKey::WithdrawAll, 186, false, false, false, ";"},
      {TActionKey::QuickClose, 186, false, false, false, ""},  // symbol keys: cancel-all only
      {TActionKey::QuickClose, 107, false, false, false, "+"},
      {TActionKey::QuickClose, 0x74, false, false, false, ""},  // F5
      // A cancel-all key of combinations: digits and letters only.
      {TActionKey::WithdrawAllCombination, 'K', false, true, false, "Ctrl+K"},
      {TActionKey::WithdrawAllCombination, '7', true, false, true, "Shift+Alt+7"},
      {TActionKey::WithdrawAllCombination, 'K', false, false, false, "K"},
      {TActionKey::WithdrawAllCombination, 111, false, false, false, ""},  // keypad "/"
      {TActionKey::WithdrawAllCombination, 107, false, true, false, ""},   // keypad "+"
      {TActionKey::WithdrawAllCombination, 186, false, false, false, ""},  // ";"
      {TActionKey::WithdrawAllCombination, 0x74, false, true, false, ""},  // F5
  };
  for (const Case& c : cases)
    EXPECT_EQ(CaptureActionKey(c.which, c.vk, c.shift, c.ctrl, c.alt), c.stored) << c.vk;
  // OneKeyCode turns a symbol into its virtual-key code as decimal text, and ShownActionKey turns
  // it back for display. Both depend on the action: the quote has a code for cancel-all, but gives
  // an empty text for quick-close.
  EXPECT_EQ(OneKeyCode(TActionKey::WithdrawAll, "/"), "111");
  EXPECT_EQ(OneKeyCode(TActionKey::QuickClose, "'"), "");
  EXPECT_EQ(ShownActionKey(TActionKey::WithdrawAll, "222"), "'");
  // A code the action can't use as a symbol comes back unchanged, just as a combination such as
  // "Ctrl+Q" does, so 222 stays "222" here while cancel-all shows it as a quote.
  EXPECT_EQ(ShownActionKey(TActionKey::QuickClose, "222"), "222");
  EXPECT_EQ(ShownActionKey(TActionKey::QuickClose, "Ctrl+Q"), "Ctrl+Q");
  EXPECT_EQ(OneKeyCode(TActionKey::WithdrawAllCombination, "/"), "");
  EXPECT_EQ(ShownActionKey(TActionKey::WithdrawAllCombination, "111"), "111");
}

// CheckActionKey returns an empty text when the key may be used and the message to show otherwise.
// An empty key passes even if the other action has one. The same key on both actions gives one
// common message, whichever of the two is being checked.
TEST(ActionKeys, ClashChecks) {
  // The two stubs stand for the main menu's shortcuts, one asked by key code and one by text. Code
  // 106 makes "*" clash while "/" passes, so a lone symbol has to be turned into its code before
  // the menu is asked; a combination such as "Ctrl+S" is compared as text.
  const auto menuCode = [](int code) { return code == 106; };
  const auto menuText = [](std::string_view text) { return text == "Ctrl+S"; };
  struct Case {
    TActionKey which;
    const char* text;
    const char* other;
    const char* error;
  } cases[] = {
      {TActionKey::WithdrawAll, "", "Ctrl+K", ""},
      {TActionKey::WithdrawAll, "Ctrl+K", "Ctrl+K", "全部撤单快捷键与一键平仓快捷键冲突，请重新设置"},
      {TActionKey::QuickClose, "/", "/", "全部撤单快捷键与一键平仓快捷键冲突，请重新设置"},
      {TActionKey::WithdrawAll, "/", "", ""},
      {TActionKey::WithdrawAll, "*", "", "快捷键设置冲突，请重新设置"},
      {TActionKey::WithdrawAll, "Ctrl+S", "", "快捷键设置冲突，请重新设置"},
      {TActionKey::WithdrawAll, "Ctrl+Q", "", ""},
      {TActionKey::WithdrawAll, ";", "", ""},
      {TActionKey::WithdrawAll, "K", "", "除小键盘/*-+四个键及符号键外，请使用组合键作为全部撤单快捷键！"},
      {TActionKey::QuickClose, "K", "", "除小键盘/*-+四个键外，请使用组合键作为一键平仓快捷键！"},
      {TActionKey::QuickClose, ";", "", "除小键盘/*-+四个键外，请使用组合键作为一键平仓快捷键！"},
  };
  // The failing key's text goes into the failure output, but "K" and ";" occur for both actions,
  // so the expected message is what tells those rows apart.
  for (const Case& c : cases)
    EXPECT_EQ(CheckActionKey(c.which, c.text, c.other, menuCode, menuText), c.error) << c.text;
}

TEST(SingleKeys, CaptureAndModeTwoClashes) {
  // There are two kinds of refusal. Codes 13 and 38 give no result at all, whereas F5 gives a
  // result with an empty text and code -1. A caller must test for a result before it reads the
  // text.
  EXPECT_FALSE(CaptureSingleKey(13));
  EXPECT_FALSE(CaptureSingleKey(38));
  EXPECT_EQ(CaptureSingleKey('K')->text, "K");
  EXPECT_EQ(CaptureSingleKey(101)->text, "Numpad 5");
  EXPECT_EQ(CaptureSingleKey(101)->code, 101);
  EXPECT_EQ(CaptureSingleKey(0x74)->text, "");  // F5 empties the field
  EXPECT_EQ(CaptureSingleKey(0x74)->code, -1);

  // The stubs claim one key each, "M" for the multiplier keys and "Q" for the menu, so each
  // message can be traced to one check.
  const auto multiplier = [](std::string_view t) { return t == "M"; };
  const auto menu = [](std::string_view t) { return t == "Q"; };
  // The four texts are the key fields of mode two and self is the index of the field being
  // checked. The message names the other field that already holds the key: with self 3 and "k",
  // the "K" at index 1 is reported. Case is ignored, and empty fields never clash with each other.
  // Leaving out the multiplier check does not leave out the menu check, as the "Q" row shows.
  struct Case {
    std::vector<std::string> texts;
    int self;
    bool withMultiplier;
    const char* error;
  } cases[] = {
      {{"K", "k", "", ""}, 1, true, "快捷键设置与卖价买进冲突！"},
      {{"A", "K", "", "k"}, 3, true, "快捷键设置与买价买进冲突！"},
      {{"A", "B", "C", "c"}, 3, true, "快捷键设置与买价卖出冲突！"},
      {{"A", "B", "C", "D"}, 2, true, ""},
      {{"M", "", "", ""}, 0, true, "快捷键设置与数量倍率快捷键冲突！"},
      {{"M", "", "", ""}, 0, false, ""},  // text changes skip the multiplier check
      {{"Q", "", "", ""}, 0, false, "快捷键设置与主菜单快捷键设置冲突！"},
      {{"", "", "", ""}, 0, true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckQuickKeyClash(c.texts, c.self, c.withMultiplier, multiplier, menu), c.error) << c.self;
}

TEST(ClockTime, FiveCharactersHoursAndMinutes) {
  for (const char* good : {"09:30", "23:59", "00:00"}) EXPECT_TRUE(IsValidClockTime(good)) << good;
  // Several bad values are five characters long on purpose: "0930 " has no colon, and "-1:30" and
  // "09:-1" would give numbers to a parser that accepts signs. Length alone or number conversion
  // alone would let some of them through.
  for (const char* bad : {"24:00", "9:30", "09:60", "0930 ", "09:3a", "-1:30", "09:-1", ""})
    EXPECT_FALSE(IsValidClockTime(bad)) << bad;
}

TEST(OffsetAgainstTick, MultiplesOfTheStep) {
  // The quotient has to be compared with a tolerance, because 0.6 / 0.2 is slightly below 3 in
  // binary floating point and would fail an exact test. 0.5 / 0.2 is 2.5 and so no multiple, while
  // 0.1 is under one step and gets its own result. An empty or zero offset passes, and so does any
  // number when the step is unknown.
  struct Case {
    const char* offset;
    const char* step;
    TOffsetCheck result;
  } cases[] = {
      {"0.6", "0.200", TOffsetCheck::Ok},        {"0.5", "0.200", TOffsetCheck::NotMultiple},
      {"0.1", "0.200", TOffsetCheck::BelowTick}, {"", "0.200", TOffsetCheck::Ok},
      {"0", "0.200", TOffsetCheck::Ok},          {"0.5", "", TOffsetCheck::Ok},
      {"abc", "0.200", TOffsetCheck::Invalid},   {"30", "10.000", TOffsetCheck::Ok},
      {"0.03", "0.010", TOffsetCheck::Ok},       {"0.7", "0.200", TOffsetCheck::NotMultiple},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckOffsetAgainstTick(c.offset, c.step), c.result) << c.offset;
  // Three points of 0.200 make 0.6, without the trailing digits the double product carries. Zero
  // points or a missing step give an empty text rather than "0".
  EXPECT_EQ(PointsToPriceText("3", "0.200"), "0.6");
  EXPECT_EQ(PointsToPriceText("0", "0.200"), "");
  EXPECT_EQ(PointsToPriceText("3", ""), "");
  EXPECT_EQ(GeneralNumber(2.5), "2.5");
  // The quotient is just under 3 as a double, so the formatting must round it to give "3".
  EXPECT_EQ(GeneralNumber(0.6 / 0.2), "3");
}

TEST(MultiplierDialog, KeysAndValues) {
  // A multiplier key is a single letter or digit, or "Numpad " followed by exactly one digit,
  // which rules out "Numpad 10".
  for (const char* good : {"A", "z", "5", "Numpad 0"}) EXPECT_TRUE(IsRadioKeyText(good)) << good;
  for (const char* bad : {"", "AB", "Numpad A", "Numpad 10", "+"}) EXPECT_FALSE(IsRadioKeyText(bad)) << bad;
  // The range is open at both ends: 0 and 10 are refused, 9.9 is accepted, and the leading zero
  // may be left out.
  EXPECT_TRUE(IsRadioNumber("9.9"));
  EXPECT_TRUE(IsRadioNumber(".5"));
  EXPECT_FALSE(IsRadioNumber("10"));
  EXPECT_FALSE(IsRadioNumber("0"));
  EXPECT_FALSE(IsRadioNumber("x"));
  EXPECT_DOUBLE_EQ(RadioPointOf("0.5"), 0.5);
  // Text that is no number falls back to a step of 1 instead of reporting an error.
  EXPECT_DOUBLE_EQ(RadioPointOf("x"), 1);
}

TEST(BailInfo, FindsTheCodeInAnyCase) {
  // The code is the second field of a line and the price step the fifth, which is kept as text
  // with its trailing zeros.
  const std::vector<std::string> lines = {"F4,IF1109,沪深300,300,0.200,0.12,", "F1,cu1109,铜,5,10.000,0.1,"};
  // Blanks around the code and its case are ignored in the search, but the result carries the
  // spelling of the line.
  const auto found = FindBailContract(lines, " if1109 ");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->code, "IF1109");
  EXPECT_EQ(found->step, "0.200");
  EXPECT_FALSE(FindBailContract(lines, "IF1112"));
  EXPECT_FALSE(FindBailContract(lines, ""));
}

}  // namespace
}  // namespace fxdesk
