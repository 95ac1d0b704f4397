// The group-settings page against a scripted host: groups and clients are
// changed only by their successful answers, a queued answer acts on the row
// it was sent for, and the reorder chain reports what failed or timed out.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "plugins/group/manage/ufrmCombineClientEdit.h"
#include "plugins/group/manage/ufrmCombineGroupEdit.h"
#include "tests/plugins/group/ManagedWindow.h"

using namespace basketplug;
using grouptest::FieldOf;
using grouptest::Reply;
using grouptest::Sent;
using platform::ui::StringGrid;

namespace {

class GroupManagePage : public grouptest::ManagedWindow {
 protected:
  void SetUp() override {
    ManagedWindow::SetUp();
    Open();
    ShowPage(window->ConfigPage());
    manage = window->GroupManage();
  }
  StringGrid& Groups() { return *window->ConfigPage()->findChild<StringGrid*>("AdvGridGroup"); }
  StringGrid& Members() { return *window->ConfigPage()->findChild<StringGrid*>("AdvGridGroupClient"); }
  std::string Row(StringGrid& g, int row, int cols = 3) {
    std::string out;
    for (int c = 0; c < cols; ++c) out += g.cell(c, row) + "|";
    return out;
  }
  int Count(std::int32_t kind, std::int32_t group) {
    int n = 0;
    for (const auto& r : window->ClientRecords()) n += r.Kind == kind && r.GroupNo == group;
    return n;
  }
  // Answers the next group dialog with a name and mode and "确定".
  void AnswerGroupDialog(const char* name, int mode) {
    dialogs.answerWith([=](QDialog& d) {
      auto& g = dynamic_cast<TfrmCombineGroupEdit&>(d);
      g.edtGroupName->setText(QString::fromUtf8(name));
      g.cbbType->setCurrentIndex(mode);
      g.btnConfirmClick();
      return d.result();
    });
  }
  void AnswerClientDialog(int index, const char* multiple) {
    dialogs.answerWith([=](QDialog& d) {
      auto& c = dynamic_cast<TfrmCombineClientEdit&>(d);
      c.cbbClient->setCurrentIndex(index);
      c.edtBaseRatio->setText(multiple);
      c.btnOKClick();
      return d.result();
    });
  }
  TGroupManage* manage = nullptr;
};

}  // namespace

TEST_F(GroupManagePage, GroupsChangeOnlyByTheirAnswersAndAQueuedAnswerKeepsItsRow) {
  EXPECT_EQ(Row(Groups(), 1), "5|一组|按基数下单|");
  // Add: number after the highest; the answer comes through the queue.
  AnswerGroupDialog("二组", 1);
  manage->btnAddGroupClick();
  const auto add = host.Requests(FN_ADD_AGENCY_GROUP);
  ASSERT_EQ(add.size(), 1u);
  EXPECT_EQ(FieldOf(add[0], "group_no"), "6");
  EXPECT_EQ(FieldOf(add[0], "group_name"), "二组");
  EXPECT_EQ(FieldOf(add[0], "futu_base_type"), "2");
  ASSERT_TRUE(fxtest::waitUntil([&] { return Groups().rowCount() == 3; }));
  EXPECT_EQ(Row(Groups(), 2), "6|二组|按总数下单|");
  EXPECT_EQ(Count(kCreditedGroup, 6), 1);
  EXPECT_TRUE(Has(Infos(), "增加代理小组成功！"));

  // Modify group 6, then select group 5 before the queued answer is handled:
  // the answer still renames group 6.
  Groups().setRow(2);
  AnswerGroupDialog("改名组", 0);
  manage->btnModiGroupClick();
  Groups().setRow(1);
  ASSERT_TRUE(fxtest::waitUntil([&] { return Groups().cell(1, 2) == "改名组"; }));
  EXPECT_EQ(Row(Groups(), 1), "5|一组|按基数下单|");
  EXPECT_EQ(Row(Groups(), 2), "6|改名组|按基数下单|");

  // A refused delete changes nothing; a later success removes that group only.
  host.responders[FN_DELETE_AGENCY_GROUP] = [](const Sent&) {
    return Refused(TBizFormat::Biz1, "小组有未完成委托");
  };
  boxes.answer(platform::ui::MsgResult::Yes);
  manage->btnDeleteGroupClick();
  ASSERT_TRUE(fxtest::waitUntil([&] { return Has(Errors(), "删除代理小组失败：小组有未完成委托"); }));
  EXPECT_EQ(Groups().rowCount(), 3);
  host.responders[FN_DELETE_AGENCY_GROUP] = [](const Sent&) {
    return Reply{grouptest::Answer(TBizFormat::Biz1, {"error_no"}, {{"0"}})};
  };
  boxes.answer(platform::ui::MsgResult::Yes);
  manage->btnDeleteGroupClick();
  EXPECT_EQ(boxes.last().text, "确实要删除该代理小组吗？");
  ASSERT_TRUE(fxtest::waitUntil([&] { return Groups().rowCount() == 2; }));
  EXPECT_EQ(Row(Groups(), 1), "6|改名组|按基数下单|");
  EXPECT_EQ(Count(kCreditedGroup, 5), 0);
  EXPECT_EQ(Count(kCreditedMember, 5), 0);
  // The clients themselves stay, and so do the checked clients' references.
  EXPECT_NE(window->FindCheckedClient("80005678"), nullptr);
  EXPECT_EQ(platform::readFixed(window->FindCheckedClient("80005678")->FundAccount), "80005678");

  // No answer at all: nothing changes and nothing is left waiting.
  host.responders.erase(FN_ADD_AGENCY_GROUP);
  AnswerGroupDialog("三组", 0);
  manage->btnAddGroupClick();
  host.responders[FN_ADD_AGENCY_GROUP] = [](const Sent&) {
    return Reply{grouptest::Answer(TBizFormat::Biz1, {"error_no"}, {{"0"}})};
  };
  AnswerGroupDialog("四组", 0);
  manage->btnAddGroupClick();
  ASSERT_TRUE(fxtest::waitUntil([&] { return Groups().rowCount() == 3; }));
  EXPECT_EQ(Groups().cell(1, 2), "四组");
}

// The page shown, the group the grid shows selected lists its members.
TEST_F(GroupManagePage, TheSelectedGroupListsItsMembersWhenThePageShows) {
  ASSERT_EQ(Groups().row(), 1);
  EXPECT_EQ(Row(Groups(), 1, 1), "5|");
  EXPECT_EQ(Row(Members(), 1, 4), "80005678|2|1|Yes|");
  EXPECT_EQ(manage->lblClientCount->text(), "1");
}

TEST_F(GroupManagePage, ClientsAreAddedModifiedAndDeletedInTheShownGroup) {
  Groups().setRow(1);
  manage->AdvGridGroupClickCell(1);
  EXPECT_EQ(Row(Members(), 1, 4), "80005678|2|1|Yes|");
  EXPECT_EQ(manage->lblClientCount->text(), "1");

  // The dialog offers the clients not yet in the group.
  dialogs.answerWith([](QDialog& d) {
    auto& c = dynamic_cast<TfrmCombineClientEdit&>(d);
    EXPECT_EQ(d.windowTitle().toStdString(), "增加客户至小组[一组]");
    EXPECT_EQ(c.cbbClient->count(), 2);
    EXPECT_EQ(c.cbbClient->itemText(1).toStdString(), "80009999 客户乙");
    c.edtBaseRatio->setText("0");
    c.btnOKClick();  // refused
    c.cbbClient->setCurrentIndex(1);
    c.edtBaseRatio->setText("3");
    c.btnOKClick();
    return d.result();
  });
  manage->btnAddClientClick();
  EXPECT_EQ(boxes.last().text, "倍数设置必须大于0！");
  const auto add = host.Requests(FN_ADD_AGENCY_CLIENT);
  ASSERT_EQ(add.size(), 1u);
  EXPECT_EQ(FieldOf(add[0], "fund_account_join"), "80009999");
  EXPECT_EQ(FieldOf(add[0], "order_no"), "2");
  EXPECT_EQ(FieldOf(add[0], "futu_base_ratio"), "3");
  EXPECT_EQ(Row(Members(), 2, 4), "80009999|3|2|Yes|");
  EXPECT_EQ(Count(kCreditedMember, 5), 2);
  // The order was already consecutive: the save sends nothing.
  EXPECT_TRUE(host.Requests(FN_MODIFY_AGENCY_CLIENT).empty());

  AnswerClientDialog(0, "1");
  manage->btnAddClientClick();  // the agent's account, the last one left
  dialogs.setDefaultResult(QDialog::Rejected);
  manage->btnAddClientClick();
  EXPECT_EQ(boxes.last().text, "所有客户已添加至该小组！");

  // Modify a multiple; delete a member, after which the order is closed up.
  Members().setRow(2);
  AnswerClientDialog(0, "7");
  manage->btnModiClientClick();
  EXPECT_EQ(Row(Members(), 2, 3), "80009999|7|2|");
  boxes.answer(platform::ui::MsgResult::Yes);
  Members().setRow(1);
  host.sent.clear();
  manage->btnDeleteClientClick();
  EXPECT_EQ(Row(Members(), 1, 3), "80009999|7|1|");
  EXPECT_EQ(Row(Members(), 2, 3), "80001234|1|2|");
  // One renumbering per posted step.
  ASSERT_TRUE(fxtest::waitUntil([&] { return Has(Infos(), "保存客户顺序成功！"); }));
  const auto renumbered = host.Requests(FN_MODIFY_AGENCY_CLIENT);
  ASSERT_EQ(renumbered.size(), 2u);
  EXPECT_EQ(FieldOf(renumbered[0], "fund_account_join"), "80009999");
  EXPECT_EQ(FieldOf(renumbered[0], "order_no"), "1");
  EXPECT_FALSE(manage->SavingClientOrder());
}

TEST_F(GroupManagePage, ReorderReportsFailuresAndATimeOutEndsTheChain) {
  Groups().setRow(1);
  manage->AdvGridGroupClickCell(1);
  AnswerClientDialog(1, "3");
  manage->btnAddClientClick();
  Members().setRow(1);
  manage->btnUPOrderClick();
  EXPECT_EQ(boxes.last().text, "已经是第一行！");
  manage->btnDownOrderClick();
  EXPECT_EQ(Row(Members(), 1, 1), "80009999|");
  EXPECT_TRUE(manage->btnSaveClientOrder->isEnabled());

  // The second of the two renumberings is refused.
  host.responders[FN_MODIFY_AGENCY_CLIENT] = [](const Sent& s) -> std::optional<Reply> {
    if (FieldOf(s, "fund_account_join") == "80005678") return Refused(TBizFormat::Biz1, "客户有挂单");
    return Reply{grouptest::Answer(TBizFormat::Biz1, {"error_no"}, {{"0"}})};
  };
  host.sent.clear();
  manage->btnSaveClientOrderClick();
  ASSERT_TRUE(fxtest::waitUntil([&] { return Has(Errors(), "保存客户顺序失败：80005678（客户有挂单）"); }));
  EXPECT_EQ(host.Requests(FN_MODIFY_AGENCY_CLIENT).size(), 2u);
  EXPECT_FALSE(Has(Infos(), "保存客户顺序成功！"));
  EXPECT_FALSE(manage->SavingClientOrder());
  // The refused row shows its old number again and may be saved once more.
  EXPECT_EQ(Row(Members(), 2, 3), "80005678|2|1|");
  EXPECT_TRUE(manage->btnSaveClientOrder->isEnabled());

  // No answer: the chain stops at once and the saving flag is cleared, so a
  // later single change is handled as a change, not as a chain step.
  host.responders[FN_MODIFY_AGENCY_CLIENT] = [](const Sent&) -> std::optional<Reply> { return std::nullopt; };
  manage->btnSaveClientOrderClick();
  EXPECT_FALSE(manage->SavingClientOrder());
  EXPECT_TRUE(Has(Errors(), "保存客户顺序失败：80005678（未收到应答）"));
  host.responders[FN_MODIFY_AGENCY_CLIENT] = [](const Sent&) {
    return Reply{grouptest::Answer(TBizFormat::Biz1, {"error_no"}, {{"0"}})};
  };
  Members().setRow(2);
  AnswerClientDialog(0, "9");
  manage->btnModiClientClick();
  EXPECT_EQ(Members().cell(1, 2), "9");
  ASSERT_TRUE(fxtest::waitUntil([&] { return Has(Infos(), "保存客户顺序成功！"); }));
  EXPECT_EQ(Members().cell(2, 2), "2");
}

TEST(GroupEditDialogs, NameLosesSemicolonsAndMultipleTakesDigitsOnly) {
  platform::ui::ScriptedPresenter boxes;
  platform::ui::setMessageBoxPresenter(&boxes);
  TfrmCombineGroupEdit group;
  group.show();
  QTest::keyClicks(group.edtGroupName, "a;b");
  EXPECT_EQ(group.edtGroupName->text().toStdString(), "ab");
  group.edtGroupName->setText("  ");
  group.btnConfirmClick();
  EXPECT_EQ(boxes.last().text, "请输入小组简称！");
  EXPECT_EQ(boxes.last().caption, "操作提示");
  EXPECT_NE(group.result(), QDialog::Accepted);

  TfrmCombineClientEdit client;
  client.show();
  QTest::keyClicks(client.edtBaseRatio, "1x2-3456789");
  EXPECT_EQ(client.edtBaseRatio->text().toStdString(), "1234567");
  client.SetByTotal(true);
  EXPECT_EQ(client.lblBaseRatio->text().toStdString(), "最小手数：");
  client.cbbClient->addItem("801 甲");
  client.edtBaseRatio->clear();
  client.btnOKClick();
  EXPECT_EQ(boxes.last().text, "最小手数设置不能为空！");
  platform::ui::setMessageBoxPresenter(nullptr);
}
