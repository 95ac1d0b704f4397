// The VIP window's view settings against fxsim, by the trader's clicks: the
// self-selected contracts chosen in their dialog from the price grids' menu
// fill the self-selected page and its quote subscriptions; a grid look chosen
// from the menu of an exchange page is in force at once and after the
// program starts again.

#include <QAction>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "VipWindowFixture.h"
#include "dialogs/views/ufrmGridStyleConfig.h"
#include "dialogs/views/ufrmSelfPriceSelect.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/FontColorDialog.h"
#include "platform/ui/StringGrid.h"
#include "support/TraderHands.h"
#include "vip/window/prices/uPriceColumns.h"
#include "vip/window/prices/uPricePages.h"

namespace viptest {
namespace {

using platform::ui::StringGrid;

class VipViewSettingsE2E : public VipWindowE2E {
 protected:
  // The program ended and started again in the same folder.
  void Restart() {
    form_.reset();
    LogInActive();
  }
  vip::TPricePages& Prices() { return form_->Prices(); }
  // A price page shown by a click on its tab, with its first row.
  StringGrid& ShowPricePage(int page) {
    QTabBar* tabs = Prices().pgcPrice->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    EXPECT_EQ(Prices().ActivePricePage(), page);
    return Prices().Grid(page);
  }
  // An item of the price grids' menu, opened on the grid's first row.
  bool ChoosePriceMenuItem(StringGrid& grid, QAction* item) {
    fxtest::RightClickCell(grid, 1, 0);
    return fxtest::ClickMenuItem(*Prices().pmPriceConfig, item);
  }
  static std::vector<std::string> Codes(const StringGrid& grid) { return Column(grid, vip::ptCode); }
  static std::vector<std::string> Names(const StringGrid& grid) { return Column(grid, vip::ptCodeName); }
  // The non-empty cells of the column with the tag, top to bottom.
  static std::vector<std::string> Column(const StringGrid& grid, int tag) {
    std::vector<std::string> cells;
    const int col = grid.columnByTag(tag);
    for (int row = 1; row < grid.rowCount(); ++row)
      if (const std::string cell = platform::trimBlanks(grid.cell(col, row)); !cell.empty())
        cells.push_back(cell);
    return cells;
  }
  static QPoint ItemCenter(QListWidget* list, int row) {
    return list->visualItemRect(list->item(row)).center();
  }
  // The code and the name of a list line "code|name".
  static std::string CodeOf(const QListWidgetItem* item) {
    const std::string text = item->text().toStdString();
    return text.substr(0, text.find('|'));
  }
  static std::string NameOf(const QListWidgetItem* item) {
    const std::string text = item->text().toStdString();
    const std::size_t bar = text.find('|');
    return bar == std::string::npos ? std::string() : text.substr(bar + 1, text.find('|', bar + 1) - bar - 1);
  }
};

TEST_F(VipViewSettingsE2E, SelfSelectedContractsChosenByClicksFillTheirPageAndItsSubscriptions) {
  LogInActive();
  StringGrid& page = ShowPricePage(vip::ppSelect);
  EXPECT_TRUE(Codes(page).empty());

  std::vector<std::string> chosen, names;
  modals_.answerWith([&](QDialog& d) {
    auto& w = dynamic_cast<fxdesk::TfrmSelfPriceSelect&>(d);
    w.show();
    // Zhengzhou's first contract by the button, the financial exchange's
    // first by a double click.
    fxtest::PickItem(w.cbbExch, 0);
    if (w.lstAll->count() == 0) return static_cast<int>(QDialog::Rejected);
    chosen.push_back(CodeOf(w.lstAll->item(0)));
    names.push_back(NameOf(w.lstAll->item(0)));
    QTest::mouseClick(w.lstAll->viewport(), Qt::LeftButton, {}, ItemCenter(w.lstAll, 0));
    QTest::mouseClick(w.btnToRight, Qt::LeftButton);
    fxtest::PickItem(w.cbbExch, 3);
    if (w.lstAll->count() == 0) return static_cast<int>(QDialog::Rejected);
    chosen.push_back(CodeOf(w.lstAll->item(0)));
    names.push_back(NameOf(w.lstAll->item(0)));
    QTest::mouseClick(w.lstAll->viewport(), Qt::LeftButton, {}, ItemCenter(w.lstAll, 0));
    QTest::mouseDClick(w.lstAll->viewport(), Qt::LeftButton, {}, ItemCenter(w.lstAll, 0));
    EXPECT_EQ(w.lstSelect->count(), 2);
    QTest::mouseClick(w.btnOK, Qt::LeftButton);
    return d.result();
  });
  ASSERT_TRUE(ChoosePriceMenuItem(page, Prices().NPriceConfig));
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(Codes(page), chosen);
  // Each row names its contract as the exchange pages do.
  EXPECT_EQ(Names(page).size(), 2u);
  EXPECT_EQ(Names(page), names);
  for (const std::string& code : chosen)
    EXPECT_TRUE(sim_->WaitForSubscription(fxsim::kIssueQuote, code, 5s)) << code;

  // The list is the account's: the page shows it after a new start.
  Restart();
  EXPECT_EQ(Codes(ShowPricePage(vip::ppSelect)), chosen);
  EXPECT_EQ(Names(Prices().Grid(vip::ppSelect)), names);
}

TEST_F(VipViewSettingsE2E, GridLookChosenByClicksIsInForceAtOnceAndAfterANewStart) {
  LogInActive();
  StringGrid& grid = ShowPricePage(vip::ppZZ);
  ASSERT_TRUE(fxtest::waitUntil([&] { return !Codes(grid).empty(); }));
  const int codeCol = grid.columnByTag(vip::ptCode);
  const int rangeCol = grid.columnByName("DirectionRange");
  ASSERT_GT(grid.colWidth(rangeCol), 0);

  modals_.answerWith([&](QDialog& d) {
    auto& w = dynamic_cast<fxdesk::TfrmGridStyleConfig&>(d);
    w.show();
    EXPECT_TRUE(w.pnlPriceUpColor()->isVisible());  // a price grid
    // 涨跌幅 unticked with the space bar.
    QListWidget* fields = w.chklstFiledSelect();
    const auto found = fields->findItems(QStringLiteral("涨跌幅"), Qt::MatchExactly);
    if (found.size() != 1) return static_cast<int>(QDialog::Rejected);
    const int row = fields->row(found.front());
    fields->scrollToItem(found.front());
    QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, ItemCenter(fields, row));
    QTest::keyClick(fields->viewport(), Qt::Key_Space);
    EXPECT_EQ(found.front()->checkState(), Qt::Unchecked);
    // The cells' font: 14 points, red.
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnFont")), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    return d.result();
  });
  modals_.answerWith([&](QDialog& d) {
    auto& fonts = dynamic_cast<platform::ui::FontColorDialog&>(d);
    fonts.show();
    for (QLineEdit* edit : fonts.fontPicker()->findChildren<QLineEdit*>())
      if (!edit->isReadOnly()) fxtest::TypeInto(edit, "14");
    fxtest::PickItem(fonts.colorBox(), fonts.colorBox()->findText(QStringLiteral("红色")));
    QTest::mouseClick(fonts.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    return d.result();
  });
  // On an exchange page the menu offers the look, not the self-selection.
  fxtest::RightClickCell(grid, 1, codeCol);
  EXPECT_FALSE(Prices().NPriceConfig->isVisible());
  ASSERT_TRUE(fxtest::ClickMenuItem(*Prices().pmPriceConfig, Prices().NStyleConfig));
  EXPECT_EQ(modals_.unusedAnswers(), 0u);

  auto inForce = [&](const StringGrid& g) {
    EXPECT_EQ(g.colWidth(g.columnByName("DirectionRange")), 0);
    EXPECT_GT(g.colWidth(g.columnByTag(vip::ptCode)), 0);
    EXPECT_EQ(g.columnFont(g.columnByTag(vip::ptCode)).pointSize(), 14);
    EXPECT_EQ(g.columnFontColor(g.columnByTag(vip::ptCode)), QColor(Qt::red));
    EXPECT_EQ(g.dataRowHeight(), 24);
  };
  inForce(grid);
  Restart();
  inForce(ShowPricePage(vip::ppZZ));
}

}  // namespace
}  // namespace viptest
