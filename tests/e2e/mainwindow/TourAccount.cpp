// The account pages and their windows after log-in: the bill page with a
// bill, the bank page, the certificate PIN dialog, the margin, history and
// booking windows.

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "certlink/uICertlink.h"
#include "dialogs/info/ufrmCA.h"
#include "dialogs/info/ufrmQueryHisdata.h"
#include "dialogs/orders/ufrmPreService.h"
#include "e2e/mainwindow/TourFixture.h"
#include "mainwindow/account/uAccountPages.h"
#include "mainwindow/account/uBankPanel.h"
#include "mainwindow/account/uBillPage.h"
#include "mainwindow/tables/uTradeTables.h"
#include "platform/ui/StringGrid.h"
#include "tests/support/UsbKeyFiles.h"

namespace fxdesk {

using platform::ui::StringGrid;

TEST_F(GuiTour, AccountPages) {
  for (const char* f : {kCertlinkFileName, kSafeEngineFileName})
    std::filesystem::copy_file(std::filesystem::path(FXTEST_MODULE_DIR) / f, dir_ / f);
  fxtest::UsbKeyFiles keys(dir_);
  keys.WriteEngineIni(dir_, keys.MakeKey("key", "模拟客户", 400L * 24 * 3600, "1234"));
  LogInToMainWindow();
  TAccountPages& account = form_->Account();

  TBillPage& bill = account.BillPage();
  bill.resize(900, 420);
  bill.btnQueriBillReportClick();
  ASSERT_TRUE(fxtest::waitUntil([&] { return bill.mmoBillReport->blockCount() >= 25; }, 8000));
  Save(bill, "25-01-bill-page.png");

  // The bank page: the accounts and the money that may go out come from fxsim.
  TBankPanel& bank = account.BankPanel();
  form_->Tables().SetActivePage(tpBankReq);
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return bank.cbbBankID->count() > 0 && !bank.edtCanDrawMoney->text().isEmpty(); }, 8000));
  bank.resize(900, 320);
  bank.edtZzBalance->setText("100");
  bank.edtZzBalanceExit();
  Save(bank, "25-02-bank-page.png");

  TfrmCA ca(nullptr, dir_);
  ca.edtPass->setText("1234");
  ca.lblCAHint->setText(QString::fromUtf8("正在验证黑名单..."));
  Save(ca, "25-03-pin-dialog.png");

  account.NShowCodeBailInfoClick(form_.get());
  ASSERT_NE(account.BailForm(), nullptr);
  Save(*account.BailForm(), "25-04-margin-window.png");
  account.BailForm()->close();

  modals_.answerWith([this](QDialog& d) {
    auto& history = dynamic_cast<TfrmQueryHisdata&>(d);
    history.show();
    // The week in which the demo account opened the positions it holds.
    history.dtpQryEntrustStart->setDate(QDate(2026, 12, 7));
    StringGrid& grid = *history.AdvGridQueryHisEntrust;
    history.btnQryHisEntrustClick();
    fxtest::waitUntil([&] { return !grid.cell(grid.columnByName("ContractCode"), 1).empty(); }, 8000);
    Save(d, "25-05-history-window.png");
    return QDialog::Rejected;
  });
  account.mniNQueryHisDataClick(form_.get());

  modals_.answerWith([this](QDialog& d) {
    auto& booking = dynamic_cast<TfrmPreService&>(d);
    booking.show();
    booking.cbbFundPretype->setCurrentIndex(0);
    booking.cbbFundPretypeChange();
    fxtest::waitUntil([&] { return booking.cbbFundPreBankList->count() > 0; }, 8000);
    booking.cbbFundPreBankList->setCurrentIndex(0);
    booking.cbbFundPreBankListChange();
    booking.edtBaspeakFundBalance->setText("5000");
    booking.edtEdtBaspeakFundRemark->setText(QString::fromUtf8("月末取款"));
    booking.btnBtnBaspeakFundOkClick();
    StringGrid& grid = *booking.AdvGridPreService;
    fxtest::waitUntil([&] { return !grid.cell(grid.columnByName("SerialNo"), 1).empty(); }, 8000);
    booking.edtBaspeakFundBalance->setText("3000");
    Save(d, "25-06-booking-window.png");
    return QDialog::Rejected;
  });
  account.mniNPreServiceClick(form_.get());
  EXPECT_EQ(saved_.size(), 6u);
}

}  // namespace fxdesk
