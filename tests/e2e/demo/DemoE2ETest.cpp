// The demo account on the demo market, as ./run.sh starts them: every item
// of the main menu that opens a window opens it; an order the broker refuses
// shows the broker's own text; an automatic order opens where there is
// nothing to close and closes today's lots where there are.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <map>
#include <set>

#include "dialogs/info/ufrmLogView.h"
#include "dialogs/info/ufrmQueryBail.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "dialogs/lock/ufrmLock.h"
#include "dialogs/lock/ufrmSetIdentityInfo.h"
#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/pluginhost/uPluginHost.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"
#include "plugins/abi/PluginAbi.h"
#include "sim/answers/Orders.h"
#include "sim/ledger/Refusals.h"
#include "tests/support/DemoScenario.h"
#include "tests/support/ModalWatch.h"

namespace fxdesk {
namespace {

class DemoE2E : public MainWindowE2E {
 protected:
  void SetUp() override {
    MainWindowE2E::SetUp();
    sim_ = std::make_unique<fxsim::FxSim>(fxtest::DemoScenario());
  }

  // Orders without a confirmation box; Enter in the price box sends (set
  // in 委托参数).
  void LogInToTrade() {
    LogInToMainWindow(true);
    SetEntrySettings([](TfrmEntrustConfig& d) { fxtest::KeyboardEntryOptions(d, false); });
  }

  // Types an order into the entry panel and sends it with Enter.
  void TypeOrder(const char* code, char side, char openClose, const char* amount, const char* price) {
    TEntryPanel& p = *form_->Entry();
    p.cbbEntrustCode->setFocus();
    p.cbbEntrustCode->lineEdit()->selectAll();
    QTest::keyClicks(p.cbbEntrustCode, code);
    QTest::keyClick(p.cbbEntrustCode, Qt::Key_Return);
    ASSERT_TRUE(fxtest::waitUntil([&] { return !p.lbledtUpLimit->text().isEmpty(); }, 5000));
    QTest::keyClick(p.cbbEntrustBS, side);
    QTest::keyClick(p.cbbEntrustBS, Qt::Key_Return);
    QTest::keyClick(p.cbbEntrustKP, openClose);
    QTest::keyClick(p.cbbEntrustKP, Qt::Key_Return);
    p.edtEntrustAmount->selectAll();
    QTest::keyClicks(p.edtEntrustAmount, amount);
    QTest::keyClick(p.edtEntrustAmount, Qt::Key_Return);
    p.edtEntrustPrice->selectAll();
    QTest::keyClicks(p.edtEntrustPrice, price);
    QTest::keyClick(p.edtEntrustPrice, Qt::Key_Return);
  }

  template <class T>
  T* ShownWindow() const {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
  }
};

TEST_F(DemoE2E, AnOrderTheBrokerRefusesShowsTheBrokersText) {
  LogInToTrade();
  // 5 lots of IF2612 hold more margin (4,600 x 300 x 12 % each) than the
  // account has available.
  TypeOrder("IF2612", '1', '1', "5", "4600");
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return form_->EntrustHintText().contains(QString::fromUtf8("委托指令发送失败：可用资金不足")); },
      5000))
      << form_->EntrustHintText().toStdString() << " / " << form_->StatusText().toStdString();
  const auto orders = sim_->Requests(FN_SEND_ENTRUST);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].ValueOr("contract_code"), "IF2612");
  EXPECT_EQ(orders[0].ValueOr("entrust_amount"), "5");
  std::lock_guard lock(sim_->StateMutex());
  EXPECT_TRUE(sim_->Books().Orders().empty()) << "a refused order does not enter the books";
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(DemoE2E, AutomaticOpenCloseOpensWithNothingToCloseAndClosesTodaysLots) {
  LogInToTrade();
  // The account holds 2 lots of cu2701 long from an earlier day. A buy has
  // no short lots to close: it opens. At the up limit it fills at once.
  TypeOrder("cu2701", '1', '7', "1", "92900");
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return form_->EntrustHintText().contains(QString::fromUtf8("开仓")); }, 5000))
      << form_->EntrustHintText().toStdString();
  fxsim::MatchSimOrders(*sim_);
  // The fill comes on the push link: it is shown before the next order's
  // answer so that it cannot overwrite it.
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return form_->EntrustHintText().contains(QString::fromUtf8("成交编号：B1")); }, 5000))
      << form_->EntrustHintText().toStdString();
  // A sell finds today's long lot on F3, which keeps today's lots apart: it closes it.
  TypeOrder("cu2701", '2', '7', "1", "79140");
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return form_->EntrustHintText().contains(QString::fromUtf8("平今仓")); }, 5000))
      << form_->EntrustHintText().toStdString();
  fxsim::MatchSimOrders(*sim_);

  for (const auto& r : sim_->Requests(FN_SEND_ENTRUST)) EXPECT_EQ(r.ValueOr("futures_direction"), "7");
  std::lock_guard lock(sim_->StateMutex());
  std::vector<std::string> directions;
  for (const auto& [no, o] : sim_->Books().Orders())
    directions.push_back(o.direction + std::string(1, o.status));
  EXPECT_EQ(directions, (std::vector<std::string>{"18", "48"}));
  const auto rows = sim_->Books().Positions(kAccount, sim_->Prices());
  const auto cu =
      std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.key.contract == "cu2701"; });
  ASSERT_NE(cu, rows.end());
  EXPECT_EQ(cu->earlierHands, 2);
  EXPECT_EQ(cu->todayHands, 0);
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(DemoE2E, EveryMenuItemOfTheDemoAccountOpensItsWindow) {
  // The program folder as ./run.sh fills it: the plug-ins, the helpers and
  // the links file.
  for (const auto& [from, to] : std::map<std::string, std::string>{{ORDERPLUG_PATH, PLUGIN_FILE_ORDERPLUG},
                                                                   {BASKETPLUG_PATH, PLUGIN_FILE_BASKETPLUG},
                                                                   {PICKERLIB_PATH, "libpickerlib.so"}})
    std::filesystem::copy_file(from, dir_ / to);
  testing::writeBytes(dir_ / "CommonLink.csv", platform::utf8ToGbk("模拟期货公司,http://127.0.0.1/\r\n"));
  LogInToMainWindow(true);
  TMainMenu& menu = form_->Shell().MainMenu();
  // A box nobody expects fails the test; it is closed so that the test goes on.
  std::vector<std::string> unexpected;
  QTimer boxWatch;
  QObject::connect(&boxWatch, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        unexpected.push_back(box->text().toStdString());
        box->defaultButton() ? box->defaultButton()->click() : box->reject();
      }
  });
  boxWatch.start(10);

  // Modal windows: the class the item shows; each is closed as a user would.
  const std::map<std::string, std::string> modal = {{"mniMiniEntrust", "TfrmMiniEntrust"},
                                                    {"mniNQueryHisData", "TfrmQueryHisdata"},
                                                    {"NLockScreen", "TfrmLock"},
                                                    {"NChangePass", "TfrmChangePass"},
                                                    {"NSelfPriceSelect", "TfrmSelfPriceSelect"},
                                                    {"mniNSelfArbiPriceSelect", "TfrmSelfPriceSelect"},
                                                    {"mniNMenuHotKey", "TfrmSetMenuHotKey"},
                                                    {"NEntrustConfig", "TfrmEntrustConfig"},
                                                    {"NPriceLink", "TfrmPriceLink"},
                                                    {"mniNPreService", "TfrmPreService"},
                                                    {"mniNPersonLink", "TfrmCommonLink"},
                                                    {"mniNAbout", "TfrmAbout"}};
  // Windows that stay open beside the main window.
  const std::map<std::string, std::function<QWidget*()>> modeless = {
      {"NShowCodeBailInfo", [&] { return ShownWindow<TfrmQueryBail>(); }},
      {"mniNEntrustLog", [&] { return ShownWindow<TfrmLogView>(); }},
      {"NShowSysMsg", [&] { return ShownWindow<TfrmSysMsg>(); }},
      {"mniNSetIdentityInfo", [&] { return ShownWindow<TfrmSetIdentityInfo>(); }}};
  // The quick-list picker's window is the helper library's own.
  const std::set<std::string> helper = {"NQuickCode", "NQuickModel"};
  // The two plug-ins open in the main window's entry panel.
  const std::map<std::string, const char*> plugins = {{"mniNCommEntrust", PLUGIN_FILE_ORDERPLUG},
                                                      {"mniNBasketPlug", PLUGIN_FILE_BASKETPLUG}};
  // Items that open no window of the program: a page, a panel toggled, the
  // end of the program, the help file in the system's viewer, and the
  // updater, a program of its own (its test starts it; two at once would
  // meet in its once-only check).
  const std::set<std::string> noWindow = {"NNormalEntrust", "NShowPrice", "NShowInfoHint", "NShowStatus",
                                          "mniNExit",       "NHelp",      "NUpdate"};

  for (const TMainMenuGroup& group : MainMenuLayout()) {
    for (const TMainMenuItem& item : group.Items) {
      const std::string name = item.Name;
      if (name.empty() || noWindow.count(name)) continue;
      SCOPED_TRACE(name + " " + item.Caption);
      QAction* action = menu.Item(name);
      ASSERT_NE(action, nullptr);
      EXPECT_TRUE(action->isVisible() && action->isEnabled()) << "the demo account may use it";
      if (auto m = modal.find(name); m != modal.end()) {
        const std::size_t before = modals_.count();
        modals_.answerWith([&](QDialog& d) {
          if (auto* lock = dynamic_cast<TfrmLock*>(&d)) {
            lock->show();
            QTest::keyClicks(lock->edtPass, kPassword);
            QTest::mouseClick(lock->btnOk, Qt::LeftButton);
            return lock->result();
          }
          return static_cast<int>(QDialog::Rejected);
        });
        ChooseMenuItem(name.c_str());
        ASSERT_EQ(modals_.count(), before + 1);
        EXPECT_TRUE(modals_.wasShown(m->second));
        EXPECT_EQ(modals_.shown().back().className.find(m->second) != std::string::npos, true)
            << modals_.shown().back().className;
        EXPECT_TRUE(form_->isVisible()) << "the main window is back";
      } else if (auto w = modeless.find(name); w != modeless.end()) {
        ChooseMenuItem(name.c_str());
        QWidget* window = nullptr;
        EXPECT_TRUE(fxtest::waitUntil([&] { return (window = w->second()) != nullptr; }, 5000));
        if (window) window->close();
      } else if (helper.count(name)) {
        fxtest::WhenModalOpens close([](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
        ChooseMenuItem(name.c_str());
        EXPECT_TRUE(close.Ran());
      } else if (auto p = plugins.find(name); p != plugins.end()) {
        ChooseMenuItem(name.c_str());
        TPluginHost& host = form_->PluginHost();
        EXPECT_TRUE(host.IsPluginLoaded(p->second));
        EXPECT_TRUE(host.PluginWindow() && host.PluginWindow()->isVisible());
        ChooseMenuItem("NNormalEntrust");  // back to the entry panel
        EXPECT_FALSE(host.IsPluginLoaded(p->second));
      } else {
        ADD_FAILURE() << "no rule for this item";
      }
    }
  }
  boxWatch.stop();
  EXPECT_TRUE(unexpected.empty()) << ::testing::PrintToString(unexpected);
}

}  // namespace
}  // namespace fxdesk
