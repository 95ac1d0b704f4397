// The VIP edition's account services and their dialogs, over that edition's
// trade link to fxsim's VIP back end with the demo's VIP account: the bill
// page with a bill, the bank page and its fund-password check, the lock
// screen, the password change, the history and message windows, the grid
// looks and the self-selected contracts, each shown on its own; the VIP
// window's tour (tests/e2e/vipwindow/VipTour.cpp) opens them from its menus.

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "dialogs/info/ufrmQueryHisdata.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "dialogs/views/ufrmGridStyleConfig.h"
#include "dialogs/views/ufrmSelfPriceSelect.h"
#include "e2e/mainwindow/TourFixture.h"
#include "mainwindow/account/uBillPage.h"
#include "platform/ui/StringGrid.h"
#include "tests/vip/window/account/VipAccountRig.h"
#include "vip/dialogs/info/uInfoWindows.h"
#include "vip/dialogs/lock/uLockDialogs.h"
#include "vip/dialogs/views/uViewDialogs.h"
#include "vip/window/account/uBankPanel.h"

namespace fxdesk {

TEST_F(GuiTour, VipAccountWindows) {
  viptest::VipAccountRig rig;
  const std::filesystem::path folder = dir_ / "vip";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(
      rig.Start(folder, [](const std::function<bool()>& until) { return fxtest::waitUntil(until, 8000); }));
  vip::TAccountPages& pages = *rig.pages;

  TBillPage& bill = pages.BillPage();
  bill.resize(900, 560);
  bill.show();
  bill.SetBillDayDate(rig.sim.GetScenario().tradingDate);  // the back end's trading day has the bill
  QTest::mouseClick(bill.btnQueriBillReport, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return bill.mmoBillReport->blockCount() >= 25; }, 8000));
  Save(bill, "vip-account-01-bill-page.png");

  vip::TBankPanel& bank = pages.BankPanel();
  bank.resize(900, 360);
  bank.show();
  pages.RefreshBankPage(false);
  ASSERT_TRUE(fxtest::waitUntil([&] { return bank.cbbBankID->count() > 0; }, 8000));
  TypeInto(bank.edtZzBalance, "100");
  QTest::keyClick(bank.edtZzBalance, Qt::Key_Tab);
  Save(bank, "vip-account-02-bank-page.png");
  bank.ShowFundPassCheck(true);
  Save(bank, "vip-account-03-fund-password-check.png");
  bank.ShowFundPassCheck(false);

  auto lock = vip::NewLockDialog(nullptr, rig.main.session);
  lock->show();
  Save(*lock, "vip-account-04-lock-screen.png");
  lock->hide();
  auto change = vip::NewChangePassDialog(nullptr, rig.main.session);
  change->show();
  Save(*change, "vip-account-05-password-change.png");
  change->hide();

  pages.Hooks().checkQueryFrequency = [] { return true; };
  modals_.answerWith([this](QDialog& d) {
    d.show();
    Save(d, "vip-account-06-history-window.png");
    return static_cast<int>(QDialog::Rejected);
  });
  pages.mniNQueryHisDataClick(nullptr);

  rig.main.op.LastLoginDate = rig.main.op.InitDate;
  rig.main.op.LastLoginTime = "093015";
  rig.main.op.LastLoginIp = "127.0.0.1";
  TfrmSysMsg messages(
      vip::SysMsgSource(rig.main, [] { return std::string("今晚系统升级^升级期间暂停交易"); }));
  messages.SetPage(0);
  messages.show();
  Save(messages, "vip-account-07-message-window.png");
  messages.hide();

  platform::ui::StringGrid grid(nullptr, 1);
  grid.setColumns(
      {{"EntrustNo", 0, "委托号", 60}, {"ContractCode", 1, "合约", 70}, {"EntrustPrice", 2, "价格", 70}});
  vip::TGridStyleHost host;
  host.accountFolder = folder;
  host.grid = [&](std::string_view name) {
    grid.setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    return &grid;
  };
  host.saveStyle = [](platform::ui::StringGrid&) {};
  host.loadStyle = [](platform::ui::StringGrid&, bool) {};
  host.setPriceColors = [](const QColor&, const QColor&) {};
  modals_.answerWith([this](QDialog& d) {
    auto& looks = dynamic_cast<TfrmGridStyleConfig&>(d);
    std::string error;
    EXPECT_TRUE(looks.FormShow(error)) << error;
    looks.show();
    Save(looks, "vip-account-08-grid-look.png");
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_FALSE(vip::ShowGridStyleDialog(nullptr, host, "AdvGridPrice_Select"));

  modals_.answerWith([this](QDialog& d) {
    d.show();
    Save(d, "vip-account-09-self-select.png");
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_FALSE(vip::ShowSelfPriceSelect(
      nullptr, {"F1,SR701,白糖,10", "F1,CF701,棉花,5", "F4,IF2412,沪深300,300", "F2,m1701,豆粕,10"}, folder));
  rig.Stop();
}

}  // namespace fxdesk
