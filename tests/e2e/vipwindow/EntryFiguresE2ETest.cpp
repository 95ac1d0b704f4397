// What the trader reads in and beside the order entry, alike in both
// editions against fxsim: one figure for the money available wherever it
// shows, position profits that follow each quote, and a code box whose
// Ctrl+A selects the code, so that the next one typed replaces it.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <sstream>
#include <type_traits>

#include "EditionHands.h"
#include "sim/QuoteGenerator.h"
#include "sim/answers/Orders.h"
#include "sim/vip/VipAnswers.h"
#include "support/HeldAnswers.h"

namespace viptest::editions {
namespace {

using platform::ui::StringGrid;

template <class TEdition>
class EntryFiguresE2E : public EditionE2E<TEdition> {
 protected:
  static constexpr double kOpenPrice = 5560;

  // Two SR701 lots bought at 5560 on an earlier day.
  void HoldSugar() { this->HoldsAtStart({{"SR701", "1", "0", 2, kOpenPrice, "20261210"}}); }
  // fxsim's quote of the contract now.
  fxdesk::TQuoteRecord Quote(const char* code) {
    std::lock_guard lock(this->sim_->StateMutex());
    return *this->sim_->Quotes().Quote(code);
  }
  // fxsim's market moves (and is pushed) until the contract's last price
  // differs from what it was; the new last price.
  double MoveMarket(const char* code) {
    const double from = Quote(code).CurrentPrice;
    for (int i = 0; i < 100; ++i) {
      this->sim_->PushQuoteStep();
      if (const double last = Quote(code).CurrentPrice; last != from) return last;
    }
    ADD_FAILURE() << code << " does not move";
    return from;
  }
  // The back end sends the contract's quote again, as it stands: a push that
  // met the window's subscription while it was made anew reached nobody.
  bool QuoteAgain(const char* code) {
    this->sim_->PushQuotes({Quote(code)});
    return false;
  }
  void ShowPage(const char* caption) { fxtest::ClickPage(TEdition::TradePages(this->form()), caption); }
  StringGrid& Grid(const char* name) { return TEdition::Grid(this->form(), name); }
  std::string Cell(const char* grid, const char* column, int row) {
    StringGrid& g = Grid(grid);
    return g.cell(g.columnByName(column), row);
  }

  // Every place that shows the money available: the entry's 可用金, the fund
  // page's 可用资金 and fxdesk's fund bar.
  std::vector<std::pair<std::string, std::string>> MoneyPlaces() {
    std::vector<std::pair<std::string, std::string>> places{
        {"可用金", TEdition::EntryMoney(this->form())->Text()},
        {"F7 可用资金", Grid("AdvGridQueryFund").cell(1, 3)}};
    if (fxdesk::TFundBar* bar = TEdition::FundBar(this->form()))
      places.emplace_back("资金栏 可用资金", bar->FundBarEdit(2)->text().toStdString());
    return places;
  }
  std::string Said() {
    std::ostringstream out;
    for (const auto& [place, text] : MoneyPlaces()) out << place << " \"" << text << "\"  ";
    return out.str();
  }
  // Every place shows a figure, and the same one.
  bool OneFigure() {
    std::optional<double> first;
    for (const auto& [place, text] : MoneyPlaces()) {
      const auto figure = Figure(text);
      if (!figure) return false;
      if (!first) first = figure;
      if (std::fabs(*figure - *first) >= 0.005) return false;
    }
    return true;
  }
  std::optional<double> PageMoney() { return Figure(Grid("AdvGridQueryFund").cell(1, 3)); }

  // The keys go where the focus is, as a trader's do.
  static QWidget* Focus() { return QApplication::focusWidget(); }
};

using Editions = ::testing::Types<Desk, Vip>;
TYPED_TEST_SUITE(EntryFiguresE2E, Editions);

// The entry's 可用金 shows the figure of the fund page (and of fxdesk's fund
// bar): after the log-in, when the trader looks a contract up in the entry,
// while the quotes move the positions' profit, when the contract is looked
// up again in a market that moved, and after a fill.
TYPED_TEST(EntryFiguresE2E, TheEntrysMoneyIsTheFundFigureAfterLogInAsQuotesMoveAndAfterAFill) {
  this->HoldSugar();
  this->LogInActive();
  this->ShowPage("F7资金查询");
  ASSERT_TRUE(fxtest::waitUntil([&] { return this->OneFigure(); }, 10000)) << "log-in: " << this->Said();
  // Until the fill the back end answers no fund query: a fresh fund answer
  // would make the figures one for a while, whatever the window does.
  std::optional<fxtest::HeldAnswers> noFundAnswers(std::in_place, *this->sim_, TypeParam::kSim,
                                                   TypeParam::kQueryFund);

  // The trader looks SR701 up in the entry: the check's answer fills the
  // limits, and the sugar prices scroll into view.
  fxtest::ClickPage(TypeParam::PricePages(this->form()), "郑州");
  QComboBox* code = TypeParam::CodeBox(this->form());
  const auto lookUp = [&] {
    QTest::mouseClick(code->lineEdit(), Qt::LeftButton);
    QTest::keyClick(this->Focus(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(this->Focus(), "SR701");
    QTest::keyClick(this->Focus(), Qt::Key_Tab);
    ASSERT_TRUE(fxtest::waitUntil([&] { return !TypeParam::UpLimit(this->form())->Text().empty(); }, 5000));
  };
  lookUp();
  EXPECT_TRUE(fxtest::waitUntil([&] { return this->OneFigure(); }, 3000))
      << "contract check: " << this->Said();

  StringGrid& prices = TypeParam::PriceGrid(this->form(), fxdesk::ppZZ);
  const auto sugarRow = [&] {
    for (int r = 1; r < prices.rowCount(); ++r)
      if (platform::trimBlanks(prices.cell(prices.columnByName("Code"), r)) == "SR701") return r;
    return -1;
  };
  ASSERT_GT(sugarRow(), 0);
  const int lastCol = prices.columnByName("CurrentPrice");
  ASSERT_GE(lastCol, 0);
  for (int i = 0; i < 3; ++i) {
    const double last = this->MoveMarket("SR701");
    ASSERT_TRUE(fxtest::waitUntil(
        [&] { return Figure(prices.cell(lastCol, sugarRow())) == last || this->QuoteAgain("SR701"); }, 5000))
        << prices.cell(lastCol, sugarRow()) << " " << last;
    EXPECT_TRUE(fxtest::waitUntil([&] { return this->OneFigure(); }, 3000))
        << "quote " << i << ": " << this->Said();
  }

  // Looked up again in the market that moved.
  lookUp();
  EXPECT_TRUE(fxtest::waitUntil([&] { return this->OneFigure(); }, 3000))
      << "contract check again: " << this->Said();

  // A fill of an order placed at another terminal changes the money: the
  // fund answers go out again.
  noFundAnswers.reset();
  const auto before = this->PageMoney();
  // On fxdesk's channel the reports go to the session named.
  ASSERT_NE(this->OrderElsewhere(0, 3, this->SessionBesides(fxsim::Link::Trade)), 0);
  ASSERT_GT(fxsim::MatchSimOrders(*this->sim_), 0);
  EXPECT_TRUE(fxtest::waitUntil([&] { return this->PageMoney() != before && this->OneFigure(); }, 8000))
      << "fill: " << this->Said();
}

// A quote of a held contract moves the position's two profits on the
// positions page at once, without an answer of the back end: the marked
// profit from the last settlement price, the floating one from the opening
// price.
TYPED_TEST(EntryFiguresE2E, AQuoteMovesThePositionsProfitsAtOnce) {
  this->HoldSugar();
  this->LogInActive();
  this->ShowPage("F8持仓查询");
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        return platform::trimBlanks(this->Cell("AdvGridQueryHold", "ContractCode", 1)) == "SR701" &&
               Figure(this->Cell("AdvGridQueryHold", "HoldProfit_F", 1)).has_value();
      },
      10000));
  // From here the back end answers no positions query the page may send:
  // only the quotes can move the figures.
  fxtest::HeldAnswers slow(*this->sim_, TypeParam::kSim, TypeParam::kQueryHold);
  for (int i = 0; i < 3; ++i) {
    const double last = this->MoveMarket("SR701");
    const double settled = this->Quote("SR701").PreSquarePrice;
    const double floating = 2 * 10 * (last - this->kOpenPrice), marked = 2 * 10 * (last - settled);
    EXPECT_TRUE(fxtest::waitUntil(
        [&] {
          const auto f = Figure(this->Cell("AdvGridQueryHold", "HoldProfit_F", 1));
          const auto m = Figure(this->Cell("AdvGridQueryHold", "HoldProfit", 1));
          return (f && m && std::fabs(*f - floating) < 0.005 && std::fabs(*m - marked) < 0.005) ||
                 this->QuoteAgain("SR701");
        },
        5000))
        << "last " << last << ": 浮动盈亏 " << this->Cell("AdvGridQueryHold", "HoldProfit_F", 1) << " ("
        << floating << "), 盯市盈亏 " << this->Cell("AdvGridQueryHold", "HoldProfit", 1) << " (" << marked
        << ")";
  }
}

// Ctrl+A in the 合约 box selects the code, and the code typed next replaces
// it, also when the check of the old code answers in between (fxdesk checks
// the code as each key is let go; the VIP edition as the box is left).
TYPED_TEST(EntryFiguresE2E, CtrlAInTheCodeBoxSelectsTheCodeAndTheNextCodeReplacesIt) {
  this->LogInActive();
  QComboBox* code = TypeParam::CodeBox(this->form());
  QLineEdit* edit = code->lineEdit();
  // The VIP edition's check is answered when the back end gets to it: here
  // after the trader pressed Ctrl+A.
  std::optional<fxtest::HeldAnswers> slow;
  if constexpr (std::is_same_v<TypeParam, Vip>)
    slow.emplace(*this->sim_, TypeParam::kSim, TypeParam::kCheckContract);
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClicks(this->Focus(), "AP705");
  QTest::keyClick(this->Focus(), Qt::Key_Tab);
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClick(this->Focus(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(edit->selectedText(), QStringLiteral("AP705"));
  if (slow) {
    ASSERT_TRUE(fxtest::waitUntil([&] { return slow->Held() > 0; }, 5000));
    slow->Release();
  }
  ASSERT_TRUE(fxtest::waitUntil([&] { return !TypeParam::UpLimit(this->form())->Text().empty(); }, 5000));
  EXPECT_EQ(edit->selectedText(), QStringLiteral("AP705"));
  QTest::keyClicks(this->Focus(), "SR701");
  EXPECT_EQ(edit->text(), QStringLiteral("SR701"));
}

}  // namespace
}  // namespace viptest::editions
