// The hooks of the shell and the account pages connected in the logged-in
// main window, against fxsim: the price pages load at log-in; the mini order
// window takes the main window's place; the booking and history windows
// receive their answers and the history pages.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "dialogs/info/ufrmQueryHisdata.h"
#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/ufrmMiniEntrust.h"
#include "dialogs/orders/ufrmPreService.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/account/uAccountPages.h"
#include "mainwindow/account/uBankPanel.h"
#include "mainwindow/account/uBillPage.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/prices/uLevelPriceFrame.h"
#include "mainwindow/prices/uPriceColumns.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/tables/uRCCommnGrid.h"
#include "mainwindow/tables/uTradeTables.h"
#include "mainwindow/uStatusLine.h"
#include "platform/core/IniFile.h"
#include "platform/ui/StringGrid.h"
#include "sim/answers/Orders.h"

namespace fxdesk {
namespace {

using platform::ui::StringGrid;

class WiringHooksE2E : public MainWindowE2E {
 protected:
  int Count(std::int32_t functionNo) const { return static_cast<int>(sim_->Requests(functionNo).size()); }
  static std::string Code(const StringGrid& grid, int row) {
    return grid.cell(grid.columnByTag(ptCode), row);
  }
};

// The self-select page and the depth frame's reference (行情盘口涨跌参照)
// chosen in one session: the frame takes the reference at once, and the
// next log-in loads both.
TEST_F(WiringHooksE2E, PricePagesLoadAtLogInAndTheDepthFrameTakesItsReference) {
  LogInToMainWindow(true);
  ChooseSelfSelected(ppSelect, {{1, {"m2601"}}});
  fxtest::ActivateWindow(*form_);
  ASSERT_FALSE(form_->PricePages().FLevelPrice->UDRefer());
  SetEntrySettings([](TfrmEntrustConfig& d) {
    fxtest::ClickPage(d.pgc1, "常规");
    fxtest::Choose(d.cbbUDRefer, "昨结算");
  });
  EXPECT_TRUE(form_->PricePages().FLevelPrice->UDRefer());

  LogInAgain();
  TPricePages& prices = form_->PricePages();
  EXPECT_EQ(Code(prices.Grid(ppSelect), 1), "m2601");
  // The exchange pages come from the contract margins of step 1510.
  EXPECT_EQ(Code(prices.Grid(ppZZ), 1), "SR601");
  EXPECT_EQ(Code(prices.Grid(ppZJ), 2), "IF2603");
  // The self-select row is quoted without any scrolling.
  EXPECT_TRUE(sim_->WaitForSubscription(ISSUE_QUOTE, "m2601", 5s));
  EXPECT_TRUE(prices.FLevelPrice->UDRefer());
}

TEST_F(WiringHooksE2E, MiniWindowStandsInForTheMainWindowAndTheStripAndEscFollowTheMenu) {
  LogInToMainWindow();
  std::vector<QPoint> shownAt;
  auto closeAt = [&](QPoint where) {
    modals_.answerWith([&, where](QDialog& d) {
      EXPECT_NE(dynamic_cast<TfrmMiniEntrust*>(&d), nullptr);
      EXPECT_FALSE(form_->isVisible());
      d.show();
      EXPECT_TRUE(form_->Shell().Hooks().MiniWindowOpen());
      shownAt.push_back(d.pos());
      d.move(where);
      d.hide();
      return static_cast<int>(QDialog::Rejected);
    });
  };
  closeAt(QPoint(33, 44));
  ChooseMenuItem("mniMiniEntrust");
  EXPECT_TRUE(form_->isVisible());
  EXPECT_FALSE(form_->Shell().Hooks().MiniWindowOpen());
  platform::IniFile ini(dir_ / kAccount / "ZiZizuv.ini");
  EXPECT_EQ(ini.readInteger("Position", "MiniX", 0), 44);  // top
  EXPECT_EQ(ini.readInteger("Position", "MiniY", 0), 33);  // left
  closeAt(QPoint(50, 60));
  ChooseMenuItem("mniMiniEntrust");
  ASSERT_EQ(shownAt.size(), 2u);
  EXPECT_EQ(shownAt[1], QPoint(33, 44));

  // An order sent from the pre-order page shows the orders page, and its
  // answer the order hint in the strip above the trade pages.
  TEntryPanel& entry = *form_->Entry();
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  ClickTab(form_->Tables().pgcTrade(), tpPreEntrust);
  TypeOrder("cu2601", "1", "1 开仓", "86000", 1);
  EXPECT_EQ(form_->Tables().ActiveTradePage(), tpEntrust);
  QWidget* strip = form_->Panels().pnlEntrustBackInfo;
  ASSERT_TRUE(fxtest::waitUntil([&] { return form_->EntrustHintText().contains("委托指令已发出"); }, 5000));
  auto* hint = dynamic_cast<THintLabel*>(form_->findChild<QLabel*>("lblEntrustHint"));
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->Strip(), strip);
  // 显示信息提示栏 hides and shows that strip, and the hint in it.
  EXPECT_TRUE(strip->isVisible());
  EXPECT_TRUE(hint->isVisible());
  ChooseMenuItem("NShowInfoHint");
  EXPECT_FALSE(strip->isVisible());
  EXPECT_FALSE(hint->isVisible());
  ChooseMenuItem("NShowInfoHint");
  EXPECT_TRUE(strip->isVisible());
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->geometry(), strip->rect());

  // Esc empties the entry.
  TypeInto(entry.edtEntrustAmount, "3");
  QTest::keyClick(entry.edtEntrustAmount, Qt::Key_Escape);
  EXPECT_EQ(entry.cbbEntrustCode->currentText(), "");
  EXPECT_EQ(entry.edtEntrustAmount->text(), "");
}

TEST_F(WiringHooksE2E, BookingAndHistoryWindowsGetTheirAnswersAndTheHistoryPages) {
  // Sixty positions opened yesterday: their orders fill more than the
  // history window's first page.
  fxsim::Scenario scenario = fxsim::Scenario::BuiltinDefault();
  for (int i = 0; i < 60; ++i)
    scenario.accounts[0].holdings.push_back({"cu2601", "1", "0", 1, 87000.0 + 10 * i, "20261213"});
  sim_ = std::make_unique<fxsim::FxSim>(scenario);
  LogInToMainWindow();
  TTradeTables& tables = form_->Tables();
  modals_.answerWith([&](QDialog& d) {
    auto& window = dynamic_cast<TfrmPreService&>(d);
    EXPECT_EQ(tables.Grid(TTradeGrid::AdvGridPreService), window.AdvGridPreService);
    window.show();
    const int asked = Count(FN_QUERY_APPOINTMENTS);
    QTest::mouseClick(window.btnQuery, Qt::LeftButton);
    EXPECT_TRUE(fxtest::waitUntil([&] { return Count(FN_QUERY_APPOINTMENTS) > asked; }, 5000));
    window.hide();
    return static_cast<int>(QDialog::Rejected);
  });
  ChooseMenuItem("mniNPreService");
  EXPECT_EQ(tables.Grid(TTradeGrid::AdvGridPreService), nullptr);

  modals_.answerWith([&](QDialog& d) {
    auto& window = dynamic_cast<TfrmQueryHisdata&>(d);
    window.show();
    StringGrid& grid = *window.AdvGridQueryHisEntrust;
    const int code = grid.columnByName("ContractCode");
    QTest::mouseClick(window.btnQryHisEntrust, Qt::LeftButton);
    EXPECT_TRUE(fxtest::waitUntil([&] { return !grid.cell(code, 3).empty(); }, 5000));
    const std::string next = GridHint(grid);
    EXPECT_FALSE(next.empty());
    // Down on the last row asks for the page after it; its rows follow.
    ClickCell(grid, 1, code);
    QTest::keyClick(grid.view(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(grid.view(), Qt::Key_Down);
    EXPECT_TRUE(fxtest::waitUntil([&] { return Count(FN_QUERY_HISTORY_ENTRUSTS) == 2; }, 5000));
    const auto pages = sim_->Requests(FN_QUERY_HISTORY_ENTRUSTS);
    if (pages.size() == 2u) {
      EXPECT_EQ(pages[1].ValueOr("position_str"), next);
    }
    EXPECT_TRUE(fxtest::waitUntil([&] { return grid.rowCount() >= 7 && !grid.cell(code, 6).empty(); }, 5000))
        << grid.rowCount();
    window.hide();
    return static_cast<int>(QDialog::Rejected);
  });
  ChooseMenuItem("mniNQueryHisData");
}

}  // namespace
}  // namespace fxdesk
