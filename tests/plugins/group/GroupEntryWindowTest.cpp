// The group window's entry panel against a scripted host: the contract check
// and its answer, the quote text of the host, a group order split and sent
// under one batch number with a per-member result, and the detail window.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <fstream>

#include "platform/core/IniFile.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/QtDispatcher.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/ufrmCombinEntrust.h"
#include "tests/plugins/group/FakeHost.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"

using namespace basketplug;
using grouptest::Answer;
using grouptest::FieldOf;
using grouptest::Reply;
using grouptest::Sent;

namespace {

// Clients 80005678, 80009999 and 80003333 (whose check fails); group 5 by
// base and group 6 by total, each with the three as members of ratios 1, 2, 3.
std::string EntryGroupsAnswer(const std::string& firstClientsName = "客户甲") {
  std::vector<std::vector<std::string>> rows = {
      {"1", "9", "甲组合"},
      {"2", "", "", "80001234", "代理人", ""},
      {"2", "", "", "80005678", firstClientsName, EncryptText("654321")},
      {"2", "", "", "80009999", "客户乙", EncryptText("111111")},
      {"2", "", "", "80003333", "客户丙", EncryptText("000000")},
      {"3", "", "", "", "", "", "5", "一组", "1"},
      {"3", "", "", "", "", "", "6", "二组", "2"}};
  for (const char* group : {"5", "6"}) {
    int ratio = 1;
    for (const char* account : {"80005678", "80009999", "80003333"})
      rows.push_back({"4", "", "", account, "", "", group, "", "", std::to_string(ratio++), "1"});
  }
  return Answer(
      TBizFormat::Biz1,
      {"credited_type", "combine_no", "combine_name", "fund_account", "client_name", "combine_password",
       "group_no", "group_name", "futu_base_type", "futu_base_ratio", "order_no"},
      rows);
}

std::string ContractAnswer(std::string code, std::string exch) {
  return Answer(TBizFormat::Biz2,
                {"futu_price_step", "uplimited_price", "downlimited_price", "sale_low_price",
                 "buy_high_price", "futu_exch_type", "contract_code", "enable_balance"},
                {{"0.2", "3600", "3400", "3501", "3499", exch, code, "12345.678"}});
}

class GroupEntry : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    session = grouptest::HostSession();
    std::memcpy(context.CheckField, "CHK", 3);
    host.responders[FN_QUERY_AGENCY_GROUPS] = [](const Sent&) { return Reply{EntryGroupsAnswer()}; };
    host.responders[FN_CHECK_AGENCY_PASSWORD] = [](const Sent& s) -> std::optional<Reply> {
      if (FieldOf(s, "fund_account") == "80003333")
        return Reply{Answer(TBizFormat::Biz1, {"error_info"}, {{"密码错误"}}), -1};
      return Reply{Answer(TBizFormat::Biz1, {"error_no"}, {{"0"}})};
    };
    host.responders[FN_GET_DB_TOKEN] = [](const Sent& s) -> std::optional<Reply> {
      return Reply{Answer(TBizFormat::Biz1, {"db_token"}, {{"DB" + FieldOf(s, "fund_account")}})};
    };
    host.responders[FN_OPEN_TOKEN_SESSION] = [](const Sent& s) -> std::optional<Reply> {
      const std::string account = FieldOf(s, "fund_account");
      return Reply{Answer(TBizFormat::Biz2, {"fund_account", "token", "client_index"},
                          {{account, "TK" + account, "3"}})};
    };
    host.responders[FN_CHECK_CONTRACT] = [](const Sent& s) -> std::optional<Reply> {
      const std::string code = FieldOf(s, "contract_code");
      return Reply{ContractAnswer(code == "CU2405" ? "cu2405" : code, code == "IF2406" ? "F3" : "F1")};
    };
  }
  void TearDown() override {
    window.reset();
    TempDirTest::TearDown();
  }

  // The window with its clients checked (80003333 skipped after its failed check).
  void Open() {
    window = std::make_unique<TfrmCombinEntrust>(THostLink{&grouptest::FakeHost::Send, &host}, &session,
                                                 &context, dir_);
    // As the plug-in's dispatch entry does: 634011 through the answer queue.
    grouptest::RouteAnswers(host, [this] { return window.get(); }, {FN_CHECK_ENTRUST_PRICE});
    window->InitPlugin();
    window->show();
    ASSERT_TRUE(fxtest::waitUntil([&] {
      return window->PendingChecks().size() == 1 && !window->CheckTimer()->isActive() &&
             window->CheckButton()->isEnabled();
    }));
    window->btnSkipCheckClick();
    ASSERT_TRUE(fxtest::waitUntil([&] { return window->ChecksDone(); }));
    host.sent.clear();
  }

  void Enter(const char* code, const char* price, const char* amount) {
    window->CodeBox()->setEditText(QString::fromUtf8(code));
    window->cbbEntrustCodeChange();
    window->cbbEntrustCodeExit();
    window->PriceBox()->setText(QString::fromUtf8(price));
    window->AmountBox()->setText(QString::fromUtf8(amount));
  }
  std::vector<std::string> Logs() const { return host.Texts(PLUGIN_CMD_ENTRUST_LOG); }
  std::vector<std::string> Errors() const { return host.Texts(PLUGIN_CMD_ERROR_TEXT); }

  platform::ui::ScopedQtDispatcher dispatcher;
  fxdesk::TSessionRecord session{};
  TPluginHostContext context{};
  grouptest::FakeHost host;
  std::unique_ptr<TfrmCombinEntrust> window;
};

std::string Stripped(const std::string& log) { return log.size() > 15 ? log.substr(15) : log; }

}  // namespace

TEST_F(GroupEntry, ContractCheckAnswerSetsTheExchangeStepLimitsAndOnlyANewCodeIsCheckedAgain) {
  Open();
  Enter("cu2405", "", "");
  ASSERT_EQ(host.Requests(FN_CHECK_CONTRACT).size(), 1u);
  const Sent check = host.Requests(FN_CHECK_CONTRACT)[0];
  EXPECT_EQ(FieldOf(check, "contract_code"), "CU2405");
  EXPECT_EQ(FieldOf(check, "fund_account"), "80001234");  // group mode: the host's account
  EXPECT_EQ(FieldOf(check, "token"), "HOSTTOKEN");
  EXPECT_EQ(host.Texts(PLUGIN_CMD_SHOW_CONTRACT), (std::vector<std::string>{"cu2405"}));
  EXPECT_EQ(window->CodeBoxTag(), 0);
  EXPECT_EQ(window->CodeHint(), "F1");
  EXPECT_EQ(window->PriceStepTag(), 200);
  EXPECT_EQ(window->StepFormat(), "%.1f");
  EXPECT_EQ(window->UpLimitBox()->text().toStdString(), "3600");  // the code is not in the contract cache
  EXPECT_EQ(window->EnableMoneyBox()->text().toStdString(), "-");
  EXPECT_EQ(window->KpBox()->count(), 2);

  window->cbbEntrustCodeExit();  // left again without a change
  EXPECT_EQ(host.Requests(FN_CHECK_CONTRACT).size(), 1u);

  // An "F3" contract offers 平今仓; the next "F1" one takes it away again.
  Enter("IF2406", "", "");
  EXPECT_EQ(window->KpBox()->itemText(2).toStdString(), "4 平今仓");
  window->KpBox()->setCurrentIndex(2);
  EXPECT_EQ(window->CodeHint(), "F3");
  Enter("cu2405", "", "");
  EXPECT_EQ(window->KpBox()->count(), 2);
  // Closing a position names its exchange even before any contract check.
  window->FillEntryForClose({"80005678", "IF2406", "F3", "2 卖出", "2 平仓", false, "1"}, false);
  EXPECT_EQ(window->CodeHint(), "F3");
  EXPECT_EQ(window->KpBox()->currentIndex(), 0);

  // In single-client mode an unknown client is refused before any check.
  window->EntryModeButton(kEntryClient)->click();
  window->GroupList()->setEditText("80007777");
  window->cbbEntrustCodeExit();
  EXPECT_EQ(Errors().back(), "代理客户中未找到该帐户！");
  EXPECT_EQ(host.Requests(FN_CHECK_CONTRACT).size(), 3u);
}

// The information boxes show large figures whole: a fund of eight figures and
// limit prices of six, each within its box and the box within the panel at
// the window's first size.
TEST_F(GroupEntry, InformationBoxesShowLargeFiguresWhole) {
  host.responders[FN_CHECK_CONTRACT] = [](const Sent& s) -> std::optional<Reply> {
    return Reply{Answer(TBizFormat::Biz2,
                        {"futu_price_step", "uplimited_price", "downlimited_price", "sale_low_price",
                         "buy_high_price", "futu_exch_type", "contract_code", "enable_balance"},
                        {{"0.005", "110690.125", "106350.875", "108000", "107990", "F4",
                          FieldOf(s, "contract_code"), "8202283.97"}})};
  };
  Open();
  window->EntryModeButton(kEntryClient)->click();
  window->GroupList()->setEditText("80005678");
  Enter("T2703", "", "");
  ASSERT_EQ(window->EnableMoneyBox()->text().toStdString(), "8202283.97");
  for (QLineEdit* box : {window->EnableMoneyBox(), window->UpLimitBox(), window->DownLimitBox()}) {
    ASSERT_GE(box->text().size(), 6) << box->text().toStdString();
    // The text area: the contents less the frame and the edit's own margin.
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    const int room = box->contentsRect().width() - 2 * frame - 4;
    EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), room) << box->objectName().toStdString();
    EXPECT_LE(box->geometry().right(), box->parentWidget()->width()) << box->objectName().toStdString();
    EXPECT_LE(box->geometry().bottom(), box->parentWidget()->height()) << box->objectName().toStdString();
  }
}

// Ordering for one client, the client box shows each client's account and a
// name of four characters whole.
TEST_F(GroupEntry, TheClientBoxShowsTheAccountAndTheNameWhole) {
  host.responders[FN_QUERY_AGENCY_GROUPS] = [](const Sent&) { return Reply{EntryGroupsAnswer("模拟客户")}; };
  Open();
  window->EntryModeButton(kEntryClient)->click();
  QComboBox* clients = window->GroupList();
  ASSERT_GE(clients->count(), 2);
  for (int i = 0; i < clients->count(); ++i) {
    clients->setCurrentIndex(i);
    QLineEdit* edit = clients->lineEdit();
    ASSERT_NE(edit, nullptr);
    const QString text = edit->text();
    // The text area: the edit less its margins.
    const int room = edit->contentsRect().width() - 4;
    EXPECT_LE(edit->fontMetrics().horizontalAdvance(text), room) << text.toStdString();
    EXPECT_LE(clients->geometry().right(), clients->parentWidget()->width()) << text.toStdString();
  }
}

TEST_F(GroupEntry, QuoteTextFillsTheEntryWithTheLinkedQuantityAndPrice) {
  Open();
  std::ofstream(dir_ / "80001234" / "DefaultAmount.csv") << "cu2405,3,4,20,\r\n";
  window->ReloadSettings();
  const std::string quote = "cu2405;2;-;3510;3600;3400;";
  window->ApplyQuoteText(std::string_view(quote.c_str(), quote.size() + 1));  // NUL-terminated
  EXPECT_EQ(window->CodeBox()->currentText().toStdString(), "cu2405");
  EXPECT_EQ(window->BsBox()->currentIndex(), 1);
  EXPECT_EQ(window->PriceBox()->text().toStdString(), "3490");
  EXPECT_EQ(window->AmountBox()->text().toStdString(), "4");
  EXPECT_EQ(host.Requests(FN_CHECK_CONTRACT).size(), 1u);
  EXPECT_EQ(window->CodeBoxTag(), 0);
}

TEST_F(GroupEntry, GroupOrderGoesToEachCheckedMemberUnderOneBatchAndNamesTheMembersThatFailed) {
  Open();
  int answers = 0;
  host.responders[FN_SEND_AGENCY_ENTRUST] = [&](const Sent& s) -> std::optional<Reply> {
    if (++answers == 2) return Reply{Answer(TBizFormat::Biz2, {"error_info"}, {{"可用资金不足"}}), -1};
    return Reply{Answer(TBizFormat::Biz2, {"batch_no"}, {{"77"}})};
  };
  window->GroupList()->setCurrentIndex(0);  // "5 一组", by base
  Enter("cu2405", "3500", "2");
  window->btnEntrustClick();
  const auto sent = host.Requests(FN_SEND_AGENCY_ENTRUST);
  ASSERT_EQ(sent.size(), 2u);  // 80003333 is not checked
  std::vector<std::string> got;
  for (const auto& s : sent)
    got.push_back(FieldOf(s, "fund_account") + "/" + FieldOf(s, "entrust_amount") + "/" +
                  FieldOf(s, "batch_no") + "/" + FieldOf(s, "token") + "/" + FieldOf(s, "futu_base_type") +
                  "/" + FieldOf(s, "group_no"));
  EXPECT_EQ(got, (std::vector<std::string>{"80005678/2/0/TK80005678/1/5", "80009999/4/77/TK80009999/1/5"}));
  std::vector<std::string> logs;
  for (const auto& l : Logs()) logs.push_back(Stripped(l));
  EXPECT_EQ(logs, (std::vector<std::string>{
                      "代理委托下单失败：可用资金不足",
                      "委托单：合约：cu2405|买入(投机)|开仓|价格：3500|数量：2|代理委托:小组模式[5]",
                      "代理委托下单部分失败！委托批号：77，失败客户：80009999(可用资金不足)"}));
  EXPECT_TRUE(window->LastOrderReachedAMember());           // 80005678's order went out
  EXPECT_EQ(window->PriceBox()->text().toStdString(), "");  // cleared after the order
  EXPECT_TRUE(window->EntrustButton()->isEnabled());

  // By total, all answered: success; a refused check sends nothing.
  host.sent.clear();
  answers = 10;
  window->GroupList()->setCurrentIndex(1);  // "6 二组", by total over ratios 1+2+3
  Enter("cu2405", "3500", "10");
  window->btnEntrustClick();
  EXPECT_TRUE(host.Requests(FN_SEND_AGENCY_ENTRUST).empty());
  EXPECT_EQ(Errors().back(), "委托手数必须为该小组最小委托手数[6]的整倍数！");
  EXPECT_EQ(window->AmountBox()->text().toStdString(), "10");
  window->AmountBox()->setText("12");
  window->btnEntrustClick();
  std::vector<std::string> lots;
  for (const auto& s : host.Requests(FN_SEND_AGENCY_ENTRUST)) lots.push_back(FieldOf(s, "entrust_amount"));
  EXPECT_EQ(lots, (std::vector<std::string>{"2", "4"}));
  EXPECT_EQ(Stripped(Logs().back()), "代理委托下单成功！委托批号：77");
  EXPECT_TRUE(window->LastOrderReachedAMember());

  // A stored order (a pre-order's header) splits into the same items.
  Enter("cu2405", "3500", "12");
  TSelfList items, stored;
  TCombineOrderHeader header{};
  ASSERT_TRUE(window->PrepareGroupOrder(items, header));
  ASSERT_TRUE(window->BuildStoredOrderItems(header, stored));
  ASSERT_EQ(stored.Count(), 2);
  ASSERT_EQ(items.Count(), 2);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(std::memcmp(items.Items(i), stored.Items(i), sizeof(TCombineOrderItem)), 0) << i;
}

TEST_F(GroupEntry, AnOptionCodeGoesWhole) {
  Open();
  host.responders[FN_SEND_AGENCY_ENTRUST] = [](const Sent&) -> std::optional<Reply> {
    return Reply{Answer(TBizFormat::Biz2, {"batch_no"}, {{"7"}})};
  };
  window->GroupList()->setCurrentIndex(0);
  Enter("SR601C5000", "35", "1");
  window->btnEntrustClick();
  const auto sent = host.Requests(FN_SEND_AGENCY_ENTRUST);
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& s : sent) EXPECT_EQ(FieldOf(s, "contract_code"), "SR601C5000");
  EXPECT_NE(Stripped(Logs().at(Logs().size() - 2)).find("合约：SR601C5000|"), std::string::npos);
}

TEST_F(GroupEntry, UnansweredMemberAndUncheckedClientAreReportedAsFailures) {
  Open();
  // No answer within the host's wait: the member counts as failed.
  window->GroupList()->setCurrentIndex(0);
  Enter("cu2405", "3500", "1");
  window->btnEntrustClick();
  EXPECT_EQ(host.Requests(FN_SEND_AGENCY_ENTRUST).size(), 2u);
  EXPECT_EQ(Stripped(Logs().back()),
            "代理委托下单失败！失败客户：80005678(未收到应答)；80009999(未收到应答)");
  EXPECT_EQ(host.Requests(PLUGIN_CMD_ENTRUST_LOG).back().flag, PLUGIN_LOG_FAILED);

  // A single client that did not pass its check: nothing goes out.
  host.sent.clear();
  window->EntryModeButton(kEntryClient)->click();
  window->GroupList()->setEditText("80003333 客户丙");
  Enter("cu2405", "3500", "1");
  window->btnEntrustClick();
  EXPECT_TRUE(host.Requests(FN_SEND_AGENCY_ENTRUST).empty());
  EXPECT_EQ(Stripped(Logs().back()), "代理委托下单失败！");
}

TEST_F(GroupEntry, DetailWindowListsTheSentMembersAndMovesOnPastAnUnansweredCheck) {
  Open();
  host.responders[FN_CHECK_ENTRUST_PRICE] = [](const Sent& s) -> std::optional<Reply> {
    if (FieldOf(s, "fund_account") == "80005678") return std::nullopt;  // never answered
    return Reply{Answer(TBizFormat::Biz2, {"enable_amount"}, {{"55"}})};
  };
  host.responders[FN_SEND_AGENCY_ENTRUST] = [](const Sent&) -> std::optional<Reply> {
    return Reply{Answer(TBizFormat::Biz2, {"batch_no"}, {{"5"}})};
  };
  window->GroupList()->setCurrentIndex(0);
  Enter("cu2405", "3500", "3");
  window->ShowDetailBox()->setChecked(true);

  struct Runner : platform::ui::ModalRunner {
    std::vector<std::vector<std::string>> rows;
    std::string hint;
    int result = QDialog::Accepted;
    int run(QDialog& dialog) override {
      auto& d = static_cast<TfrmEntrustDetail&>(dialog);
      d.SetCheckTimeout(100);
      d.show();
      EXPECT_TRUE(fxtest::waitUntil([&] { return d.PendingCount() == 0; }));
      hint = d.lblHint->text().toStdString();
      for (int r = 1; r < d.AdvGridDetail->rowCount(); ++r)
        rows.push_back(
            {d.AdvGridDetail->cell(0, r), d.AdvGridDetail->cell(1, r), d.AdvGridDetail->cell(2, r)});
      d.hide();
      return result;
    }
  } runner;
  platform::ui::ScopedModalRunner scoped(runner);
  runner.result = QDialog::Rejected;
  window->btnEntrustClick();
  EXPECT_EQ(runner.hint, "代理小组：5 一组(按基数下单)");
  EXPECT_EQ(runner.rows,
            (std::vector<std::vector<std::string>>{{"80005678", "3", "-"}, {"80009999", "6", "55"}}));
  EXPECT_TRUE(host.Requests(FN_SEND_AGENCY_ENTRUST).empty());  // 取消 sends nothing
  EXPECT_EQ(window->PriceBox()->text().toStdString(), "3500");
  EXPECT_EQ(window->EntrustDetail(), nullptr);

  runner.rows.clear();
  runner.result = QDialog::Accepted;
  window->btnEntrustClick();
  EXPECT_EQ(host.Requests(FN_SEND_AGENCY_ENTRUST).size(), 2u);
}

TEST_F(GroupEntry, ALateCheckAnswerFillsNeitherTheNextRowNorTheNextContract) {
  Open();
  auto amount = [](const char* n) { return Reply{Answer(TBizFormat::Biz2, {"enable_amount"}, {{n}})}; };
  // 80005678's answer comes only after its check timed out, while the next
  // client's check is under way.
  host.responders[FN_CHECK_ENTRUST_PRICE] = [&](const Sent& s) -> std::optional<Reply> {
    if (FieldOf(s, "fund_account") == "80005678") return std::nullopt;
    const Reply late = amount("77");
    host.deliver(late.body.data(), static_cast<std::int32_t>(late.body.size()), FN_CHECK_ENTRUST_PRICE, 0);
    return amount("55");
  };
  window->GroupList()->setCurrentIndex(0);
  Enter("cu2405", "3500", "3");
  window->ShowDetailBox()->setChecked(true);
  std::vector<std::string> amounts;
  struct Runner : platform::ui::ModalRunner {
    std::vector<std::string>* amounts;
    int run(QDialog& dialog) override {
      auto& d = static_cast<TfrmEntrustDetail&>(dialog);
      // The first client's check times out soon; once its row is written the
      // next check waits as long as the back end needs under any load, so
      // only the late answer is on trial, not the machine's speed.
      d.SetCheckTimeout(100);
      d.show();
      EXPECT_TRUE(fxtest::waitUntil([&] { return !d.AdvGridDetail->cell(0, 1).empty(); }));
      d.SetCheckTimeout(30000);
      EXPECT_TRUE(fxtest::waitUntil([&] { return d.PendingCount() == 0; }, 30000));
      QCoreApplication::processEvents();  // whatever is still queued
      for (int r = 1; r < d.AdvGridDetail->rowCount(); ++r) amounts->push_back(d.AdvGridDetail->cell(2, r));
      d.hide();
      return QDialog::Rejected;
    }
  } runner;
  runner.amounts = &amounts;
  platform::ui::ScopedModalRunner scoped(runner);
  window->btnEntrustClick();
  EXPECT_EQ(amounts, (std::vector<std::string>{"-", "55"}));

  // One client: the answer of the check of cu2405 comes after the code
  // changed; it is not shown under the new code.
  window->ShowDetailBox()->setChecked(false);
  window->EntryModeButton(kEntryClient)->click();
  window->GroupList()->setEditText("80009999 客户乙");
  std::optional<Reply> held;
  host.responders[FN_CHECK_ENTRUST_PRICE] = [&](const Sent&) -> std::optional<Reply> {
    held = amount("12");
    return std::nullopt;
  };
  Enter("cu2405", "3500", "1");
  window->edtEntrustPriceExit();
  ASSERT_TRUE(held);
  window->EnableAmountBox()->clear();
  Enter("SR505", "6000", "1");
  window->DealAnswer(held->body.data(), static_cast<std::int32_t>(held->body.size()), FN_CHECK_ENTRUST_PRICE,
                     0);
  EXPECT_EQ(window->EnableAmountBox()->text().toStdString(), "");
}

TEST_F(GroupEntry, UnloadingWhileTheDetailWindowIsOpenClosesItAndFreesTheWindowAfterwards) {
  Open();
  window->GroupList()->setCurrentIndex(0);
  Enter("cu2405", "3500", "3");
  window->ShowDetailBox()->setChecked(true);
  TfrmCombinEntrust* w = window.release();
  QPointer<TfrmCombinEntrust> alive(w);
  struct Runner : platform::ui::ModalRunner {
    TfrmCombinEntrust* w = nullptr;
    bool freedAtOnce = true, stillShown = true;
    int run(QDialog& dialog) override {
      dialog.show();
      // The host unloads the plug-in from inside the detail window's loop.
      freedAtOnce = TfrmCombinEntrust::Release(w);
      stillShown = dialog.isVisible();
      return dialog.result();
    }
  } runner;
  runner.w = w;
  platform::ui::ScopedModalRunner scoped(runner);
  w->btnEntrustClick();
  EXPECT_FALSE(runner.freedAtOnce);
  EXPECT_FALSE(runner.stillShown);
  EXPECT_TRUE(host.Requests(FN_SEND_AGENCY_ENTRUST).empty());
  ASSERT_TRUE(alive);  // its handler has only just returned
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(alive);
  if (alive) delete w;
}

TEST_F(GroupEntry, SettingsQuickCodesKeysAndTheFollowPrice) {
  Open();
  {
    std::ofstream ini(dir_ / "80001234" / "ZiZizuv.ini");
    ini << "[Param]\r\nUseQuickCode=1\r\nUseQuickMode=1\r\nUPDOWNTAB=0\r\n[QuickCode]\r\n3=cu2405\r\n";
  }
  window->ReloadSettings();
  // Both quick lists on: quick mode goes off, in the file too.
  EXPECT_EQ(platform::IniFile(dir_ / "80001234" / "ZiZizuv.ini").readString("Param", "UseQuickMode"), "0");

  QLineEdit* code = window->CodeBox()->lineEdit();
  code->setFocus();
  QTest::keyClicks(code, "4");  // no quick code 4: stays
  EXPECT_EQ(code->text().toStdString(), "4");
  code->clear();
  QTest::keyClicks(code, "3");
  EXPECT_EQ(code->text().toStdString(), "cu2405");
  QTest::keyClick(window->PriceBox(), Qt::Key_Tab);  // leaving the box checks the code
  window->cbbEntrustCodeExit();
  EXPECT_EQ(window->CodeBoxTag(), 0);

  // Without UPDOWNTAB the arrows step the price by the contract's step, and
  // only digits and "." reach the price box.
  window->PriceBox()->setFocus();
  QTest::keyClicks(window->PriceBox(), "35a0-0");
  EXPECT_EQ(window->PriceBox()->text().toStdString(), "3500");
  QTest::keyClick(window->PriceBox(), Qt::Key_Up);
  EXPECT_EQ(window->PriceBox()->text().toStdString(), "3500.2");
  window->AmountBox()->setText("1");
  QTest::keyClick(window->AmountBox(), Qt::Key_Down);
  EXPECT_EQ(window->AmountBox()->text().toStdString(), "1");

  // Follow price: quotes replace the price only while all of it is selected.
  char record[312] = {};
  std::memcpy(record, "cu2405", 6);
  const double last = 3500, bid = 3499.8, ask = 3500.4;
  std::memcpy(record + 32, &last, 8);
  std::memcpy(record + 40, &bid, 8);
  std::memcpy(record + 56, &ask, 8);
  window->lblEntrustPriceDblClick();
  EXPECT_TRUE(window->FollowMode());
  EXPECT_EQ(host.Texts(PLUGIN_CMD_SUBSCRIBE_QUOTE).back(), "cu2405");
  window->FollowEntrustPrice(record, sizeof record);
  EXPECT_EQ(window->PriceBox()->text().toStdString(), "3500.4");
  window->PriceBox()->setFocus();
  window->PriceBox()->setCursorPosition(2);
  std::memcpy(record + 56, &last, 8);
  window->FollowEntrustPrice(record, sizeof record);
  EXPECT_EQ(window->PriceBox()->text().toStdString(), "3500.4");
}

namespace {

// The window goes (the plug-in is unloaded) while its code box has the focus
// and an edit not yet checked: nothing of the entry runs while Qt frees its
// controls one by one.
TEST_F(GroupEntry, TheWindowGoesQuietlyWithItsEntryControlsFocused) {
  Open();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QLineEdit* code = window->CodeBox()->lineEdit();
  code->setFocus();
  ASSERT_TRUE(fxtest::waitUntil([&] { return code->hasFocus(); }));
  QTest::keyClicks(code, "cu24");
  host.sent.clear();
  window.reset();
  for (const Sent& s : host.sent) EXPECT_NE(s.code, FN_CHECK_CONTRACT) << s.Fields();
}

}  // namespace
