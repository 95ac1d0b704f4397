// The pending orders in both editions against fxsim: a long list, which
// fxsim pages from its oldest orders or from its newest, read newest first
// from top to bottom through every refill, walked down with the keys, and a
// short one asked again with a new order on top; Delete cancels exactly the
// order the highlight is on, and nothing when none is.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "EditionHands.h"
#include "mainwindow/tables/uGridFill.h"
#include "mainwindow/tables/uListWalk.h"
#include "mainwindow/tables/uTradeTables.h"
#include "sim/answers/Orders.h"
#include "sim/vip/VipAnswers.h"
#include "support/TraderHands.h"
#include "tests/sim/SimTestClient.h"
#include "tests/sim/vip/VipRequests.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "vip/link/requests/uRCTradeProc.h"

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

constexpr int kOrders = 250;  // five pages of 50

template <class TEdition>
class PagedOrdersE2E : public editions::EditionE2E<TEdition> {
 protected:
  // Orders of the account resting at the back end, placed at another
  // terminal (sugar bought far below the market), in the order placed. On
  // fxdesk's channel the reports go to the session named (0: none).
  std::vector<std::int32_t> PlaceOrders(int count, std::uint64_t session = 0) {
    std::vector<std::int32_t> numbers;
    for (int i = 0; i < count; ++i) {
      numbers.push_back(this->OrderElsewhere(5400, 1, session));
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
  static std::string Selected(const StringGrid& g) {
    return g.hasSelectedRow() ? g.cell(g.columnByName("EntrustNo"), g.row()) : std::string();
  }
  // The highlighted row is one the trader sees.
  static bool SelectedInView(const StringGrid& g) {
    const int at = g.displayPosition(g.row());
    return g.hasSelectedRow() && at >= g.firstRowInView() && at < g.firstRowInView() + g.rowsInView();
  }
  // Orders newest first, as the list reads.
  static std::vector<std::string> NewestFirst(std::vector<std::int32_t> numbers) {
    std::sort(numbers.rbegin(), numbers.rend());
    std::vector<std::string> out;
    for (std::int32_t n : numbers) out.push_back(std::to_string(n));
    return out;
  }
  std::uint64_t TradeSession() const { return this->SessionBesides(fxsim::Link::Trade); }
  // The refresh key, once its 100 ms guard since the last query has passed.
  void PressF5(StringGrid& orders) {
    QTest::qWait(300);
    QTest::keyClick(orders.view(), Qt::Key_F5);
  }

  // 250 orders at fxsim, which pages from its oldest orders or from its
  // newest. The list reads newest first from the log-in on, row after row,
  // and stays so through the refresh key, the reports of a new order, of a
  // cancel and of a fill, and the re-asks they bring; the order the trader
  // walked to stays highlighted and in view through all of them. When that
  // order leaves the list, no order is highlighted, and Delete cancels
  // nothing until the trader picks one.
  void WholeListThroughRefills(bool newestFirst) {
    fxsim::SetSimPagesNewestFirst(*this->sim_, newestFirst);
    this->sim_->GetScenario().FindAccount(TEdition::kAccount)->balance = 5000000;
    std::vector<std::int32_t> numbers = PlaceOrders(kOrders);
    this->LogInActive();
    StringGrid& orders = PendingOrders();
    std::vector<std::string> listed = NewestFirst(numbers);
    ASSERT_TRUE(fxtest::waitUntil([&] { return Orders(orders) == listed; }, 10000))
        << orders.rowCount() << " rows, first " << orders.cell(orders.columnByName("EntrustNo"), 1);
    EXPECT_EQ(orders.topRow(), 1) << "the newest order in view";

    // Down through every row: the highlight goes row by row, order by order.
    orders.view()->setFocus();
    QTest::keyClick(orders.view(), Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(Selected(orders), listed[0]);
    for (std::size_t i = 1; i < listed.size(); ++i) {
      QTest::keyClick(orders.view(), Qt::Key_Down);
      ASSERT_EQ(Selected(orders), listed[i]) << "row " << i + 1;
    }
    QTest::qWait(300);  // paging is refused within 250 ms of the last query
    QTest::keyClick(orders.view(), Qt::Key_Down);
    EXPECT_EQ(Selected(orders), listed.back());
    // Up to the 94th order placed.
    const std::string picked = std::to_string(numbers[93]);
    while (Selected(orders) != picked && orders.row() > 1) QTest::keyClick(orders.view(), Qt::Key_Up);
    ASSERT_EQ(Selected(orders), picked);
    const auto heldInView = [&] {
      EXPECT_EQ(Selected(orders), picked);
      EXPECT_TRUE(SelectedInView(orders)) << orders.row();
    };

    // The refresh key: an order of another terminal, unreported to fxdesk,
    // comes on top.
    std::vector<std::int32_t> added = PlaceOrders(1);
    PressF5(orders);
    listed.insert(listed.begin(), std::to_string(added[0]));
    ASSERT_TRUE(fxtest::waitUntil([&] { return Orders(orders) == listed; }, 10000)) << orders.rowCount();
    heldInView();

    // A new order's report (the VIP edition asks the orders again for it).
    added = PlaceOrders(1, TradeSession());
    listed.insert(listed.begin(), std::to_string(added[0]));
    ASSERT_TRUE(fxtest::waitUntil([&] { return Orders(orders) == listed; }, 10000)) << orders.rowCount();
    heldInView();

    // A cancel and a fill of orders reported to the trader: the VIP edition's
    // pending orders lose them, fxdesk's show their status.
    const std::int32_t cancelled = added[0];
    const std::int32_t filled = PlaceOrders(1, TradeSession())[0];
    listed.insert(listed.begin(), std::to_string(filled));
    ASSERT_TRUE(fxtest::waitUntil([&] { return Orders(orders) == listed; }, 10000)) << orders.rowCount();
    ASSERT_FALSE(fxsim::CancelSimOrder(*this->sim_, TEdition::kAccount, cancelled));
    fxsim::ConfirmSimCancels(*this->sim_);
    EXPECT_GT(fxsim::FillSimOrder(*this->sim_, filled, 1), 0);
    const auto status = [&](std::int32_t no) {
      const int row = fxdesk::FindRow(orders, "EntrustNo", std::to_string(no));
      return row > 0 ? orders.cell(orders.columnByName("Status"), row) : std::string("-");
    };
    if (TEdition::kPendingDropsFilled) {
      listed.erase(listed.begin(), listed.begin() + 2);
      ASSERT_TRUE(fxtest::waitUntil([&] { return Orders(orders) == listed; }, 10000)) << orders.rowCount();
    } else {
      ASSERT_TRUE(
          fxtest::waitUntil([&] { return status(cancelled) == "已撤" && status(filled) == "已成"; }, 10000))
          << status(cancelled) << " " << status(filled);
    }
    heldInView();
    added = PlaceOrders(1);
    PressF5(orders);
    listed.insert(listed.begin(), std::to_string(added[0]));
    ASSERT_TRUE(fxtest::waitUntil([&] { return Orders(orders) == listed; }, 10000)) << orders.rowCount();
    heldInView();

    // The order itself leaves the list: fxdesk lists the cancellable orders
    // only once 显示可撤 is ticked (its menu on the highlighted row).
    if constexpr (!TEdition::kPendingDropsFilled) {
      QAction* onlyCancellable = this->form_->Tables().mniHideCancel();
      const int row = orders.row();
      ASSERT_TRUE(
          fxtest::ChooseCellMenuItem(orders, row, 0, *this->form_->Tables().TradeMenu(), onlyCancellable));
      ASSERT_TRUE(onlyCancellable->isChecked());
      listed.erase(std::find(listed.begin(), listed.end(), std::to_string(filled)));
      listed.erase(std::find(listed.begin(), listed.end(), std::to_string(cancelled)));
      ASSERT_TRUE(fxtest::waitUntil([&] { return Orders(orders) == listed; }, 10000)) << orders.rowCount();
      heldInView();
    }
    ASSERT_FALSE(fxsim::CancelSimOrder(*this->sim_, TEdition::kAccount, std::stoi(picked)));
    fxsim::ConfirmSimCancels(*this->sim_);
    listed.erase(std::find(listed.begin(), listed.end(), picked));
    if constexpr (!TEdition::kPendingDropsFilled) PressF5(orders);  // unreported to fxdesk
    ASSERT_TRUE(fxtest::waitUntil([&] { return Orders(orders) == listed; }, 10000)) << orders.rowCount();
    EXPECT_FALSE(orders.hasSelectedRow()) << Selected(orders);
    // Delete acts on nothing: no box asks, no cancel goes out.
    const std::size_t boxes = this->boxes_.count();
    QTest::keyClick(orders.view(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(this->boxes_.count(), boxes);
    EXPECT_TRUE(this->sim_->Requests(TEdition::kCancel).empty());
    EXPECT_FALSE(orders.hasSelectedRow());

    // The trader picks an order: Delete cancels that one.
    QTest::keyClick(orders.view(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(orders.view(), Qt::Key_Down);
    QTest::keyClick(orders.view(), Qt::Key_Down);
    ASSERT_EQ(Selected(orders), listed[2]);
    this->boxes_.clear();
    DeleteCancelsTheHighlightedOrder(orders);
  }

  // Delete on the highlighted row, confirmed: fxsim is asked to cancel that
  // order, takes the cancel (it waits for the exchange's confirmation), and
  // no other order is touched.
  void DeleteCancelsTheHighlightedOrder(StringGrid& orders, const std::vector<std::int32_t>& resting = {}) {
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
    for (std::int32_t no : resting) EXPECT_EQ(status(no), no == reached ? '3' : '2') << no;
  }
};

using Editions = ::testing::Types<Desk, Vip>;
TYPED_TEST_SUITE(PagedOrdersE2E, Editions);

TYPED_TEST(PagedOrdersE2E, TheWholeListReadsNewestFirstWithPagesFromTheOldest) {
  this->WholeListThroughRefills(false);
}

TYPED_TEST(PagedOrdersE2E, TheWholeListReadsNewestFirstWithPagesFromTheNewest) {
  this->WholeListThroughRefills(true);
}

// The status line through a refill of a list of five pages and more: from
// the refresh key on it says that the orders are awaited, and it says that
// they are in only when the whole list shows; the pages between say nothing.
TYPED_TEST(PagedOrdersE2E, TheStatusLineSaysTheOrdersAreInWhenTheWholeListShows) {
  this->sim_->GetScenario().FindAccount(TypeParam::kAccount)->balance = 5000000;
  const std::vector<std::int32_t> numbers = this->PlaceOrders(kOrders);
  this->LogInActive();
  StringGrid& orders = this->PendingOrders();
  std::vector<std::string> listed = this->NewestFirst(numbers);
  ASSERT_TRUE(fxtest::waitUntil([&] { return this->Orders(orders) == listed; }, 10000)) << orders.rowCount();

  // Each text of the orders query the line shows, and whether the list
  // showed every order then.
  struct Watch : QObject {
    std::function<bool()> whole;
    std::vector<std::pair<std::string, bool>> shown;
    bool eventFilter(QObject* object, QEvent* event) override {
      if (event->type() == QEvent::ToolTipChange) {
        const std::string text = static_cast<QLabel*>(object)->toolTip().toStdString();
        if (text.find("查委托") != std::string::npos) shown.emplace_back(text, whole());
      }
      return false;
    }
  } watch;
  watch.whole = [&] { return this->Orders(orders) == listed; };
  auto* line = this->form_->template findChild<QLabel*>(QStringLiteral("pnlReturnMsg"));
  ASSERT_NE(line, nullptr);
  line->installEventFilter(&watch);
  listed.insert(listed.begin(), std::to_string(this->PlaceOrders(1).front()));
  this->PressF5(orders);
  const std::string done = "『查委托』返回成功！";
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return this->Orders(orders) == listed && line->text().toStdString() == done; }, 10000))
      << orders.rowCount() << " rows; " << line->text().toStdString();
  line->removeEventFilter(&watch);
  // Other texts (the fund's, a refill the window asks after) may come
  // between; the orders' success comes only over the whole list.
  ASSERT_FALSE(watch.shown.empty());
  EXPECT_EQ(watch.shown.front(), std::make_pair(std::string("正在等待『查委托』应答..."), false));
  for (const auto& [text, whole] : watch.shown) {
    if (text == done) {
      EXPECT_TRUE(whole) << "the success said before the list was in";
    }
  }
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

// The VIP's F3 walks its 250 pending orders page by page while another
// program of the account (a second trade link, as another terminal) cancels
// the oldest of them between two pages. Once the walk has shown its list,
// every other working order is in it: the cancel moved no page of the walk.
using VipPagedOrdersE2E = PagedOrdersE2E<Vip>;
TEST_F(VipPagedOrdersE2E, AnOrderCancelledElsewhereDuringAWalkHidesNoOtherWorkingOrder) {
  fxsim::SetSimPagesNewestFirst(*sim_, false);
  sim_->GetScenario().FindAccount(Vip::kAccount)->balance = 5000000;
  const std::vector<std::int32_t> numbers = PlaceOrders(kOrders);
  LogInActive();
  StringGrid& orders = PendingOrders();
  ASSERT_TRUE(fxtest::waitUntil([&] { return Orders(orders) == NewestFirst(numbers); }, 10000))
      << orders.rowCount() << " rows";

  // The back end answers the walk's second page only once the other program
  // has cancelled the oldest order (a back end busy a moment). The cancel's
  // report takes the order's row off at once; what the walk lists shows
  // when it ends, which the first page of the next walk, asked only after
  // that, tells: the back end holds it until the list has been read.
  struct Gate {
    std::mutex m;
    std::condition_variable changed;
    int pagesAsked = 0;
    bool atSecondPage = false, cancelled = false;
    bool walkOver = false, nextWalkAsked = false, read = false;
  };
  const auto gate = std::make_shared<Gate>();
  const fxsim::Handler pages = sim_->GetHandler(fxsim::Edition::Vip, vip::FN_QUERY_ENTRUSTS);
  sim_->SetHandler(
      fxsim::Edition::Vip, vip::FN_QUERY_ENTRUSTS,
      [gate, pages](const fxsim::SimRequest& r, fxsim::SimAnswer& a) {
        std::unique_lock lock(gate->m);
        if (gate->walkOver) {
          gate->nextWalkAsked = true;
          gate->changed.wait_for(lock, std::chrono::seconds(10), [&] { return gate->read; });
        }
        lock.unlock();
        pages(r, a);
        const std::size_t rows = fxdesk::DecodeRequestBody(a.body).Rows.size();
        lock.lock();
        ++gate->pagesAsked;
        if (gate->pagesAsked > 2 && rows < static_cast<std::size_t>(fxdesk::TListWalk::kPageRows))
          gate->walkOver = true;
        if (gate->pagesAsked != 2) return;
        gate->atSecondPage = true;
        gate->changed.wait_for(lock, std::chrono::seconds(10), [&] { return gate->cancelled; });
      });
  const auto at = [&](bool Gate::*flag) {
    return fxtest::waitUntil(
        [&] {
          std::lock_guard lock(gate->m);
          return (*gate).*flag;
        },
        10000);
  };
  QTest::qWait(300);  // the page keys are refused within 100 ms of the last query
  QTest::keyClick(orders.view(), Qt::Key_F3);
  ASSERT_TRUE(at(&Gate::atSecondPage));
  simtest::Client other;
  ASSERT_EQ(other.Connect(sim_->TradePort(), Vip::kAccount), 0);
  const auto cancel =
      other.Call(vip::FN_WITHDRAW_ENTRUST, vipsim::Body(TBizFormat::Biz1, [&](auto& p, auto& in) {
                   vip::TEntrustRecord e = in.Order("SR701", "5400", 1);
                   e.entrust_no = numbers.front();
                   vip::TPreParePack::PackWithdrawEntrust(p, e, in.checkField);
                 }));
  ASSERT_TRUE(cancel && cancel->returnCode == 0) << (cancel ? cancel->errorInfo : std::string("no answer"));
  fxsim::ConfirmSimCancels(*sim_);
  {
    std::lock_guard lock(gate->m);
    gate->cancelled = true;
  }
  gate->changed.notify_all();

  // The walk's last page answered, F3 once more: its first page comes once
  // the list of the walk is shown.
  ASSERT_TRUE(at(&Gate::walkOver));
  QTest::qWait(300);
  QTest::keyClick(orders.view(), Qt::Key_F3);
  ASSERT_TRUE(at(&Gate::nextWalkAsked));
  const std::vector<std::int32_t> working(numbers.begin() + 1, numbers.end());
  EXPECT_EQ(Orders(orders), NewestFirst(working))
      << orders.rowCount() - 1 << " orders listed of " << working.size();
  {
    std::lock_guard lock(gate->m);
    gate->read = true;
  }
  gate->changed.notify_all();
}

}  // namespace
}  // namespace viptest
