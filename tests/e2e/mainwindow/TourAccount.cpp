// The account pages and their windows after log-in: the bill page with a
// bill, the bank page, the certificate PIN dialog, the margin, history and
// booking windows.

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "certlink/uICertlink.h"
#include "dialogs/info/ufrmCA.h"
#include "dialogs/info/ufrmQueryHisdata.h"
#include "dialogs/orders/ufrmPreService.h"
#include "e2e/mainwindow/TourFixture.h"
#include "mainwindow/account/uAccountPages.h"
#include "mainwindow/account/uBankPanel.h"
#include "mainwindow/account/uBillPage.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"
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
  // An account that proves its certificate and may transfer: the PIN dialog
  // after the log-in, typed into and confirmed.
  sim_->GetScenario().accounts.front().clientRights = "M7";
  LogInTypingThePin("1234", [this](QDialog& ca) { Save(ca, "25-03-pin-dialog.png"); });
  TAccountPages& account = form_->Account();

  TBillPage& bill = account.BillPage();
  RefreshFundBar();
  ClickTab(form_->Tables().pgcTrade(), tpQueryBill);
  QTest::mouseClick(bill.btnQueriBillReport, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return bill.mmoBillReport->blockCount() >= 25; }, 8000));
  Save(*form_, "25-01-bill-page.png");

  // F10: the bank page with the banks and the money that may be drawn.
  TBankPanel& bank = account.BankPanel();
  QTest::qWait(120);  // the page keys refuse a query within 100 ms of the last
  PressKey(Qt::Key_F10);
  ASSERT_TRUE(fxtest::waitUntil([&] { return bank.cbbBankID->count() > 0; }, 5000));
  ASSERT_TRUE(fxtest::waitUntil([&] { return !bank.edtCanDrawMoney->text().isEmpty(); }, 5000));
  TypeInto(bank.edtZzBalance, "100");
  QTest::keyClick(bank.edtZzBalance, Qt::Key_Tab);
  Save(*form_, "25-02-bank-page.png");

  ChooseMenuItem("NShowCodeBailInfo");
  ASSERT_NE(account.BailForm(), nullptr);
  Save(*account.BailForm(), "25-04-margin-window.png");
  account.BailForm()->close();

  modals_.answerWith([this](QDialog& d) {
    auto& history = dynamic_cast<TfrmQueryHisdata&>(d);
    history.show();
    // The week in which the demo account opened the positions it holds.
    history.dtpQryEntrustStart->setDate(QDate(2026, 12, 7));
    StringGrid& grid = *history.AdvGridQueryHisEntrust;
    QTest::mouseClick(history.btnQryHisEntrust, Qt::LeftButton);
    fxtest::waitUntil([&] { return !grid.cell(grid.columnByName("ContractCode"), 1).empty(); }, 8000);
    Save(d, "25-05-history-window.png");
    return QDialog::Rejected;
  });
  ChooseMenuItem("mniNQueryHisData");

  modals_.answerWith([this](QDialog& d) {
    auto& booking = dynamic_cast<TfrmPreService&>(d);
    booking.show();
    PickItem(booking.cbbFundPretype, 0);
    fxtest::waitUntil([&] { return booking.cbbFundPreBankList->count() > 0; }, 8000);
    PickItem(booking.cbbFundPreBankList, 0);
    TypeInto(booking.edtBaspeakFundBalance, "5000");
    booking.edtEdtBaspeakFundRemark->setText(QString::fromUtf8("月末取款"));  // through the input method
    boxes_.expect("预约登记成功！", platform::ui::MsgResult::Ok);
    QTest::mouseClick(booking.btnBtnBaspeakFundOk, Qt::LeftButton);
    StringGrid& grid = *booking.AdvGridPreService;
    fxtest::waitUntil([&] { return !grid.cell(grid.columnByName("SerialNo"), 1).empty(); }, 8000);
    TypeInto(booking.edtBaspeakFundBalance, "3000");
    Save(d, "25-06-booking-window.png");
    return QDialog::Rejected;
  });
  ChooseMenuItem("mniNPreService");
  EXPECT_EQ(saved_.size(), 6u);
}

}  // namespace fxdesk
