// The tour's price stop: a price page with moving quotes, the depth frame,
// the combination page and the two dialogs that shape the pages.

#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "dialogs/views/ufrmPriceGridStyleConfig.h"
#include "dialogs/views/ufrmSelfPriceSelect.h"
#include "e2e/mainwindow/TourFixture.h"
#include "mainwindow/prices/uLevelPriceFrame.h"
#include "mainwindow/prices/uPricePages.h"
#include "platform/core/FileIo.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {
namespace {

TEST_F(GuiTour, Prices) {
  fxsim::FxSimOptions options;
  options.quoteIntervalMs = 100;
  sim_ = std::make_unique<fxsim::FxSim>(fxtest::DemoScenario(), options);
  const std::filesystem::path user = dir_ / kAccount;
  std::filesystem::create_directories(user);
  ASSERT_TRUE(platform::writeGbkLines(user / "SelectPriceCode.ini",
                                      {"m2701|豆粕2701|F2", "m2705|豆粕2705|F2", "cu2701|沪铜2701|F3",
                                       "cu2702|沪铜2702|F3", "SR701|白糖701|F1", "IF2612|沪深2612|F4"}));
  ASSERT_TRUE(platform::writeGbkLines(user / "SelectArbiPriceCode.ini",
                                      {"SP m2701&m2705|F2", "SP cu2701&cu2702|F3", "SPD SR701&SR705|F1"}));
  LogInToMainWindow();
  form_->resize(1024, 720);
  TPricePages& pages = form_->PricePages();
  platform::ui::StringGrid& self = pages.Grid(ppSelect);
  const int last = self.columnByName("CurrentPrice");

  // Quotes have moved at least twice on every row the page shows (only
  // those are subscribed).
  QTableView* view = self.view();
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        for (int r = 1; r < self.rowCount(); ++r)
          if (view->visualRect(view->model()->index(r, last)).intersects(view->viewport()->rect()) &&
              self.cell(last, r) == "-")
            return false;
        return true;
      },
      8000));
  const std::string before = self.cell(last, 1);
  fxtest::waitUntil([&] { return self.cell(last, 1) != before; }, 3000);

  // A click on the second row: the depth frame follows it.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualRect(view->model()->index(1, 1)).center());
  fxtest::waitUntil([&] { return pages.FLevelPrice->CellText(1, 0) != "-"; }, 3000);
  RefreshFundBar();
  Save(*form_, "19-01-price-page.png");
  Save(*pages.FLevelPrice, "19-02-depth-frame.png");

  pages.SetActivePage(ppArbit);
  platform::ui::StringGrid& arbit = pages.Grid(ppArbit);
  fxtest::waitUntil([&] { return arbit.cell(arbit.columnByName("BuyPrice"), 1) != "-"; }, 5000);
  Save(*form_, "19-03-combination-page.png");

  TfrmSelfPriceSelect select(form_.get());
  select.FConfigDir = user;
  for (const auto& [key, c] : form_->Lists().FContractList) select.FContracts.push_back(*c);
  select.show();
  select.cbbExch->setCurrentIndex(1);
  Save(select, "19-04-self-select-dialog.png");
  select.hide();

  pages.SetActivePage(ppSelect);
  TfrmPriceGridStyleConfig style(form_.get(), user);
  style.BindGrid(self, ppSelect);
  style.show();
  // 正文字体: the font dialog with its colour list; the sample takes the colour.
  AnswerFontDialog("红色", "19-06-font-dialog.png");
  QTest::mouseClick(style.findChild<QPushButton*>("btnRowFont"), Qt::LeftButton);
  Save(style, "19-05-appearance-dialog.png");
  style.hide();

  EXPECT_EQ(saved_.size(), 6u);
  for (const QString& p : saved_) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
}

}  // namespace
}  // namespace fxdesk
