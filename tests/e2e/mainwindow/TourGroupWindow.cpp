// The tour's stop at the group window of basketplug: the identity page while
// a client's check failed, then the orders, query and group-settings pages,
// the pre-orders, an option code in the entry and 外观自定义.

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include "e2e/mainwindow/TourFixture.h"
#include "support/HeldAnswers.h"
#include "support/ModalWatch.h"

namespace fxdesk {
namespace {

constexpr std::int32_t kQueryAgencyGroups = 1017;

TEST_F(GuiTour, GroupWindow) {
  // The demo market with an option on white sugar.
  fxsim::Scenario s = fxtest::DemoScenario();
  s.contracts.push_back({"SR701C5600", "F1", "白糖701购5600", 0.5, 10, 35, 0, 0, 0.07, 0.07, 3});
  sim_ = std::make_unique<fxsim::FxSim>(s);

  // 80002003 changes its password at the broker while the agent's
  // combination, with the password it had, is on its way: its check fails.
  {
    fxtest::HeldAnswers combination(*sim_, fxsim::Edition::Desk, kQueryAgencyGroups);
    OpenGroupWindow();
    ASSERT_TRUE(fxtest::waitUntil([&] { return combination.Held() == 1; }, 5000));
    std::lock_guard lock(sim_->StateMutex());
    sim_->GetScenario().FindAccount("80002003")->password = "363636";
  }
  auto* checkButton = Child<QPushButton>("btnCheck");
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return checkButton->isEnabled() && Child<QLineEdit>("edtCheckID")->text() == "80002003"; },
      15000));
  SaveWindow("27-01-identity-check.png");

  // The new password typed and checked: the working pages show.
  TypeInto(Child<QLineEdit>("edtCheckPass"), "363636");
  QTest::mouseClick(checkButton, Qt::LeftButton);
  ASSERT_TRUE(ChecksDone());
  // A group order of group 1 on the orders page.
  ShowPage("tsEntrust");
  ASSERT_NO_FATAL_FAILURE(SendGroupOrder("cu2701", "86020", "3", 2));
  platform::ui::StringGrid& batches = Grid("AdvGridEntrust");
  ASSERT_TRUE(fxtest::waitUntil([&] { return Cell(batches, "EntrustCode", 1) == "cu2701"; }, 5000));
  SaveWindow("27-02-orders-page.png");

  // The query page: a click on 80002001, the first client of group 1, asks
  // for its fund and positions.
  ShowPage("tsQuery");
  ClickTab(Child<QTabWidget>("pgcQuery"), 2);
  ClickCell(Grid("AdvGridClientForQry"), 1, 0);
  platform::ui::StringGrid& fund = Grid("AdvGridQueryFund");
  EXPECT_TRUE(fxtest::waitUntil([&] { return !fund.cell(1, 2).empty(); }, 5000));
  SaveWindow("27-03-query-page.png");
  ShowPage("tsConfig");
  SaveWindow("27-04-group-settings.png");

  // Two pre-orders stored from the entry: a group order by base and one
  // for a single client.
  ShowPage("tsPreEntrust");
  ClearEntry();
  TypeGroupOrder("cu2701", "86020", "2");
  QTest::mouseClick(Child<QPushButton>("btnPreEntrust"), Qt::LeftButton);
  ChooseEntryMode("按个人");
  ChooseInEntry("cbbGroupList", "80002001");
  ChooseInEntry("cbbEntrustBS", "2");
  ClearEntry();
  TypeGroupOrder("al2701", "20515", "3");
  QTest::mouseClick(Child<QPushButton>("btnPreEntrust"), Qt::LeftButton);
  ASSERT_EQ(pages_->currentWidget(), Child<QWidget>("tsPreEntrust"));
  ASSERT_EQ(Grid("AdvGridPreEntrust").rowCount(), 3);
  SaveWindow("27-05-pre-orders.png");

  // An option code in the entry beside the orders page and its splitter.
  ChooseEntryMode("按小组");
  ChooseInEntry("cbbEntrustBS", "1");
  ShowPage("tsEntrust");
  ClearEntry();
  TypeGroupOrder("SR701C5600", "35", "2");
  ASSERT_TRUE(fxtest::waitUntil([&] { return !Child<QLineEdit>("lbledtUpLimit")->text().isEmpty(); }, 5000));
  SaveWindow("27-06-option-code-and-splitter.png");

  // 外观自定义 from the batch grid's pop-up menu.
  auto* menu = Child<QMenu>("pmLinkEntrust");
  RightClickCell(batches, 1, 0);
  ASSERT_TRUE(fxtest::waitUntil([&] { return menu->isVisible(); }, 2000));
  fxtest::WhenModalOpens looks([this](QWidget& w) {
    if (w.objectName() != "frmGridStyleConfig") ADD_FAILURE() << "not the look dialog";
    Save(w, "27-07-grid-style.png");
    QTest::keyClick(&w, Qt::Key_Escape);
  });
  ASSERT_TRUE(fxtest::ClickMenuItem(*menu, menu->findChild<QAction*>("mniNGridStyle")));
  EXPECT_TRUE(looks.Ran());
  for (const QString& p : saved_) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
  EXPECT_EQ(saved_.size(), 7u);
}

}  // namespace
}  // namespace fxdesk
