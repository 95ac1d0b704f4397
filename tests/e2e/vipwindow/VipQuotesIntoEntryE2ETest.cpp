// The VIP window's quotes and its entry against fxsim, as a trader uses them:
// scrolling a price page moves fxsim's quote subscriptions with the rows in
// view; a double click on a price row or on a level of the depth frame puts
// the contract, the price moved by the price link's offset and the link's
// quantity into the entry, whose information boxes then show the fund's
// available money and the contract's holdings.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "OrderElsewhere.h"
#include "VipWindowFixture.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/quickentry/ufrmPriceLink.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/StringGrid.h"
#include "vip/link/records/uContractList.h"
#include "vip/window/entry/uEntryPanel.h"
#include "vip/window/entry/uOrderEntry.h"
#include "vip/window/prices/uLevelPriceFrame.h"
#include "vip/window/prices/uPriceColumns.h"
#include "vip/window/prices/uPricePages.h"
#include "vip/window/settings/uMainShell.h"

namespace viptest {
namespace {

using platform::ui::StringGrid;
using Codes = std::set<std::string>;

using fxtest::CellCenter;
using fxtest::DoubleClickCell;

// The codes of the rows the trader sees whole.
Codes CodesInView(const StringGrid& grid) {
  Codes codes;
  const QTableView* view = grid.view();
  const int codeCol = grid.columnByTag(vip::ptCode);
  for (int row = grid.fixedRows(); row < grid.rowCount(); ++row) {
    const QRect r =
        view->visualRect(view->model()->index(grid.displayPosition(row) - grid.fixedRows(), codeCol));
    if (r.isValid() && r.top() >= 0 && r.top() + r.height() <= view->viewport()->height())
      codes.insert(platform::trimBlanks(grid.cell(codeCol, row)));
  }
  return codes;
}

Codes CodesOf(const fxsim::SimRequest& r) {
  Codes codes;
  for (std::size_t row = 0; row < r.RowCount(); ++row) codes.insert(r.ValueOr("contract_code", {}, row));
  return codes;
}

double Number(const std::string& text) { return std::atof(platform::trimBlanks(text).c_str()); }

class VipQuotesE2E : public VipWindowE2E {
 protected:
  void LogInOnZhengzhou() {
    LogIn();
    Activate(*form_);
    QTabBar* tabs = Prices().pgcPrice->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(vip::ppZZ).center());
    ASSERT_EQ(Prices().ActivePricePage(), vip::ppZZ);
    ASSERT_TRUE(fxtest::waitUntil([&] { return Grid().rowCount() > 2 && !CodesInView(Grid()).empty(); }));
  }
  vip::TPricePages& Prices() { return form_->Prices(); }
  StringGrid& Grid() { return Prices().Grid(vip::ppZZ); }
  vip::TOrderEntry& Entry() { return form_->OrderEntry(); }

  // The quote codes fxdesk's VIP push session holds at fxsim.
  Codes Subscribed() const {
    for (const auto& s : sim_->Sessions(fxsim::Link::Push))
      if (s.edition == fxsim::Edition::Vip) {
        const auto keys = sim_->Subscriptions(s.id, fxsim::kIssueQuote);
        return Codes(keys.begin(), keys.end());
      }
    return {};
  }
  std::string PriceIn(int tag, int row) { return Grid().cell(Grid().columnByTag(tag), row); }

  // "行情关联下单": one line for a contract, typed into the price-link
  // dialog as the trader does.
  void AddPriceLink(const std::string& code, const std::string& buy, const std::string& sell,
                    const std::string& points) {
    // The typed texts by value: the dialog's script replaces this one while
    // it runs.
    const std::vector<std::string> typed{code, buy, sell, points};
    modals_.answerWith([this, typed](QDialog& d) {
      auto& link = dynamic_cast<fxdesk::TfrmPriceLink&>(d);
      link.show();
      modals_.answerWith([typed](QDialog& r) {
        auto& row = dynamic_cast<fxdesk::TfrmSetPriceLinkConfig&>(r);
        row.show();
        Activate(row);
        QLineEdit* edits[] = {row.edtCodeName, row.edtBuyAmount, row.edtSellAmount, row.edtPricePoint};
        for (std::size_t i = 0; i < typed.size(); ++i) {
          QTest::mouseClick(edits[i], Qt::LeftButton);
          QTest::keyClicks(edits[i], QString::fromStdString(typed[i]));
          QTest::keyClick(edits[i], Qt::Key_Tab);
        }
        QTest::mouseClick(row.btnOK, Qt::LeftButton);
        row.hide();
        return row.result();
      });
      QTest::mouseClick(link.btnNew, Qt::LeftButton);
      QTest::mouseClick(link.btnOK, Qt::LeftButton);
      link.hide();
      return link.result();
    });
    ChooseMenuItem("NPriceLink");
    ASSERT_TRUE(modals_.wasShown("TfrmPriceLink"));
    // The dialogs gone, the main window is the active one again.
    Activate(*form_);
  }
};

// Each way a trader scrolls a price page: the codes gone from view are
// cancelled, the new ones subscribed and their snapshot asked for.
TEST_F(VipQuotesE2E, ScrollingThePricePageMovesTheQuoteSubscriptions) {
  LogInOnZhengzhou();
  ASSERT_TRUE(fxtest::waitUntil([&] { return Subscribed() == CodesInView(Grid()); }))
      << Subscribed().size() << " " << CodesInView(Grid()).size();
  QTableView* view = Grid().view();
  // The trader's cursor on the page's first row.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CellCenter(Grid(), 1, 0));

  auto wheel = [view](int delta) {
    const QPoint at = view->viewport()->rect().center();
    QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &event);
  };
  const struct {
    const char* way;
    std::function<void()> scroll;
  } ways[] = {
      {"page down key", [view] { QTest::keyClick(view, Qt::Key_PageDown); }},
      {"mouse wheel up", [&] { wheel(120); }},
      {"scroll bar's down arrow",
       [view] {
         QScrollBar* bar = view->verticalScrollBar();
         QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
       }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    const Codes before = CodesInView(Grid());
    sim_->ClearRequests();
    w.scroll();
    ASSERT_TRUE(fxtest::waitUntil([&] { return CodesInView(Grid()) != before; })) << "the page did not move";
    const Codes shown = CodesInView(Grid());
    EXPECT_TRUE(fxtest::waitUntil([&] { return Subscribed() == shown; }));
    const auto cancel = sim_->WaitForRequestWhere(
        [](const fxsim::SimRequest& r) {
          return r.functionNo == vip::FN_CANCEL_SUBSCRIPTION && r.issueType == vip::ISSUE_QUOTE;
        },
        5s);
    EXPECT_TRUE(cancel);
    // Requests of the view before the scroll may still arrive under load:
    // the subscribe and the snapshot for exactly the new codes must come.
    const auto subscribe = sim_->WaitForRequestWhere(
        [&](const fxsim::SimRequest& r) {
          return r.functionNo == vip::FN_SUBSCRIBE && r.issueType == vip::ISSUE_QUOTE && CodesOf(r) == shown;
        },
        5s);
    EXPECT_TRUE(subscribe);
    const auto snapshot = sim_->WaitForRequestWhere(
        [&](const fxsim::SimRequest& r) {
          return r.functionNo == vip::FN_QUERY_QUOTE_SNAPSHOT && CodesOf(r) == shown;
        },
        5s);
    EXPECT_TRUE(snapshot);
  }
}

// A double click on a price row's ask buys at the ask moved up by the price
// link's offset, on its bid sells at the bid moved down; a click on a level
// of the depth frame does the same with that level's price. The contract
// check's answer fills the information boxes.
TEST_F(VipQuotesE2E, DoubleClicksOnPricesAndLevelsFillTheEntry) {
  LogInOnZhengzhou();
  const std::string code = platform::trimBlanks(PriceIn(vip::ptCode, 1));
  AddPriceLink(code, "5", "7", "2");
  // Two price steps of the contract.
  const double step = vip::GetContractPriceStep(form_->Lists().FContractList, code);
  ASSERT_GT(step, 0);
  const double offset = 2 * step;

  // The row shows the market.
  ASSERT_TRUE(fxtest::waitUntil([&] {
    sim_->PushQuoteStep();
    return Number(PriceIn(vip::ptSellPrice1, 1)) > 0 && Number(PriceIn(vip::ptBuyPrice1, 1)) > 0;
  }));
  vip::TOrderEntry& entry = Entry();
  struct Case {
    const char* what;
    int column;  // tag of the clicked price column
    int side;    // 0 buy, 1 sell
    const char* amount;
    double sign;
  } cases[] = {{"ask", vip::ptSellPrice1, 0, "5", +1}, {"bid", vip::ptBuyPrice1, 1, "7", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No quote moves the row between reading and clicking it.
    const std::string shown = PriceIn(c.column, 1);
    const double up = Number(PriceIn(vip::ptUpLimitPrice, 1));
    const double down = Number(PriceIn(vip::ptDownLimitPrice, 1));
    DoubleClickCell(Grid(), 1, Grid().columnByTag(c.column));
    EXPECT_EQ(platform::trimBlanks(entry.CodeText()), code);
    EXPECT_EQ(entry.BuySellIndex(), c.side);
    EXPECT_EQ(entry.edtEntrustAmount->text().toStdString(), c.amount);
    ASSERT_GT(up, down);
    const double expected = std::clamp(Number(shown) + c.sign * offset, down, up);
    EXPECT_NEAR(Number(entry.edtEntrustPrice->text().toStdString()), expected, step / 10)
        << shown << " " << entry.edtEntrustPrice->text().toStdString();
    EXPECT_TRUE(entry.edtEntrustPrice->hasFocus());
  }

  // The contract check answered: the fund's available money and the
  // contract's long and short holdings.
  ASSERT_TRUE(fxtest::waitUntil([&] { return !entry.lbledtHoldInfo->Text().empty(); }))
      << form_->StatusText().toStdString();
  EXPECT_GT(Number(entry.lbledtEnableMoney->Text()), 0) << entry.lbledtEnableMoney->Text();
  const std::string holds = entry.lbledtHoldInfo->Text();
  EXPECT_NE(holds.find('/'), std::string::npos) << holds;

  // "行情盘口" shows the depth frame with the row; a level above the last
  // price buys, one below sells.
  QTest::mouseClick(form_->Entry().chkShowLevelPrice, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return Prices().DepthFrameVisible(); }));
  vip::TFrameLevelPrice& depth = *Prices().FLevelPrice;
  ASSERT_EQ(depth.Code(), code);
  ASSERT_TRUE(fxtest::waitUntil([&] { return depth.AdvGrid_LevelPrice->view()->viewport()->width() > 0; }));
  StringGrid& levels = *depth.AdvGrid_LevelPrice;
  struct Level {
    int row;
    int side;
    const char* amount;
    double sign;
  } levelCases[] = {{vip::TFrameLevelPrice::kAskRow1, 0, "5", +1},
                    {vip::TFrameLevelPrice::kBidRow1, 1, "7", -1}};
  for (const Level& l : levelCases) {
    SCOPED_TRACE(l.row);
    const std::string price = depth.CellText(1, l.row);
    ASSERT_GT(Number(price), 0) << price;
    DoubleClickCell(levels, l.row, 1);
    EXPECT_EQ(platform::trimBlanks(entry.CodeText()), code);
    EXPECT_EQ(entry.BuySellIndex(), l.side);
    EXPECT_EQ(entry.edtEntrustAmount->text().toStdString(), l.amount);
    ASSERT_GT(depth.UpLimitPrice(), depth.DownLimitPrice());
    const double expected =
        std::clamp(Number(price) + l.sign * offset, depth.DownLimitPrice(), depth.UpLimitPrice());
    EXPECT_NEAR(Number(entry.edtEntrustPrice->text().toStdString()), expected, step / 10)
        << price << " " << entry.edtEntrustPrice->text().toStdString();
  }
}

// After log-in the entry shows the fund's available money; with a contract
// in the entry its holdings show, and a fill of that contract moves both.
TEST_F(VipQuotesE2E, TheEntryShowsTheMoneyAfterLogInAndTheHoldingsFollowFills) {
  LogInOnZhengzhou();
  vip::TOrderEntry& entry = Entry();
  ASSERT_TRUE(fxtest::waitUntil([&] { return Number(entry.lbledtEnableMoney->Text()) > 0; }))
      << entry.lbledtEnableMoney->Text();

  // The contract of the first row (the one orders elsewhere buy) into the
  // entry by a double click on its code.
  const std::string code = platform::trimBlanks(PriceIn(vip::ptCode, 1));
  ASSERT_EQ(code, "SR701");
  DoubleClickCell(Grid(), 1, Grid().columnByTag(vip::ptCode));
  ASSERT_EQ(platform::trimBlanks(entry.CodeText()), code);
  ASSERT_TRUE(fxtest::waitUntil([&] { return !entry.lbledtHoldInfo->Text().empty(); }));
  const std::string holds = entry.lbledtHoldInfo->Text();
  const std::string money = entry.lbledtEnableMoney->Text();
  const int longHands = std::atoi(holds.c_str());

  // Two lots bought at another terminal and filled: the pushed fills bring
  // the new holdings and less available money.
  ASSERT_NE(PlaceOrderElsewhere(*sim_, 0, 2), 0);
  fxsim::MatchSimOrders(*sim_);
  EXPECT_TRUE(fxtest::waitUntil([&] {
    return std::atoi(entry.lbledtHoldInfo->Text().c_str()) == longHands + 2;
  })) << holds
      << " -> " << entry.lbledtHoldInfo->Text();
  // The money is the fund's figure: it follows the fund answer the fill
  // asks for.
  EXPECT_TRUE(fxtest::waitUntil([&] { return Number(entry.lbledtEnableMoney->Text()) < Number(money); }))
      << money << " -> " << entry.lbledtEnableMoney->Text();
}

}  // namespace
}  // namespace viptest
