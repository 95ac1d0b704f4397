// The quick-entry module and the option-file helpers: rules file, default
// quantities, ticks, and the round trip of both option files.

#include <gtest/gtest.h>

#include <cstring>

#include "dialogs/quickentry/uRCQuickEntrust.h"
#include "platform/core/TextCodec.h"
#include "support/TempDir.h"

namespace fxdesk {
namespace {

using testing::readBytes;

// Every test gets a fresh module and temporary directory. Within one test the same module is
// loaded repeatedly, so the tests also show that a load drops the rules of the one before.
class QuickModule : public testing::TempDirTest {
 protected:
  // The literals are UTF-8 while the option files are GBK, hence the conversion. Binary mode keeps
  // "\r\n" as written. The stream is a temporary that closes at the end of the statement, so the
  // file is complete when the next line loads it, and a second call with the same name replaces
  // the content.
  void WriteGbk(const char* name, const std::string& utf8) {
    std::ofstream(dir_ / name, std::ios::binary) << platform::utf8ToGbk(utf8);
  }
  TRCQuickMoudleOne module_;
};

// The root's spelling is part of the file format: the loader refuses a root named QuickEntrustCfg,
// so it must not be tidied up. Key 75 occurs twice with different actions to show which element
// wins, and needconfirm takes the values 1, 2 and 0.
constexpr char kRules[] =
    "<?xml version=\"1.0\" encoding=\"gbk\"?>\n"
    "<QuickEntrusrCfg version=\"1.0\" note=\"请不要尝试手工修改以下内容\">\n"
    "  <enum hotkeys=\"K\" keyword=\"75\" action=\"2\" priceunit=\"3\" amounttype=\"2\" amount=\"3\" "
    "needconfirm=\"1\"/>\n"
    "  <enum hotkeys=\"Numpad 5\" keyword=\"101\" action=\"7\" priceunit=\"0\" amounttype=\"1\" amount=\"0\" "
    "needconfirm=\"2\"/>\n"
    "  <enum hotkeys=\"K\" keyword=\"75\" action=\"1\" priceunit=\"-2\" amounttype=\"1\" amount=\"0\" "
    "needconfirm=\"0\"/>\n"
    "</QuickEntrusrCfg>\n";

// The rules are stored in reverse file order and a search by key code returns the element that
// stands later in the file. For code 75 that is the third element, with action 1 and price unit
// -2, and not the first one with action 2.
TEST_F(QuickModule, RulesAreReadLastFirstAndTheLaterKeyWins) {
  WriteGbk(kQuickEntrustOptionFile, kRules);
  EXPECT_EQ(module_.LoadQuickRules(dir_ / kQuickEntrustOptionFile), "");
  ASSERT_EQ(module_.FQuickRules.size(), 3u);
  const TQuickEntrustRule* k = module_.RuleByKeyCode(75);
  ASSERT_NE(k, nullptr);
  // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
  EXPECT_EQ(+k->action, 1);
  EXPECT_EQ(+k->priceunit, -2);
  const TQuickEntrustRule* pad = module_.RuleByKeyCode(101);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(RuleHotKeyText(*pad), "Numpad 5");
  EXPECT_EQ(+pad->amounttype, 1);
  EXPECT_EQ(pad->confirm, 0);  // only "1" asks for confirmation
  // Because of the reversed order, back() is the file's first element, the one with needconfirm
  // "1" and amount 3.
  EXPECT_EQ(module_.FQuickRules.back().confirm, 1);
  EXPECT_EQ(+module_.FQuickRules.back().amount, 3);
}

TEST_F(QuickModule, ForeignRootMalformedAndBadValues) {
  WriteGbk(kQuickEntrustOptionFile,
           "<?xml version=\"1.0\" encoding=\"gbk\"?><QuickEntrustCfg><enum hotkeys=\"K\" "
           "keyword=\"75\" action=\"2\" priceunit=\"3\" amounttype=\"2\" amount=\"3\" "
           "needconfirm=\"1\"/></QuickEntrustCfg>");
  // A root of another name is an error even though its elements are well formed, and none of them
  // is taken over.
  EXPECT_NE(module_.LoadQuickRules(dir_ / kQuickEntrustOptionFile), "");
  EXPECT_TRUE(module_.FQuickRules.empty());

  // The text breaks off inside an element, so it is not well-formed XML and leaves no rules
  // behind.
  WriteGbk(kQuickEntrustOptionFile, "<QuickEntrusrCfg><enum hotkeys=\"K\"");
  EXPECT_NE(module_.LoadQuickRules(dir_ / kQuickEntrustOptionFile), "");
  EXPECT_TRUE(module_.FQuickRules.empty());

  // Read last first: the bad middle element stops the reading after the
  // last element, which stays.
  WriteGbk(kQuickEntrustOptionFile,
           "<QuickEntrusrCfg>"
           "<enum hotkeys=\"A\" keyword=\"65\" action=\"1\" priceunit=\"1\" amounttype=\"1\" amount=\"0\" "
           "needconfirm=\"0\"/>"
           "<enum hotkeys=\"B\" keyword=\"66\" action=\"x\" priceunit=\"1\" amounttype=\"1\" amount=\"0\" "
           "needconfirm=\"0\"/>"
           "<enum hotkeys=\"C\" keyword=\"67\" action=\"1\" priceunit=\"1\" amounttype=\"1\" amount=\"0\" "
           "needconfirm=\"0\"/>"
           "</QuickEntrusrCfg>");
  // Element C is read, the action "x" of B can't be converted, and A is never reached, which
  // leaves exactly one rule.
  module_.LoadQuickRules(dir_ / kQuickEntrustOptionFile);
  ASSERT_EQ(module_.FQuickRules.size(), 1u);
  EXPECT_EQ(RuleHotKeyText(module_.FQuickRules[0]), "C");

  // A file that does not exist counts as having no rules, not as an error, and it clears the rule
  // C left by the load before.
  EXPECT_EQ(module_.LoadQuickRules(dir_ / "none.xml"), "");
  EXPECT_TRUE(module_.FQuickRules.empty());
}

TEST_F(QuickModule, DefaultAmountsByCodeThenVariety) {
  // The lines cover a plain amount, an amount with a stray comma, a zero and a line without a
  // comma. The second file holds amounts per variety, the letters in front of the contract's
  // digits.
  WriteGbk(kQuickCodeDAmountFile, "IF1109,3\r\nIF1112,3,\r\ncu1201,0\r\nIF1203\r\n");
  WriteGbk(kQuickTypeDAmountFile, "IF,2\r\nif1109,9\r\n");
  module_.LoadDefaultAmounts(dir_);
  // The lookup goes from the full code to the variety and then to 1. An entry for the code ends
  // the search even if its amount can't be read: IF1112 gives 1 and not the 2 of IF. IF1203 has no
  // usable entry, so it does get the 2.
  EXPECT_EQ(module_.GetDefaultAmount("IF1109"), 3);
  EXPECT_EQ(module_.GetDefaultAmount("if1109"), 3);  // case ignored; the first file's value kept
  EXPECT_EQ(module_.GetDefaultAmount("IF1203"), 2);  // its line without a comma names no code
  EXPECT_EQ(module_.GetDefaultAmount("IF1112"), 1);  // "3," is not an integer
  EXPECT_EQ(module_.GetDefaultAmount("cu1109"), 1);
  EXPECT_EQ(module_.GetDefaultAmount("cu1201"), 0);  // the caller refuses 0
}

TEST_F(QuickModule, TickSizeTakesTheBackEndStepFirst) {
  TContractList contracts;
  // The record is zeroed before the code is copied, so strncpy may stop one byte short of the
  // field and the text still ends in a zero.
  auto add = [&](const char* code, double step) {
    auto info = std::make_unique<TContractInfo>();
    std::memset(info.get(), 0, sizeof(TContractInfo));
    std::strncpy(info->contract_code, code, sizeof info->contract_code - 1);
    info->futu_price_step = step;
    contracts.emplace(code, std::move(info));
  };
  add("IF1109", 0.2);
  add("SC1109", 0.1);
  add("AU1112", 0.02);  // the back end's step beats the built-in 0.01
  add("RB1201", 0);     // no step known: the built-in table
  // The contract a1109 is not in the list, so its step comes from the built-in table. Listed codes
  // are found in any case, as au1112 shows. A step of 0 in the list counts as unknown, so rb1201
  // falls through to the table's 1.
  EXPECT_DOUBLE_EQ(module_.GetTickSize("a1109", contracts), 1);
  EXPECT_DOUBLE_EQ(module_.GetTickSize("IF1109", contracts), 0.2);
  EXPECT_DOUBLE_EQ(module_.GetTickSize("au1112", contracts), 0.02);
  EXPECT_DOUBLE_EQ(module_.GetTickSize("CU1109", contracts), 10);
  EXPECT_DOUBLE_EQ(module_.GetTickSize("rb1201", contracts), 1);
  EXPECT_DOUBLE_EQ(module_.GetTickSize("sc1109", contracts), 0.1);
  // A variety known to neither source gives 0, so callers must check the result before dividing by
  // it.
  EXPECT_DOUBLE_EQ(module_.GetTickSize("xx1109", contracts), 0);
}

TEST_F(QuickModule, OptionFileRoundTripKeepsAnExistingRootAndRefusesAForeignOne) {
  const auto file = dir_ / kQuickDropOptionFile;
  // The helpers keep the elements in file order, unlike the rules loader above, so what is read
  // back can be compared directly with what was written.
  const std::vector<TXmlAttributes> rules = {{{"contracCode", "IF1109"}, {"style", "1"}, {"step", "3"}},
                                             {{"contracCode", "cu1109"}, {"style", "0"}, {"step", "0"}}};
  EXPECT_EQ(WriteOptionElements(file, kQuickDropRoot, rules), "");
  // The file holds GBK bytes, so they are converted before the search for the Chinese note.
  const std::string first = platform::gbkToUtf8(readBytes(file));
  EXPECT_NE(first.find("encoding=\"gbk\""), std::string::npos);
  EXPECT_NE(first.find("<QuickDropCfg version=\"1.0\" note=\"请不要尝试手工修改以下内容\">"),
            std::string::npos);
  EXPECT_NE(first.find("<enum contracCode=\"IF1109\" style=\"1\" step=\"3\""), std::string::npos);
  const TOptionElements back = ReadOptionElements(file, kQuickDropRoot);
  EXPECT_EQ(back.elements, rules);

  // Rewriting keeps the root's attributes as they are.
  WriteGbk(kQuickDropOptionFile,
           "<?xml version=\"1.0\" encoding=\"gbk\"?><QuickDropCfg mine=\"x\"><enum/></QuickDropCfg>");
  // An empty list removes the old elements but leaves the root and its own attribute in place.
  EXPECT_EQ(WriteOptionElements(file, kQuickDropRoot, {}), "");
  const std::string kept = platform::gbkToUtf8(readBytes(file));
  EXPECT_NE(kept.find("mine=\"x\""), std::string::npos);
  EXPECT_EQ(kept.find("<enum"), std::string::npos);

  WriteGbk(kQuickDropOptionFile, "<Other/>");
  // The bytes are kept from before the call to show that a refused write leaves the file
  // untouched.
  const std::string before = readBytes(file);
  EXPECT_NE(WriteOptionElements(file, kQuickDropRoot, rules), "");
  EXPECT_EQ(readBytes(file), before);

  // A file saved in UTF-8 by hand is written back in GBK and says so, so that
  // it reads again with its Chinese text.
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><QuickDropCfg note=\"请不要\"><enum/></QuickDropCfg>";
  EXPECT_EQ(WriteOptionElements(file, kQuickDropRoot, rules), "");
  const std::string rewritten = readBytes(file);
  // rfind with position 0 tests for a prefix. The declaration has to change together with the
  // bytes: GBK text still labelled UTF-8 could not be read back correctly.
  EXPECT_EQ(rewritten.rfind("<?xml version=\"1.0\" encoding=\"gbk\"?>", 0), 0u) << rewritten;
  EXPECT_NE(platform::gbkToUtf8(rewritten).find("note=\"请不要\""), std::string::npos);
  const TOptionElements again = ReadOptionElements(file, kQuickDropRoot);
  EXPECT_EQ(again.error, "");
  EXPECT_EQ(again.elements, rules);
}

TEST_F(QuickModule, CodeAmountFilesRoundTripAndRefuseCommas) {
  const auto file = dir_ / kQuickCodeDAmountFile;
  std::vector<std::pair<std::string, std::string>> rows = {{"IF1109", "3"}, {"a1109", "1"}};
  EXPECT_EQ(WriteCodeAmountFile(file, rows), "");
  EXPECT_EQ(readBytes(file), "IF1109,3\r\na1109,1\r\n");
  std::vector<std::pair<std::string, std::string>> back;
  EXPECT_EQ(ReadCodeAmountFile(file, back), "");
  EXPECT_EQ(back, rows);
  // With no rows the file gets a single "," line instead of becoming empty.
  EXPECT_EQ(WriteCodeAmountFile(file, {}), "");
  EXPECT_EQ(readBytes(file), ",\r\n");
  // The comma separates the two fields, so a value containing one is refused before the file is
  // touched; the "," line from the previous write is still there.
  EXPECT_NE(WriteCodeAmountFile(file, {{"IF1109", "3,4"}}), "");
  EXPECT_EQ(readBytes(file), ",\r\n");
}

TEST(QuickRuleActionText, EveryActionAndTheFallback) {
  // The action number picks the sentence and the step is inserted as given, minus sign included.
  // Action 8 uses the price the user types and leaves the step out; a number without a sentence
  // gives the fallback text.
  EXPECT_EQ(QuickRuleActionText(1, "3"), "以低于买价 3 个变动价位生成买单");
  EXPECT_EQ(QuickRuleActionText(4, "-2"), "以高于卖价 -2 个变动价位生成卖单");
  EXPECT_EQ(QuickRuleActionText(6, "1"), "以低于卖价 1 个变动价位生成卖单");
  EXPECT_EQ(QuickRuleActionText(8, "0"), "以用户输入价格生成卖单");
  EXPECT_EQ(QuickRuleActionText(0, "1"), "数据读取错误");
  TQuickEntrustRule rule{};
  // The text has twelve characters and the field holds ten, so the last two are cut. Reading it
  // back must stop at the field's length, since no zero follows.
  SetRuleHotKeyText(rule, "Numpad 55555");
  EXPECT_EQ(RuleHotKeyText(rule), "Numpad 555");  // ten characters, no terminator
}

}  // namespace
}  // namespace fxdesk
