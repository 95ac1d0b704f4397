// The PIN dialog and the transfer check against the real certificate
// library; the booking, history and margin windows against recording hooks.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "certlink/uICertlink.h"
#include "dialogs/info/uDoneForCA.h"
#include "dialogs/info/ufrmCA.h"
#include "dialogs/info/ufrmQueryBail.h"
#include "dialogs/info/ufrmQueryHisdata.h"
#include "dialogs/orders/ufrmPreService.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "tests/support/GridShowsWhole.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"
#include "tests/support/UsbKeyFiles.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {
namespace {

namespace fs = std::filesystem;
using platform::ui::MsgResult;

constexpr long kDay = 24 * 3600;

// Each test has its own program folder with both libraries and an account folder named after the
// fund account. A key or a remembered certificate type from one test therefore cannot reach
// another.
class CertificateDialogTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    // The base goes first because the paths below are built on its dir_.
    TempDirTest::SetUp();
    program_ = dir_ / "program";
    fs::create_directories(program_);
    fs::create_directories(dir_ / "80001234");
    for (const char* f : {kCertlinkFileName, kSafeEngineFileName})
      fs::copy_file(fs::path(FXTEST_MODULE_DIR) / f, program_ / f);
    keys_ = std::make_unique<fxtest::UsbKeyFiles>(dir_);
  }
  // Makes a key with PIN 1234 and points the engine's settings in program_ at it. Calling it again
  // swaps the key under objects that already exist, which the transfer check below relies on.
  void UseKey(long validSeconds, long serial = 2) {
    keys_->WriteEngineIni(program_, keys_->MakeKey("key", "张三", validSeconds, "1234", serial));
  }
  std::unique_ptr<TfrmCA> Form() {
    auto form = std::make_unique<TfrmCA>(nullptr, program_);
    form->FundAccount = "80001234";
    form->ClientName = "张三";
    form->AccountFolder = dir_ / "80001234";
    return form;
  }

  fs::path program_;
  std::unique_ptr<fxtest::UsbKeyFiles> keys_;
  platform::ui::ScriptedPresenter boxes_;
  // Declared after boxes_, so it is destroyed first and the presenter outlives its registration.
  platform::ui::ScopedMessageBoxPresenter scoped_{boxes_};
};

TEST_F(CertificateDialogTest, GoodPinIsKeptScrambledAndTheTypeRemembered) {
  // The extra hour keeps the remaining time above 30 whole days while the test runs. With exactly
  // 30 * kDay, a second's delay would leave 29 whole days, and the notice would not say 30.
  UseKey(30 * kDay + 3600);
  auto form = Form();
  ASSERT_EQ(form->cbbCAType->count(), 1);
  EXPECT_EQ(form->cbbCAType->itemText(0).toStdString(), "上海CA[明华EKEY]");
  form->edtPass->setText("1234");
  form->btnOKClick();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  // The PIN is kept only in scrambled form, so the test unscrambles it to compare; the edit box
  // itself must be empty after success.
  EXPECT_EQ(DecryptText(form->ScrambledPin()), "1234");
  EXPECT_TRUE(form->edtPass->text().isEmpty());
  ASSERT_EQ(boxes_.count(), 1u);  // the expiry notice
  EXPECT_EQ(boxes_.last().text, "您的数字证书有效期还有:30天！\n请及时更新证书！");
  EXPECT_EQ(boxes_.last().caption, "有效期提示");
  EXPECT_EQ(ReadCATypeIndex(dir_ / "80001234"), 0);
  EXPECT_TRUE(fs::exists(dir_ / "80001234" / "ZiZizuv.ini"));
}

TEST_F(CertificateDialogTest, LongPinIsRefusedAndThreeWrongPinsCancel) {
  // Far from expiry, so no expiry notice joins the boxes counted below.
  UseKey(400 * kDay);
  auto form = Form();
  // Nine characters, one over the limit of eight. This refusal is not counted as a wrong PIN: the
  // first "9999" below must bring WrongPinCount to 1, not 2.
  form->edtPass->setText("123456789");
  form->btnOKClick();
  EXPECT_EQ(boxes_.last().text, "私钥密码长度不能超过8位！");
  for (int i = 0; i < 3; ++i) {
    form->edtPass->setText("9999");
    form->btnOKClick();
    // The count is waited for, as it need not have changed by the time the click returns.
    ASSERT_TRUE(fxtest::waitUntil([&] { return form->WrongPinCount() == i + 1; }));
  }
  const auto shown = boxes_.shown();
  // One box for the length and one for each wrong PIN. The third wrong PIN shows the closing
  // message in place of the usual one, and the dialog ends as rejected.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[1].text, "私钥密码错误！");
  EXPECT_EQ(shown[2].text, "私钥密码错误！");
  EXPECT_EQ(shown[3].text, "密码错误尝试次数已达三次，系统即将自动退出！");
  EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(CertificateDialogTest, RevokedCertificateShowsItsReasonAndFailsTheTransferCheck) {
  UseKey(400 * kDay, fxtest::UsbKeyFiles::kRevokedSerial);
  auto form = Form();
  form->edtPass->setText("1234");
  form->btnOKClick();
  EXPECT_NE(form->result(), QDialog::Accepted);
  EXPECT_EQ(boxes_.last().text, "证书已废除！！！错误编号：82040016");
  EXPECT_TRUE(form->lblCAHint->text().isEmpty());

  // The transfer check works without a dialog: it takes the scrambled PIN that the dialog would
  // have kept, together with the same account and client name.
  TRCDoneForCA check(program_);
  check.FundAccount = "80001234";
  check.ClientName = "张三";
  check.ScrambledPin = EncryptText("1234");
  EXPECT_FALSE(check.CheckCertificate());
  // Only the key files change here, not the check object. The second call must look at the key
  // again and not repeat the first result.
  UseKey(400 * kDay);
  EXPECT_TRUE(check.CheckCertificate());
  // A program folder that does not exist counts as a failed check, not as an exception.
  TRCDoneForCA missing(dir_ / "nowhere");
  EXPECT_FALSE(missing.CheckCertificate());
}

// Message boxes and modal dialogs are both scripted here, so no window waits for a user. Each
// scoped member follows the object it registers and so is destroyed before it.
class AccountWindowsTest : public testing::TempDirTest {
 protected:
  platform::ui::ScriptedPresenter boxes_;
  platform::ui::ScopedMessageBoxPresenter scoped_{boxes_};
  platform::ui::ScriptedModalRunner modals_;
  platform::ui::ScopedModalRunner scopedModals_{modals_};
};

TEST_F(AccountWindowsTest, BookingIsMadeCancelledAndExecuted) {
  TfrmPreService form;
  form.SetTradingDate("20261214");
  EXPECT_EQ(form.dtpDtpBaspeakFundPreDate->date(), QDate(2026, 12, 14));
  std::vector<TPreServiceRecord> booked, cancelled, executed, queried;
  form.bookPreService = [&](const TPreServiceRecord& r) { booked.push_back(r); };
  form.cancelPreService = [&](const TPreServiceRecord& r) { cancelled.push_back(r); };
  form.executePreService = [&](const TPreServiceRecord& r) { executed.push_back(r); };
  form.queryPreServiceFlows = [&](const TPreServiceRecord& r) { queried.push_back(r); };
  // The hook answers within the call, handing the lines back through LoadBankList under the same
  // kind. A line holds the bank number, the account and the bank's name, separated by bars.
  form.loadBanks = [&](int kind) { form.LoadBankList(kind, {"3|6222000011112222|工商银行|"}); };

  form.cbbFundPretype->setCurrentIndex(1);
  form.cbbFundPretypeChange();
  ASSERT_EQ(form.cbbFundPreBankList->count(), 1);
  form.cbbFundPreBankList->setCurrentIndex(0);
  form.cbbFundPreBankListChange();
  EXPECT_EQ(form.edtFund_account->text().toStdString(), "6222000011112222");
  // A zero amount is refused before the hook runs: booked holds a single record after the second
  // click.
  form.edtBaspeakFundBalance->setText("0");
  form.btnBtnBaspeakFundOkClick();
  EXPECT_EQ(boxes_.last().text, "预约金额必须大于0！");
  form.edtBaspeakFundBalance->setText("5000");
  form.btnBtnBaspeakFundOkClick();
  ASSERT_EQ(booked.size(), 1u);
  // The second entry of the type box is sent as "3"; the entry after it is sent as "4" in the bank
  // list test.
  EXPECT_STREQ(booked[0].draw_type, "3");
  EXPECT_STREQ(booked[0].bank_no, "3");
  EXPECT_STREQ(booked[0].occur_balance, "5000");
  EXPECT_STREQ(booked[0].occur_date, "20261214");
  // The amount is emptied once the booking is handed over, so a second click cannot send the same
  // sum again by accident.
  EXPECT_TRUE(form.edtBaspeakFundBalance->text().isEmpty());

  // A successful answer also asks for the booking list again, starting from the trading date, so
  // that the new booking appears. The tag must match for that: the next call, with another tag,
  // shows no new box.
  form.WMPreServiceResult(kFixedTagValue, 1);
  EXPECT_EQ(boxes_.last().text, "预约登记成功！");
  ASSERT_EQ(queried.size(), 1u);
  EXPECT_STREQ(queried[0].begin_date, "20261214");
  form.WMPreServiceResult(kFixedTagValue + 1, 2);  // another tag: ignored
  EXPECT_EQ(boxes_.last().text, "预约登记成功！");

  // A listed booking (as the answer fills it).
  auto& grid = *form.AdvGridPreService;
  // Row 0 holds the headings, so two rows make one booking, in row 1.
  grid.setRowCount(2);
  for (auto [name, value] : std::vector<std::pair<const char*, const char*>>{{"SerialNo", "17"},
                                                                             {"OccurDate", "20261214"},
                                                                             {"OccurMoney", "5000.00"},
                                                                             {"treat_status", "2"},
                                                                             {"DrawType", "3"},
                                                                             {"BankNo", "3"}})
    grid.setCell(grid.columnByName(name), 1, value);
  // The handlers below act on the grid's current row. With treat_status "2" the booking cannot be
  // cancelled; with "1" it can, after a confirming Yes.
  grid.setRow(1);
  form.btnDropPreServiceClick();
  EXPECT_EQ(boxes_.last().text, "此条记录不能进行预约作废操作！");
  grid.setCell(grid.columnByName("treat_status"), 1, "1");
  // Queued before the click, because the handler asks while it runs.
  boxes_.answer(MsgResult::Yes);
  form.btnDropPreServiceClick();
  ASSERT_EQ(cancelled.size(), 1u);
  // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
  EXPECT_EQ(+cancelled[0].serial_no, 17);
  // The amount goes out as the grid shows it, with its decimals, and is not rebuilt from a number.
  EXPECT_STREQ(cancelled[0].occur_balance, "5000.00");

  modals_.answerWith([](QDialog& d) {
    // The cast to a reference throws if some other dialog was opened, so the test also proves
    // which window asks for the password and the amount.
    auto& input = dynamic_cast<TfrmInputPreService&>(d);
    input.show();
    EXPECT_EQ(input.edtPreMoney->text().toStdString(), "5000.00");
    input.edtFundPassword->setText("8888");
    // More than the 5000.00 booked, so CheckInput refuses it. 3000 lies within the booking and
    // passes.
    input.edtDrawMoney->setText("6000");
    EXPECT_FALSE(input.CheckInput());
    input.edtDrawMoney->setText("3000");
    return input.CheckInput() ? QDialog::Accepted : QDialog::Rejected;
  });
  form.btnDoPreServiceClick();
  ASSERT_EQ(executed.size(), 1u);
  // Executing a booking sends the amount drawn with a minus sign: 3000 typed becomes "-3000". The
  // serial number and the bank still come from the listed row.
  EXPECT_STREQ(executed[0].occur_balance, "-3000");
  EXPECT_EQ(+executed[0].serial_no, 17);
  EXPECT_STREQ(executed[0].draw_type, "3");
  EXPECT_STREQ(executed[0].bank_no, "3");
}

// The booking list shows every column whole beside the booking form, the
// last one (处理状态, 备注) too.
TEST_F(AccountWindowsTest, TheBookingListShowsEveryColumnWhole) {
  TfrmPreService form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_TRUE(fxtest::ColumnsShowWhole(*form.AdvGridPreService));
}

TEST_F(AccountWindowsTest, BookingBankListsKeepTheBankNumberAsWritten) {
  TfrmPreService form;
  std::vector<int> asked;
  // The bank differs by kind, so each entry in the list shows which kind it came from: 0102 for
  // kind 0 and 0301 for kind 1.
  form.loadBanks = [&](int kind) {
    asked.push_back(kind);
    form.LoadBankList(kind,
                      {kind == 0 ? "0102|6222000011112222|中国银行|" : "0301|6227000033334444|交通银行|"});
  };
  // 手工转帐 and 电子入金 offer the futures side's accounts, 银期转帐 the
  // transfer accounts; each kind is asked for once, then comes from the
  // window's own records.
  const std::pair<int, const char*> steps[] = {
      {0, "0301 交通银行"}, {1, "0102 中国银行"}, {0, "0301 交通银行"}, {2, "0301 交通银行"}};
  // Traced through the steps: type 0 asks for kind 1, type 1 asks for kind 0, and types 0 and 2
  // then find kind 1 already loaded. That leaves 1 and 0 in asked, in that order.
  for (auto [type, item] : steps) {
    form.cbbFundPretype->setCurrentIndex(type);
    form.cbbFundPretypeChange();
    ASSERT_EQ(form.cbbFundPreBankList->count(), 1) << type;
    EXPECT_EQ(form.cbbFundPreBankList->itemText(0).toStdString(), item);
    // No bank shows as chosen while its account is not filled in.
    EXPECT_EQ(form.cbbFundPreBankList->currentIndex(), -1) << type;
  }
  EXPECT_EQ(asked, (std::vector<int>{1, 0}));
  // The record holds the number as an integer, which loses the leading zero. The booking must
  // still carry "0301" as the bank line wrote it, so it cannot be rebuilt from this field.
  EXPECT_EQ(form.Banks(1).front().bankNo, 301);
  form.cbbFundPreBankList->setCurrentIndex(0);
  form.cbbFundPreBankListChange();
  form.edtBaspeakFundBalance->setText("100");
  TPreServiceRecord r{};
  ASSERT_TRUE(form.BuildBooking(r));
  EXPECT_STREQ(r.bank_no, "0301");
  EXPECT_STREQ(r.draw_type, "4");
  form.ClearBankList(1);
  // After clearing, asking for the first account gives an empty string instead of reading past the
  // end of the list.
  EXPECT_TRUE(form.Banks(1).empty());
  EXPECT_EQ(form.BankAccountAt(1, 0), "");
}

TEST_F(AccountWindowsTest, BookingMenuActsOnTheRowClickedAndKeysMoveTheFocus) {
  TfrmPreService form;
  int executed = 0, cancelled = 0;
  form.executePreService = [&](const TPreServiceRecord&) { ++executed; };
  form.cancelPreService = [&](const TPreServiceRecord&) { ++cancelled; };
  auto& grid = *form.AdvGridPreService;
  grid.setRowCount(3);
  // Row 1 could be cancelled or executed and row 2 could not. If the menu acted on a row other
  // than the one clicked, the refusals below would not appear.
  for (int row : {1, 2}) {
    grid.setCell(grid.columnByName("SerialNo"), row, std::to_string(row));
    grid.setCell(grid.columnByName("treat_status"), row, row == 1 ? "1" : "2");
  }
  // The signal carries the row first and the column second, the reverse of setCell.
  emit grid.cellRightClicked(2, 0);
  EXPECT_EQ(grid.row(), 2);
  // The right click opens the popup, so it is hidden first and its entries are then triggered
  // directly.
  form.pmPreService->hide();
  form.mniNDropPre->trigger();
  EXPECT_EQ(boxes_.last().text, "此条记录不能进行预约作废操作！");
  form.mniNDoPreDraw->trigger();
  EXPECT_EQ(boxes_.last().text, "此条记录不能进行预约取款操作！");
  EXPECT_EQ(executed + cancelled, 0);

  // Down on the type box moves on without changing the type; Enter in the
  // amount moves on without pressing a button.
  form.show();
  form.activateWindow();
  // Focus can only be checked in an active window, hence the wait for activation and not just for
  // exposure.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  int booked = 0;
  form.bookPreService = [&](const TPreServiceRecord&) { ++booked; };
  form.cbbFundPretype->setFocus();
  QTest::keyClick(form.cbbFundPretype, Qt::Key_Down);
  // Still -1: the key was taken for moving the focus before the combo box could step to its first
  // entry.
  EXPECT_EQ(form.cbbFundPretype->currentIndex(), -1);
  EXPECT_EQ(QApplication::focusWidget(), form.cbbFundPreBankList);
  form.edtBaspeakFundBalance->setFocus();
  QTest::keyClick(form.edtBaspeakFundBalance, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), form.dtpDtpBaspeakFundPreDate);
  // Up goes back to the amount. Left to itself, a date box would use this key to step the date.
  QTest::keyClick(form.dtpDtpBaspeakFundPreDate, Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), form.edtBaspeakFundBalance);
  EXPECT_EQ(booked, 0);
  EXPECT_TRUE(form.isVisible());
}

// Every date box of the bookings window takes typed digits: a click into the
// day and "09" make the 9th, as in the history window.
TEST_F(AccountWindowsTest, BookingDatesTakeTypedDigits) {
  TfrmPreService form;
  form.SetTradingDate("20261216");
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  for (QDateEdit* box : {form.dtpDateTimeQueryBaspeakFundStart, form.dtpDateTimeQueryBaspeakFundEnd,
                         form.dtpDtpBaspeakFundPreDate}) {
    SCOPED_TRACE(box->objectName().toStdString());
    box->setDate(QDate(2026, 12, 16));
    // The text is edited in a line edit inside the date box, and that inner widget has to receive
    // the click for a section to be chosen.
    QLineEdit* text = box->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    const QFontMetrics metrics(text->font());
    // One pixel inside the end of the drawn text, where the day stands; the 4 allows for the
    // margin before the text.
    const int x = text->rect().left() + 4 + metrics.horizontalAdvance(text->text()) - 1;
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, text->height() / 2));
    QTest::keyClicks(box, QStringLiteral("09"));
    // Both digits must be read as one day. Had the second replaced the first or been dropped, the
    // 16th would not become the 9th.
    EXPECT_EQ(box->date(), QDate(2026, 12, 9)) << box->text().toStdString();
  }
}

TEST_F(AccountWindowsTest, HistoryGridsFillByTagAndExportFromTheirMenu) {
  TfrmQueryHisdata form;
  // The answer fills the columns by tag.
  const std::tuple<platform::ui::StringGrid*, const char*, int> columns[] = {
      {form.AdvGridQueryHisEntrust, "EntrustDate", 0}, {form.AdvGridQueryHisEntrust, "ContractCode", 3},
      {form.AdvGridQueryHisEntrust, "ArbitCode", 18},  {form.AdvGridQueryHisBusin, "RealNo", 0},
      {form.AdvGridQueryHisBusin, "RealPrice", 7},     {form.AdvGridQueryHisBusin, "FareFee", 9}};
  for (auto [grid, name, tag] : columns) EXPECT_EQ(grid->columnTag(grid->columnByName(name)), tag) << name;
  // The fee column shows only with the common-field option.
  auto& fills = *form.AdvGridQueryHisBusin;
  // Width 0 is how the column is hidden. It keeps its place and its tag, so the answer can fill it
  // either way.
  EXPECT_EQ(fills.colWidth(fills.columnByName("FareFee")), 0);
  form.SetCommFieldOn(true);
  EXPECT_GT(fills.colWidth(fills.columnByName("FareFee")), 0);

  platform::ui::StringGrid* exported = nullptr;
  int result = 0;
  std::string error;
  // The hook reads result and error by reference, so each case below sets them before triggering
  // the same menu entry.
  form.exportGrid = [&](platform::ui::StringGrid& grid, const TfrmQueryHisdata::SaveDialog&,
                        std::string& why) {
    exported = &grid;
    why = error;
    return result;
  };
  struct Case {
    int result;
    std::string error;
    std::string box;  // empty: none
    platform::ui::MsgIcon icon;
  };
  // A result of 1 reports success and -1 failure. With 0 the error text decides: empty shows no
  // box at all, while "磁盘已满" is added to the failure message.
  for (const Case& c : {Case{1, "", "数据导出成功！", platform::ui::MsgIcon::Information},
                        Case{-1, "", "数据导出失败！", platform::ui::MsgIcon::Error},
                        Case{0, "", "", platform::ui::MsgIcon::Error},
                        Case{0, "磁盘已满", "数据导出失败！磁盘已满", platform::ui::MsgIcon::Error}}) {
    boxes_.clear();
    result = c.result;
    error = c.error;
    emit fills.cellRightClicked(1, 0);
    form.pmQueryHis->hide();
    form.mniNExportData->trigger();
    EXPECT_EQ(exported, &fills);
    if (c.box.empty()) {
      EXPECT_EQ(boxes_.count(), 0u);
      continue;
    }
    ASSERT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(boxes_.last().text, c.box);
    EXPECT_EQ(boxes_.last().caption, "系统提示");
    EXPECT_EQ(boxes_.last().icon, c.icon);
  }
  // The right click also chooses the grid to export: the same menu entry now hands over the other
  // grid.
  emit form.AdvGridQueryHisEntrust->cellRightClicked(0, 0);
  form.pmQueryHis->hide();
  form.mniNExportData->trigger();
  EXPECT_EQ(exported, form.AdvGridQueryHisEntrust);
}

TEST_F(AccountWindowsTest, HistoryChecksRangeAndRate) {
  TfrmQueryHisdata form;
  std::uint32_t ticks = 50000;
  form.ticks = [&] { return ticks; };
  std::vector<std::tuple<int, int, std::string>> sent;
  form.queryHisEntrust = [&](std::int32_t a, std::int32_t b, std::string_view p) {
    sent.emplace_back(a, b, p);
  };
  form.SetTradingDate(20090910);
  // The range starts out on the day before the trading date: 20090910 gives 9 September.
  EXPECT_EQ(form.dtpQryEntrustStart->date(), QDate(2009, 9, 9));
  // 1 to 9 September is eight days apart and refused; 2 to 9 September, sent further down, is
  // seven and allowed.
  form.dtpQryEntrustStart->setDate(QDate(2009, 9, 1));
  form.btnQryHisEntrustClick();
  EXPECT_EQ(boxes_.last().text, "查询跨度不能大于7天");
  // The click refused for its range still starts the waiting time, so a click 500 ticks later is
  // too early. The range is still too wide here, yet the box speaks of the rate, so the rate is
  // checked first.
  ticks += 500;
  form.btnQryHisEntrustClick();
  EXPECT_EQ(boxes_.last().text, "请不要在短时间内频繁执行查历史操作，请稍候重试！");
  ticks += 1000;
  form.dtpQryEntrustStart->setDate(QDate(2009, 9, 2));
  form.btnQryHisEntrustClick();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], std::make_tuple(20090902, 20090909, std::string("99999999")));
  form.PageDown();  // no hint: nothing
  // The hint is the position to go on from. PageDown sends it in place of "99999999" and empties
  // it, so the same page is not asked for twice.
  form.entrustHint = "12345";
  form.PageDown();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(std::get<2>(sent[1]), "12345");
  EXPECT_TRUE(form.entrustHint.empty());
}

TEST_F(AccountWindowsTest, MarginWindowLoadsTheFileAndLimitsRefresh) {
  // The file is written in GBK, while the grid is compared with UTF-8 text, so loading has to
  // convert. The exchange code F1 appears as 郑州.
  testing::writeBytes(dir_ / "BailInfo.csv",
                      platform::utf8ToGbk("F1,SR701,白糖,10,1.000,1,1000,6.000000%\r\n"));
  TfrmQueryBail form;
  form.SetBailFile(dir_ / "BailInfo.csv");
  form.LoadBailFile();
  EXPECT_EQ(form.AdvGrid_CodeBail->cell(0, 1), "郑州");
  EXPECT_EQ(form.AdvGrid_CodeBail->cell(2, 1), "白糖");
  EXPECT_EQ(form.AdvGrid_CodeBail->cell(7, 1), "6.000000%");
  int queries = 0;
  int now = 23 * 3600 + 59 * 60 + 58;
  form.queryBailInfo = [&] { ++queries; };
  form.secondsOfDay = [&] { return now; };
  form.btnRefreshClick();
  // The clock goes from 86398 to 3: five seconds later, but a smaller number. This refresh must go
  // through, as a plain difference of the two is negative.
  now += 1 - 24 * 3600 + 4;  // 00:00:03 the next day
  form.btnRefreshClick();
  EXPECT_EQ(queries, 2);
  // Five seconds again, from 3 to 8, this time within one day, and now the refresh is refused.
  now += 5;
  form.btnRefreshClick();
  EXPECT_EQ(queries, 2);
  EXPECT_EQ(boxes_.last().text, "请不要在短时间内频繁执行此刷新操作，请稍候重试！");
  // Loading without a file leaves the rows already in the grid, so the trader keeps the last
  // margins.
  fs::remove(dir_ / "BailInfo.csv");
  form.LoadBailFile();
  EXPECT_EQ(form.AdvGrid_CodeBail->cell(1, 1), "SR701");
}

}  // namespace
}  // namespace fxdesk
