// The tour's price stop: a price page with moving quotes, the depth frame,
// the combination page and the two dialogs that shape the pages.

#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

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
  LogInToMainWindow(true);
  // Taller for more price rows, as wide as it first opened.
  form_->resize(form_->width(), 720);
  TPricePages& pages = form_->PricePages();
  platform::ui::StringGrid& self = pages.Grid(ppSelect);
  // An item of the price grids' menu, opened on the grid's first row.
  auto ChoosePriceMenuItem = [&](platform::ui::StringGrid& grid, QAction* item) {
    RightClickCell(grid, 1, 0);
    return fxtest::ClickMenuItem(*pages.pmPriceConfig, item);
  };
  // "行情设置" of a self-select page; the dialog is saved as a picture on
  // one exchange.
  auto ChooseSelfSelectedShown = [&](int page, const TSelfSelection& codes, int exchangeShown,
                                     const char* picture) {
    ChooseSelfSelected(page, codes, [&](TfrmSelfPriceSelect& select, int exchange) {
      if (exchange == exchangeShown) Save(select, picture);
    });
  };
  // The self-selected contracts and combinations chosen in "行情设置" of each
  // page's menu; the contracts' dialog is saved on the Dalian exchange.
  ChooseSelfSelectedShown(
      ppSelect, {{1, {"m2701", "m2705"}}, {2, {"cu2701", "cu2702"}}, {0, {"SR701"}}, {3, {"IF2612"}}}, 1,
      "19-04-self-select-dialog.png");
  ChooseSelfSelected(ppArbit, {{1, {"SP m2701&m2705"}}, {2, {"SP cu2701&cu2702"}}, {0, {"SPD SR701&SR705"}}});
  // Kept for the account: six contracts and the three combinations, each
  // listed once the back end named the exchange's combinations.
  for (const auto& [file, count] : {std::pair{"SelectPriceCode.ini", 6u}, {"SelectArbiPriceCode.ini", 3u}}) {
    std::vector<std::string> lines;
    platform::readGbkLines(form_->Steps().UserDir() / file, lines);
    EXPECT_EQ(lines.size(), count) << file;
  }
  ClickTab(pages.pgcPrice, ppSelect);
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

  ClickTab(pages.pgcPrice, ppArbit);
  platform::ui::StringGrid& arbit = pages.Grid(ppArbit);
  fxtest::waitUntil([&] { return arbit.cell(arbit.columnByName("BuyPrice"), 1) != "-"; }, 5000);
  Save(*form_, "19-03-combination-page.png");

  // "外观自定义" of the self-select page's menu; 正文字体: the font dialog with
  // its colour list; the sample takes the colour.
  modals_.answerWith([&](QDialog& d) {
    auto& style = dynamic_cast<TfrmPriceGridStyleConfig&>(d);
    style.show();
    fxtest::ActivateWindow(style);
    AnswerFontDialog("红色", "19-06-font-dialog.png");
    QTest::mouseClick(style.findChild<QPushButton*>("btnRowFont"), Qt::LeftButton);
    Save(style, "19-05-appearance-dialog.png");
    QTest::keyClick(&style, Qt::Key_Escape);
    style.hide();
    return style.result();
  });
  ASSERT_TRUE(ChoosePriceMenuItem(self, pages.NStyleConfig));
  EXPECT_EQ(modals_.unusedAnswers(), 0u);

  EXPECT_EQ(saved_.size(), 6u);
  for (const QString& p : saved_) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
}

}  // namespace
}  // namespace fxdesk
