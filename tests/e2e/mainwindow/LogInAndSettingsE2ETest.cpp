// What a trader meets from the log-in to a working window, against fxsim and
// its log-in server: the log-in dialog shown before the window is built, the
// installation's title and picture, what the site and the rights offer, a
// refused registration, the lock screen, the pop-ups of pushed messages, the
// bank page's remark and the window's own layout kept across menus and
// restarts. Every box and dialog is scripted; any other fails.

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <filesystem>
#include <map>
#include <mutex>

#include "certlink/uICertlink.h"
#include "dialogs/info/uKvFuMsgHint.h"
#include "dialogs/info/ufrmCA.h"
#include "dialogs/info/ufrmQueryHisdata.h"
#include "dialogs/lock/ufrmLock.h"
#include "dialogs/orders/ufrmPreService.h"
#include "e2e/mainwindow/TraderFixture.h"
#include "mainwindow/account/uAccountPages.h"
#include "mainwindow/account/uBankPanel.h"
#include "mainwindow/account/uBillPage.h"
#include "mainwindow/prices/uPriceColumns.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/tables/uTradeTables.h"
#include "platform/ui/AlignSplitter.h"
#include "support/ModalWatch.h"

namespace fxdesk {
namespace {

using platform::ui::MsgIcon;

// Sees whether the main window was built when the log-in dialog painted its
// first frame.
class FirstFrameWatch : public QObject {
 public:
  FirstFrameWatch(QWidget& dialog, const TfrmMain& form) : form_(form) { dialog.installEventFilter(this); }
  bool painted = false;
  bool windowBuiltThen = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted) {
      painted = true;
      windowBuiltThen = form_.WindowBuilt();
    }
    return false;
  }

 private:
  const TfrmMain& form_;
};

// The log-in dialog is the first thing the trader sees: the main window he
// cannot see yet is built after the dialog's first frame, while the dialog
// waits for him, and it is ready when the log-in ends whether he logs in
// after a while or presses 登录 before the dialog has painted.
TEST_F(TraderE2E, TheLogInDialogShowsFirstAndTheWindowIsReadyWhenTheLogInEnds) {
  StartWith();
  for (const bool waits : {true, false}) {
    SCOPED_TRACE(waits ? "the trader logs in once the dialog has painted" : "the trader logs in at once");
    if (!waits) StartWindow();
    ASSERT_FALSE(form_->WindowBuilt());
    bool builtAtClick = true;
    ExpectLogInDialog([&](TfrmLogin& login) {
      if (waits) {
        FirstFrameWatch watch(login, *form_);
        login.show();
        EXPECT_TRUE(fxtest::waitUntil([&] { return watch.painted; }));
        EXPECT_FALSE(watch.windowBuiltThen) << "the window was built before the dialog's first frame";
        // Built while the dialog waits, before anything is typed.
        EXPECT_TRUE(fxtest::waitUntil([&] { return form_->WindowBuilt(); }));
      }
      FillInLogIn(login);
      EXPECT_EQ(login.edtFundAccount->text().toStdString(), kAccount);
      builtAtClick = form_->WindowBuilt();
      return fxtest::PressLogIn(login);
    });
    form_->FormShow();
    ASSERT_TRUE(form_->LoggedIn());
    EXPECT_EQ(builtAtClick, waits);
    ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(form_->Lists().FContractList.size(), sim_->GetScenario().contracts.size());
    EXPECT_FALSE(form_->StatusText().contains(QStringLiteral("应答超时")));
  }
}

TEST_F(TraderE2E, TheInstallationsTitleAndPictureGreetTheTraderAndTitleTheWindow) {
  platform::IniFile(dir_ / "Client.ini").writeString("Param", "Caption", "华夏期货网上交易");
  std::filesystem::create_directories(dir_ / "res");
  QImage picture(457, 291, QImage::Format_RGB32);
  picture.fill(QColor(200, 40, 40));
  ASSERT_TRUE(picture.save(QString::fromStdString((dir_ / "res" / "Login.jpg").string()), "JPG"));
  StartWith();
  QColor background;
  QString caption;
  ExpectLogIn([&](TfrmLogin& login) {
    background = login.imgBG->pixmap().toImage().pixelColor(200, 230);
    caption = login.lblCaption->text();
  });
  form_->FormShow();
  ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();

  EXPECT_EQ(caption.toStdString(), "华夏期货网上交易");
  EXPECT_NEAR(background.red(), 200, 12);
  EXPECT_NEAR(background.green(), 40, 12);
  EXPECT_EQ(form_->windowTitle().toStdString(), "华夏期货网上交易V5.0(QRT)--『80001234:模拟客户』");
}

TEST_F(TraderE2E, TheDaysSystemMessagesAreAskedForTheTradingDate) {
  StartWith();
  LogIn();
  const auto asked = sim_->Requests(FN_QUERY_SYSTEM_MESSAGES);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].ValueOr("combine_no"), "0");
  EXPECT_EQ(asked[0].ValueOr("check_type"), "1");
  EXPECT_EQ(asked[0].ValueOr("valid_date"), sim_->GetScenario().tradingDate);
}

// 预约服务 and 历史查询 are offered as the log-in site says (reply fields 13
// and 14) and open their windows from the menu.
TEST_F(TraderE2E, HistoryAndBookingsAreOfferedAsTheSiteSays) {
  const struct {
    const char* booking;
    const char* history;
  } cases[] = {{"1", "1"}, {"0", "1"}, {"1", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.booking) + c.history);
    if (!form_) {
      StartWith({{13, c.booking}, {14, c.history}});
    } else {
      StartLoginServer({{13, c.booking}, {14, c.history}});
      StartWindow();
    }
    LogIn();
    const bool booking = std::string(c.booking) == "1";
    const bool history = std::string(c.history) == "1";
    EXPECT_EQ(MenuShows("mniNPreService"), booking);
    EXPECT_EQ(MenuShows("mniNQueryHisData"), history);
    int opened = 0;
    if (history) {
      script_.ExpectDialog<TfrmQueryHisdata>([&](TfrmQueryHisdata&) {
        ++opened;
        return static_cast<int>(QDialog::Rejected);
      });
      EXPECT_TRUE(UserClicks("mniNQueryHisData"));
    }
    if (booking) {
      script_.ExpectDialog<TfrmPreService>([&](TfrmPreService&) {
        ++opened;
        return static_cast<int>(QDialog::Rejected);
      });
      EXPECT_TRUE(UserClicks("mniNPreService"));
    }
    EXPECT_EQ(opened, (booking ? 1 : 0) + (history ? 1 : 0));
    EXPECT_EQ(script_.Pending(), 0u);
  }
}

TEST_F(TraderE2E, ARefusedRegistrationSaysWhyInABoxBeforeTheProgramEnds) {
  sim_->SetHandler(FN_OPEN_TOKEN_SESSION, [](const fxsim::SimRequest&, fxsim::SimAnswer& a) {
    a.returnCode = 7;
    a.errorText = "客户状态不正常";
  });
  StartWith();
  ExpectLogIn();
  const std::string told = std::string(kRegistrationFailedText) + "客户状态不正常";
  script_.ExpectBox(told);
  form_->FormShow();
  ASSERT_TRUE(fxtest::waitUntil([&] { return script_.Pending() == 0 && !form_->isVisible(); }, 15000));
  const auto boxes = script_.Shown();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, told);
  EXPECT_EQ(boxes.back().caption, "系统信息");
  EXPECT_EQ(boxes.back().icon, MsgIcon::Warning);
  EXPECT_EQ(sim_->Requests(FN_OPEN_TOKEN_SESSION).size(), 2u);
  // The log thread writes the line after the box.
  EXPECT_TRUE(fxtest::waitUntil([&] { return AppLog().find(told) != std::string::npos; }));
}

// An account that must prove its certificate and whose trader cancels the
// PIN dialog: the program ends there, no later step runs.
TEST_F(TraderE2E, ACancelledCertificatePinEndsTheProgramAtOnce) {
  for (const char* f : {kCertlinkFileName, kSafeEngineFileName})
    std::filesystem::copy_file(std::filesystem::path(FXTEST_MODULE_DIR) / f, dir_ / f);
  SetClientRights("M8");
  StartWith();
  ExpectLogIn();
  script_.ExpectDialog<TfrmCA>([](TfrmCA& ca) {
    ca.show();
    QTest::mouseClick(ca.btnCancel, Qt::LeftButton);
    return ca.result();
  });
  form_->FormShow();
  ASSERT_TRUE(fxtest::waitUntil([&] { return script_.Pending() == 0 && !form_->isVisible(); }, 8000));
  EXPECT_EQ(form_->Steps().Remaining(), 0u);
  EXPECT_EQ(form_->Steps().Started().back(), 100);
  EXPECT_TRUE(sim_->Requests(FN_QUERY_IDENTITY_INFO).empty());
}

TEST_F(TraderE2E, TheLockScreenTakesThePasswordExactlyAsTyped) {
  StartWith();
  LogIn();
  bool lockedAfterTheBlank = false;
  script_.ExpectDialog<TfrmLock>([&](TfrmLock& lock) {
    lock.show();
    QTest::keyClicks(lock.edtPass, QString::fromUtf8(kPassword) + " ");
    QTest::mouseClick(lock.btnOk, Qt::LeftButton);
    lockedAfterTheBlank = lock.result() == 0 && lock.edtPass->text().isEmpty();
    QTest::keyClicks(lock.edtPass, kPassword);
    QTest::mouseClick(lock.btnOk, Qt::LeftButton);
    return lock.result();
  });
  script_.ExpectBox("密码错误！");
  ASSERT_TRUE(UserClicks("NLockScreen"));
  EXPECT_TRUE(lockedAfterTheBlank);
  EXPECT_TRUE(form_->isVisible());
}

TEST_F(TraderE2E, PushedMessagesPopUpUnderTheTradingNoticeTitle) {
  StartWith();
  LogIn();
  ASSERT_TRUE(sim_->WaitForSubscription(ISSUE_SYSTEM_MESSAGE, "0/0", 5s));
  ASSERT_EQ(sim_->PushSystemMessage(1, "今日夜盘暂停交易"), 1);
  TfrmKvMsgHint* popUp = nullptr;
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* hint = qobject_cast<TfrmKvMsgHint*>(w); hint != nullptr && hint->isVisible())
            popUp = hint;
        return popUp != nullptr;
      },
      5000));
  EXPECT_EQ(popUp->lblTitle->text().toStdString(), "期货网上交易提示：");
  EXPECT_NE(popUp->lblText->text().toStdString().find("今日夜盘"), std::string::npos)
      << popUp->lblText->text().toStdString();
}

// The remark under the bank page's transfer list: the broker's from Client.ini
// ("^" a line break), else the page's own three lines.
TEST_F(TraderE2E, TheBankPageShowsTheBrokersTransferRemarkOrItsOwn) {
  const struct {
    const char* configured;
    std::string shown;
  } cases[] = {{"出金请于交易日办理^大额转帐请提前预约", "出金请于交易日办理\n大额转帐请提前预约"},
               {nullptr, kBuiltInTransferRemark}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    if (c.configured != nullptr)
      platform::IniFile(dir_ / "Client.ini").writeString("Param", "转帐提示信息", c.configured);
    else
      platform::IniFile(dir_ / "Client.ini").eraseKey("Param", "转帐提示信息");
    if (!form_) {
      SetClientRights("78");
      StartWith();
      LogIn();
    } else {
      Restart();
    }
    // The trader opens the page by its tab.
    QTabWidget* pages = form_->Tables().pgcTrade();
    const int bank = pages->indexOf(form_->Tables().Page("tsBankReq"));
    ASSERT_GE(bank, 0);
    ASSERT_TRUE(pages->isTabVisible(bank));
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(bank).center());
    ASSERT_EQ(pages->currentIndex(), bank);
    const TBankPanel& panel = form_->Account().BankPanel();
    EXPECT_TRUE(panel.mmoZzRemark->isVisible());
    EXPECT_EQ(panel.mmoZzRemark->toPlainText().toStdString(), c.shown);
  }
}

// 快捷合约 edits the quick codes through the helper library and reads the
// settings again; the window stays as the trader placed it.
TEST_F(TraderE2E, QuickCodesLeaveTheWindowWhereTheTraderPutIt) {
  StartWith();
  LogIn();
  std::filesystem::copy_file(PICKERLIB_PATH, dir_ / "libpickerlib.so");
  form_->resize(1000, 700);
  form_->move(40, 50);
  const QRect placed = form_->geometry();
  const int priceHeight = form_->PanelExtent(form_->Panels().pnlPrice);
  fxtest::WhenModalOpens picker([](QWidget& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("edtQuick0"));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnOK"));
    if (edit == nullptr || ok == nullptr) {
      ADD_FAILURE() << "not the quick-code picker";
      dialog.close();
      return;
    }
    QTest::keyClicks(edit, "rb2510");
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  ASSERT_TRUE(UserClicks("NQuickCode"));
  EXPECT_TRUE(picker.Ran());
  EXPECT_EQ(TradeIni().readString("QuickCode", "0"), "rb2510");
  EXPECT_EQ(form_->geometry(), placed);
  EXPECT_EQ(form_->PanelExtent(form_->Panels().pnlPrice), priceHeight);
}

// The price panel: shown to a trader with the right to see prices, at the
// height the trader left it and hidden when the trader hid it; the
// combination page only with the order plug-in's right.
TEST_F(TraderE2E, ThePricePanelFollowsTheRightsAndWhatTheTraderLeftIt) {
  QWidget* price = nullptr;
  auto menuChecked = [&] { return form_->Shell().MainMenu().Item("NShowPrice")->isChecked(); };
  auto menuEnabled = [&] { return form_->Shell().MainMenu().Item("NShowPrice")->isEnabled(); };
  auto combinationShows = [&] {
    return form_->PricePages().PageVisible(ppArbit) && MenuShows("mniNSelfArbiPriceSelect");
  };
  auto combinationHidden = [&] {
    return !form_->PricePages().PageVisible(ppArbit) && !MenuShows("mniNSelfArbiPriceSelect");
  };

  // Prices but no order plug-in: the panel at its first height.
  StartWith();
  LogIn();
  price = form_->Panels().pnlPrice;
  EXPECT_FALSE(price->isHidden());
  EXPECT_TRUE(menuChecked());
  EXPECT_EQ(form_->PanelExtent(price), 180);
  EXPECT_TRUE(combinationHidden());
  // The trader pulls the panel 60 pixels taller, then hides it, and quits.
  QWidget* splitter = form_->Shell().PriceSplitter();
  const QPoint grip = splitter->rect().center();
  QTest::mousePress(splitter, Qt::LeftButton, {}, grip);
  QTest::mouseMove(splitter, grip + QPoint(0, 60));
  QTest::mouseRelease(splitter, Qt::LeftButton, {}, grip + QPoint(0, 60));
  ASSERT_EQ(form_->PanelExtent(price), 240);
  ASSERT_TRUE(UserClicks("NShowPrice"));
  EXPECT_TRUE(price->isHidden());

  // Next start, now with the order plug-in's right: still hidden; shown
  // again at the height it had.
  SetClientRights("58");
  Restart();
  price = form_->Panels().pnlPrice;
  EXPECT_TRUE(price->isHidden());
  EXPECT_FALSE(menuChecked());
  EXPECT_TRUE(menuEnabled());
  EXPECT_TRUE(combinationShows());
  ASSERT_TRUE(UserClicks("NShowPrice"));
  EXPECT_FALSE(price->isHidden());
  EXPECT_EQ(form_->PanelExtent(price), 240);

  // Without the right to see prices: no panel, and the menu cannot bring it.
  SetClientRights("5");
  Restart();
  price = form_->Panels().pnlPrice;
  EXPECT_TRUE(price->isHidden());
  EXPECT_FALSE(menuChecked());
  EXPECT_FALSE(menuEnabled());
}

}  // namespace
}  // namespace fxdesk
