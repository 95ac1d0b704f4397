// The group window's pre-orders: the day's store in CombinePreEntrust.xml
// (ids across deletes, a file of another day removed, failures told), the
// split of a stored pre-order over the group, and the page's buttons.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <chrono>
#include <cstring>

#include "platform/core/TextCodec.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/preorders/uPreEntrustPage.h"
#include "plugins/group/preorders/uPreEntrustStore.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"

using namespace basketplug;
using platform::ui::MsgResult;
using platform::ui::StringGrid;

namespace {

// Tests pre-orders in three layers: the XML store on a real file in a temporary folder, the split
// of one order into items per client, and the page that joins both behind its buttons. The order
// headers built here feed all three layers, and World supplies the clients, members and checked
// accounts to the split and to the page. In the page tests the host side is replaced by callbacks
// that record what would be sent or shown, while the store still writes its file. An entry is
// stored first, then listed in the grid, then ticked and sent or deleted, so the steps within a
// test build on each other.
TCombineOrderHeader GroupOrder(std::int32_t groupNo, std::int32_t mode, const char* lots,
                               const char* code = "cu2601") {
  TCombineOrderHeader h;
  std::memset(&h, 0, sizeof h);
  platform::writeFixed(h.FundAccount, "80001234");
  platform::writeFixed(h.Password, "secret");
  h.GroupNo = groupNo;
  h.OrderMode = mode;
  platform::writeFixed(h.ExchType, "F3");
  platform::writeFixed(h.ContractCode, code);
  platform::writeFixed(h.EntrustBs, "1");
  platform::writeFixed(h.FuturesDirection, "1");
  platform::writeFixed(h.Price, "87000");
  platform::writeFixed(h.Amount, lots);
  platform::writeFixed(h.HedgeType, "0");
  return h;
}

// Group number 0 marks an order for one client. The agent's account set by GroupOrder is then
// overwritten with the client's own, and mode 2 stays in the header although nothing is divided.
TCombineOrderHeader ClientOrder(const char* account, const char* lots) {
  TCombineOrderHeader h = GroupOrder(0, 2, lots, "SR601");
  platform::writeFixed(h.FundAccount, account);
  platform::writeFixed(h.EntrustBs, "2");
  return h;
}

// The check result stays 0 here; whether the client counts as checked is decided by the set in
// World.
TAgencyClientRecord Client(const char* account, const char* token) {
  TAgencyClientRecord r{};
  r.Kind = kCreditedClient;
  platform::writeFixed(r.FundAccount, account);
  platform::writeFixed(r.Token, token);
  return r;
}

TAgencyClientRecord Member(std::int32_t group, const char* account, std::int32_t ratio) {
  TAgencyClientRecord r{};
  r.Kind = kCreditedMember;
  r.GroupNo = group;
  platform::writeFixed(r.FundAccount, account);
  r.BaseRatio = ratio;
  return r;
}

// Clients A, B, C; group 5 holds them with multiples 1, 2, 2; group 6 holds
// A with multiple 0; group 7 holds A with a multiple that overflows 32 bits
// once multiplied by the lots.
struct World {
  // The members of group 5 are mixed with one of group 6, so the split has to select by group
  // number. Its multiples add up to 5, the divisor for orders by total.
  std::deque<TAgencyClientRecord> records{Client("80000001", "TKA"), Client("80000002", "TKB"),
                                          Client("80000003", "TKC"), Member(5, "80000001", 1),
                                          Member(6, "80000001", 0),  Member(5, "80000002", 2),
                                          Member(5, "80000003", 2),  Member(7, "80000001", 2000000000)};
  std::set<std::string> checked{"80000001", "80000002", "80000003"};
  // The function keeps a pointer to this World and reads the set at each call, so a later change
  // of checked takes effect without a new finder. The World must outlive it, and the pointers it
  // returns lead into records.
  TCheckedClientFinder finder() const {
    return [this](std::string_view account) -> const TAgencyClientRecord* {
      // Both conditions must hold: the account is in the checked set and has a client record.
      // Otherwise the result is null.
      if (!checked.count(std::string(account))) return nullptr;
      for (const auto& r : records)
        if (r.Kind == kCreditedClient && platform::readFixed(r.FundAccount) == account) return &r;
      return nullptr;
    };
  }
};

// One item reads account:lots:mode:token, in list order. The account is a number in the item,
// though the header holds it as text.
std::string Shares(const TSelfList& items) {
  std::string out;
  for (int i = 0; i < items.Count(); ++i) {
    const auto* item = items.ItemAs<TCombineOrderItem>(i);
    out += std::to_string(item->FundAccount) + ":" + std::to_string(item->Lots) + ":" + item->OrderMode +
           ":" + platform::readFixed(item->Token) + " ";
  }
  return out;
}

class PreEntrustStore : public fxdesk::testing::TempDirTest {
 protected:
  std::filesystem::path File() const { return dir_ / kPreEntrustFileName; }
  // The filter encloses the wanted status in commas, so ",0," lists the entries still unsent. A
  // read failure is reported here, and the caller then goes on with whatever the list holds.
  std::vector<std::string> Waiting() {
    std::vector<std::string> list;
    std::string error;
    EXPECT_TRUE(TPreEntrustStore::ListPreEntrusts(File(), list, ",0,", &error)) << error;
    return list;
  }
};

}  // namespace

TEST_F(PreEntrustStore, IdsStayUniqueAcrossDeletesAndEntriesReadBack) {
  EXPECT_EQ(TPreEntrustStore::AddPreEntrust(File(), GroupOrder(5, 2, "10"), "09:30:01"), "1");
  // The blanks around the account must be gone in the file, as the XML check below looks for the
  // bare number.
  EXPECT_EQ(TPreEntrustStore::AddPreEntrust(File(), ClientOrder(" 80000002 ", "3"), "09:30:02"), "2");
  // The file is in GBK and the literals in this source are UTF-8, so the text is converted before
  // the searches.
  const std::string xml = platform::gbkToUtf8(fxdesk::testing::readBytes(File()));
  EXPECT_NE(xml.find("encoding=\"gbk\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<CombinePreEntrust version=\"1.0\" count=\"2\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<enum id=\"2\" groupno=\"-\" clientaccount=\"80000002\" entrusttype=\"2\" exch=\"F3\" "
                     "code=\"SR601\" bs=\"2\" kp=\"1\" price=\"87000\" amount=\"3\" hedge=\"0\" "
                     "time=\"09:30:02\" status=\"0\""),
            std::string::npos)
      << xml;
  EXPECT_EQ(xml.find("secret"), std::string::npos);  // the password is never stored
  // The newest entry comes first. A client order has "-" in place of the group and a group order
  // "-" in place of the client, so the number of fields stays the same.
  EXPECT_EQ(Waiting(), (std::vector<std::string>{"2;-;2;80000002;SR601;2;1;87000;3;0;09:30:02;0;",
                                                 "1;5;2;-;cu2601;1;1;87000;10;0;09:30:01;0;"}));

  TCombineOrderHeader read;
  ASSERT_TRUE(TPreEntrustStore::ReadPreEntrust(File(), "2", read));
  EXPECT_EQ(read.GroupNo, 0);
  EXPECT_EQ(read.OrderMode, 2);
  EXPECT_EQ(platform::readFixed(read.FundAccount), "80000002");
  // The same header takes both reads, so the second must overwrite what the first left: GroupNo
  // goes from 0 to 5 and the contract from SR601 to cu2601.
  ASSERT_TRUE(TPreEntrustStore::ReadPreEntrust(File(), "1", read));
  EXPECT_EQ(read.GroupNo, 5);
  EXPECT_EQ(read.OrderMode, 2);
  EXPECT_EQ(platform::readFixed(read.ContractCode), "cu2601");
  EXPECT_EQ(platform::readFixed(read.Amount), "10");
  EXPECT_EQ(platform::readFixed(read.Password), "");
  EXPECT_FALSE(TPreEntrustStore::ReadPreEntrust(File(), "9", read));

  ASSERT_TRUE(TPreEntrustStore::UpdatePreEntrust(File(), "1", kPreEntrustDone));
  ASSERT_TRUE(TPreEntrustStore::UpdatePreEntrust(File(), "2", kPreEntrustDone));
  // An unknown id is reported as a failure, not passed over as if the entry had been updated.
  EXPECT_FALSE(TPreEntrustStore::UpdatePreEntrust(File(), "9", kPreEntrustDone));
  EXPECT_TRUE(Waiting().empty());
  // Nothing is waiting any more, yet the next id is 3. Reading and updating address an entry by
  // its id alone, so a reused id could reach the wrong order.
  EXPECT_EQ(TPreEntrustStore::AddPreEntrust(File(), GroupOrder(5, 1, "1"), "09:31:00"), "3");
  ASSERT_EQ(Waiting().size(), 1u);
  EXPECT_TRUE(Waiting()[0].starts_with("3;5;1;-;"));
}

TEST_F(PreEntrustStore, AFileOfAnotherDayIsRemovedAndIdsStartAgain) {
  ASSERT_EQ(TPreEntrustStore::AddPreEntrust(File(), GroupOrder(5, 2, "10"), "14:59:00"), "1");
  // Two entries are needed to prove the restart: if the old file were kept, the next id would be 3
  // instead of 1.
  ASSERT_EQ(TPreEntrustStore::AddPreEntrust(File(), GroupOrder(5, 2, "10"), "14:59:30"), "2");
  // The list starts with an entry of its own, so the check for an empty list also proves that the
  // call clears what the caller passed in.
  std::vector<std::string> list{"stale"};
  const auto tomorrow = std::chrono::system_clock::now() + std::chrono::hours(24);
  // The last argument stands for the present time, so the change of day needs no waiting. The
  // error pointer may be null.
  ASSERT_TRUE(TPreEntrustStore::ListPreEntrusts(File(), list, ",0,", nullptr, tomorrow));
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(std::filesystem::exists(File()));
  EXPECT_EQ(TPreEntrustStore::AddPreEntrust(File(), GroupOrder(5, 2, "10"), "09:00:00"), "1");
}

TEST_F(PreEntrustStore, StoreFailuresAreToldAndADamagedFileIsLeftAsItIs) {
  // The text breaks off inside the first entry, so it is not well-formed XML.
  const std::string damaged = "<?xml version=\"1.0\"?><CombinePreEntrust count=\"1\"><enum id=\"1\"";
  fxdesk::testing::writeBytes(File(), damaged);
  // All four operations are brought to one form, true for success, so one loop can check them.
  // Adding returns an id instead, and there an empty id means failure.
  struct Step {
    const char* what;
    std::function<bool(std::string*)> run;
  } steps[] = {
      {"add",
       [&](std::string* e) {
         return !TPreEntrustStore::AddPreEntrust(File(), GroupOrder(5, 1, "1"), "x", e).empty();
       }},
      {"list",
       [&](std::string* e) {
         std::vector<std::string> list;
         return TPreEntrustStore::ListPreEntrusts(File(), list, ",0,", e);
       }},
      {"read",
       [&](std::string* e) {
         TCombineOrderHeader h;
         return TPreEntrustStore::ReadPreEntrust(File(), "1", h, e);
       }},
      {"update", [&](std::string* e) { return TPreEntrustStore::UpdatePreEntrust(File(), "1", -1, e); }},
  };
  for (const auto& step : steps) {
    std::string error;
    EXPECT_FALSE(step.run(&error)) << step.what;
    EXPECT_NE(error.find("预埋委托文件"), std::string::npos) << step.what << ": " << error;
  }
  // Adding and updating normally write the file. After a failed read they must not, or entries
  // that could still be recovered by hand would be overwritten.
  EXPECT_EQ(fxdesk::testing::readBytes(File()), damaged);

  // Another document under the name is not ours to change.
  fxdesk::testing::writeBytes(File(), "<?xml version=\"1.0\"?><PreEntrust count=\"0\"/>");
  // This document is well-formed, but its root element is not CombinePreEntrust, so the refusal
  // comes from the name and not from the parser.
  std::string error;
  EXPECT_EQ(TPreEntrustStore::AddPreEntrust(File(), GroupOrder(5, 1, "1"), "x", &error), "");
  EXPECT_FALSE(error.empty());
  // A folder that does not exist cannot take the file.
  error.clear();
  EXPECT_EQ(
      TPreEntrustStore::AddPreEntrust(dir_ / "no" / kPreEntrustFileName, GroupOrder(5, 1, "1"), "x", &error),
      "");
  EXPECT_FALSE(error.empty());
}

// By base, a share is lots times multiple: 3 lots over 1, 2, 2 give 3, 6, 6. By total, the lots
// are first divided by the sum of the multiples without remainder: 12 / 5 = 2 gives 2, 4, 4, and 2
// lots are left over. Unchecked members still count in that sum: without the second client 10 lots
// give 2 and 4, where a sum of 3 would give 3 and 6.
TEST(PreEntrustItems, SplitOverTheCheckedMembersInSixtyFourBits) {
  World world;
  struct Case {
    const char* name;
    TCombineOrderHeader header;
    std::set<std::string> checked;
    // True with no shares is a valid outcome: an order for one unchecked client is not an error,
    // it just yields no items. A sum of 0 is refused, since it would be the divisor.
    bool ok;
    std::string shares;  // account:lots:mode:token of each item
  } cases[] = {
      {"by total, multiples 1 2 2", GroupOrder(5, 2, "10"), world.checked, true,
       "80000001:2:2:TKA 80000002:4:2:TKB 80000003:4:2:TKC "},
      {"by base", GroupOrder(5, 1, "3"), world.checked, true,
       "80000001:3:1:TKA 80000002:6:1:TKB 80000003:6:1:TKC "},
      {"by total, remainder dropped", GroupOrder(5, 2, "12"), world.checked, true,
       "80000001:2:2:TKA 80000002:4:2:TKB 80000003:4:2:TKC "},
      {"an unchecked member gets nothing",
       GroupOrder(5, 2, "10"),
       {"80000001", "80000003"},
       true,
       "80000001:2:2:TKA 80000003:4:2:TKC "},
      {"one client", ClientOrder("80000002", "3"), world.checked, true, "80000002:3:0:TKB "},
      {"one unchecked client", ClientOrder("80000002", "3"), {"80000001"}, true, ""},
      {"multiples adding up to 0", GroupOrder(6, 2, "10"), world.checked, false, ""},
      {"a group without members by total", GroupOrder(9, 2, "10"), world.checked, false, ""},
      {"an unknown order mode", GroupOrder(5, 3, "10"), world.checked, false, ""},
      {"lots that are no number", GroupOrder(5, 1, "x"), world.checked, false, ""},
      {"a share beyond 32 bits", GroupOrder(7, 1, "3"), world.checked, false, ""},
  };
  for (auto& c : cases) {
    // The finder made below reads this set through world, so the assignment decides who counts as
    // checked in this case.
    world.checked = c.checked;
    TSelfList items;
    std::string why;
    EXPECT_EQ(BuildPreEntrustItems(c.header, world.records, world.finder(), 9, items, why), c.ok) << c.name;
    EXPECT_EQ(Shares(items), c.shares) << c.name;
    // The reason must be filled exactly when the split fails, as it is the text a caller can show.
    EXPECT_EQ(why.empty(), c.ok) << c.name << ": " << why;
    // Each case sets its own set above, so this matters for the split after the loop, which needs
    // all three clients checked.
    world.checked = World().checked;
  }
  TSelfList items;
  std::string why;
  ASSERT_TRUE(BuildPreEntrustItems(GroupOrder(5, 1, "1"), world.records, world.finder(), 9, items, why));
  const auto* first = items.ItemAs<TCombineOrderItem>(0);
  // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
  EXPECT_EQ(+first->CombineNo, 9);
  EXPECT_EQ(+first->GroupNo, 5);
  // Taking two bytes by count does not depend on a terminator after them.
  EXPECT_EQ(std::string(first->ExchType, 2), "F3");
  EXPECT_EQ(platform::readFixed(first->ContractCode), "cu2601");
  EXPECT_EQ(first->EntrustBs, '1');
  EXPECT_EQ(platform::readFixed(first->Price), "87000");
}

namespace {

// Members are destroyed in reverse order, so the page goes before the tab, the grid's parent, and
// before world, which its callbacks refer to. Keep world and tab declared ahead of page.
class PreEntrustPageTest : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    tab.resize(600, 300);
    new platform::ui::AlignLayout(&tab);
    grid = new StringGrid(&tab);
    grid->setObjectName("AdvGridPreEntrust");
    page = std::make_unique<TPreEntrustPage>(&tab, grid);
    page->preEntrustFile = [this] { return dir_ / kPreEntrustFileName; };
    // An empty next plays a refused preparation, after which nothing may be stored.
    page->prepareGroupOrder = [this] { return next; };
    // Notes the contract and the number of items instead of sending. The returned value tells the
    // page whether the order went out, which decides if the entry leaves the list.
    page->sendGroupOrder = [this](const TCombineOrderHeader& h, TSelfList& items) {
      sent.push_back(platform::readFixed(h.ContractCode) + "/" + std::to_string(items.Count()));
      return sendResult;
    };
    // The return type has to be written out: a lambda without it would return the deque by value,
    // and the reference handed to the page would not be to world.records.
    page->clientRecords = [this]() -> const std::deque<TAgencyClientRecord>& { return world.records; };
    page->checkedClient = world.finder();
    page->combineNo = [] { return 9; };
    page->showError = [this](const std::string& text) { errors.push_back(text); };
    page->showPage = [this] { ++pageShown; };
    page->timeText = [] { return std::string("10:00:00"); };
  }

  // Row 0 is the header, so entries start at row 1.
  std::string Cell(const char* column, int row) const { return grid->cell(grid->columnByName(column), row); }
  void Tick(int row) { grid->setChecked(grid->columnByName("Selected"), row, true); }

  World world;
  QWidget tab;
  StringGrid* grid = nullptr;
  std::unique_ptr<TPreEntrustPage> page;
  std::optional<TCombineOrderHeader> next;
  std::vector<std::string> sent;
  bool sendResult = true;
  std::vector<std::string> errors;
  int pageShown = 0;
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter scoped{boxes};
};

}  // namespace

TEST_F(PreEntrustPageTest, StoredPreOrdersAreListedNewestFirstAndLeaveOnlyOnceSent) {
  next = GroupOrder(5, 2, "10", "cu2601");
  page->btnPreEntrustClick();
  next = ClientOrder("80000002", "3");
  page->btnPreEntrustClick();
  next = GroupOrder(5, 2, "10", "al2601");
  page->btnPreEntrustClick();
  EXPECT_EQ(pageShown, 3);
  // Three entries and the header row.
  ASSERT_EQ(grid->rowCount(), 4);
  EXPECT_EQ(Cell("PreEntrustNo", 1), "3");
  EXPECT_EQ(Cell("PreEntrustNo", 3), "1");
  EXPECT_EQ(Cell("EntrustType", 3), "按总数下单");
  // The client order is stored with mode 2 as well, so the label must follow from the missing
  // group and not from the mode alone.
  EXPECT_EQ(Cell("EntrustType", 2), "单客户下单");
  EXPECT_EQ(Cell("groupno", 2), "-");
  EXPECT_EQ(Cell("ClientAccount", 2), "80000002");
  EXPECT_NE(Cell("EntrustBS", 2).find("卖出"), std::string::npos);
  EXPECT_EQ(Cell("Status", 1), "未发送");
  EXPECT_EQ(grid->cellFontColor(grid->columnByName("EntrustBS"), 2), QColor(0, 128, 0));
  EXPECT_EQ(grid->cellFontColor(grid->columnByName("EntrustBS"), 1), QColor(128, 0, 0));

  // The oldest ticked entry goes first; an entry none of whose orders went
  // out stays to be sent again.
  page->sendGroupOrder = [this](const TCombineOrderHeader& h, TSelfList& items) {
    const std::string code = platform::readFixed(h.ContractCode);
    sent.push_back(code + "/" + std::to_string(items.Count()));
    return code != "SR601";
  };
  // Row 2 holds id 2 and row 3 holds id 1, so sending by age runs against the order of the rows.
  Tick(2);
  Tick(3);
  page->btnSendPreEntrustClick();
  // The group order is split into three items, one for each member of group 5, and the client
  // order into one.
  EXPECT_EQ(sent, (std::vector<std::string>{"cu2601/3", "SR601/1"}));
  ASSERT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(Cell("PreEntrustNo", 1), "3");
  EXPECT_EQ(Cell("PreEntrustNo", 2), "2");
  // Entry 2 was refused and stays, but its tick is cleared, so it is sent again only after being
  // ticked anew.
  EXPECT_FALSE(grid->isChecked(grid->columnByName("Selected"), 2));
  EXPECT_TRUE(page->btnSendPreEntrust->isEnabled());

  // 全选 ticks every row; the delete asks first.
  page->chkSelectAll->setChecked(true);
  // setChecked does not emit the clicked signal in Qt, so the handler is called directly.
  page->chkSelectAllClick();
  boxes.answer(MsgResult::No);
  page->btnDeletePreEntrustClick();
  EXPECT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(boxes.last().text, "即将删除所选的预埋记录，确实要继续吗？");
  EXPECT_EQ(boxes.last().caption, "删除确认");
  boxes.answer(MsgResult::Yes);
  page->btnDeletePreEntrustClick();
  // With no entries left the grid keeps one blank row under the header, hence 2 rows and an empty
  // number in row 1.
  EXPECT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(Cell("PreEntrustNo", 1), "");
  EXPECT_FALSE(page->chkSelectAll->isChecked());
  EXPECT_TRUE(errors.empty()) << errors[0];
}

TEST_F(PreEntrustPageTest, RefusedSplitsAndStoreFailuresAreShownAndAnEmptyPageDoesNothing) {
  // With no entries the three controls do nothing.
  page->chkSelectAll->setChecked(true);
  page->chkSelectAllClick();
  boxes.answer(MsgResult::Yes);
  page->btnDeletePreEntrustClick();
  page->btnSendPreEntrustClick();
  EXPECT_TRUE(sent.empty());
  // Neither deleting nor sending may create the file when there is nothing to work on.
  EXPECT_FALSE(std::filesystem::exists(dir_ / kPreEntrustFileName));

  // A group whose multiples add up to 0 is not sent and stays listed.
  next = GroupOrder(6, 2, "10");
  // Storing does not compute the split, so this order is accepted now and refused only when it is
  // sent.
  page->btnPreEntrustClick();
  ASSERT_EQ(Cell("PreEntrustNo", 1), "1");
  EXPECT_TRUE(grid->isChecked(grid->columnByName("Selected"), 1));  // 全选 applies to new rows
  page->btnSendPreEntrustClick();
  EXPECT_TRUE(sent.empty());
  // This stops the test if no error was recorded, as the next line reads errors[0].
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("该小组最小委托手数显示为0"), std::string::npos) << errors[0];
  EXPECT_EQ(Cell("PreEntrustNo", 1), "1");

  // A refused preparation stores nothing; a damaged file is told.
  next.reset();
  page->btnPreEntrustClick();
  // The header and the entry from before; the refused preparation added no row.
  EXPECT_EQ(grid->rowCount(), 2);
  fxdesk::testing::writeBytes(dir_ / kPreEntrustFileName, "<CombinePreEntrust");
  next = GroupOrder(5, 1, "1");
  // The earlier message about the group is dropped, so errors[0] below can only come from the
  // damaged file.
  errors.clear();
  page->btnPreEntrustClick();
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("预埋委托文件无法读取"), std::string::npos) << errors[0];
}
