// The VIP account services against a recording link and main window: the
// bill by parts with the post-login step, the bank tab's checks and
// requests, the fund-password check, the password change, the bookings'
// heads and the answers that come back through the dispatcher.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <algorithm>

#include "dialogs/info/ufrmQueryBill.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/orders/ufrmPreService.h"
#include "mainwindow/account/uBillPage.h"
#include "mainwindow/tables/uRCCommnGrid.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "support/BankPanelLayout.h"
#include "support/GridShowsWhole.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "tests/vip/window/account/FakeVipAccountLink.h"
#include "tradelink/answers/AnswerFixture.h"
#include "tradelink/seam/uWindowMessages.h"
#include "vip/link/Samples.h"
#include "vip/link/answers/uProcessRecvData.h"
#include "vip/link/seam/FakeMainWindowServices.h"
#include "vip/window/account/uAccountPages.h"
#include "vip/window/account/uBankPanel.h"

namespace viptest {
namespace {

using answers_test::ErrorRow;
using answers_test::Table;
using fxsim::SimTable;
using platform::ui::MsgResult;

// The handle the main window reports as its wait window; Progress() picks out the messages posted
// to it.
constexpr platform::WindowHandle kWaitWindow = 901;

// Runs the real account pages between two recorders: the link stores each request, and the main
// window stores status texts and posted messages. Answer plays the server's part, and message
// boxes go to a scripted presenter, so nothing waits for a user.
class VipAccountTest : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    main.session = Session();
    main.waitWindow = kWaitWindow;
    main.op.FundAccount = std::string(kAccount);
    main.op.ClientName = "张三";
    main.op.BranchNo = "8";
    main.op.StationPrefix = "127.0.0.1";
    main.op.MacAddress = "001122334455";
    auto link = std::make_unique<FakeVipAccountLink>();
    // Ownership moves into the pages in the next statement. The raw pointer stays usable for
    // reading the recorded requests while pages lives.
    link_ = link.get();
    pages = std::make_unique<TAccountPages>(main, std::move(link));
    pages->Hooks().userDir = [this] { return dir_; };
    // The bill page reads its clock from the test's own counter, so waiting times are passed by
    // adding to ticks.
    pages->BillPage().ticks = [this] { return ticks; };
    // Connects the pages' handlers to proc. Without it the tables given to Answer would not reach
    // them.
    pages->InstallAnswers(proc);
  }
  void Answer(std::int32_t functionNo, std::int32_t errorNo, const SimTable& table) {
    // The packed bytes and their reader are members, so they outlive this call and stay valid
    // until the next Answer replaces them.
    body_ = table.Pack(TBizFormat::Biz1);
    proc.DispatchAnswer(functionNo, errorNo, reader_.Open(body_), "");
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& b : boxes.shown()) texts.push_back(b.text);
    return texts;
  }
  std::vector<std::pair<platform::WParam, platform::LParam>> Progress() const {
    std::vector<std::pair<platform::WParam, platform::LParam>> out;
    for (const auto& p : main.PostedOf(fxdesk::WM_STEP_PROGRESS, kWaitWindow))
      out.emplace_back(p.wParam, p.lParam);
    return out;
  }
  TBankPanel& Bank() { return pages->BankPanel(); }

  // The order of these members matters. pages is declared after main and proc and so is destroyed
  // before them, and scoped goes before the presenter it refers to.
  vip::testing::FakeMainWindowServices main;
  TProcessRecvData proc{main};
  FakeVipAccountLink* link_ = nullptr;
  std::unique_ptr<TAccountPages> pages;
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter scoped{boxes};
  std::uint32_t ticks = 100000;

 private:
  std::string body_;
  TBizPacketReader reader_;
};

// One part of a bill. The page answers a part that carries a vc_frame with a request for the next
// higher one: parts 0 and 1 lead to requests 1 and 2.
SimTable BillPart(const std::string& text, const std::string& next) {
  return Table({{"l_customer_id"}, {"check_tab_data"}, {"vc_frame"}}, {{"1", text, next}});
}

// A bill may be asked for by the post-login steps or from the page. Both collect the parts and
// write bill.prn the same way, but progress and next-step messages are posted just for the steps.
// A failed bill reports -1 instead of 1 and still moves the steps on, so the login does not stop
// there.
TEST_F(VipAccountTest, BillByPartsIntoBillPrnMovesTheStepsOnlyWhenTheyAsked) {
  const struct {
    const char* what;
    bool forSteps;
    bool fails;
    std::vector<std::pair<platform::WParam, platform::LParam>> progress;
    std::size_t nextSteps;
  } cases[] = {
      {"the step's bill fails", true, true, {{-1, 1521}}, 1},
      {"a failed bill from the page", false, true, {}, 0},
      {"the step's bill", true, false, {{1, 1521}}, 1},
      {"a bill from the page", false, false, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The recorders and the file carry over from case to case. They are emptied here so that the
    // counts below start from zero and a bill.prn found later belongs to this case.
    main.posted.clear();
    link_->bills.clear();
    std::filesystem::remove(dir_ / "bill.prn");
    if (c.forSteps)
      pages->QueryBillForStep();
    else
      pages->QueryBill("-1");
    // The first part arrives in every case, so the failing ones break off with half a bill
    // collected.
    Answer(FN_QUERY_SETTLEMENT_BILL, 0, BillPart("客户结算单\r\n", "0"));
    if (c.fails) {
      Answer(FN_QUERY_SETTLEMENT_BILL, -1, ErrorRow("后台忙"));
      EXPECT_EQ(main.LastStatus(), "『查询帐单』失败：后台忙");
      // The part already received must not be left behind as a file.
      EXPECT_FALSE(std::filesystem::exists(dir_ / "bill.prn"));
    } else {
      Answer(FN_QUERY_SETTLEMENT_BILL, 0, BillPart("权益 1000.00\r\n", "1"));
      // The last part has no vc_frame, which ends the chain. It also has two rows, and each
      // becomes a line of its own, with a line break added.
      Answer(FN_QUERY_SETTLEMENT_BILL, 0, Table({{"check_tab_data"}}, {{"可用 900.00"}, {"风险度 10%"}}));
      EXPECT_EQ(fxdesk::testing::readBytes(dir_ / "bill.prn"),
                platform::utf8ToGbk("客户结算单\r\n权益 1000.00\r\n可用 900.00\r\n风险度 10%\r\n"));
      // The edit holds the same four lines, with plain line feeds and no break after the last.
      EXPECT_EQ(pages->BillPage().mmoBillReport->toPlainText().toStdString(),
                "客户结算单\n权益 1000.00\n可用 900.00\n风险度 10%");
      // Its columns stay in line after Chinese captions.
      const QFontMetrics metrics(pages->BillPage().mmoBillReport->font());
      // Three Chinese characters must be as wide as six Latin ones, which needs a font with a
      // strict two-to-one ratio.
      EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("风险度")),
                metrics.horizontalAdvance(QStringLiteral("1000.0")));
      EXPECT_EQ(main.LastStatus(), "『查帐单』返回成功！");
    }
    EXPECT_EQ(Progress(), c.progress);
    EXPECT_EQ(main.PostedOf(fxdesk::WM_NEXT_STEP).size(), c.nextSteps);
    // The next-step message carries this fixed tag in wParam.
    for (const auto& p : main.PostedOf(fxdesk::WM_NEXT_STEP))
      EXPECT_EQ(p.wParam, static_cast<platform::WParam>(kFixedTagValue));
    // Each part asks for the next; every request carries the session's head.
    ASSERT_EQ(link_->bills.size(), c.fails ? 2u : 3u);
    for (std::size_t i = 0; i < link_->bills.size(); ++i) {
      // The unary plus passes a copy of the value, so the check does not bind a reference to the
      // record's field. The requests are numbered 0, 1, 2 in the order sent.
      EXPECT_EQ(+link_->bills[i].vc_frame, static_cast<std::int32_t>(i));
      EXPECT_EQ(HeldPassword(link_->bills[i].password), kPassword);
      // The station is the prefix and the MAC address from SetUp, joined by a semicolon.
      EXPECT_EQ(platform::readFixed(link_->bills[i].op_station), "127.0.0.1;001122334455");
    }
  }
  // The bill shown is confirmed with 1008.
  pages->BillPage().btnConfirmBillClick();
  // The last case left a complete bill on the page, so there is one to confirm. The account field
  // is padded, hence the trimming.
  ASSERT_EQ(link_->confirms.size(), 1u);
  EXPECT_EQ(platform::trimBlanks(platform::readFixed(link_->confirms[0].fund_account)), kAccount);
}

// The presses fall at 100000, 104999, 105000, 108000 and 110000. Exactly 5000 ms after the last
// query is enough. The wait runs from the last query sent and not from the last press: 110000 is
// accepted although a press was refused at 108000.
TEST_F(VipAccountTest, BillQueryButtonTakesOneQueryInFiveSeconds) {
  const struct {
    std::uint32_t after;
    bool sent;
  } presses[] = {{0, true}, {4999, false}, {1, true}, {3000, false}, {2000, true}};
  for (const auto& p : presses) {
    ticks += p.after;
    const std::size_t before = link_->bills.size();
    boxes.clear();
    pages->BillPage().btnQueriBillReportClick();
    EXPECT_EQ(link_->bills.size(), before + (p.sent ? 1 : 0));
    EXPECT_EQ(Boxes(), p.sent ? std::vector<std::string>{}
                              : std::vector<std::string>{"您的查询频率太快了，请减慢按键速度！"});
  }
  // Queries made with the button never move the post-login steps.
  EXPECT_TRUE(main.PostedOf(fxdesk::WM_NEXT_STEP).empty());
}

// The bank tab's checks run before anything is sent, and a refused request leaves the inputs
// alone. An accepted one goes to the list for its kind, transfers or balances, and empties the
// inputs. The end of the test follows the answers back to the status line and to the refreshes
// they cause.
TEST_F(VipAccountTest, BankRequestsAreCheckedWithFxdesksRulesAndSentWithTheirPasswords) {
  Answer(FN_QUERY_TRANSFER_ACCOUNTS, 0,
         Table({{"bank_no"}, {"bank_account"}, {"bank_name"}}, {{"0102", "6222000011112222", "工商银行"}}));
  ASSERT_EQ(Bank().cbbBankID->count(), 1);
  EXPECT_EQ(Bank().cbbBankID->itemText(0).toStdString(), "0102 工商银行");
  // The two amounts are compared as text, so "100" and "100.0" do not match although the numbers
  // are equal. Type 0 is bank to futures, 1 is futures to bank and 2 is the balance query.
  const struct {
    const char* what;
    int type;
    const char *amount, *confirm;
    const char* box;  // nullptr: sent
  } cases[] = {
      {"100 confirmed as 100.0", 0, "100", "100.0", "两次金额输入不一致！"},
      {"no amount", 0, "", "", "请输入转帐金额！"},
      {"no confirmation", 1, "100", "", "请输入确认金额！"},
      {"bank to futures", 0, "100", "100", nullptr},
      {"futures to bank", 1, "250.5", "250.5", nullptr},
      {"bank balance, amounts disabled and empty", 2, "", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    Bank().cbbBankBusiFlag->setCurrentIndex(c.type);
    Bank().cbbBankBusiFlagChange();
    // The balance query has its amount inputs disabled, and its request is expected to carry no
    // fund password.
    if (c.type != 2) {
      for (char ch : std::string("fund88")) Bank().FFundPassEdit->AppendChar(ch);
      Bank().edtZzBalance->setText(c.amount);
      Bank().edtZzConfirmBalance->setText(c.confirm);
    }
    for (char ch : std::string("bankpw")) Bank().FBankPassEdit->AppendChar(ch);
    // Counts both lists together, so a refused request that slipped into the wrong one would show
    // up too.
    const std::size_t before = link_->transfers.size() + link_->balances.size();
    Bank().btnBankReqClick();
    if (c.box) {
      EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
      EXPECT_EQ(link_->transfers.size() + link_->balances.size(), before);
      // A refused request keeps what was typed.
      EXPECT_EQ(Bank().FBankPassEdit->Value(), "bankpw");
      // AppendChar adds to what is there, so without clearing the next case would send
      // "fund88fund88".
      Bank().FFundPassEdit->ClearValue();
      Bank().FBankPassEdit->ClearValue();
      continue;
    }
    EXPECT_TRUE(boxes.shown().empty());
    // Balance queries are recorded apart from transfers, so the request is taken from the list
    // that fits the type.
    const vip::TBankReqParam& sent = c.type == 2 ? link_->balances.back() : link_->transfers.back();
    EXPECT_EQ(sent.bank_no, "0102");
    // The panel's index is not the code sent: 0, 1 and 2 become "1", "2" and "4".
    EXPECT_EQ(sent.transfer_direction, c.type == 0 ? "1" : c.type == 1 ? "2" : "4");
    EXPECT_EQ(sent.occur_balance, c.confirm);
    EXPECT_EQ(sent.fund_password, c.type == 2 ? "" : "fund88");
    EXPECT_EQ(sent.bank_password, "bankpw");
    // The session's password goes along with the two typed ones.
    EXPECT_EQ(HeldPassword(sent.password), kPassword);
    // A request on its way takes amounts and passwords off the panel.
    EXPECT_TRUE(Bank().edtZzBalance->text().isEmpty());
    EXPECT_TRUE(Bank().FFundPassEdit->Value().empty());
    EXPECT_TRUE(Bank().FBankPassEdit->Value().empty());
  }
  // Of the six cases three are sent: two transfers and one balance query.
  EXPECT_EQ(link_->transfers.size(), 2u);
  EXPECT_EQ(link_->balances.size(), 1u);
  // The answers report and ask for the day's transfer requests again; a
  // transfer done asks for the fund figures too (the money moved), a refused
  // one for nothing.
  const int before = link_->transferRequestQueries;
  // The main window records its calls by name; "refresh" is the request for the fund figures.
  const auto refreshes = [&] { return std::count(main.calls.begin(), main.calls.end(), "refresh"); };
  Answer(FN_REQUEST_TRANSFER, -1, ErrorRow("资金密码错误"));
  EXPECT_EQ(main.LastStatus(), "『转帐操作』失败：资金密码错误");
  EXPECT_EQ(refreshes(), 0);
  Answer(FN_REQUEST_TRANSFER, 0, Table({{"serial_no"}}, {{"1"}}));
  EXPECT_EQ(main.LastStatus(), "『转帐操作』返回成功！");
  EXPECT_EQ(refreshes(), 1);
  Answer(FN_QUERY_BANK_BALANCE, -1, ErrorRow("银行密码错误"));
  EXPECT_EQ(main.LastStatus(), "『查银行余额』失败：银行密码错误");
  // Three answers have arrived by now, but just the transfer that was done asks for the list
  // again.
  EXPECT_EQ(link_->transferRequestQueries, before + 1);
}

TEST_F(VipAccountTest, ACertificateAccountSendsNoTransferWhenTheCheckFails) {
  Answer(FN_QUERY_TRANSFER_ACCOUNTS, 0,
         Table({{"bank_no"}, {"bank_account"}, {"bank_name"}}, {{"0102", "6222", "工商银行"}}));
  // From here on a bank request has to pass the certificate check first.
  main.op.CertRequired = 1;
  // No certificate library where the check looks.
  pages->certlinkFolder = dir_;
  // The balance query needs no amounts, so the amount checks cannot be what stops this request.
  Bank().cbbBankBusiFlag->setCurrentIndex(2);
  Bank().cbbBankBusiFlagChange();
  Bank().btnBankReqClick();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"数字证书验证错误！银期转帐操作不能继续进行！"});
  EXPECT_EQ(boxes.last().caption, "系统提示");
  EXPECT_TRUE(link_->balances.empty());
}

// The check panel lies over the transfer inputs until the server accepts the fund password. An
// empty password is refused on the spot, a wrong one leaves the panel up, and the right one hides
// it and refreshes the page.
TEST_F(VipAccountTest, FundPasswordCheckOpensTheTransferInputs) {
  Bank().ShowFundPassCheck(true);
  Bank().btnCheckFundPassClick();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"请输入资金密码！"});
  EXPECT_TRUE(link_->fundChecks.empty());

  for (char ch : std::string("wrong1")) Bank().FCheckFundPassEdit->AppendChar(ch);
  // The answer is set before the click because it arrives while the click is still being handled;
  // the status can be checked straight afterwards.
  link_->answerNow = [this] { Answer(FN_CHECK_FUND_PASSWORD, -1, ErrorRow("资金密码错误")); };
  Bank().btnCheckFundPassClick();
  EXPECT_EQ(main.LastStatus(), "『资金密码校验』失败：资金密码错误");
  EXPECT_TRUE(Bank().FundPassCheckShown());

  bool refreshed = false;
  // Records that the page is asked to load its data again once the check has passed.
  pages->Hooks().refreshActivePage = [&] { refreshed = true; };
  // Typed without clearing the input first. The second request below holds just "888888", so the
  // refused attempt must have emptied it.
  for (char ch : std::string("888888")) Bank().FCheckFundPassEdit->AppendChar(ch);
  link_->answerNow = [this] { Answer(FN_CHECK_FUND_PASSWORD, 0, Table({{"error_no"}}, {{"0"}})); };
  Bank().btnCheckFundPassClick();
  ASSERT_EQ(link_->fundChecks.size(), 2u);
  EXPECT_EQ(platform::readFixed(link_->fundChecks[1].fund_password), "888888");
  EXPECT_EQ(platform::trimBlanks(platform::readFixed(link_->fundChecks[1].fund_account)), kAccount);
  EXPECT_FALSE(Bank().FundPassCheckShown());
  EXPECT_TRUE(refreshed);
  // The accepted password does not stay in the input either.
  EXPECT_TRUE(Bank().FCheckFundPassEdit->Value().empty());
}

// The check panel asked for before the page was laid out covers the inputs
// once the page shows.
TEST_F(VipAccountTest, FundPasswordCheckCoversTheInputsOnceThePageIsLaidOut) {
  fxtest::ExpectCheckPanelCoversTheInputs(Bank());
}

// The session's password goes along with later requests, so it may change just when the server has
// confirmed a new trade password. A refusal, a missing answer or a change of the fund password
// (kind 1) must leave it as it was. A missing answer also gets a text of its own, as the outcome
// is then unknown.
TEST_F(VipAccountTest, OnlyAnAnsweredTradePasswordChangeReplacesTheSessionPassword) {
  const struct {
    const char* what;
    int kind;
    int answer;  // 0 success, -1 refused, 1 none
    std::string password;
    std::vector<std::string> boxes;
  } cases[] = {
      {"trade, answered", 0, 0, "New#2024", {"密码修改成功！请牢记新密码！"}},
      {"trade, refused", 0, -1, std::string(kPassword), {"密码修改失败！原密码错误"}},
      {"trade, no answer", 0, 1, std::string(kPassword), {std::string(kChangePassNoAnswerText)}},
      {"fund, answered", 1, 0, std::string(kPassword), {"密码修改成功！请牢记新密码！"}},
      {"fund, refused", 1, -1, std::string(kPassword), {"密码修改失败！原密码错误"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An answered trade change leaves the new password in the session, so each case starts from a
    // new one.
    main.session = Session();
    boxes.clear();
    // The case without an answer sets no hook, so it depends on the one from the case before being
    // used up.
    if (c.answer == 0)
      link_->answerNow = [this] { Answer(FN_CHANGE_PASSWORD, 0, Table({{"error_no"}}, {{"0"}})); };
    else if (c.answer < 0)
      link_->answerNow = [this] { Answer(FN_CHANGE_PASSWORD, -1, ErrorRow("原密码错误")); };
    pages->ChangePassword(c.kind, std::string(kPassword), "New#2024");
    EXPECT_EQ(HeldPassword(main.session.Password), c.password);
    EXPECT_EQ(Boxes(), c.boxes);
    // The two kinds are sent as different requests and recorded in separate lists.
    const auto& sent = c.kind == 0 ? link_->tradePasswords.back() : link_->fundPasswords.back();
    // Both passwords are sent, the old one so that the server can check it.
    EXPECT_EQ(HeldPassword(sent.password), kPassword);
    EXPECT_EQ(HeldPassword(sent.new_password), "New#2024");
  }
}

// The booking window fills in just the form, and the pages add the account, branch and password
// before sending. The results take the other way, from the dispatcher to the open window as posted
// messages.
TEST_F(VipAccountTest, BookingsCarryTheSessionsHeadAndTheirResultsReachTheWindow) {
  platform::ui::ScriptedModalRunner modals;
  platform::ui::ScopedModalRunner scopedModals{modals};
  // The runner calls this function in place of the dialog's own modal loop, so the whole exchange
  // happens while the window counts as open.
  modals.answerWith([this](QDialog& d) {
    // A cast to a reference throws if another dialog is opened, so the test cannot go on with the
    // wrong window.
    auto& window = dynamic_cast<fxdesk::TfrmPreService&>(d);
    // The list shows every column whole as the window opens.
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(fxtest::ColumnsShowWhole(*window.AdvGridPreService));
    // Both bank lists are asked for while none is cached.
    window.loadBanks(0);
    window.loadBanks(1);
    // Index 0 asks for the transfer accounts and index 1 for the futures banks, one request each.
    EXPECT_EQ(link_->transferAccountQueries, 1);
    EXPECT_EQ(link_->futuresBankQueries, 1);
    // The form leaves account, branch and trade password empty; the checks after the dialog expect
    // them filled.
    fxdesk::TPreServiceRecord form{};
    platform::writeFixed(form.bank_no, "0102");
    platform::writeFixed(form.occur_balance, "5000");
    platform::writeFixed(form.fund_password, "fund88");
    form.serial_no = 17;
    // The three calls end up in three lists of the link: bookings, withdrawals and cancels.
    window.bookPreService(form);
    window.executePreService(form);
    window.cancelPreService(form);
    Answer(FN_REGISTER_APPOINTMENT, 0, Table({{"serial_no"}}, {{"17"}}));
    Answer(FN_CANCEL_APPOINTMENT, -1, ErrorRow("已执行"));
    EXPECT_EQ(main.LastStatus(), "『预约作废』失败：已执行");
    std::vector<platform::LParam> results;
    // Just the messages posted to this window's handle count; the main window records others as
    // well.
    for (const auto& p : main.PostedOf(fxdesk::WM_PRESERVICE_RESULT, window.handle()))
      results.push_back(p.lParam);
    // The registration that succeeded posts 1 and the cancellation that was refused posts 6, in
    // the order of the answers.
    EXPECT_EQ(results, (std::vector<platform::LParam>{1, 6}));
    return static_cast<int>(QDialog::Rejected);
  });
  pages->mniNPreServiceClick(nullptr);
  ASSERT_EQ(link_->bookings.size(), 1u);
  // at(0) throws if no withdrawal or cancellation was recorded; the bookings were checked in the
  // line above.
  for (const vip::TPreServiceRecord* r :
       {&link_->bookings[0], &link_->withdrawals.at(0), &link_->cancels.at(0)}) {
    EXPECT_EQ(platform::trimBlanks(platform::readFixed(r->fund_account)), kAccount);
    EXPECT_EQ(HeldPassword(r->password), kPassword);
    EXPECT_EQ(platform::readFixed(r->branch_no), "8");
    EXPECT_EQ(platform::readFixed(r->bank_no), "0102");
    EXPECT_EQ(platform::readFixed(r->fund_password), "fund88");
    EXPECT_EQ(+r->serial_no, 17);
  }
  // The pointer is cleared once the window has closed, so later answers do not reach a window that
  // is gone.
  EXPECT_EQ(pages->PreServiceWindow(), nullptr);
}

// Follows one history window through its life: the checks on the dates, the limit of one query a
// second, the first page, the next page with Down, the export, and an answer that arrives after
// closing. The current date is InitDate, 2026-12-14, and not the computer's.
TEST_F(VipAccountTest, HistoryChecksItsSpanAndRatePagesWithDownAndExports) {
  main.op.InitDate = "20261214";
  std::uint32_t now = 50000;
  std::vector<std::string> filled;
  pages->Hooks().fillGrid = [&](platform::ui::StringGrid& grid, TBizUnpacker& u, std::int32_t function) {
    // Notes the grid and the function number of each filling, which is compared after the dialog
    // has closed.
    filled.push_back(grid.objectName().toStdString() + " " + std::to_string(function));
    // As the grid filler does: rows, and the next page's position in the hint.
    const int from = fxdesk::GridTag(grid) != 0 ? grid.rowCount() : 1;
    // Row 0 is the header, so a first page starts at 1. With a tag set, the rows go below the
    // existing ones: two rows give a count of 3, and one more gives 4.
    grid.setRowCount(from + u.GetRowCount());
    fxdesk::SetGridHint(grid, "P" + std::to_string(from + u.GetRowCount() - 1));
    // Clears the request to append, so an answer fills from the top again unless the next Down
    // sets the tag.
    fxdesk::SetGridTag(grid, 0);
    return true;
  };
  bool pageAllowed = true;
  // Lets the test refuse and then allow the next page without waiting.
  pages->Hooks().checkQueryFrequency = [&] { return pageAllowed; };
  pages->Hooks().exportGrid = [](platform::ui::StringGrid&, const fxdesk::TfrmQueryHisdata::SaveDialog&,
                                 std::string&) { return 1; };
  platform::ui::ScriptedModalRunner modals;
  platform::ui::ScopedModalRunner scopedModals{modals};
  modals.answerWith([&](QDialog& d) {
    auto& window = dynamic_cast<fxdesk::TfrmQueryHisdata&>(d);
    window.show();
    // The window's clock is the variable now, so the one-second limit is under the test's control.
    window.ticks = [&] { return now; };
    EXPECT_EQ(window.dtpQryEntrustStart->date(), QDate(2026, 12, 13));  // the day before
    // A span of 7 days passes and one of 8 does not. Neither date may be the current day or later,
    // since history ends the day before.
    const struct {
      QDate start, end;
      const char* box;  // "" sent
    } spans[] = {
        {{2026, 12, 6}, {2026, 12, 13}, ""},  // 7 days
        {{2026, 12, 5}, {2026, 12, 13}, "查询跨度不能大于7天"},
        {{2026, 12, 13}, {2026, 12, 12}, "查询起始日期不能大于结束日期"},
        {{2026, 12, 10}, {2026, 12, 14}, "查询结束日期不能大于等于当前日期"},
        {{2026, 12, 14}, {2026, 12, 14}, "查询起始日期不能大于等于当前日期"},
    };
    for (const auto& span : spans) {
      SCOPED_TRACE(span.box);
      boxes.clear();
      // A full second passes before each press, so just the dates decide the result.
      now += 1000;
      const std::size_t before = link_->hisEntrusts.size();
      window.dtpQryEntrustStart->setDate(span.start);
      window.dtpQryEntrustEnd->setDate(span.end);
      QTest::mouseClick(window.btnQryHisEntrust, Qt::LeftButton);
      EXPECT_EQ(Boxes(), *span.box ? std::vector<std::string>{span.box} : std::vector<std::string>{});
      EXPECT_EQ(link_->hisEntrusts.size(), before + (*span.box ? 0 : 1));
    }
    // Within a second of the last query the window refuses.
    boxes.clear();
    // The loop's presses fall at 51000 to 55000 and this one at 55999. It is refused although the
    // last query was sent at 51000, so a press refused for its dates starts the second anew as
    // well.
    now += 999;
    window.dtpQryEntrustStart->setDate({2026, 12, 6});
    window.dtpQryEntrustEnd->setDate({2026, 12, 13});
    QTest::mouseClick(window.btnQryHisEntrust, Qt::LeftButton);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"请不要在短时间内频繁执行查历史操作，请稍候重试！"});
    EXPECT_EQ(link_->hisEntrusts.size(), 1u);
    const auto& first = link_->hisEntrusts[0];
    // A first page is asked for with this fixed position; later pages use the one kept in the
    // grid's hint.
    EXPECT_EQ(platform::readFixed(first.position_str), "99999999");
    EXPECT_EQ(+first.begin_date, 20261206);
    EXPECT_EQ(+first.end_date, 20261213);
    EXPECT_EQ(platform::readFixed(first.en_entrust_status), "0123456789CD");
    // The answer fills the grid; Down on its last row asks for the next page
    // and the answer is appended.
    Answer(FN_QUERY_HISTORY_ENTRUSTS, 0, Table({{"entrust_no"}}, {{"1"}, {"2"}}));
    platform::ui::StringGrid& grid = *window.AdvGridQueryHisEntrust;
    // The header and two rows.
    EXPECT_EQ(grid.rowCount(), 3);
    grid.setRow(2);
    // While the frequency check says no, Down on the last row must send nothing.
    pageAllowed = false;
    QTest::keyClick(grid.view(), Qt::Key_Down);
    EXPECT_EQ(link_->hisEntrusts.size(), 1u);
    pageAllowed = true;
    QTest::keyClick(grid.view(), Qt::Key_Down);
    EXPECT_EQ(link_->hisEntrusts.size(), 2u);
    // An if and not an ASSERT, because ASSERT returns without a value and this lambda has to
    // return an int.
    if (link_->hisEntrusts.size() == 2u) {
      // The position is the hint that the filler left after two rows.
      EXPECT_EQ(platform::readFixed(link_->hisEntrusts[1].position_str), "P2");
    }
    Answer(FN_QUERY_HISTORY_ENTRUSTS, 0, Table({{"entrust_no"}}, {{"3"}}));
    EXPECT_EQ(grid.rowCount(), 4);
    boxes.clear();
    window.mniNExportDataClick(grid);
    // The export hook returns 1, which the window reports as success.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"数据导出成功！"});
    Answer(FN_QUERY_HISTORY_BUSINESS, -1, ErrorRow("超出范围"));
    // The refused answer for the other history query reaches the status line and fills no grid, as
    // the list after the dialog shows.
    EXPECT_EQ(main.LastStatus(), "『查历史成交』失败：超出范围");
    return static_cast<int>(QDialog::Rejected);
  });
  pages->mniNQueryHisDataClick(nullptr);
  EXPECT_EQ(filled, (std::vector<std::string>{"AdvGridQueryHisEntrust 1505", "AdvGridQueryHisEntrust 1505"}));
  // Closed, its answers go nowhere.
  Answer(FN_QUERY_HISTORY_ENTRUSTS, 0, Table({{"entrust_no"}}, {{"4"}}));
  EXPECT_EQ(filled.size(), 2u);
}

// These windows are also opened outside the login, and closing them then must not move its steps.
// The last argument of ShowSysMsgWindow says whether a step is waiting. The third opening shows
// that this does not stick: of three closings one posts the message.
TEST_F(VipAccountTest, TheMessageWindowMovesTheStepsOnlyWhenAStepWaitsForIt) {
  pages->ShowSysMsgWindow(nullptr, 0, dir_ / "MyMsg.log");
  pages->SysMsgWindow()->close();
  EXPECT_TRUE(main.PostedOf(fxdesk::WM_NEXT_STEP).empty());
  pages->ShowSysMsgWindow(nullptr, 1, dir_ / "MyMsg.log", true);
  pages->SysMsgWindow()->close();
  pages->ShowSysMsgWindow(nullptr, 0, dir_ / "MyMsg.log");
  pages->SysMsgWindow()->close();
  EXPECT_EQ(main.PostedOf(fxdesk::WM_NEXT_STEP).size(), 1u);
  // The bill window of post-login step 102 likewise, and it confirms the bill.
  main.posted.clear();
  // There is no bill.prn yet, so the button confirms nothing and says so, but the step still moves
  // on.
  pages->ShowBillWindow(nullptr, dir_ / "bill.prn");
  QTest::mouseClick(pages->BillWindow()->btnConfirm, Qt::LeftButton);
  EXPECT_EQ(Boxes(), std::vector<std::string>{
                         "没有收到帐单，帐单未确认！\n进入主界面后请到结算单页面手工查询并确认帐单。"});
  EXPECT_EQ(main.PostedOf(fxdesk::WM_NEXT_STEP).size(), 1u);
  // With the file in place the same button sends the confirmation.
  fxdesk::testing::writeBytes(dir_ / "bill.prn", "bill\r\n");
  pages->ShowBillWindow(nullptr, dir_ / "bill.prn");
  QTest::mouseClick(pages->BillWindow()->btnConfirm, Qt::LeftButton);
  // One confirmation in all, so the earlier click without a bill sent none.
  EXPECT_EQ(link_->confirms.size(), 1u);
  EXPECT_EQ(main.PostedOf(fxdesk::WM_NEXT_STEP).size(), 2u);
}

// The PIN is kept in the main window's operator data, which outlives the log-out, so the pages
// have to empty it themselves.
TEST_F(VipAccountTest, LogOutWipesTheCertificatePin) {
  main.op.CertPin = "scrambled-pin";
  pages->LogOut();
  EXPECT_TRUE(main.op.CertPin.empty());
}

}  // namespace
}  // namespace viptest
