#pragma once
// The main window against fxsim and its log-in server on loopback, in a
// program folder of its own: the log-in typed into the real dialog, the
// post-login steps run to their end with the windows that wait for the user
// closed as a user would.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/ModalResults.h"
#include "dialogs/info/ufrmCA.h"
#include "dialogs/info/ufrmQueryBill.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "dialogs/login/uClientIni.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmLogin.h"
#include "dialogs/login/ufrmWaitting.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "dialogs/views/ufrmSelfPriceSelect.h"
#include "e2e/EntrySettingsHands.h"
#include "e2e/LogInHands.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/startup/uLoginSteps.h"
#include "mainwindow/startup/uTradeCore.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/IniFile.h"
#include "platform/core/LocalTime.h"
#include "platform/core/Paths.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/QtDispatcher.h"
#include "platform/ui/StringGrid.h"
#include "sim/FxSim.h"
#include "sim/LoginServer.h"
#include "support/NoBoxByDefault.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "support/TraderHands.h"
#include "tradelink/links/uPushNumbers.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/threads/uLogWriter.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

using namespace std::chrono_literals;

class MainWindowE2E : public testing::TempDirTest {
 public:
  static constexpr char kAccount[] = "80001234";
  static constexpr char kPassword[] = "123456";

 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::setDispatcher(&dispatcher_);
    platform::ui::setMessageBoxPresenter(&boxes_);
    platform::ui::setModalRunner(&modals_);
    fxtest::failOnUnscriptedBoxes(boxes_);
    fxtest::failOnUnscriptedDialogs(modals_);
    platform::setProgramFolder(dir_);
    sim_ = std::make_unique<fxsim::FxSim>();
  }
  void TearDown() override {
    form_.reset();
    if (loginServer_) loginServer_->Stop();
    sim_->Stop();
    platform::ui::setModalRunner(nullptr);
    platform::ui::setMessageBoxPresenter(nullptr);
    platform::setDispatcher(nullptr);
    TempDirTest::TearDown();
  }

  // fxsim and its log-in server up, Client.ini pointing at it, the main
  // window started as the program starts it.
  // Logged in with every post-login step run: the main window as a trader
  // first sees it. active: also made the active window, for tests that type.
  void LogInToMainWindow(bool active = false) {
    StartAll();
    if (HasFatalFailure()) return;
    LogInToStartedProgram(active);
  }
  // The program closed by the trader and started again in the same folder,
  // fxsim and its log-in server still up: logged in as the first time.
  void LogInAgain(bool active = false) {
    form_.reset();
    StartProgram();
    if (HasFatalFailure()) return;
    LogInToStartedProgram(active);
  }
  void LogInToStartedProgram(bool active) {
    ScriptLogIn();
    form_->FormShow();
    ASSERT_TRUE(form_->LoggedIn());
    ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();
    if (!active) return;
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }

  void StartAll() {
    ASSERT_EQ(sim_->Start(), 0) << sim_->LastError();
    StartLoginServer(loginReplyFields);
    if (HasFatalFailure()) return;
    StartProgram();
  }
  // The main window started (again) as the program starts it.
  void StartProgram() {
    form_ = std::make_unique<TfrmMain>(nullptr, dir_, TfrmMain::TWindowBuild::AfterLogInShown);
    ASSERT_TRUE(form_->InitMainForm());
    form_->show();
  }

  // A log-in server (in place of the last one) that sends its clients to
  // fxsim, its reply fields replaced by `fields`; Client.ini points at it.
  void StartLoginServer(const std::map<int, std::string>& fields) {
    if (loginServer_) loginServer_->Stop();
    fxsim::LoginServerOptions options = fxsim::LoginServerOptionsFor(*sim_);
    options.fields = fields;
    if (loginSite) loginSite(options);
    loginServer_ = std::make_unique<fxsim::LoginServer>(options);
    ASSERT_EQ(loginServer_->Start(), 0) << loginServer_->LastError();
    platform::IniFile ini(dir_ / "Client.ini");
    WriteServerLines(ini, {"模拟站点;127.0.0.1;" + std::to_string(loginServer_->Port())});
  }

  // An account that proves its certificate: logged in with the PIN typed into
  // the dialog that asks for it after the log-in (seen gets the dialog with
  // the PIN typed, before OK); the window active.
  void LogInTypingThePin(const char* pin, const std::function<void(QDialog&)>& seen = {}) {
    StartAll();
    ScriptLogIn();
    modals_.answerWith([pin, seen](QDialog& d) {
      auto& ca = dynamic_cast<TfrmCA&>(d);
      ca.show();
      QTest::keyClicks(ca.edtPass, pin);
      if (seen) seen(ca);
      QTest::mouseClick(ca.btnOK, Qt::LeftButton);
      fxtest::waitUntil([&] { return ca.result() != 0; }, 8000);
      ca.hide();
      return ca.result();
    });
    form_->FormShow();
    ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }

  // The log-in dialog answered by typing into it and pressing its button.
  void ScriptLogIn() {
    modals_.answerWith([this](QDialog& d) { return TypeLogIn(dynamic_cast<TfrmLogin&>(d)); });
  }
  // The account, password and picture code typed in and 登录 pressed; the
  // dialog's result once the log-in ended.
  int TypeLogIn(TfrmLogin& login) {
    FillInLogIn(login);
    if (beforeLoginClick) beforeLoginClick(login);
    return fxtest::PressLogIn(login);
  }

  // The dialog shown with the account, password and picture code typed in.
  static void FillInLogIn(TfrmLogin& login) { fxtest::FillInLogIn(login, kAccount, kPassword); }

  // Runs the steps to the end, closing the windows that wait for the user
  // with their buttons. timeoutMs: longer where a step must wait out the
  // step wait.
  bool RunSteps(int timeoutMs = 20000) {
    return fxtest::waitUntil(
        [&] {
          TLoginSteps& s = form_->Steps();
          if (s.SysMsgWindow() && s.SysMsgWindow()->isVisible()) {
            if (onSysMsgShown) onSysMsgShown(*s.SysMsgWindow());
            QTest::mouseClick(s.SysMsgWindow()->btnOK, Qt::LeftButton);
          }
          if (s.BillWindow() && s.BillWindow()->isVisible())
            QTest::mouseClick(s.BillWindow()->btnCancel, Qt::LeftButton);
          return s.Remaining() == 0 && s.CurrentStep() == 0;
        },
        timeoutMs);
  }

  // ---- a trader's hands on the real window

  static QPoint CellCenter(const platform::ui::StringGrid& grid, int row, int col) {
    return fxtest::CellCenter(grid, row, col);
  }
  static void ClickCell(platform::ui::StringGrid& grid, int row, int col) {
    fxtest::ClickCell(grid, row, col);
  }
  static void RightClickCell(platform::ui::StringGrid& grid, int row, int col) {
    fxtest::RightClickCell(grid, row, col);
  }
  static void DoubleClickCell(platform::ui::StringGrid& grid, int row, int col) {
    fxtest::DoubleClickCell(grid, row, col);
  }
  static void PickItem(QComboBox* box, int index) { fxtest::PickItem(box, index); }
  // A page of a page control picked by a click on its tab.
  static void ClickTab(QTabWidget* pages, int index) {
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }
  static void TypeInto(QLineEdit* edit, const std::string& text) { fxtest::TypeInto(edit, text); }
  // An item of the main menu that the trader sees, chosen.
  void ChooseMenuItem(const char* name) {
    QAction* item = form_->Shell().MainMenu().Item(name);
    ASSERT_NE(item, nullptr) << name;
    ASSERT_TRUE(item->isVisible() && item->isEnabled()) << name;
    item->trigger();
  }
  // "委托参数" chosen from the main menu; edit works on its pages as the
  // trader does, then "确定" closes it and the window takes the settings.
  void SetEntrySettings(const std::function<void(TfrmEntrustConfig&)>& edit) {
    fxtest::SetEntrySettings(modals_, form_->Shell().MainMenu().Item("NEntrustConfig"), edit);
    fxtest::ActivateWindow(*form_);
  }
  // An item of a grid's pop-up menu chosen on a cell of it.
  static bool ChooseCellMenuItem(platform::ui::StringGrid& grid, int row, int col, QMenu& menu,
                                 QAction* item) {
    return fxtest::ChooseCellMenuItem(grid, row, col, menu, item);
  }
  // Codes of a self-select page by exchange: the exchange's place in the
  // dialog's list (0 Zhengzhou, 1 Dalian, 2 Shanghai, 3 the financial
  // exchange) and the codes chosen there.
  using TSelfSelection = std::vector<std::pair<int, std::vector<std::string>>>;
  // "行情设置" of a self-select page (ppSelect or ppArbit) as the trader
  // uses it: the page shown by its tab, the dialog opened from the page's
  // pop-up menu, on each exchange the codes double-clicked over once listed,
  // then OK. chosen sees the dialog after each exchange.
  void ChooseSelfSelected(int page, const TSelfSelection& codes,
                          const std::function<void(TfrmSelfPriceSelect&, int exchange)>& chosen = {}) {
    TPricePages& pages = form_->PricePages();
    ClickTab(pages.pgcPrice, page);
    const std::size_t before = modals_.count();
    modals_.answerWith([&](QDialog& d) {
      auto* select = dynamic_cast<TfrmSelfPriceSelect*>(&d);
      if (select == nullptr) {
        ADD_FAILURE() << "not the self-select dialog: " << d.windowTitle().toStdString();
        return int(QDialog::Rejected);
      }
      select->show();
      fxtest::ActivateWindow(*select);
      for (const auto& [exchange, list] : codes) {
        fxtest::PickItem(select->cbbExch, exchange);
        for (const std::string& code : list) {
          QListWidgetItem* item = nullptr;
          EXPECT_TRUE(fxtest::waitUntil(
              [&] {
                for (int i = 0; i < select->lstAll->count() && !item; ++i) {
                  const std::string text = select->lstAll->item(i)->text().toStdString();
                  if (text == code || text.rfind(code + "|", 0) == 0) item = select->lstAll->item(i);
                }
                return item != nullptr;
              },
              5000))
              << code;
          if (!item) continue;
          const QPoint at = select->lstAll->visualItemRect(item).center();
          QTest::mouseClick(select->lstAll->viewport(), Qt::LeftButton, {}, at);
          QTest::mouseDClick(select->lstAll->viewport(), Qt::LeftButton, {}, at);
        }
        if (chosen) chosen(*select, exchange);
      }
      QTest::mouseClick(select->btnOK, Qt::LeftButton);
      select->hide();
      return select->result();
    });
    ASSERT_TRUE(ChooseCellMenuItem(pages.Grid(page), 1, 0, *pages.pmPriceConfig, pages.NPriceConfig));
    const auto shown = modals_.shown();
    ASSERT_GT(shown.size(), before);
    EXPECT_EQ(shown[before].result, int(QDialog::Accepted));
    EXPECT_EQ(modals_.unusedAnswers(), 0u);
  }
  // A key pressed in the main window where the focus is.
  void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : form_.get(), key, modifiers);
  }
  // The first row of a price page once it is quoted.
  static bool FirstRowQuoted(const platform::ui::StringGrid& grid) {
    const int ask = grid.columnByName("SellPrice1");
    return fxtest::waitUntil(
        [&] {
          const std::string p = grid.cell(ask, 1);
          return !p.empty() && p != "-";
        },
        8000);
  }
  // A contract typed into the entry's code box and left with Enter; waits
  // for the contract check that fills the information boxes.
  void PickContract(const std::string& code) {
    TEntryPanel& p = *form_->Entry();
    if (!form_->isActiveWindow()) {
      form_->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }
    p.cbbEntrustCode->setFocus();
    p.cbbEntrustCode->lineEdit()->selectAll();
    QTest::keyClicks(p.cbbEntrustCode, QString::fromStdString(code));
    QTest::keyClick(p.cbbEntrustCode, Qt::Key_Return);
    ASSERT_TRUE(fxtest::waitUntil([&] { return !p.lbledtUpLimit->text().isEmpty(); }, 5000))
        << "no contract check for " << code << ": " << form_->StatusText().toStdString();
  }
  // An order entered in the entry panel and sent with its button: side
  // "1"/"2", open/close item "1 开仓", "2 平仓" or "4 平今仓".
  void TypeOrder(const std::string& code, const char* side, const char* openClose, const std::string& price,
                 int hands) {
    TEntryPanel& p = *form_->Entry();
    PickContract(code);
    fxtest::Choose(p.cbbEntrustBS, side);
    fxtest::Choose(p.cbbEntrustKP, openClose);
    // The closed drop-down gives the keys back to the main window, which the
    // window system does and offscreen does not.
    fxtest::ActivateWindow(*form_);
    TypeInto(p.edtEntrustPrice, price);
    TypeInto(p.edtEntrustAmount, std::to_string(hands));
    QTest::mouseClick(p.btnEntrust, Qt::LeftButton);
  }

  std::vector<std::int32_t> TradeRequests() const {
    std::vector<std::int32_t> out;
    for (const auto& r : sim_->Requests())
      if (r.packetType == 0 && r.session.link == fxsim::Link::Trade) out.push_back(r.functionNo);
    return out;
  }

  // The order log of today, record by record in plain text.
  std::vector<std::string> OrderLog() const {
    std::vector<std::string> out;
    const auto file = EntrustLogFileName(kAccount, platform::localNow());
    if (!file) return out;
    const std::string text = testing::readBytes(*file);
    std::size_t start = 0;
    for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", start)) {
      out.push_back(TToolKit::UnscrambleText(text.substr(start, p - start)));
      start = p + 2;
    }
    if (start < text.size()) out.push_back(TToolKit::UnscrambleText(text.substr(start)));
    return out;
  }

  std::string AppLog() const {
    return platform::gbkToUtf8(
        testing::readBytes(dir_ / "Log" / ("App" + platform::formatDate(platform::localNow()) + ".log")));
  }

  // Fields of the log-in server's reply replaced by index (its site settings).
  std::map<int, std::string> loginReplyFields;
  // The log-in site's settings as StartLoginServer gives them (link security
  // and all), changed before its server starts.
  std::function<void(fxsim::LoginServerOptions&)> loginSite;
  // Hooks of the tour: the filled-in log-in dialog, the system messages.
  std::function<void(QWidget&)> beforeLoginClick;
  std::function<void(QWidget&)> onSysMsgShown;

  platform::ui::QtDispatcher dispatcher_;
  platform::ui::ScriptedPresenter boxes_;
  platform::ui::ScriptedModalRunner modals_;
  std::unique_ptr<fxsim::FxSim> sim_;
  std::unique_ptr<fxsim::LoginServer> loginServer_;
  std::unique_ptr<TfrmMain> form_;
};

}  // namespace fxdesk
