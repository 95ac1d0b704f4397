// What the trader is told when an order does not go, alike in both editions
// against fxsim: the client's own refusal stays on the status line while
// answers of earlier requests come in; whether the bill waits for a
// confirmation is asked again of a back end that came back; and every
// refusal of the back end stays readable in the order hint however fast they
// come.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EditionHands.h"
#include "dialogs/info/uKvFuMsgHint.h"
#include "dialogs/info/ufrmQueryBill.h"
#include "dialogs/login/ufrmWaitting.h"
#include "dialogs/orders/uEntryBox.h"
#include "mainwindow/account/uAccountPages.h"
#include "mainwindow/account/uBankPanel.h"
#include "mainwindow/account/uBillPage.h"
#include "mainwindow/startup/uShellTimers.h"
#include "mainwindow/startup/uStepQueue.h"
#include "mainwindow/uStatusLine.h"
#include "support/DemoScenario.h"
#include "support/TraderHands.h"
#include "vip/window/account/uAccountPages.h"

namespace viptest::editions {
namespace {

struct DeskOrders : Desk {
  static constexpr std::int32_t kSendEntrust = fxdesk::FN_SEND_ENTRUST;
  static constexpr std::int32_t kCheckPrice = fxdesk::FN_CHECK_ENTRUST_PRICE;
  static constexpr std::int32_t kVerify = fxdesk::FN_VERIFY_CLIENT;
  static fxdesk::TEntryBoxControls& Entry(Form& form) { return *form.Entry(); }
  static fxdesk::TInfoBox* MostLots(Form& form) { return form.Entry()->lbledtEnableAmount; }
  // fxdesk tells of its session registered again on the link that came back
  // in a pop-up; the offscreen platform makes a window that shows the active
  // one, so the trader's click comes after it.
  static constexpr bool kRegistersAgain = true;
};

struct VipOrders : Vip {
  static constexpr std::int32_t kSendEntrust = vip::FN_SEND_ENTRUST;
  static constexpr std::int32_t kCheckPrice = vip::FN_CHECK_ENTRUST_PRICE;
  static constexpr std::int32_t kVerify = vip::FN_VERIFY_CLIENT;
  static fxdesk::TEntryBoxControls& Entry(Form& form) { return form.OrderEntry(); }
  static constexpr bool kRegistersAgain = false;
  static fxdesk::TInfoBox* MostLots(Form& form) { return form.OrderEntry().lbledtEnableAmount; }
};

constexpr char kBillRefusal[] = "帐单尚未确认！";
// The refusal once the back end that came back asked for the confirmation:
// the trader was never shown its bill, so the refusal says where it is.
constexpr char kBillRefusalWhere[] = "帐单尚未确认！请到结算单页面查询并确认帐单。";
constexpr char kLeaveBillUnconfirmed[] = "帐单未确认，不能下开仓单！\n是否继续？";

// A request fxsim holds until the test lets it go (a slow back end), at
// most 30 s.
struct HeldAnswer {
  std::atomic<bool> armed{false};
  std::atomic<bool> held{false};
  std::atomic<bool> released{false};
  void Wait() {
    held = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!released && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
};

template <class TEdition>
class RefusalsE2E : public EditionE2E<TEdition> {
 protected:
  using Form = typename TEdition::Form;

  static QWidget* Focused() { return QApplication::focusWidget(); }
  static std::string Name(const QWidget* w) { return w ? w->objectName().toStdString() : "(none)"; }
  static void TypeOver(QWidget* box, const char* text) {
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::fromUtf8(text));
  }
  // A click into the code box, the contract typed; then Enter in each box,
  // the side, price and lots typed where the focus comes, until the focus is
  // on 下单 (true).
  bool TypeOrderByKeys(const char* code, const char* price, const char* lots) {
    fxdesk::TEntryBoxControls& e = TEdition::Entry(this->form());
    // The trader's click into the window makes it the active one again (a
    // notice the window showed meanwhile may have taken the keys offscreen).
    fxtest::ActivateWindow(this->form());
    QTest::mouseClick(e.cbbEntrustCode->lineEdit(), Qt::LeftButton);
    QWidget* codeBox = Focused();
    if (codeBox == nullptr) return false;
    TypeOver(codeBox, code);
    QTest::keyClick(codeBox, Qt::Key_Return);
    EXPECT_TRUE(fxtest::waitUntil([&] { return !TEdition::UpLimit(this->form())->text().isEmpty(); }, 20000));
    for (int step = 0; step < 8 && Focused() != e.btnEntrust; ++step) {
      QWidget* at = Focused();
      if (at == nullptr) break;
      if (at == e.cbbEntrustBS) QTest::keyClick(at, Qt::Key_1);  // 1 buys
      if (at == e.edtEntrustPrice) TypeOver(at, price);
      if (at == e.edtEntrustAmount) TypeOver(at, lots);
      QTest::keyClick(at, Qt::Key_Return);
    }
    EXPECT_EQ(Focused(), e.btnEntrust) << Name(Focused());
    return Focused() == e.btnEntrust;
  }
  std::vector<fxsim::SimRequest> Orders() const { return this->sim_->Requests(TEdition::kSendEntrust); }
  std::string Status() { return this->form().StatusText().toStdString(); }
  bool StatusRed() {
    return this->form().template findChild<QLabel*>("pnlReturnMsg")->styleSheet().contains("red");
  }
  static fxdesk::THintLabel* Hint(Form& form) {
    fxdesk::THintLabel* hint = nullptr;
    for (QLabel* label : form.template findChildren<QLabel*>())
      if (auto* h = dynamic_cast<fxdesk::THintLabel*>(label)) hint = h;
    return hint;
  }
  int TradeLinkIcon() { return this->form().Shell().LinkIconState(fxdesk::TLinkSide::Trade); }
  static fxdesk::TfrmQueryBill* ShownBillWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* bill = dynamic_cast<fxdesk::TfrmQueryBill*>(w); bill && bill->isVisible()) return bill;
    return nullptr;
  }
  // The account's bill awaits confirmation at the log-in.
  void BillWaits() {
    std::lock_guard lock(this->sim_->StateMutex());
    this->sim_->GetScenario().FindAccount(TEdition::kAccount)->billToConfirm = true;
  }
  // Logged in with the bill shown and left unconfirmed (取消, and 是 to the
  // question that follows), the window active.
  void LogInBillUnconfirmed() {
    this->boxes_.expect(kLeaveBillUnconfirmed, platform::ui::MsgResult::Yes);
    this->Start();
    ASSERT_TRUE(fxtest::waitUntil(
        [&] {
          TEdition::CloseStepWindows(this->form());
          if (fxdesk::TfrmQueryBill* bill = ShownBillWindow())
            QTest::mouseClick(bill->btnCancel, Qt::LeftButton);
          return this->form().Steps().Remaining() == 0 && this->form().Steps().CurrentStep() == 0;
        },
        30000))
        << "stuck at step " << this->form().Steps().CurrentStep();
    ASSERT_EQ(this->boxes_.unusedAnswers(), 0u);
    fxtest::ActivateWindow(this->form());
  }
  // The body of the two tests of the client's refusal (see there).
  void RefusalOutlivesAnEarlierCheck(bool byKeys) {
    BillWaits();
    ASSERT_NO_FATAL_FAILURE(LogInBillUnconfirmed());
    auto held = std::make_shared<HeldAnswer>();
    HoldPriceChecks(held);
    held->armed = true;
    ASSERT_TRUE(TypeOrderByKeys("SR701", "5550", "1"));
    ASSERT_TRUE(fxtest::waitUntil([&] { return held->held.load(); }, 20000)) << "no price check asked";
    fxdesk::TEntryBoxControls& e = TEdition::Entry(this->form());
    if (byKeys)
      QTest::keyClick(Focused(), Qt::Key_Return);
    else
      QTest::mouseClick(e.btnEntrust, Qt::LeftButton);
    EXPECT_EQ(Status(), kBillRefusal);
    EXPECT_TRUE(StatusRed());
    // The check's answer arrives: the most lots it names show.
    EXPECT_TRUE(TEdition::MostLots(this->form())->text().isEmpty());
    held->released = true;
    EXPECT_TRUE(
        fxtest::waitUntil([&] { return !TEdition::MostLots(this->form())->text().isEmpty(); }, 20000));
    EXPECT_EQ(Status(), kBillRefusal);
    EXPECT_TRUE(StatusRed());
    EXPECT_TRUE(Orders().empty()) << "an order went out";
  }
  // The body of the two tests of a back end that came back (see there).
  void OrderAfterBackEndBack(bool confirm) {
    std::atomic<int> asked{0};
    BillWaits();
    this->sim_->SetHandler(fxdesk::FN_QUERY_SETTLEMENT_BILL,
                           [&asked](const fxsim::SimRequest&, fxsim::SimAnswer& a) {
                             ++asked;
                             a.Drop();
                           });
    this->Start();
    ASSERT_TRUE(fxtest::waitUntil([&] { return asked.load() == 1; }, 30000))
        << "stuck at step " << this->form().Steps().CurrentStep();
    fxdesk::TfrmWaitting2* wait = this->form().Steps().WaitWindow();
    ASSERT_NE(wait, nullptr);
    ASSERT_TRUE(
        fxtest::waitUntil([&] { return wait->btnEnter->isVisible(); }, fxdesk::kDefaultStepWaitMs + 10000));
    this->boxes_.expect(fxdesk::kBillNotReturnedText, platform::ui::MsgResult::Ok);
    QTest::mouseClick(wait->btnEnter, Qt::LeftButton);
    ASSERT_EQ(this->boxes_.unusedAnswers(), 0u);
    ASSERT_TRUE(this->RunSteps()) << "stuck at step " << this->form().Steps().CurrentStep();
    fxtest::ActivateWindow(this->form());

    const fxsim::FxSimOptions options = this->SimOnItsPorts();
    this->sim_->Stop();
    ASSERT_TRUE(fxtest::waitUntil([&] { return TradeLinkIcon() == 1; }, 20000));
    fxsim::Scenario scenario = fxtest::DemoScenario();
    fxsim::SimAccount* account = scenario.FindAccount(TEdition::kAccount);
    ASSERT_NE(account, nullptr);
    account->balance = 3000000;
    account->billToConfirm = confirm;
    ASSERT_NO_FATAL_FAILURE(this->RestartSim(options, std::move(scenario)));
    ASSERT_TRUE(
        fxtest::waitUntil([&] { return TradeLinkIcon() == 0; }, 8 * fxdesk::TShellTimers::kReconnIntervalMs));
    // The new book shows: the session is the new back end's.
    ASSERT_TRUE(fxtest::waitUntil(
        [&] {
          const std::optional<double> m = Figure(TEdition::EntryMoney(this->form())->text().toStdString());
          return m && *m > 2500000 && *m <= 3000000;
        },
        20000));
    EXPECT_TRUE(fxtest::waitUntil([&] { return !this->sim_->Requests(TEdition::kVerify).empty(); }, 20000))
        << "the back end that came back was not asked about the bill";
    if constexpr (TEdition::kRegistersAgain) {
      EXPECT_TRUE(fxtest::waitUntil(
          [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
              if (dynamic_cast<fxdesk::TfrmKvMsgHint*>(w) != nullptr && w->isVisible()) return true;
            return false;
          },
          20000))
          << "no news of the session registered again";
    }
    // Its answer read: the trader sees nothing of it until an order, and no
    // bill comes up by itself to take his keys.
    EXPECT_TRUE(fxtest::waitUntil([&] { return !this->form().FormState().FBillWordAsked; }, 20000));
    if (!confirm) {
      EXPECT_TRUE(fxtest::waitUntil([&] { return this->form().Operator().TabConfirmFlag != "1"; }, 20000));
    }
    EXPECT_EQ(ShownBillWindow(), nullptr);

    ASSERT_TRUE(TypeOrderByKeys("SR701", "5550", "1"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    if (!confirm) {
      EXPECT_TRUE(fxtest::waitUntil([&] { return Orders().size() == 1; }, 20000)) << Status();
      return;
    }
    EXPECT_EQ(Status(), kBillRefusalWhere);
    EXPECT_TRUE(StatusRed());
    // The answer of the price check the typing asked comes in: the refusal
    // stays for the trader to read.
    EXPECT_TRUE(
        fxtest::waitUntil([&] { return !TEdition::MostLots(this->form())->text().isEmpty(); }, 20000));
    EXPECT_EQ(Status(), kBillRefusalWhere);
    EXPECT_TRUE(Orders().empty()) << "an order went out";

    // The trader goes where the refusal says: the bill asked for on the
    // settlement page and confirmed there; then his order goes.
    QTabWidget* pages = TEdition::TradePages(this->form());
    fxtest::ClickPage(pages, "结算单查询");
    fxdesk::TBillPage& bill = this->form().Account().BillPage();
    ASSERT_TRUE(fxtest::waitUntil([&] { return bill.isVisible(); }, 5000));
    QTest::mouseClick(bill.btnQueriBillReport, Qt::LeftButton);
    ASSERT_TRUE(fxtest::waitUntil([&] { return bill.mmoBillReport->blockCount() > 10; }, 20000))
        << bill.mmoBillReport->toPlainText().toStdString();
    QTest::mouseClick(bill.btnConfirmBill, Qt::LeftButton);
    ASSERT_TRUE(fxtest::waitUntil([&] { return this->form().Operator().TabConfirmFlag == "0"; }, 20000))
        << Status();
    fxtest::ClickPage(pages, "F3委托挂单");
    ASSERT_TRUE(TypeOrderByKeys("SR701", "5550", "1"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_TRUE(fxtest::waitUntil([&] { return Orders().size() == 1; }, 20000)) << Status();
  }
  // fxsim holds the price checks while `held` is armed.
  void HoldPriceChecks(const std::shared_ptr<HeldAnswer>& held) {
    const fxsim::Handler answer = this->sim_->GetHandler(TEdition::kSim, TEdition::kCheckPrice);
    this->sim_->SetHandler(TEdition::kSim, TEdition::kCheckPrice,
                           [answer, held](const fxsim::SimRequest& r, fxsim::SimAnswer& a) {
                             if (held->armed) held->Wait();
                             if (answer) answer(r, a);
                           });
  }
};

using Editions = ::testing::Types<DeskOrders, VipOrders>;
TYPED_TEST_SUITE(RefusalsE2E, Editions);

// The bill is unconfirmed and the trader places an opening order, by Enter
// on 下单 or by a click on it, while the answer of the price check the
// typing asked is still on its way: the client refuses the order, red
// "帐单尚未确认！", and sends nothing. The check's answer comes after the
// refusal and does not take its place: the trader reads why until he acts.
TYPED_TEST(RefusalsE2E, TheRefusalOfEnterOnTheOrderButtonStaysWhileTheAnswerOfAnEarlierCheckComesIn) {
  this->RefusalOutlivesAnEarlierCheck(true);
}

TYPED_TEST(RefusalsE2E, TheRefusalOfAClickOnTheOrderButtonStaysWhileTheAnswerOfAnEarlierCheckComesIn) {
  this->RefusalOutlivesAnEarlierCheck(false);
}

// fxsim never answers the bill of the log-in; the trader goes on without
// it (进入系统; the bill stays unconfirmed). fxsim dies and comes back with
// another book: where that book needs no confirmation, an order typed by
// keys goes; where it needs one, no bill comes up by itself, the client
// refuses the order and says where the bill is confirmed, red, until the
// trader acts; he confirms it there and his order goes.
TYPED_TEST(RefusalsE2E, AnOrderGoesWhereTheBackEndThatCameBackNeedsNoConfirmationOfTheBill) {
  this->OrderAfterBackEndBack(false);
}

TYPED_TEST(RefusalsE2E, TheRefusalSaysWhereTheBillIsConfirmedWhereTheBackEndThatCameBackNeedsIt) {
  this->OrderAfterBackEndBack(true);
}

// The account's money is gone: every order the trader types by keys, one
// after another without waiting, is refused by the back end for lack of
// funds. The order hint keeps the latest refusal with the number of
// refusals, and its tooltip names each; none is lost under the next.
TYPED_TEST(RefusalsE2E, EveryRefusalOfTheBackEndStaysReadableHoweverFastTheyCome) {
  this->HoldsAtStart({});
  {
    std::lock_guard lock(this->sim_->StateMutex());
    this->sim_->GetScenario().FindAccount(TypeParam::kAccount)->balance = 0;
  }
  this->LogInActive();
  const char* const prices[] = {"5400", "5401", "5402", "5403"};
  for (const char* price : prices) {
    SCOPED_TRACE(price);
    ASSERT_TRUE(this->TypeOrderByKeys("SR701", price, "1"));
    QTest::keyClick(this->Focused(), Qt::Key_Return);
  }
  ASSERT_TRUE(fxtest::waitUntil([&] { return this->Orders().size() == std::size(prices); }, 20000))
      << this->Orders().size() << " orders at fxsim";
  fxdesk::THintLabel* hint = this->Hint(this->form());
  ASSERT_NE(hint, nullptr);
  const QString count = QString::fromUtf8("（共4笔失败）");
  EXPECT_TRUE(fxtest::waitUntil([&] { return hint->text().endsWith(count); }, 20000))
      << hint->text().toStdString();
  EXPECT_NE(hint->text().indexOf(QString::fromUtf8("委托指令发送失败")), -1) << hint->text().toStdString();
  EXPECT_NE(hint->text().indexOf(QString::fromUtf8("可用资金不足")), -1) << hint->text().toStdString();
  const QStringList listed = hint->toolTip().split(QChar('\n'));
  EXPECT_EQ(listed.size(), 4) << hint->toolTip().toStdString();
  for (const QString& line : listed)
    EXPECT_NE(line.indexOf(QString::fromUtf8("可用资金不足")), -1) << line.toStdString();
}

}  // namespace
}  // namespace viptest::editions
