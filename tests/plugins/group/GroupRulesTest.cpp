// Rules of the group-settings and query pages, by tables: the reorder queue,
// the client dialog's checks, group names, client lists, the two rate limits
// and which client a query answer belongs to.

#include <gtest/gtest.h>

#include "platform/core/TextCodec.h"
#include "plugins/group/manage/uGroupManageRules.h"
#include "plugins/group/queries/uQueryRules.h"

using namespace basketplug;

namespace {

// Compares the group-settings and query functions with literal expected values, without a window,
// a host or a file. Small builders fill one record of one kind each, and Records() joins them into
// the fixture that the list test reads. Items() flattens the reorder queue into one string, so a
// whole queue is checked by one comparison. The order of calls matters only in the last test,
// where a matched answer uses up the entry it belongs to.
TAgencyClientRecord Client(const char* account, const char* name, int check) {
  TAgencyClientRecord r{};
  r.Kind = kCreditedClient;
  platform::writeFixed(r.FundAccount, account);
  platform::writeFixed(r.ClientName, name);
  r.CheckResult = static_cast<std::uint8_t>(check);
  return r;
}
TAgencyClientRecord Group(int no, const char* name, int mode) {
  TAgencyClientRecord r{};
  r.Kind = kCreditedGroup;
  r.GroupNo = no;
  platform::writeFixed(r.GroupName, name);
  r.OrderMode = mode;
  return r;
}
TAgencyClientRecord Member(int group, const char* account, int ratio, int order) {
  TAgencyClientRecord r{};
  r.Kind = kCreditedMember;
  r.GroupNo = group;
  platform::writeFixed(r.FundAccount, account);
  r.BaseRatio = ratio;
  r.OrderNo = order;
  return r;
}

// Group 7 stands before group 3, so an ascending selector cannot come from record order alone.
// Account 809 is a member of group 7 but has no client record, which is the case of the empty name
// and check.
std::deque<TAgencyClientRecord> Records() {
  return {Client("801", "甲", 1), Client("802", "乙", 0), Group(7, "七组", 1),   Group(3, "三组", 2),
          Member(7, "802", 2, 1), Member(3, "801", 1, 1), Member(7, "809", 1, 2)};
}

// One item reads group/account/multiple/new number<old text. For example "5/802/1/1<2 " moves 802
// in group 5 from number 2 to number 1.
std::string Items(const std::vector<TClientOrderItem>& items) {
  std::string out;
  for (const auto& i : items)
    out += std::to_string(i.GroupNo) + "/" + i.FundAccount + "/" + std::to_string(i.BaseRatio) + "/" +
           std::to_string(i.OrderNo) + "<" + i.OldOrderText + " ";
  return out;
}

}  // namespace

// A row is account, multiple and old number, and its new number is its position counted from 1. In
// the gap case 803 stands second with old number 7, so it is sent as 2, while 801 already has 1
// and is left out.
TEST(GroupManageRules, ReorderQueueHoldsTheRowsWhoseNumberChanged) {
  struct Case {
    std::vector<TMemberRow> rows;
    std::string expected;
  };
  const Case cases[] = {
      {{}, ""},
      {{{"801", "2", "1"}, {"802", "1", "2"}}, ""},                          // in order: nothing to send
      {{{"802", "1", "2"}, {"801", "2", "1"}}, "5/802/1/1<2 5/801/2/2<1 "},  // swapped
      {{{"801", "x", "1"}, {"803", "3", "7"}}, "5/803/3/2<7 "},              // a gap after a delete
      {{{"801", "4", ""}, {"", "", ""}, {"802", "1", "9"}}, "5/801/4/1< "},  // rows end at the first blank
  };
  for (const auto& c : cases) EXPECT_EQ(Items(manage::ClientOrderChanges(5, c.rows)), c.expected);
  // The old number 3 differs from position 1, so an item exists and [0] is valid. An empty
  // multiple is sent as 0.
  EXPECT_EQ(manage::ClientOrderChanges(-1, {{"801", "", "3"}})[0].BaseRatio, 0);
}

TEST(GroupManageRules, DialogChecksAndNames) {
  struct Case {
    const char* text;
    bool byTotal;
    const char* problem;  // "" when accepted
  };
  const Case cases[] = {{"", false, "倍数设置不能为空！"},
                        {"  ", true, "最小手数设置不能为空！"},
                        {"0", false, "倍数设置必须大于0！"},
                        {"0", true, "最小手数设置必须大于0！"},
                        {"abc", false, "倍数设置必须大于0！"},
                        {"3", true, ""},
                        {"9999999", false, ""}};
  for (const auto& c : cases) {
    // value_or("") lets an accepted input, which has no problem text, be compared with the empty
    // string in the table.
    EXPECT_EQ(manage::MultipleProblem(c.text, c.byTotal).value_or(""), c.problem) << c.text;
  }
  // Every semicolon is dropped, not just the first, and a longer name is cut to 32.
  EXPECT_EQ(manage::CleanGroupName("a;b;;组"), "ab组");
  EXPECT_EQ(manage::CleanGroupName(std::string(40, 'x')), std::string(32, 'x'));
  EXPECT_EQ(manage::NextOrderNo({}), 1);
  EXPECT_EQ(manage::NextOrderNo({{"801", "1", "4"}}), 5);
  // A number that cannot be read counts as 0, so the next one is 1, as for an empty list.
  EXPECT_EQ(manage::NextOrderNo({{"801", "1", "?"}}), 1);
  EXPECT_EQ(manage::ModeText(1), "按基数下单");
  EXPECT_EQ(manage::ModeText(2), "按总数下单");
  EXPECT_EQ(manage::ModeOfText("按基数下单"), 1);
  // Any text other than the one for mode 1 falls back to mode 2.
  EXPECT_EQ(manage::ModeOfText("其他"), 2);
}

TEST(GroupManageRules, ListsOfClientsAndGroups) {
  const auto records = Records();
  EXPECT_EQ(manage::MaxGroupNo(records), 7);
  EXPECT_EQ(manage::MaxGroupNo({}), 0);
  EXPECT_EQ(manage::ClientNameAndCheck(records, "802"), "乙;No");
  EXPECT_EQ(manage::ClientNameAndCheck(records, "801"), "甲;Yes");
  // 809 occurs in a member record, but the lookup needs a client record and gives the empty string
  // without one.
  EXPECT_EQ(manage::ClientNameAndCheck(records, "809"), "");
  EXPECT_EQ(manage::GroupNameOf(records, 3), "三组");
  // The second argument lists the accounts already taken; what remains is shown as account, blank,
  // name.
  EXPECT_EQ(manage::AddableClients(records, {"802"}), (std::vector<std::string>{"801 甲"}));
  EXPECT_TRUE(manage::AddableClients(records, {"801", "802"}).empty());

  EXPECT_EQ(queries::GroupSelectorItems(records),
            (std::vector<std::string>{"3 三组", "7 七组", "A 全部客户"}));
  using Row = queries::ClientRow;
  EXPECT_EQ(queries::ClientRowsOf(records, "A 全部客户"),
            (std::vector<Row>{{"801", "甲", "Yes"}, {"802", "乙", "No"}}));
  // A member without client record: name and check empty.
  EXPECT_EQ(queries::ClientRowsOf(records, "7 七组"),
            (std::vector<Row>{{"802", "乙", "No"}, {"809", "", ""}}));
  EXPECT_TRUE(queries::ClientRowsOf(records, "").empty());
}

TEST(QueryRules, RateLimitsAndBillNames) {
  using queries::BillQueryTooSoon;
  EXPECT_FALSE(BillQueryTooSoon(std::nullopt, QTime(0, 0)));
  // The limit is one second: 999 ms is too soon and exactly 1000 ms is not.
  EXPECT_TRUE(BillQueryTooSoon(QTime(10, 0, 0, 0), QTime(10, 0, 0, 999)));
  EXPECT_FALSE(BillQueryTooSoon(QTime(10, 0, 0, 0), QTime(10, 0, 1, 0)));
  EXPECT_FALSE(BillQueryTooSoon(QTime(23, 59, 59, 0), QTime(0, 0, 0, 500)));  // across midnight
  // From 23:59:59.800 to 00:00:00.300 is 500 ms, although the plain difference of the two times is
  // negative.
  EXPECT_TRUE(BillQueryTooSoon(QTime(23, 59, 59, 800), QTime(0, 0, 0, 300)));
  using queries::PagedQueryTooSoon;
  EXPECT_FALSE(PagedQueryTooSoon(std::nullopt, 5));
  EXPECT_TRUE(PagedQueryTooSoon(1000u, 1249u));
  EXPECT_FALSE(PagedQueryTooSoon(1000u, 1250u));
  // Unsigned subtraction gives 0x10 - 0xFFFFFFF0 = 0x20, that is 32, which is below the limit of
  // 250.
  EXPECT_TRUE(PagedQueryTooSoon(0xFFFFFFF0u, 0x10u));  // across the counter's wrap
  EXPECT_EQ(queries::BillFileName(false, QDate(2026, 3, 5)), "20260305日帐单.txt");
  EXPECT_EQ(queries::BillFileName(true, QDate(2026, 3, 5)), "202603月帐单.txt");
  EXPECT_EQ(queries::DateNumber(QDate(2026, 12, 14)), 20261214);
}

TEST(QueryRules, AnswersBelongToTheClientTheyWereAskedFor) {
  queries::TQueryOwners owners;
  EXPECT_FALSE(owners.Answered(634103));  // nobody asked
  owners.Asked(634103, "801");
  owners.Asked(634103, "802");
  owners.Asked(634101, "803");
  EXPECT_EQ(owners.Answered(634103).value_or(""), "801");  // in the order asked
  EXPECT_EQ(owners.Answered(634101).value_or(""), "803");  // per number
  EXPECT_EQ(owners.Answered(634103).value_or(""), "802");
  // An answer naming its account skips the entries whose answers were lost.
  owners.Asked(634101, "801");
  owners.Asked(634101, "802");
  // The account is compared without its blanks. Finding 802 also discards the older entry of 801,
  // so the next line finds nothing left.
  EXPECT_EQ(owners.Answered(634101, " 802 ").value_or(""), "802");
  EXPECT_FALSE(owners.Answered(634101));
  owners.Asked(634101, "801");
  // An account that matches no entry must leave the queue untouched, or the answer for 801 below
  // would lose its owner.
  EXPECT_FALSE(owners.Answered(634101, "999"));  // nobody asked for that account
  EXPECT_EQ(owners.Answered(634101).value_or(""), "801");
}
