// The account pages of the real main window against fxsim: a bill of three
// parts shown, saved, printed to PDF and confirmed; transfers of an account
// that must prove its certificate; bookings made, listed, executed and
// cancelled through the booking window; past fills exported from the history
// window's menu.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <string>
#include <vector>

#include "certlink/uICertlink.h"
#include "dialogs/info/ufrmCA.h"
#include "dialogs/info/ufrmQueryHisdata.h"
#include "dialogs/orders/ufrmPreService.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/account/uAccountPages.h"
#include "mainwindow/account/uBankPanel.h"
#include "mainwindow/account/uBillPage.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/tables/uTradeTables.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/StringGrid.h"
#include "sim/answers/Orders.h"
#include "tests/support/DemoScenario.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/UsbKeyFiles.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {
namespace {

namespace fs = std::filesystem;

class AccountE2E : public MainWindowE2E {
 protected:
  void LogIn() { LogInToMainWindow(); }
};

TEST_F(AccountE2E, BillOfThreePartsIsShownSavedPrintedAndConfirmed) {
  LogInToMainWindow(true);
  TBillPage& bill = form_->Account().BillPage();
  ClickTab(form_->Tables().pgcTrade(), tpQueryBill);
  QTest::mouseClick(bill.btnQueriBillReport, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return bill.mmoBillReport->blockCount() >= 25; }, 8000))
      << bill.mmoBillReport->blockCount() << "\n"
      << bill.mmoBillReport->toPlainText().toStdString();
  const fs::path folder = form_->Steps().UserDir();
  EXPECT_TRUE(fs::exists(folder / "bill.prn"));
  fxtest::WhenModalOpens save(fxtest::SaveAs((folder / "saved.txt").string(), nullptr));
  QTest::mouseClick(bill.btnSaveAs, Qt::LeftButton);
  EXPECT_TRUE(save.Ran());
  EXPECT_EQ(testing::readBytes(folder / "saved.txt"), testing::readBytes(folder / "bill.prn"));
  // Printed by the printing helper of the program folder: to a PDF beside
  // the bill file when no printer is configured.
  fs::copy_file(PRINTER_PATH, dir_ / "libPrinter.so");
  std::string told;
  fxtest::WhenModalOpens answer([&](QWidget& box) {
    told = box.property("text").toString().toStdString();
    QTest::keyClick(&box, Qt::Key_Return);
  });
  QTest::mouseClick(bill.btnPrint, Qt::LeftButton);
  if (QPrinterInfo::defaultPrinter().isNull()) {
    EXPECT_EQ(told, "未配置打印机，已输出为 PDF 文件：" + (folder / kBillPdfFileName).string());
    EXPECT_EQ(testing::readBytes(folder / kBillPdfFileName).substr(0, 5), "%PDF-");
  }
  // Confirmed without a word: no box may come.
  boxes_.clear();
  QTest::mouseClick(bill.btnConfirmBill, Qt::LeftButton);
  EXPECT_TRUE(fxtest::waitUntil([&] { return !sim_->Requests(FN_QRT_CONFIRM_BILL).empty(); }, 5000));
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(AccountE2E, TransferChecksTheCertificateAndRefusesARevokedOne) {
  sim_->GetScenario().accounts.front().clientRights = "M7";
  fxtest::UsbKeyFiles keys(dir_);
  for (const char* f : {kCertlinkFileName, kSafeEngineFileName})
    fs::copy_file(fs::path(FXTEST_MODULE_DIR) / f, dir_ / f);
  const std::string owner = sim_->GetScenario().accounts.front().clientName;
  keys.WriteEngineIni(dir_, keys.MakeKey("good", owner, 400L * 24 * 3600, "1234"));
  // The PIN is asked once, right after the log-in, when the account folder
  // exists: the chosen certificate type is kept there.
  LogInTypingThePin("1234");
  ASSERT_TRUE(form_->Operator().CertRequired);
  EXPECT_EQ(DecryptText(form_->Operator().CertPin), "1234");
  const platform::IniFile tradeIni(form_->Steps().UserDir() / "ZiZizuv.ini");
  EXPECT_TRUE(tradeIni.valueExists("Param", "EKEYIndex"));
  EXPECT_EQ(tradeIni.readInteger("Param", "EKEYIndex", -1), 0);

  // F10: the bank page asks for the bank accounts itself.
  TBankPanel& bank = form_->Account().BankPanel();
  PressKey(Qt::Key_F10);
  ASSERT_EQ(form_->Tables().ActiveTradePage(), tpBankReq);
  ASSERT_TRUE(fxtest::waitUntil([&] { return bank.cbbBankID->count() > 0; }, 5000));
  // The fund answer tells the money that may be drawn.
  EXPECT_TRUE(fxtest::waitUntil([&] { return !bank.edtCanDrawMoney->text().isEmpty(); }, 5000));
  PickItem(bank.cbbBankBusiFlag, 0);
  TypeInto(bank.edtZzBalance, "100");
  TypeInto(bank.edtZzConfirmBalance, "100");
  TypeInto(bank.FFundPassEdit, sim_->GetScenario().accounts.front().fundPassword);
  boxes_.clear();
  QTest::mouseClick(bank.btnBankReq, Qt::LeftButton);
  EXPECT_EQ(boxes_.count(), 0u);
  EXPECT_TRUE(bank.edtZzBalance->text().isEmpty());  // the request went out
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return form_->StatusText().contains(QString::fromUtf8("转帐")); }, 8000))
      << form_->StatusText().toStdString();

  keys.WriteEngineIni(
      dir_, keys.MakeKey("revoked", owner, 400L * 24 * 3600, "1234", fxtest::UsbKeyFiles::kRevokedSerial));
  TypeInto(bank.edtZzBalance, "100");
  TypeInto(bank.edtZzConfirmBalance, "100");
  boxes_.expect("数字证书验证错误！银期转帐操作不能继续进行！", platform::ui::MsgResult::Ok);
  QTest::mouseClick(bank.btnBankReq, Qt::LeftButton);
  ASSERT_GE(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text, "数字证书验证错误！银期转帐操作不能继续进行！");
  EXPECT_EQ(bank.edtZzBalance->text().toStdString(), "100");
  EXPECT_EQ(modals_.count(), 2u);  // the log-in and the PIN, once
}

// A transfer on the bank page: its answer brings the transfer list and the
// money that may be drawn up to date, without leaving the page.
TEST_F(AccountE2E, ATransferRefreshesTheTransferListAndTheMoneyThatMayBeDrawn) {
  sim_->GetScenario().accounts.front().clientRights = "78";  // bank transfers, prices
  LogInToMainWindow(true);
  TBankPanel& bank = form_->Account().BankPanel();
  PressKey(Qt::Key_F10);
  ASSERT_EQ(form_->Tables().ActiveTradePage(), tpBankReq);
  ASSERT_TRUE(fxtest::waitUntil([&] { return bank.cbbBankID->count() > 0; }, 5000));
  ASSERT_TRUE(fxtest::waitUntil([&] { return !bank.edtCanDrawMoney->text().isEmpty(); }, 5000));
  const double before = bank.edtCanDrawMoney->text().toDouble();
  platform::ui::StringGrid& list = *form_->Tables().Grid(TTradeGrid::AdvGridBankReq);
  const int amountColumn = list.columnByName("OccurBala");
  ASSERT_GE(amountColumn, 0);
  EXPECT_EQ(list.cell(amountColumn, 1), "");

  PickItem(bank.cbbBankBusiFlag, 0);  // 01 银转期
  TypeInto(bank.edtZzBalance, "100");
  TypeInto(bank.edtZzConfirmBalance, "100");
  TypeInto(bank.FFundPassEdit, sim_->GetScenario().accounts.front().fundPassword);
  QTest::mouseClick(bank.btnBankReq, Qt::LeftButton);
  EXPECT_TRUE(fxtest::waitUntil([&] { return list.cell(amountColumn, 1) == "100.00"; }, 5000))
      << list.cell(amountColumn, 1) << " " << form_->StatusText().toStdString();
  EXPECT_TRUE(
      fxtest::waitUntil([&] { return bank.edtCanDrawMoney->text().toDouble() == before + 100; }, 5000))
      << bank.edtCanDrawMoney->text().toStdString() << " after " << before;
}

// The rows of the transfer list as the trader reads them: type and amount.
std::vector<std::string> TransferRows(const platform::ui::StringGrid& list) {
  std::vector<std::string> rows;
  for (int row = 1; row < list.rowCount(); ++row)
    rows.push_back(list.cell(list.columnByName("TransName"), row) + " " +
                   list.cell(list.columnByName("OccurBala"), row));
  return rows;
}

// "04 查银行余额" on the bank page: the back end lists the query with the
// bank's balance in the transfer list the page asks for again, newest on top;
// the balance follows the transfer made before.
TEST_F(AccountE2E, TheBankBalanceIsReadInTheTransferListAfterItsQuery) {
  sim_->GetScenario().accounts.front().clientRights = "78";  // bank transfers, prices
  LogInToMainWindow(true);
  TBankPanel& bank = form_->Account().BankPanel();
  PressKey(Qt::Key_F10);
  ASSERT_EQ(form_->Tables().ActiveTradePage(), tpBankReq);
  ASSERT_TRUE(fxtest::waitUntil([&] { return bank.cbbBankID->count() > 0; }, 5000));
  const platform::ui::StringGrid& list = *form_->Tables().Grid(TTradeGrid::AdvGridBankReq);
  const std::string fundPassword = sim_->GetScenario().accounts.front().fundPassword;

  PickItem(bank.cbbBankBusiFlag, 0);  // 01 银转期
  TypeInto(bank.edtZzBalance, "100");
  TypeInto(bank.edtZzConfirmBalance, "100");
  TypeInto(bank.FFundPassEdit, fundPassword);
  QTest::mouseClick(bank.btnBankReq, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return TransferRows(list) == std::vector<std::string>{"银行转期货 100.00"}; }, 5000))
      << ::testing::PrintToString(TransferRows(list)) << " " << form_->StatusText().toStdString();

  PickItem(bank.cbbBankBusiFlag, 2);  // 04 查银行余额
  EXPECT_FALSE(bank.edtZzBalance->isEnabled());
  TypeInto(bank.FFundPassEdit, fundPassword);
  QTest::mouseClick(bank.btnBankReq, Qt::LeftButton);
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        return TransferRows(list) == std::vector<std::string>{"查银行余额 499900.00", "银行转期货 100.00"};
      },
      5000))
      << ::testing::PrintToString(TransferRows(list)) << " " << form_->StatusText().toStdString();
}

// The booking window's row as the trader reads it.
std::string Cell(const TfrmPreService& w, const char* column, int row) {
  const platform::ui::StringGrid& grid = *w.AdvGridPreService;
  return grid.cell(grid.columnByName(column), row);
}

TEST_F(AccountE2E, BookingsAreMadeListedExecutedAndCancelled) {
  LogIn();
  const std::string fundPassword = sim_->GetScenario().accounts.front().fundPassword;
  const std::string today = sim_->GetScenario().tradingDate;
  auto boxShown = [&](const std::string& text) {
    return fxtest::waitUntil(
        [&] {
          for (const auto& b : boxes_.shown())
            if (b.text == text) return true;
          return false;
        },
        8000);
  };
  modals_.answerWith([&](QDialog& d) {
    auto& w = dynamic_cast<TfrmPreService&>(d);
    w.show();
    platform::ui::StringGrid& grid = *w.AdvGridPreService;
    auto book = [&](int type, int bank, const char* amount, const char* remark) {
      PickItem(w.cbbFundPretype, type);
      if (!fxtest::waitUntil([&] { return w.cbbFundPreBankList->count() > bank; }, 8000)) return;
      PickItem(w.cbbFundPreBankList, bank);
      TypeInto(w.edtBaspeakFundBalance, amount);
      // Chinese comes through the input method: the box gets the whole text.
      w.edtEdtBaspeakFundRemark->setText(QString::fromUtf8(remark));
      boxes_.expect("预约登记成功！", platform::ui::MsgResult::Ok);
      QTest::mouseClick(w.btnBtnBaspeakFundOk, Qt::LeftButton);
    };

    // 手工转帐 offers the futures side's accounts, asked for once (1527).
    book(0, 1, "5000", "月末取款");
    EXPECT_EQ(w.edtFund_account->text().toStdString(), "6227000033334444");
    EXPECT_TRUE(boxShown("预约登记成功！"));
    // Back to the same type after another: the list comes from the window's
    // own records and still names bank "02".
    PickItem(w.cbbFundPretype, 1);
    boxes_.clear();
    book(0, 1, "8000", "");
    EXPECT_EQ(w.cbbFundPreBankList->currentText().toStdString(), "02 建设银行");
    EXPECT_TRUE(boxShown("预约登记成功！"));
    // Each success lists the bookings of the chosen days again.
    EXPECT_TRUE(
        fxtest::waitUntil([&] { return grid.rowCount() == 3 && !Cell(w, "SerialNo", 2).empty(); }, 8000))
        << grid.rowCount();
    EXPECT_EQ(Cell(w, "OccurDate", 1), today);
    EXPECT_EQ(Cell(w, "PreType", 1), "手工转帐");
    EXPECT_EQ(Cell(w, "OccurMoney", 1), "5000.00");
    EXPECT_EQ(Cell(w, "Status", 1), "已确认");
    EXPECT_EQ(Cell(w, "Remark", 1), "月末取款");
    EXPECT_EQ(Cell(w, "BankNo", 2), "02");
    EXPECT_EQ(Cell(w, "OccurMoney", 2), "8000.00");

    // The second booking cancelled from the grid's menu.
    boxes_.clear();
    boxes_.expect("确实要废除本条预约记录吗", platform::ui::MsgResult::Yes);
    boxes_.expect("预约作废成功！", platform::ui::MsgResult::Ok);
    EXPECT_TRUE(ChooseCellMenuItem(grid, 2, 0, *w.pmPreService, w.mniNDropPre));
    EXPECT_TRUE(boxShown("预约作废成功！"));
    EXPECT_TRUE(fxtest::waitUntil([&] { return Cell(w, "Status", 2) == "已作废"; }, 8000));

    // The first executed with part of its amount.
    int asked = 0;
    modals_.answerWith([&](QDialog& input) {
      ++asked;
      auto& in = dynamic_cast<TfrmInputPreService&>(input);
      in.show();
      TypeInto(in.edtFundPassword, fundPassword);
      TypeInto(in.edtDrawMoney, "3000");
      QTest::mouseClick(in.btnOK, Qt::LeftButton);
      in.hide();
      return in.result();
    });
    boxes_.clear();
    boxes_.expect("预约取款成功！", platform::ui::MsgResult::Ok);
    EXPECT_TRUE(ChooseCellMenuItem(grid, 1, 0, *w.pmPreService, w.mniNDoPreDraw));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(boxShown("预约取款成功！"));
    EXPECT_TRUE(fxtest::waitUntil([&] { return Cell(w, "Status", 1) == "已取款"; }, 8000));
    EXPECT_EQ(Cell(w, "DoneDate", 1), today);

    // Neither may be cancelled now; the window says so without asking.
    for (int row : {1, 2}) {
      ClickCell(grid, row, 0);
      boxes_.expect("此条记录不能进行预约作废操作！", platform::ui::MsgResult::Ok);
      QTest::mouseClick(w.btnDropPreService, Qt::LeftButton);
      EXPECT_EQ(boxes_.last().text, "此条记录不能进行预约作废操作！");
    }
    w.hide();
    return static_cast<int>(QDialog::Rejected);
  });
  ChooseMenuItem("mniNPreService");
  EXPECT_EQ(modals_.unusedAnswers(), 0u);
  EXPECT_EQ(sim_->Requests(FN_QUERY_FUTURES_BANK_ACCOUNTS).size(), 1u);
}

TEST_F(AccountE2E, HistoryFillsAreExportedFromTheWindowMenu) {
  // The demo account brings positions opened on earlier days: their fills
  // are its history. The site's common-field option in the log-in server's
  // reply: the fee shows.
  sim_ = std::make_unique<fxsim::FxSim>(fxtest::DemoScenario());
  loginReplyFields[6] = "1000";
  LogIn();
  std::string suggested;
  modals_.answerWith([&](QDialog& d) {
    auto& w = dynamic_cast<TfrmQueryHisdata&>(d);
    w.show();
    ClickTab(w.pgcHisData, 1);
    w.dtpQryBusinStart->setDate(QDate(2026, 12, 7));
    platform::ui::StringGrid& grid = *w.AdvGridQueryHisBusin;
    QTest::mouseClick(w.btnQryHisBussin, Qt::LeftButton);
    EXPECT_TRUE(fxtest::waitUntil([&] { return !grid.cell(grid.columnByName("RealNo"), 1).empty(); }, 8000));
    EXPECT_GT(grid.colWidth(grid.columnByName("FareFee")), 0);
    boxes_.clear();
    boxes_.expect("数据导出成功！", platform::ui::MsgResult::Ok);
    fxtest::WhenModalOpens save(fxtest::SaveAs((dir_ / "fills.csv").string(), &suggested));
    EXPECT_TRUE(ChooseCellMenuItem(grid, 1, 0, *w.pmQueryHis, w.mniNExportData));
    EXPECT_TRUE(save.Ran());
    EXPECT_EQ(boxes_.count(), 1u);
    if (boxes_.count() > 0) {
      EXPECT_EQ(boxes_.last().text, "数据导出成功！");
    }
    w.hide();
    return static_cast<int>(QDialog::Rejected);
  });
  ChooseMenuItem("mniNQueryHisData");
  EXPECT_EQ(suggested, "历史成交查询.csv");
  const std::string csv = platform::gbkToUtf8(testing::readBytes(dir_ / "fills.csv"));
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "成交编号,成交日期,成交时间,委托号,合约,买卖,开平,成交价格,手数,手续费,");
  // 2 lots of cu2701 bought at 85,600 on 9 December: fee 85,600 x 5 x 2 x 0.005 %.
  const std::string first = csv.substr(csv.find("\r\n") + 2);
  EXPECT_EQ(first.substr(0, 32), "H1,20261209,09:31:00,901,cu2701,") << csv;
  EXPECT_NE(first.find(",42.80,\r\n"), std::string::npos) << csv;
}

}  // namespace
}  // namespace fxdesk
