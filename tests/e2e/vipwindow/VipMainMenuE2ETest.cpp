// The VIP window's main menu against fxsim, chosen from the menu bar as the
// trader does: every item has its action; "普通委托" brings the pending
// orders' page with a fresh query; "合约保证金信息" opens the one margin
// window over the window, with the account's margin list, and its refresh
// asks the back end again; "显示行情" hides and shows the price panel, and
// the choice holds after a new start.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "OrderElsewhere.h"
#include "VipQuickE2E.h"
#include "dialogs/info/ufrmQueryBail.h"
#include "platform/core/FileIo.h"
#include "platform/core/IniFile.h"
#include "platform/ui/AlignSplitter.h"
#include "support/TraderHands.h"
#include "vip/window/settings/uMainShell.h"
#include "vip/window/tables/uTradeTables.h"

namespace viptest {
namespace {

using platform::ui::StringGrid;

class VipMainMenuE2E : public VipQuickE2E {
 protected:
  // The menu opened by a click on its title in the menu bar, then the item
  // clicked.
  void ChooseFromMenuBar(const char* menuName, const char* itemName) {
    fxdesk::TMainMenu& menus = form_->Shell().MainMenu();
    QMenu* menu = menus.Menu(menuName);
    QAction* item = menus.Item(itemName);
    ASSERT_NE(menu, nullptr) << menuName;
    ASSERT_NE(item, nullptr) << itemName;
    QMenuBar* bar = menus.Bar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(fxtest::waitUntil([&] { return menu->isVisible(); })) << menuName;
    ASSERT_TRUE(fxtest::ClickMenuItem(*menu, item)) << itemName;
    EXPECT_TRUE(fxtest::waitUntil([&] { return !menu->isVisible(); })) << menuName;
  }
  std::size_t Requests(std::int32_t functionNo) const { return sim_->Requests(functionNo).size(); }
  QWidget* PricePanel() { return form_->Panels().pnlPrice; }
  QAction* ShowPriceItem() { return form_->Shell().MainMenu().Item("NShowPrice"); }
  std::string ShowPriceSetting() const {
    return platform::IniFile(AccountDir() / "ZiZizuv.ini").readString("Param", "ShowPrice", "");
  }
};

TEST_F(VipMainMenuE2E, EveryItemActsAndNormalEntrustBringsThePendingOrdersFreshlyAsked) {
  LogInActive();
  EXPECT_EQ(form_->Shell().MainMenu().UnconnectedItems(), std::vector<std::string>{});

  // An order placed at another terminal waits; the trader looks at the
  // funds page.
  const std::string no = std::to_string(PlaceOrderElsewhere(*sim_, 0, 2));
  QTabBar* tabs = form_->Tables().pgcTrade()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(vip::tpQueryFund).center());
  ASSERT_EQ(form_->Tables().ActiveTradePage(), vip::tpQueryFund);
  QTest::qWait(120);  // the refresh refuses a query within 100 ms of the last

  const std::size_t before = Requests(vip::FN_QUERY_ENTRUSTS);
  ChooseFromMenuBar("N1", "NNormalEntrust");
  EXPECT_EQ(form_->Tables().ActiveTradePage(), vip::tpEntrust);
  ASSERT_TRUE(sim_->WaitForRequest(vip::FN_QUERY_ENTRUSTS, 5s));
  ASSERT_TRUE(fxtest::waitUntil([&] { return Requests(vip::FN_QUERY_ENTRUSTS) > before; }, 5000));
  EXPECT_EQ(sim_->Requests(vip::FN_QUERY_ENTRUSTS).back().ValueOr("en_entrust_status"), "012347CD");
  StringGrid& orders = *form_->Tables().Grid("AdvGridEntrust");
  EXPECT_TRUE(fxtest::waitUntil([&] { return orders.cell(orders.columnByName("EntrustNo"), 1) == no; }, 5000))
      << orders.cell(orders.columnByName("EntrustNo"), 1);
}

TEST_F(VipMainMenuE2E, MarginInfoOpensOneMarginWindowWhoseRefreshAsksTheBackEndAgain) {
  LogInActive();
  ClickOneClickBox();
  ASSERT_TRUE(form_->Entry().chkQuickEntrust->isChecked());

  ChooseFromMenuBar("N2", "NShowCodeBailInfo");
  EXPECT_FALSE(form_->Entry().chkQuickEntrust->isChecked()) << "one-click mode goes off first";
  auto* margins = form_->findChild<fxdesk::TfrmQueryBail*>();
  ASSERT_NE(margins, nullptr);
  EXPECT_TRUE(margins->isVisible());
  EXPECT_FALSE(margins->isModal());
  EXPECT_EQ(margins->parentWidget(), form_.get());
  EXPECT_TRUE(form_->FormState().FBailQueryByDialog);
  // The account's margin list, one row a contract.
  std::vector<std::string> lines;
  ASSERT_EQ(platform::readGbkLines(AccountDir() / vip::kBailFileName, lines), platform::FileReadStatus::Ok);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(margins->AdvGrid_CodeBail->rowCount() - 1, static_cast<int>(lines.size()));

  // Its refresh asks the margins again from the first page; the paging's
  // end reloads the window.
  const std::filesystem::path file = AccountDir() / vip::kBailFileName;
  const auto written = std::filesystem::last_write_time(file);
  const std::size_t before = Requests(vip::FN_QUERY_CONTRACT_MARGINS);
  QTest::mouseClick(margins->btnRefresh, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return Requests(vip::FN_QUERY_CONTRACT_MARGINS) > before; }, 5000));
  EXPECT_TRUE(sim_->Requests(vip::FN_QUERY_CONTRACT_MARGINS)[before].ValueOr("futu_position_str").empty());
  ASSERT_TRUE(fxtest::waitUntil([&] { return std::filesystem::last_write_time(file) != written; }, 5000));
  lines.clear();
  ASSERT_EQ(platform::readGbkLines(file, lines), platform::FileReadStatus::Ok);
  EXPECT_EQ(margins->AdvGrid_CodeBail->rowCount() - 1, static_cast<int>(lines.size()));
  EXPECT_TRUE(margins->isVisible());

  // Chosen again, the same window comes; "确定" closes it.
  QTest::mouseClick(margins->btnOK, Qt::LeftButton);
  EXPECT_FALSE(margins->isVisible());
  EXPECT_FALSE(form_->FormState().FBailQueryByDialog);
  ChooseFromMenuBar("N2", "NShowCodeBailInfo");
  EXPECT_EQ(form_->findChildren<fxdesk::TfrmQueryBail*>().size(), 1);
  EXPECT_TRUE(margins->isVisible());
  EXPECT_TRUE(form_->FormState().FBailQueryByDialog);
  margins->close();
  EXPECT_FALSE(form_->FormState().FBailQueryByDialog);
}

TEST_F(VipMainMenuE2E, ShowPricesHidesAndShowsThePricePanelAndHoldsAfterANewStart) {
  LogInActive();
  ASSERT_TRUE(PricePanel()->isVisible());
  ASSERT_TRUE(ShowPriceItem()->isChecked());
  const int panel = PricePanel()->height();
  const int height = form_->height();

  ChooseFromMenuBar("N4", "NShowPrice");
  EXPECT_FALSE(PricePanel()->isVisible());
  EXPECT_FALSE(ShowPriceItem()->isChecked());
  EXPECT_TRUE(fxtest::waitUntil([&] { return form_->height() == height - panel; })) << form_->height();
  EXPECT_EQ(ShowPriceSetting(), "0");

  // The program ends and starts again: the prices stay hidden.
  form_.reset();
  LogInActive();
  EXPECT_FALSE(PricePanel()->isVisible());
  EXPECT_FALSE(ShowPriceItem()->isChecked());

  const int shrunk = form_->height();
  ChooseFromMenuBar("N4", "NShowPrice");
  EXPECT_TRUE(PricePanel()->isVisible());
  EXPECT_TRUE(ShowPriceItem()->isChecked());
  EXPECT_TRUE(fxtest::waitUntil([&] { return form_->height() == shrunk + panel; })) << form_->height();
  EXPECT_TRUE(fxtest::waitUntil([&] { return PricePanel()->height() == panel; })) << PricePanel()->height();
  EXPECT_EQ(ShowPriceSetting(), "1");
}

// Under the price panel lies a splitter two pixels high, as wide as the
// window: dragged with the mouse it sets the panel's height, dragged up to
// the panel's top it shuts the panel and "显示行情" goes off (chosen again,
// it opens the panel); it hides and shows with the panel.
TEST_F(VipMainMenuE2E, TheSplitterUnderThePricePanelDragsItsHeight) {
  LogInActive();
  auto* splitter = form_->findChild<platform::ui::AlignSplitter*>(QStringLiteral("spl1"));
  ASSERT_NE(splitter, nullptr);
  const auto below = [&] {
    return splitter->isVisible() && splitter->height() == 2 && splitter->width() == form_->width() &&
           splitter->y() == PricePanel()->geometry().bottom() + 1;
  };
  ASSERT_TRUE(fxtest::waitUntil(below))
      << splitter->y() << " " << splitter->width() << "x" << splitter->height();
  const auto drag = [&](int by) {
    const QPoint grip = splitter->rect().center();
    QTest::mousePress(splitter, Qt::LeftButton, {}, grip);
    QTest::mouseMove(splitter, grip + QPoint(0, by));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, grip + QPoint(0, by));
  };
  const int panel = PricePanel()->height();
  drag(40);
  EXPECT_TRUE(fxtest::waitUntil([&] { return PricePanel()->height() == panel + 40; }))
      << PricePanel()->height();
  EXPECT_TRUE(fxtest::waitUntil(below));
  drag(-60);
  EXPECT_TRUE(fxtest::waitUntil([&] { return PricePanel()->height() == panel - 20; }))
      << PricePanel()->height();
  EXPECT_TRUE(ShowPriceItem()->isChecked());

  ChooseFromMenuBar("N4", "NShowPrice");
  EXPECT_FALSE(splitter->isVisible());
  ChooseFromMenuBar("N4", "NShowPrice");
  EXPECT_TRUE(fxtest::waitUntil(below));

  drag(-PricePanel()->height() - 10);
  EXPECT_TRUE(fxtest::waitUntil([&] { return !ShowPriceItem()->isChecked(); }));
  // Chosen once, the shut panel opens again.
  ChooseFromMenuBar("N4", "NShowPrice");
  EXPECT_TRUE(ShowPriceItem()->isChecked());
  EXPECT_TRUE(fxtest::waitUntil([&] { return PricePanel()->height() == 220; })) << PricePanel()->height();
  EXPECT_TRUE(fxtest::waitUntil(below));
}

}  // namespace
}  // namespace viptest
