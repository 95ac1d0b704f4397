// The back end dies in the middle of a refill of a long order list and comes
// back on its ports with another book, alike in both editions against fxsim:
// once the trade link is back, every list (orders, fills, positions) and the
// fund show the new book within a few seconds, with no key pressed; the
// depth frame of a contract typed into 合约 shows its quotes again and
// follows them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "EditionHands.h"
#include "dialogs/info/uKvFuMsgHint.h"
#include "mainwindow/startup/uMainTimers.h"
#include "mainwindow/startup/uShellTimers.h"
#include "sim/answers/Orders.h"
#include "support/DemoScenario.h"

namespace viptest::editions {
namespace {

using platform::ui::StringGrid;

struct DeskBook : Desk {
  // The client registers its token session again with the back end that
  // came back, and says so in a pop-up.
  static constexpr bool kRegistersAgain = true;
  // Its pending orders keep a filled order (显示可撤 off).
  static constexpr bool kPendingKeepsFilled = true;
  static const char* FillsGrid(Form& form) {
    return form.Tables().ShowBusinessChecked() ? "AdvGridQueryBusinF" : "AdvGridQueryBusin";
  }
};

struct VipBook : Vip {
  static constexpr bool kRegistersAgain = false;
  static constexpr bool kPendingKeepsFilled = false;
  static const char* FillsGrid(Form& form) {
    return form.Tables().FillsBesideShown() ? "AdvGridEntrustBusin" : "AdvGridQueryBusin";
  }
};

constexpr int kOrders = 250;  // five pages of 50
// How soon after the trade link is back the lists show the new book.
constexpr int kNewBookMs = 5000;

template <class TEdition>
class BackEndBackE2E : public EditionE2E<TEdition> {
 protected:
  // The texts of a column, row by row, as a set.
  static std::set<std::string> Column(const StringGrid& grid, const char* column) {
    std::set<std::string> out;
    const int col = grid.columnByName(column);
    for (int row = 1; row < grid.rowCount(); ++row)
      if (const std::string text = grid.cell(col, row); !text.empty()) out.insert(text);
    return out;
  }
  static std::set<std::string> Numbers(const std::vector<std::int32_t>& numbers) {
    std::set<std::string> out;
    for (std::int32_t n : numbers) out.insert(std::to_string(n));
    return out;
  }
  StringGrid& Grid(const char* name) { return TEdition::Grid(this->form(), name); }
  int TradeLinkIcon() { return this->form().Shell().LinkIconState(fxdesk::TLinkSide::Trade); }
  std::optional<double> Money() { return Figure(TEdition::EntryMoney(this->form())->text().toStdString()); }

  // A buy of SR701 for the account, placed at another terminal on sim; its
  // number.
  static std::int32_t Buy(fxsim::FxSim& sim, double price) {
    const std::int32_t no = PlaceBuyElsewhere(sim, TEdition::kAccount, TEdition::kChannel, price, 1);
    EXPECT_NE(no, 0);
    return no;
  }
  // A pop-up in view that reads the text.
  static bool PopUpSays(const char* text) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* hint = qobject_cast<fxdesk::TfrmKvMsgHint*>(w);
          hint != nullptr && hint->isVisible() && hint->lblText->text().contains(QString::fromUtf8(text)))
        return true;
    return false;
  }
  // A click into 合约, the code typed over what it holds, Enter: the keys
  // go where the keyboard is, as the trader's do.
  void TypeContract(const char* code) {
    QComboBox* box = TEdition::CodeBox(this->form());
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused == box || focused == box->lineEdit());
    QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused, QString::fromUtf8(code));
    QTest::keyClick(focused, Qt::Key_Return);
  }
};

// The back end that came back is slow to answer the trade link's first
// request: it holds it until the test releases it (at the latest when the
// holder goes).
class HeldFirstRequest {
 public:
  HeldFirstRequest() = default;
  HeldFirstRequest(const HeldFirstRequest&) = delete;
  HeldFirstRequest& operator=(const HeldFirstRequest&) = delete;
  ~HeldFirstRequest() { Release(); }
  void Install(fxsim::FxSim& sim) {
    const fxsim::FxSim::RequestGate gate = sim.GetRequestGate();
    sim.SetRequestGate([gate, state = state_](const fxsim::SimRequest& r, fxsim::SimAnswer& a) {
      if (r.session.link == fxsim::Link::Trade) {
        std::unique_lock lock(state->mutex);
        if (!state->holds) {
          state->holds = true;
          state->released.wait_for(lock, std::chrono::seconds(30), [&] { return state->open; });
        }
      }
      return gate ? gate(r, a) : true;
    });
  }
  bool Holds() const {
    std::lock_guard lock(state_->mutex);
    return state_->holds && !state_->open;
  }
  void Release() {
    std::lock_guard lock(state_->mutex);
    state_->open = true;
    state_->released.notify_all();
  }

 private:
  struct State {
    mutable std::mutex mutex;
    std::condition_variable released;
    bool holds = false;
    bool open = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

using Editions = ::testing::Types<DeskBook, VipBook>;
TYPED_TEST_SUITE(BackEndBackE2E, Editions);

// 250 resting orders, one fill, the account's positions and 5,000,000 are the
// book when fxsim dies while the third page of a refill of the pending
// orders is on its way. It comes back on its ports with another book: four
// new orders (numbered as the old ones were), one of them filled, a CF701
// position and 3,000,000. Within a few seconds of the link being back every
// list shows the new book and nothing of the old.
TYPED_TEST(BackEndBackE2E, AfterTheBackEndComesBackWithAnotherBookEveryListShowsIt) {
  this->sim_->GetScenario().FindAccount(TypeParam::kAccount)->balance = 5000000;
  std::vector<std::int32_t> old;
  for (int i = 0; i < kOrders; ++i) old.push_back(this->Buy(*this->sim_, 5400));
  const std::int32_t oldFill = this->Buy(*this->sim_, 5350);
  fxsim::MatchSimOrders(*this->sim_);
  ASSERT_GT(fxsim::FillSimOrder(*this->sim_, oldFill, 1), 0);
  this->LogInActive();
  StringGrid& pending = this->Grid("AdvGridEntrust");
  std::set<std::string> listed = this->Numbers(old);
  if (TypeParam::kPendingKeepsFilled) listed.insert(std::to_string(oldFill));
  ASSERT_TRUE(fxtest::waitUntil([&] { return this->Column(pending, "EntrustNo") == listed; }, 10000))
      << pending.rowCount() << " rows";

  // The third orders page asked from now on is held until fxsim dies.
  auto held = std::make_shared<std::atomic<bool>>(false);
  {
    fxsim::FxSim& sim = *this->sim_;
    const fxsim::Handler answer = sim.GetHandler(TypeParam::kSim, TypeParam::kOrdersQuery);
    auto asked = std::make_shared<std::atomic<int>>(0);
    sim.SetHandler(TypeParam::kSim, TypeParam::kOrdersQuery,
                   [answer, asked, held, &sim](const fxsim::SimRequest& r, fxsim::SimAnswer& a) {
                     if (++*asked == 3) {
                       *held = true;
                       sim.Hold(std::chrono::minutes(5));
                       a.Drop();
                       return;
                     }
                     if (answer) answer(r, a);
                   });
  }
  // The refresh key starts the refill; the log-in's own queries leave the
  // key's guard alone.
  QTest::keyClick(pending.view(), Qt::Key_F5);
  ASSERT_TRUE(fxtest::waitUntil([&] { return held->load(); }, 10000));

  const fxsim::FxSimOptions options = this->SimOnItsPorts();
  this->sim_->Stop();
  ASSERT_TRUE(fxtest::waitUntil([&] { return this->TradeLinkIcon() == 1; }, 10000));
  EXPECT_EQ(this->Column(pending, "EntrustNo"), listed) << "the list stays while the link is down";

  fxsim::Scenario scenario = fxtest::DemoScenario();
  fxsim::SimAccount* account = scenario.FindAccount(TypeParam::kAccount);
  ASSERT_NE(account, nullptr);
  account->balance = 3000000;
  account->holdings = {{"CF701", "1", "0", 4, 14035, "20261201"}};
  std::vector<std::int32_t> resting;
  std::int32_t newFill = 0;
  ASSERT_NO_FATAL_FAILURE(this->RestartSim(options, std::move(scenario), [&](fxsim::FxSim& sim) {
    for (double price : {5340.0, 5350.0, 5360.0}) resting.push_back(this->Buy(sim, price));
    newFill = this->Buy(sim, 5370);
    fxsim::MatchSimOrders(sim);
    EXPECT_GT(fxsim::FillSimOrder(sim, newFill, 1), 0);
  }));
  std::set<std::string> newPending = this->Numbers(resting);
  if (TypeParam::kPendingKeepsFilled) newPending.insert(std::to_string(newFill));
  const std::set<std::string> newFills{std::to_string(newFill)};
  const std::set<std::string> newPositions{"CF701", "SR701"};

  // The reconnect timer tries every interval; room for a few tries on a busy
  // machine.
  ASSERT_TRUE(fxtest::waitUntil([&] { return this->TradeLinkIcon() == 0; },
                                8 * fxdesk::TShellTimers::kReconnIntervalMs));
  const auto fills = [&] {
    return this->Column(this->Grid(TypeParam::FillsGrid(this->form())), "EntrustNo");
  };
  const auto positions = [&] { return this->Column(this->Grid("AdvGridQueryHold"), "ContractCode"); };
  const auto money = [&] {
    const std::optional<double> m = this->Money();
    return m && *m > 2500000 && *m <= 3000000;
  };
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        return this->Column(pending, "EntrustNo") == newPending && fills() == newFills &&
               positions() == newPositions && money();
      },
      kNewBookMs));
  EXPECT_EQ(this->Column(pending, "EntrustNo"), newPending);
  EXPECT_EQ(fills(), newFills);
  EXPECT_EQ(positions(), newPositions);
  EXPECT_TRUE(money()) << TypeParam::EntryMoney(this->form())->text().toStdString();
}

// 行情盘口 ticked, SR701 typed into 合约: the depth frame shows its quote.
// fxsim dies and comes back on its ports knowing no session of the client,
// slow to answer the trade link's first request; meanwhile the trader types
// MA701, whose check goes out before fxdesk has registered again and is
// refused for the lost session. Once the back end answers (and fxdesk has
// registered again), the frame shows MA701's quote of the back end that came
// back and follows the quotes it pushes, with no key pressed.
TYPED_TEST(BackEndBackE2E, AContractTypedBeforeTheBackEndThatCameBackAnswersShowsItsDepth) {
  constexpr char kFirst[] = "SR701";
  constexpr char kCode[] = "MA701";
  this->LogInActive();
  auto& form = this->form();
  fxtest::SetBox(TypeParam::DepthBox(form), true);
  ASSERT_NO_FATAL_FAILURE(this->TypeContract(kFirst));
  ASSERT_TRUE(fxtest::waitUntil([&] { return this->DepthShowsQuote(kFirst); }, 8000)) << this->DepthText();

  const fxsim::FxSimOptions options = this->SimOnItsPorts();
  this->sim_->Stop();
  ASSERT_TRUE(fxtest::waitUntil([&] { return this->TradeLinkIcon() == 1; }, 10000));
  HeldFirstRequest held;
  ASSERT_NO_FATAL_FAILURE(
      this->RestartSim(options, fxtest::DemoScenario(), [&](fxsim::FxSim& sim) { held.Install(sim); }));
  // The reconnect timer tries every interval; room for a few tries on a busy
  // machine.
  ASSERT_TRUE(fxtest::waitUntil([&] { return this->TradeLinkIcon() == 0 && held.Holds(); },
                                8 * fxdesk::TShellTimers::kReconnIntervalMs));
  ASSERT_NO_FATAL_FAILURE(this->TypeContract(kCode));
  held.Release();

  // A re-registration whose answers come late (behind the log-in's, which
  // the back end that came back answers half a second late) is tried again
  // on the next refusal: the fund's refresh, at the latest the heart-beat.
  if (TypeParam::kRegistersAgain) {
    ASSERT_TRUE(fxtest::waitUntil([&] { return this->PopUpSays("重新注册成功"); },
                                  fxdesk::TMainTimers::kHeartIntervalMs + 10000));
  }
  // The window keeps running meanwhile: a push link still in the reconnect
  // queue behind the trade link comes back on the timer's next tick, and
  // subscribes the contract again.
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        return this->sim_->WaitForSubscription(fxsim::kIssueQuote, kCode, std::chrono::milliseconds(0));
      },
      8 * fxdesk::TShellTimers::kReconnIntervalMs))
      << "page " << TypeParam::PricePages(form)->currentIndex() << ", 合约 "
      << TypeParam::CodeBox(form)->currentText().toStdString() << ", 涨停 "
      << TypeParam::UpLimit(form)->text().toStdString() << ", " << this->DepthText() << ", push link "
      << form.Shell().LinkIconState(fxdesk::TLinkSide::Push);
  EXPECT_TRUE(fxtest::waitUntil([&] { return this->DepthShowsQuote(kCode); }, 8000)) << this->DepthText();
  EXPECT_TRUE(this->DepthFollowsTheMarket(kCode)) << this->DepthText();
}

}  // namespace
}  // namespace viptest::editions
