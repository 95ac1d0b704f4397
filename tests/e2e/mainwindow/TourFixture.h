#pragma once
// The GUI tour's fixture: a trader's session through the real windows on
// the demo market of sim/demo-scenario.ini, offscreen, each window saved as
// a PNG. ./run.sh runs the tour without a display with FXDESK_TOUR_OUT set
// to its out/ folder; under ctest the pictures go to a scratch folder. Each
// group of windows has its own tour file beside this one
// (TEST_F(GuiTour, ...)), its pictures named after it.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "e2e/groupplug/GroupWindowHands.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/pluginhost/uPluginHost.h"
#include "mainwindow/tables/uFundBar.h"
#include "mainwindow/tables/uTradeTables.h"
#include "platform/ui/FontColorDialog.h"
#include "sim/answers/Orders.h"
#include "support/TourPictures.h"
#include "tests/support/DemoScenario.h"

namespace fxdesk {
class GuiTour : public MainWindowE2E, protected grouptest::GroupWindowHands {
 protected:
  void SetUp() override {
    MainWindowE2E::SetUp();
    sim_ = std::make_unique<fxsim::FxSim>(fxtest::DemoScenario());
  }
  void TearDown() override {
    StopAnsweringBoxes();
    MainWindowE2E::TearDown();
  }
  // An item of the fund bar's pop-up menu, opened with a right click on the
  // bar, clicked.
  void ChooseFundBarItem(const char* name) {
    TFundBar& bar = form_->Tables().FundBar();
    QWidget* panel = bar.Panel();
    const QPoint at(4, panel->height() / 2);
    QTest::mouseClick(panel, Qt::RightButton, {}, at);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, panel->mapToGlobal(at));
    QApplication::sendEvent(panel, &click);
    QMenu* menu = bar.PopupMenu();
    ASSERT_TRUE(fxtest::waitUntil([&] { return menu->isVisible(); }, 2000)) << name;
    ASSERT_TRUE(fxtest::ClickMenuItem(*menu, menu->findChild<QAction*>(QString::fromUtf8(name)))) << name;
    // The window system gives the keys back to the window once the menu
    // closed; offscreen they stay nowhere.
    if (!QApplication::activeModalWidget()) fxtest::ActivateWindow(*form_);
  }
  // The fund bar refreshed from its menu, as a user does, and showing the
  // account's equity: its figures then agree with the pages beside it.
  void RefreshFundBar() {
    ASSERT_NO_FATAL_FAILURE(ChooseFundBarItem("mniFrontFundRefresh"));
    TFundBar& bar = form_->Tables().FundBar();
    EXPECT_TRUE(fxtest::waitUntil(
        [&] {
          const QString equity = bar.FundBarEdit(1)->text().trimmed();
          return !equity.isEmpty() && equity != QStringLiteral("0.00");
        },
        5000));
  }
  QString OutDir() const { return fxtest::TourOutDir(dir_); }
  void Save(QWidget& w, const char* name) { saved_.push_back(fxtest::SaveTourPicture(w, OutDir(), name)); }
  // A sub-dialog opened by a click on its button: fill types into it, the
  // picture is saved, and Escape leaves it.
  template <class Dialog>
  void SaveSubDialog(QPushButton* open, const char* picture, const std::function<void(Dialog&)>& fill) {
    ASSERT_TRUE(open->isVisible() && open->isEnabled()) << picture;
    modals_.answerWith([&](QDialog& d) {
      auto* dialog = dynamic_cast<Dialog*>(&d);
      if (!dialog) {
        ADD_FAILURE() << picture << ": " << d.windowTitle().toStdString();
        return int(QDialog::Rejected);
      }
      d.show();
      fxtest::ActivateWindow(d);
      if (fill) fill(*dialog);
      Save(d, picture);
      QTest::keyClick(&d, Qt::Key_Escape);
      d.hide();
      return d.result();
    });
    QTest::mouseClick(open, Qt::LeftButton);
  }
  // The next modal dialog is shown, saved as a picture and closed.
  void AnswerWithPicture(const char* picture) {
    modals_.answerWith([this, picture](QDialog& d) {
      d.show();
      Save(d, picture);
      d.hide();
      return int(QDialog::Rejected);
    });
  }
  // The next font dialog is answered with OK after the colour is chosen
  // (by its name in the list) and the dialog's picture saved.
  void AnswerFontDialog(const char* color, const char* picture) {
    modals_.answerWith([this, color, picture](QDialog& d) {
      auto& fonts = dynamic_cast<platform::ui::FontColorDialog&>(d);
      fonts.show();
      fonts.colorBox()->setCurrentIndex(fonts.colorBox()->findText(QString::fromUtf8(color)));
      Save(fonts, picture);
      fonts.hide();
      return static_cast<int>(QDialog::Accepted);
    });
  }

  // The stops at the group window: the demo account is the agent of its
  // three clients; 代理委托 from the main menu opens the window in the main
  // window's centre and fxsim answers its requests as for any agent.
  // Logged in and 代理委托 chosen: the window checks the clients.
  void OpenGroupWindow() {
    LogInToMainWindow(true);
    if (HasFatalFailure()) return;
    // Tall enough for the group window's entry panel and its grids.
    form_->resize(form_->width(), 760);
    std::filesystem::copy_file(BASKETPLUG_PATH, dir_ / PLUGIN_FILE_BASKETPLUG);
    ChooseMenuItem("mniNBasketPlug");
    ASSERT_NO_FATAL_FAILURE(WatchGroupWindow(form_->PluginHost().PluginWindow()));
  }
  // Every client checked: the working pages show.
  bool ChecksDone() const {
    return fxtest::waitUntil([&] { return pages_->isTabVisible(1); }, 15000);
  }
  void ShowPage(const char* name) {
    ClickTab(pages_, pages_->indexOf(Child<QWidget>(name)));
    ASSERT_EQ(pages_->currentWidget(), Child<QWidget>(name));
  }
  // The group entry's 下单方式 (按小组 or 按个人) picked by its button.
  void ChooseEntryMode(const char* caption) {
    for (QRadioButton* mode : plugin_->findChildren<QRadioButton*>())
      if (mode->text() == QString::fromUtf8(caption)) fxtest::ClickBox(mode);
  }
  // A choice of one of the entry's lists, by its leading digit.
  void ChooseInEntry(const char* box, const char* leading) { fxtest::Choose(Child<QComboBox>(box), leading); }
  // Esc empties the entry's contract, price and amount.
  void ClearEntry() { QTest::keyClick(Child<QLineEdit>("edtEntrustAmount"), Qt::Key_Escape); }
  // The agent's group orders in the back end's book.
  std::vector<fxsim::SimGroupOrderRow> Book() const {
    std::lock_guard lock(sim_->StateMutex());
    return fxsim::SimGroupOrdersOf(*sim_, kAccount);
  }
  // A group order typed in and sent with 委托; waits until the back end
  // booked its `orders` orders in all.
  void SendGroupOrder(const char* code, const char* price, const char* amount, std::size_t orders) {
    ClearEntry();
    TypeGroupOrder(code, price, amount);
    QTest::mouseClick(Child<QPushButton>("btnEntrust"), Qt::LeftButton);
    ASSERT_TRUE(fxtest::waitUntil([&] { return Book().size() == orders; }, 5000))
        << code << ": " << Book().size() << " orders; " << form_->StatusText().toStdString() << "; "
        << ::testing::PrintToString(OrderLog());
  }
  // The group window's picture.
  void SaveWindow(const char* picture) { Save(*plugin_, picture); }

  std::vector<QString> saved_;
};

}  // namespace fxdesk
