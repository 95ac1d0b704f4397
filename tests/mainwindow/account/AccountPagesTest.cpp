// The account pages in a plain window against recording fakes: the bill by
// parts, Save As, printing to PDF, confirmation, the centre's site, margins,
// the bank panel with the certificate check, passwords.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QUrl>
#include <cstring>

#include "mainwindow/account/uAccountPages.h"
#include "mainwindow/account/uBankPanel.h"
#include "mainwindow/account/uBillPage.h"
#include "mainwindow/account/uCfmmcSite.h"
#include "platform/core/FileIo.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/System.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "support/BankPanelLayout.h"
#include "tests/mainwindow/account/FakeAccountLink.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/threads/uSharedLists.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {
namespace {

using platform::ui::MsgIcon;

// Runs the account pages against a fake link that records each request and fake main-window
// services that record posted messages, helper calls and awaited answers. No server replies: a
// test plays that part by calling the page's own methods, such as appending a piece of the bill
// and then passing on its position. Account, password and token are put into the session before a
// test starts, and files go to a temporary user folder. Clocks, dialogs and the opener of
// addresses are hooks, so limits and daily rules can be tested without waiting.
class AccountPagesTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    SetSessionFundAccount(services_.Session(), "80001234");
    // The session holds the password and token scrambled, so tests unscramble what was sent or
    // stored before comparing.
    SetSessionPassword(services_.Session(), EncryptText("123456"));
    SetSessionToken(services_.Session(), EncryptText("TOKEN"));
    services_.Operator().StationPrefix = "127.0.0.1";
    services_.Operator().MacAddress = "00-11-22-33-44-55";
    auto link = std::make_unique<FakeAccountLink>();
    // The raw pointer is taken before the link is moved into the pages. They own it from then on,
    // so link_ is valid only while pages_ lives.
    link_ = link.get();
    pages_ = std::make_unique<TAccountPages>(services_, std::move(link));
    pages_->SetUserDir(dir_);
    // Reads the field at each call, so a test moves time on by adding to ticks_.
    Bill().ticks = [this] { return ticks_; };
  }
  TBillPage& Bill() { return pages_->BillPage(); }
  TBankPanel& Bank() { return pages_->BankPanel(); }

  // Declared before pages_, which is built on it, and so destroyed after it.
  testing::FakeMainWindowServices services_;
  FakeAccountLink* link_ = nullptr;
  std::unique_ptr<TAccountPages> pages_;
  platform::ui::ScriptedPresenter boxes_;
  platform::ui::ScopedMessageBoxPresenter scoped_{boxes_};
  std::uint32_t ticks_ = 100000;
};

TEST_F(AccountPagesTest, BillOfThreePartsIsShownSavedPrintedAndConfirmed) {
  Bill().SetBillDayDate("2026-12-11");
  // The click asks for frame 0. After each part, QueryBill gets that part's position and asks for
  // the next: "0" leads to frame 1 and "1" to frame 2. "e" marks the end and sends nothing, which
  // makes three requests.
  Bill().btnQueriBillReportClick();
  Bill().AppendBillText("客户结算单\r\n");
  Bill().QueryBill("0");
  Bill().AppendBillText("权益 1000.00\r\n");
  Bill().QueryBill("1");
  Bill().AppendBillText("可用 900.00\r\n");
  Bill().QueryBill("e");

  ASSERT_EQ(link_->bills.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
    EXPECT_EQ(+link_->bills[i].vc_frame, i);
    // The date picked as 2026-12-11 is sent as the number 20261211.
    EXPECT_EQ(+link_->bills[i].begin_date, 20261211);
    EXPECT_EQ(+link_->bills[i].month_bill, 0);
    EXPECT_STREQ(link_->bills[i].fund_account, "80001234");
    // The station is made of the prefix and the hardware address, joined by a semicolon.
    EXPECT_STREQ(link_->bills[i].op_station, "127.0.0.1;00-11-22-33-44-55");
  }
  // The file keeps the bill's line ends and is in GBK. The page shows the same text with plain
  // newlines and without the last one.
  EXPECT_EQ(testing::readBytes(dir_ / "bill.prn"),
            platform::utf8ToGbk("客户结算单\r\n权益 1000.00\r\n可用 900.00\r\n"));
  EXPECT_EQ(Bill().mmoBillReport->toPlainText().toStdString(), "客户结算单\n权益 1000.00\n可用 900.00");
  // Asked for from the page: no post-login step waits for it.
  for (const auto& post : services_.posted) EXPECT_NE(post.msg, WM_NEXT_STEP);
  EXPECT_TRUE(services_.postedTo.empty());

  std::filesystem::path suggested;
  // Stands in for the save dialog: it keeps the suggested name and returns the chosen path. The
  // saved copy must match bill.prn byte for byte.
  Bill().dlgSaveBill = [&](QWidget*, const std::filesystem::path& s) {
    suggested = s;
    return dir_ / "saved.txt";
  };
  Bill().btnSaveAsClick();
  EXPECT_EQ(suggested, "20261211日帐单.txt");
  EXPECT_EQ(testing::readBytes(dir_ / "saved.txt"), testing::readBytes(dir_ / "bill.prn"));

  Bill().btnPrintClick();
  // Printing hands the bill's file to the helper, so the printed text is that of the file and not
  // of the edit box.
  const std::vector<std::pair<std::string, std::string>> printed{
      {"Printer.dll", (dir_ / "bill.prn").string()}};
  EXPECT_EQ(services_.helperCalls, printed);

  Bill().btnConfirmBillClick();
  ASSERT_EQ(link_->confirms.size(), 1u);
  EXPECT_STREQ(link_->confirms[0].fund_account, "80001234");
  EXPECT_EQ(DecryptText(std::string(link_->confirms[0].token)), "TOKEN");
  EXPECT_EQ(boxes_.count(), 0u);
}

// The bill is a text table: a Chinese character takes the room of two
// figures, so that the amounts after captions of different lengths stay in
// line.
TEST_F(AccountPagesTest, TheBillKeepsItsAmountsInLineAfterChineseCaptions) {
  const QFontMetrics metrics(Bill().mmoBillReport->font());
  // Six Chinese characters against twelve narrow ones, then four against eight. The second pair
  // begins with blanks, as padded amounts do, so blanks must be as wide as figures.
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("持仓盯市盈亏")),
            metrics.horizontalAdvance(QStringLiteral("1234567890.0")));
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("可用资金")),
            metrics.horizontalAdvance(QStringLiteral("  900.00")));
}

// Only a bill the post-login steps wait for moves them on, with its last
// part or its failure, and says how it went on the wait window. Once the
// steps went on without it, what still comes of it is the page's: the bill
// shows on the page and no step moves.
TEST_F(AccountPagesTest, OnlyTheBillTheStepsWaitForMovesThem) {
  using Posted = testing::FakeMainWindowServices::PostedTo;
  struct Case {
    const char* name;
    bool forSteps;
    bool stepsWentOn;
    bool fails;
    int progress;  // the wait window's line: 1 got, -1 failed, 0 none
  };
  const Case cases[] = {
      {"the steps' bill comes", true, false, false, 1},
      {"the steps' bill fails", true, false, true, -1},
      {"the page's bill comes", false, false, false, 0},
      {"the page's bill fails", false, false, true, 0},
      {"comes after the steps went on", true, true, false, 0},
      {"fails after the steps went on", true, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services_.posted.clear();
    services_.postedTo.clear();
    // The two calls start the same query and differ in whether a step waits for it. "-1" starts a
    // bill from its first part.
    if (c.forSteps)
      Bill().QueryBillForStep();
    else
      Bill().QueryBill("-1");
    // The wait ends while the answer is still on its way. What arrives afterwards must fill the
    // page without moving a step a second time.
    if (c.stepsWentOn) Bill().EndStepWait();
    Bill().AppendBillText("客户结算单\r\n");
    if (c.fails) {
      Bill().BillQueryFailed("后台忙");
    } else {
      Bill().QueryBill("e");
      EXPECT_EQ(Bill().mmoBillReport->toPlainText().toStdString(), "客户结算单");
    }
    int nextSteps = 0;
    for (const auto& post : services_.posted) nextSteps += post.msg == WM_NEXT_STEP ? 1 : 0;
    // A failure moves the steps on just as a complete bill does; without that, the log-in would
    // stay stuck on a bill that never comes.
    EXPECT_EQ(nextSteps, c.progress != 0 ? 1 : 0);
    if (c.progress != 0)
      EXPECT_EQ(services_.postedTo,
                (std::vector<Posted>{{services_.waitWindow, WM_STEP_PROGRESS, c.progress, 1521}}));
    else
      EXPECT_TRUE(services_.postedTo.empty());
    // The wait is over in each case, so a later bill asked for from the page cannot move the
    // steps.
    EXPECT_FALSE(Bill().StepWaiting());
  }
}

TEST_F(AccountPagesTest, FailedBillLeavesNoStaleBill) {
  // A bill from an earlier query lies in the folder. After a failure it must be gone, or it could
  // be saved or printed as if it were the one asked for.
  testing::writeBytes(dir_ / "bill.prn", "old bill");
  Bill().QueryBill("-1");
  Bill().AppendBillText("part\r\n");
  Bill().QueryBill("0");
  // The failure comes between two parts, so both the text collected so far and the old file have
  // to go.
  Bill().BillQueryFailed("后台忙");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "bill.prn"));
  EXPECT_TRUE(Bill().mmoBillReport->toPlainText().isEmpty());
  EXPECT_EQ(Bill().mmoBillReport->placeholderText().toStdString(), "帐单查询失败：后台忙");
  // The next query starts clean.
  Bill().QueryBill("-1");
  // If the collected text had survived the failure, the file would begin with "part".
  Bill().AppendBillText("new\r\n");
  Bill().QueryBill("e");
  EXPECT_EQ(testing::readBytes(dir_ / "bill.prn"), "new\r\n");
}

TEST_F(AccountPagesTest, QueryButtonIsThrottledAndEmptyBillRefusesSaveAndConfirm) {
  Bill().btnQueriBillReportClick();
  // Traced: sent at 100000, refused at 103000, sent at 105000. The last click comes only 2000
  // after the refused one, a shorter gap than the 3000 just refused, so the time runs from the
  // last query sent.
  ticks_ += 3000;
  Bill().btnQueriBillReportClick();
  EXPECT_EQ(link_->bills.size(), 1u);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text, "您的查询频率太快了，请减慢按键速度！");
  ticks_ += 2000;
  Bill().btnQueriBillReportClick();
  EXPECT_EQ(link_->bills.size(), 2u);

  boxes_.clear();
  // Both buttons act on the bill's text. Two queries were sent but no part has arrived, so there
  // is nothing to save or to confirm.
  Bill().btnSaveAsClick();
  Bill().btnConfirmBillClick();
  ASSERT_EQ(boxes_.count(), 2u);
  EXPECT_EQ(boxes_.shown()[0].text, "当前无帐单内容！");
  EXPECT_EQ(boxes_.shown()[1].text, "当前无帐单可确认！");
  EXPECT_TRUE(link_->confirms.empty());

  Bill().cbbBillType->setCurrentIndex(1);
  EXPECT_EQ(Bill().dtpBillDayDate->displayFormat(), "yyyy-MM");
}

TEST_F(AccountPagesTest, MarginCentreSiteOncePerDayWithEscapedLogIn) {
  std::vector<std::string> opened;
  TCfmmcSite& site = pages_->CfmmcSite();
  // Records the address instead of starting a browser; returning true reports that it was opened.
  site.openAddress = [&](const std::string& a) {
    opened.push_back(a);
    return true;
  };
  std::time_t now = 1800000000;
  site.now = [&] { return now; };
  site.cfmmcSite = "https://centre";
  site.OpenCfmmcBillSite(0);  // auto log-in off
  EXPECT_TRUE(opened.empty());

  services_.Operator().CfmmcAutoLogin = 1;
  // The argument tells the callers apart: 0 is the step after log-in, held to once a day, and 1 is
  // the button. Opening the base address counts as the day's visit, so the next call with 0 opens
  // nothing.
  site.OpenCfmmcBillSite(0);  // no key yet: asks for it, opens the base
  EXPECT_EQ(link_->cfmmcKeys, 1);
  EXPECT_EQ(services_.waitingAnswers.back(), 1532);
  EXPECT_EQ(opened, std::vector<std::string>{"https://centre"});

  services_.Operator().CfmmcCompanyId = "0001";
  services_.Operator().CfmmcKeyId = "7";
  services_.Operator().CfmmcPassword = EncryptText("p&w=1");
  site.OpenCfmmcBillSite(0);  // the same day
  EXPECT_EQ(opened.size(), 1u);
  site.OpenCfmmcBillSite(1);  // the button always opens
  // The log-in address goes into a page of the user folder that only the
  // user may read; the opener gets the page, not the password.
  ASSERT_TRUE(opened.back().starts_with("file://")) << opened.back();
  // Looks for the encoded form of the password, since that is how it would stand in an address.
  EXPECT_EQ(opened.back().find("p%26w"), std::string::npos);
  const std::filesystem::path page = QUrl(QString::fromStdString(opened.back())).toLocalFile().toStdString();
  EXPECT_EQ(page.parent_path(), dir_);
  // Exactly read and write for the owner: any further permission bit fails the comparison.
  EXPECT_EQ(std::filesystem::status(page).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::string html;
  ASSERT_EQ(platform::readFileBytes(page, html), platform::FileReadStatus::Ok);
  // Two escapes lie on top of each other. The password p&w=1 becomes p%26w%3D1 for the address, so
  // its signs cannot end the parameter, and the separators between parameters become &amp; because
  // the address stands in an HTML attribute.
  EXPECT_NE(html.find("url=https://centre/loginByKey.do?companyID=0001&amp;userid=80001234&amp;keyid=7&amp;"
                      "passwd=p%26w%3D1\""),
            std::string::npos)
      << html;
  // A full day later the step may open the site again. The key is configured by now, so it is not
  // asked for a second time.
  now += 24 * 3600;
  site.OpenCfmmcBillSite(0);
  EXPECT_EQ(opened.size(), 3u);
  EXPECT_EQ(link_->cfmmcKeys, 1);
  // A new page replaces the last one.
  EXPECT_FALSE(std::filesystem::exists(page));
}

// A run that ended before its minute was over (killed, crashed) left its
// log-in page, with the centre's password in its address, in the user
// folder: the next log-in's step removes it, and nothing else.
TEST_F(AccountPagesTest, ALogInPageAnEarlierRunLeftGoesAtTheNextLogIn) {
  using namespace std::chrono_literals;
  namespace fs = std::filesystem;
  TCfmmcSite& site = pages_->CfmmcSite();
  site.openAddress = [](const std::string&) { return true; };
  // Sets the file's time back after writing, since age and name together decide what is removed.
  const auto written = [&](const char* name, fs::file_time_type when) {
    testing::writeBytes(dir_ / name, "<html>passwd=secret</html>");
    fs::last_write_time(dir_ / name, when);
  };
  const fs::file_time_type now = fs::file_time_type::clock::now();
  // This is the one to go: it has a page's name and is two hours old. The next has such a name but
  // is five seconds old, and removing it could take the page from a client whose browser has yet
  // to read it.
  written("cfmmc-Ab12Cd.html", now - 2h);      // an earlier run's page
  written("cfmmc-Zz99Yy.html", now - 5s);      // another client's, still being read
  written("cfmmc-Ab12Cd.html.bak", now - 2h);  // not a page of ours
  written("cfmmc-AB.html", now - 2h);
  written("centre.html", now - 2h);
  // A folder with a fitting ending and age must stay as well, so the name and the time are not
  // enough by themselves.
  fs::create_directory(dir_ / "cfmmc-Folder.html");
  fs::last_write_time(dir_ / "cfmmc-Folder.html", now - 2h);

  // The cleaning runs although automatic log-in is off and no site is opened, so turning the
  // option off does not leave an old password lying there.
  site.OpenCfmmcBillSite(0);  // the post-login step (the site itself is not configured)

  EXPECT_FALSE(fs::exists(dir_ / "cfmmc-Ab12Cd.html"));
  for (const char* kept :
       {"cfmmc-Zz99Yy.html", "cfmmc-Ab12Cd.html.bak", "cfmmc-AB.html", "centre.html", "cfmmc-Folder.html"})
    EXPECT_TRUE(fs::exists(dir_ / kept)) << kept;
}

TEST_F(AccountPagesTest, TheCentrePasswordIsOnNoCommandLine) {
  // A stand-in for the desktop's opener that keeps its command line and the
  // page it was given to open.
  const std::filesystem::path opener = dir_ / "opener.sh";
  // The script writes each result under a .part name and renames it when complete, so the waiting
  // test never reads half a file. The arguments are separated by zero bytes in /proc, which tr
  // turns into lines. The page is copied because the test wants its content as the opener saw it.
  testing::writeBytes(
      opener,
      "#!/bin/sh\n"
      "tr '\\000' '\\n' < /proc/$$/cmdline > \"$0.args.part\" && mv \"$0.args.part\" \"$0.args\"\n"
      "cat \"${1#file://}\" > \"$0.page.part\"; mv \"$0.page.part\" \"$0.page\"\n");
  // The script needs the execute bit to be started as a program.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  TCfmmcSite& site = pages_->CfmmcSite();
  site.openAddress = [&](const std::string& a) { return platform::shellOpen(a, opener.string()); };
  site.cfmmcSite = "https://centre";
  services_.Operator().CfmmcCompanyId = "0001";
  services_.Operator().CfmmcKeyId = "7";
  services_.Operator().CfmmcPassword = EncryptText("Secret-77");
  site.OpenCfmmcBillSite(1);

  const std::filesystem::path args = dir_ / "opener.sh.args", page = dir_ / "opener.sh.page";
  // The opener is a process of its own, so the test waits for both files and does not expect them
  // when the call returns.
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return std::filesystem::exists(args) && std::filesystem::exists(page); }));
  std::string commandLine, html;
  ASSERT_EQ(platform::readFileBytes(args, commandLine), platform::FileReadStatus::Ok);
  ASSERT_EQ(platform::readFileBytes(page, html), platform::FileReadStatus::Ok);
  EXPECT_NE(commandLine.find("file://"), std::string::npos) << commandLine;
  // Other users of the machine can usually read a process's arguments, so the password must not be
  // among them. The page must contain it all the same, or the log-in would not work.
  EXPECT_EQ(commandLine.find("Secret-77"), std::string::npos) << commandLine;
  EXPECT_NE(html.find("passwd=Secret-77"), std::string::npos) << html;
}

TEST_F(AccountPagesTest, MarginPagesEndInTheFile) {
  std::filesystem::path written;
  pages_->onBailFileWritten = [&](const std::filesystem::path& f) { written = f; };
  // An empty position starts the query. The "e" further down ends it, and only then is the file
  // written from the contract list.
  pages_->QueryBailInfo("");
  ASSERT_EQ(link_->margins.size(), 1u);
  EXPECT_STREQ(link_->margins[0].position_str, "");
  TContractInfo c{};
  platform::writeFixed(c.futu_exch_type, "F1");
  platform::writeFixed(c.contract_code, "SR701");
  platform::writeFixed(c.contract_name, "白糖");
  c.amount_per_hand = 10;
  c.futu_price_step = 1;
  c.hold_unit = 1;
  c.limited_amount = 1000;
  // A ratio of 0.06 is written as 6.000000% and a price step of 1 as 1.000. The number of decimals
  // is part of the format that the margin window reads.
  c.open_bail_ratio = 0.06;
  services_.Lists().FContractList.emplace("SR701", std::make_unique<TContractInfo>(c));
  pages_->QueryBailInfo("e");
  EXPECT_EQ(written, dir_ / "BailInfo.csv");
  EXPECT_EQ(testing::readBytes(written), platform::utf8ToGbk("F1,SR701,白糖,10,1.000,1,1000,6.000000%\r\n"));
  // Writing the file also moves the post-login steps on.
  EXPECT_EQ(services_.posted.back().msg, WM_NEXT_STEP);
}

TEST_F(AccountPagesTest, TransferChecksTheCertificateFirst) {
  // An empty answer still brings one line with nothing between its bars. It must not become an
  // entry, so the list has one bank after both calls.
  Bank().AddTransferAccount("||");  // the blank row of an empty answer
  Bank().AddTransferAccount("0102|6222000011112222|工商银行|");
  ASSERT_EQ(Bank().cbbBankID->count(), 1);
  EXPECT_EQ(Bank().cbbBankID->itemText(0).toStdString(), "0102 工商银行");
  EXPECT_EQ(Bank().cbbBankBusiFlag->currentIndex(), 0);

  services_.Operator().CertRequired = 1;
  int checks = 0;
  bool certificateGood = false;
  // Replaces the certificate check and counts its calls; the result can be switched between two
  // clicks.
  Bank().checkCertificate = [&] {
    ++checks;
    return certificateGood;
  };
  Bank().edtZzBalance->setText("100");
  Bank().edtZzConfirmBalance->setText("100");
  Bank().FFundPassEdit->setText("1234");
  Bank().btnBankReqClick();
  EXPECT_EQ(checks, 1);
  // The refusal comes before anything is sent, and the amount stays in its box, so the second
  // click works without typing it again.
  EXPECT_TRUE(link_->transfers.empty());
  EXPECT_EQ(boxes_.last().text, "数字证书验证错误！银期转帐操作不能继续进行！");
  EXPECT_EQ(Bank().edtZzBalance->text().toStdString(), "100");

  certificateGood = true;
  Bank().btnBankReqClick();
  ASSERT_EQ(link_->transfers.size(), 1u);
  const TBankReqParam& p = link_->transfers[0];
  EXPECT_EQ(p.bank_no, "0102");
  EXPECT_EQ(p.transfer_direction, "1");
  EXPECT_EQ(p.occur_balance, "100");
  EXPECT_EQ(p.function_id, 1011);
  EXPECT_STREQ(p.fund_account, "80001234");
  // Once the transfer is sent, the amount and password are emptied, so another click cannot repeat
  // it.
  EXPECT_TRUE(Bank().edtZzBalance->text().isEmpty());
  EXPECT_TRUE(Bank().FFundPassEdit->text().isEmpty());
  EXPECT_EQ(services_.waitingAnswers.back(), 1011);

  // The third entry asks for a balance and moves no money: the amount is disabled, and the request
  // goes to the link's balances with direction "4" in place of "1".
  Bank().cbbBankBusiFlag->setCurrentIndex(2);
  Bank().cbbBankBusiFlagChange();
  EXPECT_FALSE(Bank().edtZzBalance->isEnabled());
  Bank().btnBankReqClick();
  ASSERT_EQ(link_->balances.size(), 1u);
  EXPECT_EQ(link_->balances[0].transfer_direction, "4");
}

TEST_F(AccountPagesTest, TradePasswordChangeReachesTheSessionOnlyOnSuccess) {
  // The first argument chooses the password: 0 for trading, 1 for the fund. The old one is sent
  // scrambled.
  pages_->SendChangePassword(0, "123456", "654321");
  ASSERT_EQ(link_->tradePasswords.size(), 1u);
  EXPECT_EQ(DecryptText(std::string(link_->tradePasswords[0].password)), "123456");
  EXPECT_STREQ(link_->tradePasswords[0].new_password, "654321");
  pages_->ShowChangePassResult(0, "旧密码错误");
  // After a refusal the session must keep the old password, since the server still expects that
  // one in later requests.
  EXPECT_EQ(DecryptText(SessionPassword(services_.Session())), "123456");
  EXPECT_EQ(boxes_.last().text, "密码修改失败！旧密码错误");

  // Sent again because the change just refused is settled; only the answer to this one puts the
  // new password into the session.
  pages_->SendChangePassword(0, "123456", "654321");
  pages_->ShowChangePassResult(1, "");
  EXPECT_EQ(DecryptText(SessionPassword(services_.Session())), "654321");
  EXPECT_EQ(boxes_.last().text, "密码修改成功！请牢记新密码！");

  pages_->SendChangePassword(1, "111111", "222222");
  // Success alone must not touch the session: this answer belongs to the fund password, so the
  // trading password stays 654321.
  pages_->ShowChangePassResult(1, "");
  EXPECT_EQ(link_->fundPasswords.size(), 1u);
  EXPECT_EQ(DecryptText(SessionPassword(services_.Session())), "654321");
}

TEST_F(AccountPagesTest, BookingAndHistoryRequestsCarryTheirHeads) {
  services_.Operator().BranchNo = "12345678";
  TPreServiceRecord r{};
  platform::writeFixed(r.draw_type, "3");
  pages_->BookPreService(r);
  ASSERT_EQ(link_->bookings.size(), 1u);
  EXPECT_STREQ(link_->bookings[0].fund_account, "80001234");
  // The branch number has eight characters and the field takes seven, so the last is cut off. The
  // text is read by its length and does not depend on a terminating zero.
  EXPECT_EQ(std::string(link_->bookings[0].branch_no, 7), "1234567");
  EXPECT_STREQ(link_->bookings[0].draw_type, "3");

  pages_->QueryHisEntrust(20261201, 20261208, "99999999");
  ASSERT_EQ(link_->hisEntrusts.size(), 1u);
  // Orders are asked for with a list of status letters; the query for fills, which uses the same
  // field, leaves it empty.
  EXPECT_STREQ(link_->hisEntrusts[0].en_entrust_status, "0123456789CDGWYZ");
  EXPECT_STREQ(link_->hisEntrusts[0].position_str, "99999999");
  EXPECT_EQ(+link_->hisEntrusts[0].begin_date, 20261201);
  EXPECT_EQ(+link_->hisEntrusts[0].end_date, 20261208);
  pages_->QueryHisBusin(20261201, 20261208, "99999999");
  EXPECT_STREQ(link_->hisBusiness[0].en_entrust_status, "");

  // Both kinds of bank lines: asked for while none are cached, then served
  // from the cache.
  struct Kind {
    std::function<std::vector<std::string>()> load;
    std::function<void(const std::string&)> add;
    // A reference, so the comparison sees the count as it stands after the loads and not as it was
    // when the table was built.
    const int& queries;
  };
  for (const Kind& k :
       {Kind{[&] { return pages_->LoadFuturesBankAccounts(); },
             [&](const std::string& l) { pages_->AddFuturesBankAccount(l); }, link_->futuresBankQueries},
        Kind{[&] { return pages_->LoadTransferAccounts(); },
             [&](const std::string& l) { Bank().AddTransferAccount(l); }, link_->transferAccountQueries}}) {
    // The first load finds nothing and sends the query, returning an empty list at once. After a
    // line has arrived the second load returns it, and the count stays at 1.
    EXPECT_TRUE(k.load().empty());
    k.add("0102|6222|银行|");
    EXPECT_EQ(k.load(), std::vector<std::string>{"0102|6222|银行|"});
    EXPECT_EQ(k.queries, 1);
  }
}

// The check panel asked for before the page was laid out covers the inputs
// once the page shows.
TEST_F(AccountPagesTest, FundPasswordCheckCoversTheInputsOnceThePageIsLaidOut) {
  fxtest::ExpectCheckPanelCoversTheInputs(Bank());
}

}  // namespace
}  // namespace fxdesk
