// The account pages of the real main window against fxsim: a bill of three
// parts shown, saved, printed to PDF and confirmed; transfers of an account
// that must prove its certificate.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinterInfo>

#include "certlink/uICertlink.h"
#include "dialogs/info/ufrmCA.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/account/uAccountPages.h"
#include "mainwindow/account/uBankPanel.h"
#include "mainwindow/account/uBillPage.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/UsbKeyFiles.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {
namespace {

namespace fs = std::filesystem;

class AccountE2E : public MainWindowE2E {
 protected:
  void LogIn() {
    LogInToMainWindow();
  }
};

TEST_F(AccountE2E, BillOfThreePartsIsShownSavedPrintedAndConfirmed) {
  LogIn();
  TBillPage& bill = form_->Account().BillPage();
  bill.mmoBillReport->clear();
  bill.btnQueriBillReportClick();
  ASSERT_TRUE(fxtest::waitUntil([&] { return bill.mmoBillReport->blockCount() >= 25; }, 8000))
      << bill.mmoBillReport->blockCount() << "\n"
      << bill.mmoBillReport->toPlainText().toStdString();
  const fs::path folder = form_->Steps().UserDir();
  EXPECT_TRUE(fs::exists(folder / "bill.prn"));
  bill.dlgSaveBill = [&](QWidget*, const fs::path&) { return folder / "saved.txt"; };
  bill.btnSaveAsClick();
  EXPECT_EQ(testing::readBytes(folder / "saved.txt"), testing::readBytes(folder / "bill.prn"));
  // Printed by the printing helper of the program folder: to a PDF beside
  // the bill file when no printer is configured.
  fs::copy_file(PRINTER_PATH, dir_ / "libPrinter.so");
  std::string told;
  fxtest::WhenModalOpens answer([&](QWidget& box) {
    told = box.property("text").toString().toStdString();
    QTest::keyClick(&box, Qt::Key_Return);
  });
  bill.btnPrintClick();
  if (QPrinterInfo::defaultPrinter().isNull()) {
    EXPECT_EQ(told, "未配置打印机，已输出为 PDF 文件：" + (folder / kBillPdfFileName).string());
    EXPECT_EQ(testing::readBytes(folder / kBillPdfFileName).substr(0, 5), "%PDF-");
  }
  boxes_.clear();
  bill.btnConfirmBillClick();
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(AccountE2E, TransferChecksTheCertificateAndRefusesARevokedOne) {
  sim_->GetScenario().accounts.front().clientRights = "M7";
  fxtest::UsbKeyFiles keys(dir_);
  for (const char* f : {kCertlinkFileName, kSafeEngineFileName})
    fs::copy_file(fs::path(FXTEST_MODULE_DIR) / f, dir_ / f);
  const std::string owner = sim_->GetScenario().accounts.front().clientName;
  keys.WriteEngineIni(dir_, keys.MakeKey("good", owner, 400L * 24 * 3600, "1234"));
  LogIn();
  ASSERT_TRUE(form_->Operator().CertRequired);

  int asked = 0;
  modals_.answerWith([&](QDialog& d) {
    ++asked;
    auto& ca = dynamic_cast<TfrmCA&>(d);
    ca.edtPass->setText("1234");
    ca.btnOKClick();
    return ca.result();
  });
  ASSERT_TRUE(form_->Account().AskCertificatePin(form_.get()));
  EXPECT_EQ(DecryptText(form_->Operator().CertPin), "1234");

  TBankPanel& bank = form_->Account().BankPanel();
  if (bank.cbbBankID->count() == 0) bank.AddTransferAccount("0102|6222000011112222|工商银行|");
  bank.cbbBankBusiFlag->setCurrentIndex(0);
  bank.cbbBankBusiFlagChange();
  bank.edtZzBalance->setText("100");
  bank.edtZzConfirmBalance->setText("100");
  bank.FFundPassEdit->setText(QString::fromStdString(sim_->GetScenario().accounts.front().fundPassword));
  boxes_.clear();
  bank.btnBankReqClick();
  EXPECT_EQ(boxes_.count(), 0u);
  EXPECT_TRUE(bank.edtZzBalance->text().isEmpty());  // the request went out
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return form_->StatusText().contains(QString::fromUtf8("转帐")); }, 8000))
      << form_->StatusText().toStdString();

  keys.WriteEngineIni(
      dir_, keys.MakeKey("revoked", owner, 400L * 24 * 3600, "1234", fxtest::UsbKeyFiles::kRevokedSerial));
  bank.edtZzBalance->setText("100");
  bank.edtZzConfirmBalance->setText("100");
  bank.btnBankReqClick();
  ASSERT_GE(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text, "数字证书验证错误！银期转帐操作不能继续进行！");
  EXPECT_EQ(bank.edtZzBalance->text().toStdString(), "100");
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace fxdesk
