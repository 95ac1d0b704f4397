#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uMemTable.h"

namespace fxdesk {
namespace {

struct Row {
  std::string subentry, englishName, entryName, prompt;
};

// A dictionary answer as the back end sends it, read back through the
// reader that its first byte selects.
std::string dictionaryAnswer(TBizFormat format, const std::vector<Row>& rows, bool withEntryName = true) {
  auto packer = NewBizPacker(format);
  packer->BeginPack();
  packer->AddStrField("subentry", 20);
  packer->AddStrField("english_name", 64);
  if (withEntryName) packer->AddStrField("entry_name", 64);
  packer->AddStrField("dict_prompt", 64);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) packer->AddRow();
    packer->FieldByName("subentry")->SetText(rows[i].subentry);
    packer->FieldByName("english_name")->SetText(rows[i].englishName);
    if (withEntryName) packer->FieldByName("entry_name")->SetText(rows[i].entryName);
    packer->FieldByName("dict_prompt")->SetText(rows[i].prompt);
  }
  packer->EndPack();
  return std::string(packer->GetPack());
}

class MemDB : public ::testing::TestWithParam<TBizFormat> {
 protected:
  void load(const std::vector<Row>& rows, bool withEntryName = true) {
    TBizPacketReader reader;
    TBizUnpacker& unpacker = reader.Open(dictionaryAnswer(GetParam(), rows, withEntryName));
    unpacker.Last();  // the load starts from the first row whatever the cursor
    db.LoadDictionary(unpacker);
  }
  TMemDB db;
};

TEST_P(MemDB, LooksUpPromptsByFieldAndCode) {
  load({{"8", "entrust_status", "委托状态", "已成"},
        {"6", "entrust_status", "委托状态", " 已撤 "},
        {"1", "entrust_bs", "买卖方向", "买入"},
        {"8", "entrust_status", "委托状态", "重复"}});
  EXPECT_EQ(db.Count(), 3u);
  const struct {
    const char* name;
    const char* code;
    const char* prompt;
  } cases[] = {
      {"entrust_status", "8", "已成"},       // the first of two equal keys wins
      {"ENTRUST_STATUS", "8", "已成"},       // letter case ignored
      {"  entrust_status ", " 8 ", "已成"},  // blanks ignored
      {"entrust_status", "6", "已撤"},       // prompt trimmed
      {"entrust_bs", "1", "买入"},
      {"entrust_status", "9", ""},
      {"entrust_statu", "s8", "已成"},  // the key is name and code run together
      {"", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(db.GetPrompt(c.name, c.code), c.prompt) << c.name << "/" << c.code;
}

TEST_P(MemDB, LongValuesAreCutAndMissingColumnsReadEmpty) {
  load({{"1", "long_prompt", "", std::string(40, 'p')},
        {"2", "chinese", "", std::string(22, 'x') + "长文本提示"}},
       false);
  EXPECT_EQ(db.GetPrompt("long_prompt", "1"), std::string(31, 'p'));
  EXPECT_EQ(db.GetPrompt("chinese", "2"),
            std::string(22, 'x') + "长文本提");  // 30 bytes: the next character would not fit whole
}

TEST_P(MemDB, SecondLoadAddsOnlyNewKeys) {
  load({{"8", "entrust_status", "", "已成"}});
  load({{"8", "entrust_status", "", "changed"}, {"9", "entrust_status", "", "废单"}});
  EXPECT_EQ(db.GetPrompt("entrust_status", "8"), "已成");
  EXPECT_EQ(db.GetPrompt("entrust_status", "9"), "废单");
  EXPECT_EQ(db.Count(), 2u);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, MemDB, ::testing::Values(TBizFormat::Biz1, TBizFormat::Biz2));

}  // namespace
}  // namespace fxdesk
