// The pending orders in both editions against fxsim: a long list, which
// fxsim pages from its oldest orders or from its newest, walked down with the
// keys (each Down at its end loads the next page below the rows already seen
// and moves on into it), and a short one asked again with a new order on
// top; Delete cancels exactly the order the highlight is on.

#include <gtest/gtest.h>

#include <QTableView>
#include <QTest>
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "EditionHands.h"
#include "mainwindow/tables/uTradeTables.h"
#include "sim/answers/Orders.h"
#include "sim/vip/VipAnswers.h"
#include "support/TraderHands.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace viptest {
namespace {

using platform::ui::StringGrid;

// fxdesk, logged in through its dialog as the trader types it.
struct Desk : editions::Desk {
  static constexpr std::int32_t kCancel = fxdesk::FN_WITHDRAW_ENTRUST;
  // Its pending orders keep a filled order (显示可撤 off); an order of another
  // terminal is not reported to it.
  static constexpr bool kPendingDropsFilled = false;
};

// The VIP edition, started with fxdesk's hand-over; its log-in runs unseen.
struct Vip : editions::Vip {
  static constexpr std::int32_t kCancel = vip::FN_WITHDRAW_ENTRUST;
  // A filled order's report takes its row off the pending orders.
  static constexpr bool kPendingDropsFilled = true;
};

constexpr int kOrders = 110;  // three pages of at most 50
constexpr int kPageRows = 50;

template <class TEdition>
class PagedOrdersE2E : public editions::EditionE2E<TEdition> {
 protected:
  // Orders of the account resting at the back end, placed at another
  // terminal (sugar bought far below the market), in the order placed.
  std::vector<std::int32_t> PlaceOrders(int count) {
    std::vector<std::int32_t> numbers;
    for (int i = 0; i < count; ++i) {
      numbers.push_back(this->OrderElsewhere(5400, 1));
      EXPECT_NE(numbers.back(), 0);
    }
    EXPECT_EQ(fxsim::MatchSimOrders(*this->sim_), count);  // taken, none filled
    return numbers;
  }

  StringGrid& PendingOrders() { return *this->form_->Tables().Grid("AdvGridEntrust"); }

  // The pending orders as the log-in lists them (the page shown first; the
  // VIP edition once its contract list is in).
  void FirstListed(StringGrid& orders, const std::vector<std::string>& shown) {
    ASSERT_TRUE(fxtest::waitUntil([&] { return Orders(orders) == shown; }, 10000))
        << orders.rowCount() << " rows, first " << orders.cell(orders.columnByName("EntrustNo"), 1);
    // That was the only query of the orders: no answer of another is on its
    // way to the page.
    ASSERT_EQ(this->sim_->Requests(TEdition::kOrdersQuery).size(), 1u);
  }

  static std::vector<std::string> Orders(const StringGrid& g) {
    std::vector<std::string> out;
    const int col = g.columnByName("EntrustNo");
    for (int row = 1; row < g.rowCount(); ++row) out.push_back(g.cell(col, row));
    return out;
  }
  static std::string Selected(const StringGrid& g) { return g.cell(g.columnByName("EntrustNo"), g.row()); }

  // The fxsim pages, oldest first or newest first, each as the list shows
  // it: its newest order on top.
  static std::vector<std::vector<std::string>> ShownPages(const std::vector<std::int32_t>& numbers,
                                                          bool newestFirst) {
    std::vector<std::int32_t> order = numbers;
    if (newestFirst) std::reverse(order.begin(), order.end());
    std::vector<std::vector<std::string>> pages;
    for (std::size_t at = 0; at < order.size(); at += kPageRows) {
      std::vector<std::int32_t> page(
          order.begin() + static_cast<std::ptrdiff_t>(at),
          order.begin() + static_cast<std::ptrdiff_t>(std::min(order.size(), at + kPageRows)));
      std::sort(page.rbegin(), page.rend());
      pages.emplace_back();
      for (std::int32_t n : page) pages.back().push_back(std::to_string(n));
    }
    return pages;
  }

  // The pending orders of F3 walked down page by page with the keys, then
  // Delete on the order reached: fxsim is asked to cancel that order, and
  // no other.
  void WalkDownAndCancel(bool newestFirst) {
    fxsim::SetSimPagesNewestFirst(*this->sim_, newestFirst);
    const std::vector<std::int32_t> numbers = PlaceOrders(kOrders);
    const auto pages = ShownPages(numbers, newestFirst);
    ASSERT_EQ(pages.size(), 3u);
    this->LogInActive();
    StringGrid& orders = PendingOrders();
    ASSERT_NO_FATAL_FAILURE(FirstListed(orders, pages[0]));

    std::vector<std::string> listed = pages[0];
    orders.view()->setFocus();
    for (std::size_t page = 1; page < pages.size(); ++page) {
      SCOPED_TRACE(page);
      QTest::keyClick(orders.view(), Qt::Key_End, Qt::ControlModifier);
      ASSERT_EQ(orders.row(), orders.rowCount() - 1);
      QTest::qWait(300);  // paging is refused within 250 ms of the last query
      QTest::keyClick(orders.view(), Qt::Key_Down);
      listed.insert(listed.end(), pages[page].begin(), pages[page].end());
      // The page comes below the rows seen, which keep their places, and the
      // highlight moves on to its first row.
      ASSERT_TRUE(fxtest::waitUntil([&] { return Orders(orders) == listed; }, 5000))
          << orders.rowCount() << " rows";
      EXPECT_EQ(orders.row(), static_cast<int>(listed.size() - pages[page].size()) + 1);
      EXPECT_EQ(Selected(orders), pages[page].front());
    }

    DeleteCancelsTheHighlightedOrder(orders, numbers);
  }

  // Delete on the highlighted row, confirmed: fxsim is asked to cancel that
  // order, takes the cancel (it waits for the exchange's confirmation), and
  // no other order is touched.
  void DeleteCancelsTheHighlightedOrder(StringGrid& orders, const std::vector<std::int32_t>& numbers) {
    const std::string highlighted = Selected(orders);
    this->boxes_.expect("真的要撤消委托号为[" + highlighted + "]的委托单吗？", platform::ui::MsgResult::Yes);
    QTest::keyClick(orders.view(), Qt::Key_Delete);
    const auto status = [&](std::int32_t no) {
      std::lock_guard lock(this->sim_->StateMutex());
      const fxsim::LedgerOrder* o = this->sim_->Books().Order(no);
      return o != nullptr ? o->status : '?';
    };
    const std::int32_t reached = std::stoi(highlighted);
    ASSERT_TRUE(fxtest::waitUntil(
        [&] { return status(reached) == '3' && !this->sim_->Requests(TEdition::kCancel).empty(); }, 5000))
        << status(reached);
    const auto asked = this->sim_->Requests(TEdition::kCancel);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].ValueOr("entrust_no"), highlighted);
    ASSERT_EQ(this->boxes_.count(), 1u);
    this->boxes_.clear();
    for (std::int32_t no : numbers) EXPECT_EQ(status(no), no == reached ? '3' : '2') << no;
  }
};

using Editions = ::testing::Types<Desk, Vip>;
TYPED_TEST_SUITE(PagedOrdersE2E, Editions);

TYPED_TEST(PagedOrdersE2E, DeleteCancelsTheOrderReachedWithPagesFromTheOldest) {
  this->WalkDownAndCancel(false);
}

TYPED_TEST(PagedOrdersE2E, DeleteCancelsTheOrderReachedWithPagesFromTheNewest) {
  this->WalkDownAndCancel(true);
}

// A short list whose rows move under the highlight: an order of another
// terminal comes on top when the trader asks the orders again (F5), then the
// exchange fills it, which takes its row off the VIP edition's pending
// orders. The highlight stays on the order the trader picked, and Delete
// cancels that one.
TYPED_TEST(PagedOrdersE2E, TheHighlightStaysOnThePickedOrderWhileTheRowsMove) {
  std::vector<std::int32_t> numbers = this->PlaceOrders(3);
  const auto text = [](std::int32_t no) { return std::to_string(no); };
  this->LogInActive();
  StringGrid& orders = this->PendingOrders();
  ASSERT_NO_FATAL_FAILURE(this->FirstListed(orders, {text(numbers[2]), text(numbers[1]), text(numbers[0])}));
  fxtest::ClickCell(orders, 2, 0);
  const std::string picked = text(numbers[1]);
  ASSERT_EQ(this->Selected(orders), picked);

  const std::int32_t other = this->PlaceOrders(1).front();
  QTest::qWait(300);  // the refresh key is refused within 100 ms of the last query
  QTest::keyClick(orders.view(), Qt::Key_F5);
  std::vector<std::string> listed = {text(other), text(numbers[2]), text(numbers[1]), text(numbers[0])};
  ASSERT_TRUE(fxtest::waitUntil([&] { return this->Orders(orders) == listed; }, 5000))
      << orders.rowCount() << " rows";
  EXPECT_EQ(orders.row(), 3);
  EXPECT_EQ(this->Selected(orders), picked);

  EXPECT_GT(fxsim::FillSimOrder(*this->sim_, other, 1), 0);
  if (TypeParam::kPendingDropsFilled) {
    listed.erase(listed.begin());
    ASSERT_TRUE(fxtest::waitUntil([&] { return this->Orders(orders) == listed; }, 5000))
        << orders.rowCount() << " rows";
  }
  EXPECT_EQ(this->Selected(orders), picked);
  this->DeleteCancelsTheHighlightedOrder(orders, numbers);
}

}  // namespace
}  // namespace viptest
