// The VIP account services over this edition's real trade link against
// fxsim's VIP back end with the demo market's VIP account, logged in: the
// bill by parts, saved and confirmed; transfers behind the certificate
// check; a booking made and cancelled; the trade password changed and the
// lock screen opened with the new one; history orders asked for and
// exported. The main window is viplink's recording fake.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "certlink/uICertlink.h"
#include "dialogs/ModalResults.h"
#include "dialogs/info/ufrmQueryHisdata.h"
#include "dialogs/orders/ufrmPreService.h"
#include "mainwindow/account/uBillPage.h"
#include "platform/core/Dispatcher.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "support/UsbKeyFiles.h"
#include "tests/vip/window/account/VipAccountRig.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "vip/dialogs/lock/uLockDialogs.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/link/seam/FakeMainWindowServices.h"
#include "vip/window/account/uAccountPages.h"
#include "vip/window/account/uBankPanel.h"

namespace vip {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::ui::MsgResult;

constexpr const char* kAccount = viptest::VipAccountRig::kAccount;

class VipAccountSim : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::setDispatcher(&mainThread_);
    ASSERT_TRUE(rig_.Start(
        dir_, [this](const std::function<bool()>& until) { return mainThread_.pumpUntil(until, 8s); }));
  }
  void TearDown() override {
    rig_.Stop();
    mainThread_.processPending();
    platform::setDispatcher(nullptr);
    TempDirTest::TearDown();
  }
  const fxsim::SimAccount& Account() const { return rig_.account; }
  TBankPanel& Bank() { return rig_.pages->BankPanel(); }
  bool Pump(const std::function<bool()>& until) { return rig_.pump(until); }
  // Amounts and fund password of a bank-to-futures transfer, typed.
  void FillTransfer(const char* amount) {
    Bank().cbbBankBusiFlag->setCurrentIndex(0);
    Bank().cbbBankBusiFlagChange();
    QTest::keyClicks(Bank().edtZzBalance, amount);
    QTest::keyClicks(Bank().edtZzConfirmBalance, amount);
    for (char c : Account().fundPassword) Bank().FFundPassEdit->AppendChar(c);
  }

  platform::PlainDispatcher mainThread_;
  viptest::VipAccountRig rig_;
  fxsim::FxSim& sim_ = rig_.sim;
  testing::FakeMainWindowServices& main_ = rig_.main;
  std::unique_ptr<TAccountPages>& pages_ = rig_.pages;
  platform::ui::ScriptedPresenter boxes_;
  platform::ui::ScopedMessageBoxPresenter scopedBoxes_{boxes_};
};

TEST_F(VipAccountSim, BillIsQueriedByPartsSavedAndConfirmed) {
  fxdesk::TBillPage& bill = pages_->BillPage();
  // The back end keeps its trading day's bill; the picker is set to that day
  // as the system messages set it after a log-in.
  bill.SetBillDayDate(sim_.GetScenario().tradingDate);
  QTest::mouseClick(bill.btnQueriBillReport, Qt::LeftButton);
  ASSERT_TRUE(Pump([&] { return main_.LastStatus() == kBillQueryDoneText; })) << main_.LastStatus();
  // Every part asked for the next until the last came.
  EXPECT_GE(sim_.Requests(FN_QUERY_SETTLEMENT_BILL).size(), 2u);
  ASSERT_TRUE(fs::exists(dir_ / "bill.prn"));
  EXPECT_EQ(platform::gbkToUtf8(fxdesk::testing::readBytes(dir_ / "bill.prn")).substr(0, 20),
            bill.mmoBillReport->toPlainText().toStdString().substr(0, 20));
  EXPECT_GT(bill.mmoBillReport->blockCount(), 10);
  // Asked for from the page, not by a log-in step: no step moves on.
  EXPECT_TRUE(main_.PostedOf(fxdesk::WM_NEXT_STEP).empty());

  bill.dlgSaveBill = [&](QWidget*, const fs::path&) { return dir_ / "saved.txt"; };
  QTest::mouseClick(bill.btnSaveAs, Qt::LeftButton);
  EXPECT_EQ(fxdesk::testing::readBytes(dir_ / "saved.txt"), fxdesk::testing::readBytes(dir_ / "bill.prn"));
  QTest::mouseClick(bill.btnConfirmBill, Qt::LeftButton);
  const auto confirm = sim_.WaitForRequest(FN_CONFIRM_BILL, 5s);
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->ValueOr("fund_account"), kAccount);
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(VipAccountSim, TransferPassesTheTestKeyAndAFailingCheckSendsNothing) {
  fxtest::UsbKeyFiles keys(dir_);
  for (const char* f : {kCertlinkFileName, kSafeEngineFileName})
    fs::copy_file(fs::path(FXTEST_MODULE_DIR) / f, dir_ / f);
  keys.WriteEngineIni(dir_, keys.MakeKey("good", Account().clientName, 400L * 24 * 3600, "1234"));
  pages_->certlinkFolder = dir_;
  // An account that must prove its certificate, with the PIN kept from its
  // log-in.
  main_.op.CertRequired = 1;
  main_.op.CertPin = EncryptText("1234");
  pages_->RefreshBankPage(false);
  ASSERT_TRUE(Pump([&] { return Bank().cbbBankID->count() > 0; }));

  FillTransfer("100");
  Bank().btnBankReqClick();
  EXPECT_TRUE(boxes_.shown().empty());
  const auto sent = sim_.WaitForRequest(FN_REQUEST_TRANSFER, 5s);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->ValueOr("occur_balance"), "100.00");
  EXPECT_EQ(sent->ValueOr("transfer_direction"), "1");
  // The bank page's own query may answer after the transfer and write the
  // status line again: the transfer's text is looked for among all shown.
  const auto transferDone = [&] {
    for (const auto& s : main_.statuses)
      if (s.text == "『转帐操作』返回成功！") return true;
    return false;
  };
  EXPECT_TRUE(Pump(transferDone)) << main_.LastStatus();
  EXPECT_TRUE(Bank().FFundPassEdit->Value().empty());

  // A revoked certificate: the box, and nothing reaches the back end.
  keys.WriteEngineIni(dir_, keys.MakeKey("revoked", Account().clientName, 400L * 24 * 3600, "1234",
                                         fxtest::UsbKeyFiles::kRevokedSerial));
  sim_.ClearRequests();
  FillTransfer("100");
  boxes_.expect("数字证书验证错误！银期转帐操作不能继续进行！", MsgResult::Ok);
  Bank().btnBankReqClick();
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text, "数字证书验证错误！银期转帐操作不能继续进行！");
  mainThread_.processPending();
  EXPECT_TRUE(sim_.Requests(FN_REQUEST_TRANSFER).empty());
  EXPECT_EQ(Bank().edtZzBalance->text().toStdString(), "100");
}

TEST_F(VipAccountSim, BookingIsMadeAndCancelled) {
  platform::ui::ScriptedModalRunner modals;
  platform::ui::ScopedModalRunner scopedModals{modals};
  std::vector<platform::LParam> results;
  modals.answerWith([&](QDialog& d) {
    auto& window = dynamic_cast<fxdesk::TfrmPreService&>(d);
    auto resultsSoFar = [&] {
      results.clear();
      for (const auto& p : main_.PostedOf(fxdesk::WM_PRESERVICE_RESULT, window.handle()))
        results.push_back(p.lParam);
      return results.size();
    };
    window.show();
    // "银期转帐" picked: the window asks for the transfer accounts.
    QComboBox* type = window.cbbFundPretype;
    type->showPopup();
    QAbstractItemView* list = type->view();
    const QModelIndex item = list->model()->index(1, type->modelColumn());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    EXPECT_TRUE(Pump([&] { return window.cbbFundPreBankList->count() > 0; }));
    fxdesk::TPreServiceRecord form{};
    platform::writeFixed(form.bank_no, "01");
    platform::writeFixed(form.occur_balance, "5000");
    platform::writeFixed(form.fund_password, Account().fundPassword);
    window.bookPreService(form);
    EXPECT_TRUE(Pump([&] { return resultsSoFar() == 1; }));
    const auto booked = sim_.WaitForRequest(FN_REGISTER_APPOINTMENT, 5s);
    EXPECT_TRUE(booked);
    // The back end numbers the account's first booking 1.
    form.serial_no = 1;
    window.cancelPreService(form);
    EXPECT_TRUE(Pump([&] { return resultsSoFar() == 2; }));
    return static_cast<int>(QDialog::Rejected);
  });
  pages_->mniNPreServiceClick(nullptr);
  // Booked (1) and cancelled (5), as the window's results say.
  EXPECT_EQ(results, (std::vector<platform::LParam>{1, 5})) << main_.LastStatus();
}

TEST_F(VipAccountSim, ChangedPasswordOpensTheLockScreen) {
  pages_->ChangePassword(0, Account().password, "New#2024");
  mainThread_.processPending();
  ASSERT_EQ(sim_.Requests(FN_CHANGE_PASSWORD).size(), 1u);
  EXPECT_EQ(viptest::HeldPassword(main_.session.Password), "New#2024");
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text, "密码修改成功！请牢记新密码！");
  // The old password no longer opens the lock screen; the new one does.
  const struct {
    std::string typed;
    int result;
  } entries[] = {{Account().password, 0}, {"New#2024", fxdesk::mrOk}};
  auto lock = NewLockDialog(nullptr, main_.session);
  lock->show();
  for (const auto& e : entries) {
    SCOPED_TRACE(e.typed);
    lock->FPasswordEdit->ClearValue();
    QTest::keyClicks(lock->FPasswordEdit, QString::fromStdString(e.typed));
    QTest::mouseClick(lock->btnOk, Qt::LeftButton);
    EXPECT_EQ(lock->result(), e.result);
  }
}

TEST_F(VipAccountSim, HistoryOrdersAreAskedForAndExported) {
  std::vector<std::string> filled;
  pages_->Hooks().fillGrid = [&](platform::ui::StringGrid& grid, TBizUnpacker&, std::int32_t function) {
    filled.push_back(grid.objectName().toStdString() + " " + std::to_string(function));
    return true;
  };
  pages_->Hooks().checkQueryFrequency = [] { return true; };
  std::string exported;
  pages_->Hooks().exportGrid = [&](platform::ui::StringGrid& grid,
                                   const fxdesk::TfrmQueryHisdata::SaveDialog&, std::string&) {
    exported = grid.objectName().toStdString();
    return 1;
  };
  platform::ui::ScriptedModalRunner modals;
  platform::ui::ScopedModalRunner scopedModals{modals};
  modals.answerWith([&](QDialog& d) {
    auto& window = dynamic_cast<fxdesk::TfrmQueryHisdata&>(d);
    window.show();
    QTest::mouseClick(window.btnQryHisEntrust, Qt::LeftButton);
    const auto asked = sim_.WaitForRequest(FN_QUERY_HISTORY_ENTRUSTS, 5s);
    EXPECT_TRUE(asked);
    if (asked) {
      EXPECT_EQ(asked->ValueOr("fund_account"), kAccount);
    }
    EXPECT_TRUE(Pump([&] { return !filled.empty(); })) << main_.LastStatus();
    window.mniNExportDataClick(*window.AdvGridQueryHisEntrust);
    EXPECT_EQ(boxes_.last().text, "数据导出成功！");
    return static_cast<int>(QDialog::Rejected);
  });
  pages_->mniNQueryHisDataClick(nullptr);
  EXPECT_EQ(filled, std::vector<std::string>{"AdvGridQueryHisEntrust 1505"});
  EXPECT_EQ(exported, "AdvGridQueryHisEntrust");
}

}  // namespace
}  // namespace vip
