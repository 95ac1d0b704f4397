// The operations of the VIP toolkit whose rules differ from fxdesk's: each
// table gives the same input to both editions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "support/FakeFocusControl.h"
#include "tradelink/packets/BizPacket.h"
#include "vip/toolkit/uBusinessToolKit.h"
#include "vip/toolkit/uMemTable.h"
#include "vip/toolkit/uSDK.h"

namespace vip {
namespace {

using FxTK = fxdesk::TBusinessToolKit;
using TK = TBusinessToolKit;

// The editions differ in the sign of tiny negatives and of NaN. For -0.00001 fxdesk keeps the
// minus and gives "-0.00" while VIP gives "0.00"; from -0.00002 on both keep it, although the
// digits are all zero.
TEST(VipToolKitBesideFxdesk, FormatMoney) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double x;
    const char* fxdesk;
    const char* vip;
  } cases[] = {
      {-1234567.891, "-1,234,567.89", "-1,234,567.89"},
      {-0.000001, "-0.00", "0.00"},
      {-0.00001, "-0.00", "0.00"},
      {-0.00002, "-0.00", "-0.00"},
      {-0.004, "-0.00", "-0.00"},
      {0.004, "0.00", "0.00"},
      {1234.5, "1,234.50", "1,234.50"},
      {nan, "-NAN", "NAN"},
      {-INFINITY, "-INF", "-INF"},
  };
  for (const auto& c : cases) {
    // The leading "::" picks fxdesk's toolkit. Inside this namespace the bare name is the VIP one,
    // so without the "::" the VIP edition would be tested twice.
    EXPECT_EQ(::TToolKit::FormatMoney(c.x), c.fxdesk) << c.x;
    EXPECT_EQ(TToolKit::FormatMoney(c.x), c.vip) << c.x;
  }
  // Money words above the limit use the money text of |x|, alike in both.
  EXPECT_EQ(TToolKit::AmountToChineseText(-200000000000.0), "200,000,000,000.00");
}

using FakeControl = fxtest::FakeFocusControl;

// A handler moves the focus and may set the key to 0, which keeps the control from acting on it.
// Both editions move alike in each case; they differ only for an edit at the first position, where
// VIP swallows Up or Left though there is nowhere to go and fxdesk leaves the key.
TEST(VipToolKitBesideFxdesk, FocusKeys) {
  using Handler = void (*)(IFocusMover&, std::uint16_t&, IFocusMover::ShiftState);
  constexpr std::uint16_t kUp = IFocusMover::kKeyUp, kDown = IFocusMover::kKeyDown;
  constexpr std::uint16_t kLeft = IFocusMover::kKeyLeft, kRight = IFocusMover::kKeyRight;
  // The order 0 stands for the first control. The fields next and previous are the expected
  // numbers of moves, and the last two fields are the key's value after the call in each edition.
  const struct {
    const char* name;
    Handler fxdesk;
    Handler vip;
    // A closed combo box has its arrow keys swallowed, as otherwise they would also change its
    // selection. A dropped one keeps them for its list, and the focus stays.
    bool combo, dropped;
    int order;
    std::uint16_t key;
    // With Shift or Alt held, the handlers neither move the focus nor touch the key.
    IFocusMover::ShiftState shift;
    int next, previous;
    std::uint16_t fxdeskKeyAfter, vipKeyAfter;
  } cases[] = {
      {"edit up at first", ::TToolKit::NextControlOnUpDown, TToolKit::NextControlOnUpDown, false, false, 0,
       kUp, 0, 0, 0, kUp, 0},
      {"edit left at first", ::TToolKit::NextControlOnLeftRight, TToolKit::NextControlOnLeftRight, false,
       false, 0, kLeft, 0, 0, 0, kLeft, 0},
      {"combo up at first", ::TToolKit::NextControlOnUpDown, TToolKit::NextControlOnUpDown, true, false, 0,
       kUp, 0, 0, 0, 0, 0},
      {"edit up", ::TToolKit::NextControlOnUpDown, TToolKit::NextControlOnUpDown, false, false, 2, kUp, 0, 0,
       1, kUp, kUp},
      {"edit down at first", ::TToolKit::NextControlOnUpDown, TToolKit::NextControlOnUpDown, false, false, 0,
       kDown, 0, 1, 0, kDown, kDown},
      {"edit right at first", ::TToolKit::NextControlOnLeftRight, TToolKit::NextControlOnLeftRight, false,
       false, 0, kRight, 0, 1, 0, kRight, kRight},
      {"combo down", ::TToolKit::NextControlOnUpDown, TToolKit::NextControlOnUpDown, true, false, 1, kDown, 0,
       1, 0, 0, 0},
      {"shift up at first", ::TToolKit::NextControlOnUpDown, TToolKit::NextControlOnUpDown, false, false, 0,
       kUp, IFocusMover::kShift, 0, 0, kUp, kUp},
      {"alt left at first", ::TToolKit::NextControlOnLeftRight, TToolKit::NextControlOnLeftRight, false,
       false, 0, kLeft, IFocusMover::kAlt, 0, 0, kLeft, kLeft},
      {"dropped combo up at first", ::TToolKit::NextControlOnUpDown, TToolKit::NextControlOnUpDown, true,
       true, 0, kUp, 0, 0, 0, kUp, kUp},
      {"edit up at first, LeftRight form", ::TToolKit::NextControlOnLeftRight,
       TToolKit::NextControlOnLeftRight, false, false, 0, kUp, 0, 0, 0, kUp, kUp},
  };
  for (const auto& c : cases) {
    for (const bool vipEdition : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (vipEdition ? " (vip)" : " (fxdesk)"));
      // Each run gets a new control, so that moves counted for one edition do not show up in the
      // other's result.
      FakeControl control;
      control.combo = c.combo;
      control.dropped = c.dropped;
      control.order = c.order;
      // The handler takes the key by reference and may overwrite it, so it works on a copy and the
      // table's value stays whole for the second edition.
      std::uint16_t key = c.key;
      (vipEdition ? c.vip : c.fxdesk)(control, key, c.shift);
      EXPECT_EQ(control.next, c.next);
      EXPECT_EQ(control.previous, c.previous);
      EXPECT_EQ(key, vipEdition ? c.vipKeyAfter : c.fxdeskKeyAfter);
    }
  }
}

TEST(VipToolKitBesideFxdesk, CodeTexts) {
  // The leading spaces in some names are part of the expected text. Code 6 is known only to VIP
  // and code 7 only to fxdesk; VIP also takes "+6" as 6, so the code need not match character by
  // character.
  const struct {
    const char* code;
    const char* fxdesk;
    const char* vip;
  } openClose[] = {
      {"1", "开仓", "开仓"}, {"2", " 平仓", " 平仓"}, {"4", " 平今仓", " 平今仓"}, {"6", "未知", "平今+平仓"},
      {"7", "自动", "未知"}, {"x", "未知", "未知"},   {"+6", "未知", "平今+平仓"},
  };
  for (const auto& c : openClose) {
    EXPECT_EQ(FxTK::OpenCloseText(c.code), c.fxdesk) << c.code;
    EXPECT_EQ(TK::OpenCloseText(c.code), c.vip) << c.code;
  }

  // The code set decides what a status letter means. In VIP 'B' has no name under "2006" but is 部成
  // under "1999", and sets such as "" and "x" still give names there, where fxdesk answers with an
  // empty text.
  const struct {
    char status;
    const char* codeSet;
    const char* fxdesk;
    const char* vip;
  } statuses[] = {
      {'B', "2006", "未报", ""}, {'8', "2006", "已成", "已成"}, {'W', "2006", "待确认", "待确认"},
      {'E', "2006", "", ""},     {'1', "2005", "", "待撤"},     {'A', "", "", "已报"},
      {'B', "1999", "", "部成"}, {'G', "x", "", "转帐"},        {'0', "2005", "", ""},
      {'W', "2005", "", ""},
  };
  for (const auto& c : statuses) {
    EXPECT_EQ(FxTK::EntrustStatusName(c.status, c.codeSet), c.fxdesk) << c.status << " " << c.codeSet;
    EXPECT_EQ(TK::EntrustStatusName(c.status, c.codeSet), c.vip) << c.status << " " << c.codeSet;
  }
  // The status text of a newly accepted order is the same table in both.
  EXPECT_EQ(TK::OrderStatusText("B"), "未报");

  // Without a language library the translated words are the Chinese ones.
  const struct {
    const char* text;
    const char* fxdesk;
    const char* vip;
  } buySell[] = {
      {" 买入 ", "1", "1"}, {"卖出", "2", "2"}, {"买", "1", "买"}, {"卖", "2", "卖"}, {"Buy", "Buy", "Buy"},
  };
  for (const auto& c : buySell) {
    EXPECT_EQ(FxTK::BuySellToCode(c.text), c.fxdesk) << c.text;
    EXPECT_EQ(TK::BuySellToCode(c.text), c.vip) << c.text;
  }
  // Here the editions differ in trimming too: VIP turns " 开仓" into "1" while fxdesk returns it
  // unchanged. The short form 平今 is a word for fxdesk only.
  const struct {
    const char* text;
    const char* fxdesk;
    const char* vip;
  } openCloseCodes[] = {
      {"开仓", "1", "1"},      {"平今仓", "4", "4"},    {"平今", "4", "平今"},
      {" 开仓", " 开仓", "1"}, {"平仓 ", "平仓 ", "2"}, {"平今+平仓", "平今+平仓", "平今+平仓"},
  };
  for (const auto& c : openCloseCodes) {
    EXPECT_EQ(FxTK::OpenCloseToCode(c.text), c.fxdesk) << c.text;
    EXPECT_EQ(TK::OpenCloseToCode(c.text), c.vip) << c.text;
  }
}

TEST(VipToolKitBesideFxdesk, NumberedNames) {
  // A number without a name gives 未定义 with the number in brackets, also for negative ones. The
  // same operation can have different numbers: 委托确认 is 634012 in fxdesk, but 1004 and 622104 in
  // VIP.
  const struct {
    std::int32_t functionNo;
    const char* fxdesk;
    const char* vip;
  } functions[] = {
      {200, "客户校验", "客户校验"},
      {1004, "未定义[1004]", "委托确认"},
      {622104, "未定义[622104]", "委托确认"},
      {634012, "委托确认", "未定义[634012]"},
      {1503, "未定义[1503]", "查持仓"},
      {622202, "未定义[622202]", "查成交"},
      {622203, "未定义[622203]", "查询预留身份验证信息"},
      {1535, "查询预留身份验证信息", "查询预留身份验证信息"},
      {1060, "未定义[1060]", "未定义[1060]"},
      {-1, "未定义[-1]", "未定义[-1]"},
  };
  for (const auto& c : functions) {
    EXPECT_EQ(FxTK::FunctionName(c.functionNo), c.fxdesk) << c.functionNo;
    EXPECT_EQ(TK::FunctionName(c.functionNo), c.vip) << c.functionNo;
  }

  // The answer 255 means that the name is not known, and letter case counts. Index 13 belongs to a
  // different grid in each edition, so an index must not be carried from one to the other.
  const struct {
    const char* name;
    int fxdesk;
    int vip;
  } grids[] = {
      {"AdvGridEntrust", 1, 1},
      {"AdvGridPrice_Arbit", 12, 12},
      {"AdvGridEntrustBusin", 255, 13},
      {"AdvGridQueryBusinF", 13, 255},
      {"AdvGridQueryHoldF", 14, 14},
      {"advgridentrust", 255, 255},
      {"", 255, 255},
  };
  for (const auto& c : grids) {
    EXPECT_EQ(FxTK::GridIndexByName(c.name), c.fxdesk) << c.name;
    EXPECT_EQ(TK::GridIndexByName(c.name), c.vip) << c.name;
  }
}

// Packs a dictionary answer with a single row, status 8 with the prompt 已成. The columns have to be
// declared before FieldByName can fill them, and the pack is closed before its bytes are taken.
std::string dictionaryAnswer() {
  auto packer = NewBizPacker(TBizFormat::Biz1);
  packer->BeginPack();
  for (const char* name : {"subentry", "english_name", "entry_name", "dict_prompt"})
    packer->AddStrField(name, 64);
  packer->FieldByName("subentry")->SetText("8");
  packer->FieldByName("english_name")->SetText("entrust_status");
  packer->FieldByName("entry_name")->SetText("委托状态");
  packer->FieldByName("dict_prompt")->SetText("已成");
  packer->EndPack();
  return std::string(packer->GetPack());
}

TEST(VipToolKitBesideFxdesk, DictionaryKeysMatchLetterCase) {
  fxdesk::TMemDB fxdeskDb;
  TMemDB vipDb;
  // The cast gives both list elements the same pointer type, which the braces need. It also means
  // that the VIP table is filled through the base class, and its stricter matching has to hold
  // even so.
  for (fxdesk::TMemDB* db : {&fxdeskDb, static_cast<fxdesk::TMemDB*>(&vipDb)}) {
    TBizPacketReader reader;
    // The temporary answer string lives until the end of this whole statement, so the reader can
    // use it for as long as LoadDictionary runs.
    db->LoadDictionary(reader.Open(dictionaryAnswer()));
  }
  // Spaces around the name and the code are ignored in both editions. A name in other letter case
  // is found by fxdesk only, and a miss gives an empty text.
  const struct {
    const char* name;
    const char* code;
    const char* fxdesk;
    const char* vip;
  } cases[] = {
      {"entrust_status", "8", "已成", "已成"}, {" entrust_status ", " 8", "已成", "已成"},
      {"ENTRUST_STATUS", "8", "已成", ""},     {"Entrust_Status", "8", "已成", ""},
      {"entrust_status", "9", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fxdeskDb.GetPrompt(c.name, c.code), c.fxdesk) << c.name;
    EXPECT_EQ(vipDb.GetPrompt(c.name, c.code), c.vip) << c.name;
  }
}

// Matches may overlap: "aa" starts at positions 0, 1 and 2 of "aaaa", which makes 3, and "ana"
// starts at 1 and 3 of "banana". An empty part counts as 0.
TEST(VipToolKit, CountOccurrences) {
  const struct {
    const char* part;
    const char* text;
    int count;
  } cases[] = {
      {"aa", "aaaa", 3}, {"a", "banana", 3}, {"ana", "banana", 2},     {"abc", "ab", 0},
      {"", "abc", 0},    {"x", "", 0},       {"合约", "合约|合约", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(TToolKit::CountOccurrences(c.part, c.text), c.count) << c.part;
}

TEST(VipToolKit, WindowsVersionName) {
  using F = TToolKit::TOsFamily;
  // Pairs without a name of their own fall back by family: 9x with minor 3 gives "Windows 9x", NT
  // 10.0 plain "Windows". For the family Other the numbers do not matter, so 6.1 is not "Windows
  // 7" there.
  const struct {
    F family;
    unsigned major, minor;
    const char* name;
  } cases[] = {
      {F::Win32s, 3, 1, "Windows32"},     {F::Win9x, 4, 0, "Windows 95"},
      {F::Win9x, 4, 10, "Windows 98"},    {F::Win9x, 4, 90, "Windows Me"},
      {F::Win9x, 4, 3, "Windows 9x"},     {F::WinNT, 3, 51, "Windows NT 3.51"},
      {F::WinNT, 4, 0, "Windows NT 4.0"}, {F::WinNT, 5, 0, "Windows 2000"},
      {F::WinNT, 5, 1, "Windows XP"},     {F::WinNT, 5, 2, "Windows 2003"},
      {F::WinNT, 6, 0, "Windows Vista"},  {F::WinNT, 6, 1, "Windows 7"},
      {F::WinNT, 10, 0, "Windows"},       {F::Other, 6, 1, "Windows"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TToolKit::WindowsVersionName(c.family, c.major, c.minor), c.name) << c.major << "." << c.minor;
  }
  EXPECT_EQ(TToolKit::WindowsVersionName(), "Windows");
}

TEST(VipToolKit, CheckFieldDrawsFreshDigitsOnEveryCall) {
  // A generator reseeded from the clock gives the same field for calls that
  // fall in one tick; the toolkit's own generator goes on.
  std::set<std::string> fields;
  // The input is the same in each call, so different results can come only from the random digits;
  // the set keeps each distinct one once.
  for (int i = 0; i < 20; ++i) fields.insert(TK::EncodeCheckField("20260213"));
  // The limit lies below 20 because random digits may repeat by chance now and then.
  EXPECT_GT(fields.size(), 15u);
}

}  // namespace
}  // namespace vip
