// The VIP window's amend and position actions against fxsim, as a trader
// drives them: an amend ("=") cancels first and sends the new order only
// once the back end has reported the cancel, or drops it with a red hint when
// that report never comes; it can be confirmed when the contract check fails,
// and its dialog gets its own check's answer when an earlier one was lost; a
// double click on a position fills the entry to close it; a reverse open
// closes today's and the earlier lots in two orders and opens what they fill,
// and waits for a close that rests until it fills; a lock through the lock
// dialog splits its close; the dialogs show the trading code; the cancel-all
// key of the settings acts; the pushed order states sound, each group at most
// once within its gap.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <atomic>
#include <cstdio>
#include <memory>
#include <set>

#include "OrderElsewhere.h"
#include "VipWindowFixture.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/orders/ufrmHoldDone.h"
#include "dialogs/orders/ufrmLockHold.h"
#include "dialogs/orders/ufrmModiPrice.h"
#include "e2e/EntrySettingsHands.h"
#include "platform/ui/Sound.h"
#include "platform/ui/StringGrid.h"
#include "support/RefusedAnswers.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "vip/dialogs/quickentry/ufrmEntrustConfig.h"
#include "vip/window/actions/uFollowUpEngine.h"
#include "vip/window/entry/uOrderEntry.h"
#include "vip/window/settings/uTradeSettings.h"
#include "vip/window/tables/uTradeTables.h"

namespace viptest {
namespace {

using platform::ui::StringGrid;

std::string CellOf(const StringGrid& g, const char* name, int row) {
  return g.cell(g.columnByName(name), row);
}

using fxtest::ClickCell;
using fxtest::DoubleClickCell;
// A text typed over a box's contents.
void TypeOver(QLineEdit* edit, const char* text) {
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, QString::fromUtf8(text));
}
// A modal dialog's button pressed; the dialog's result.
int Press(QDialog& dialog, QPushButton* button) {
  QTest::mouseClick(button, Qt::LeftButton);
  dialog.hide();
  return dialog.result();
}

// A buy of SR701 below the market placed at another terminal; its number.
std::int32_t PendingBuyElsewhere(fxsim::FxSim& sim, int hands) {
  return PlaceOrderElsewhere(sim, 5400, hands, kVipF1TradingCode);
}

class VipOrderActionsE2E : public VipWindowE2E {
 protected:
  QAction* MenuItem(const char* name) {
    return Tables().TradeMenu()->findChild<QAction*>(QString::fromLatin1(name));
  }
  int RowOf(StringGrid& g, const char* column, const std::string& text) {
    for (int row = g.fixedRows(); row < g.rowCount(); ++row)
      if (CellOf(g, column, row) == text) return row;
    return -1;
  }
  // The orders fxsim received from the given request on:
  // "code|bs|direction|price|hands".
  std::vector<std::string> SentOrders(std::size_t from = 0) const {
    std::vector<std::string> out;
    const auto sent = sim_->Requests(vip::FN_SEND_ENTRUST);
    for (std::size_t i = from; i < sent.size(); ++i) {
      const auto& r = sent[i];
      char price[32];
      std::snprintf(price, sizeof price, "%.10g", std::atof(r.ValueOr("futu_entrust_price").c_str()));
      out.push_back(r.ValueOr("contract_code") + "|" + r.ValueOr("entrust_bs") + "|" +
                    r.ValueOr("futures_direction") + "|" + price + "|" + r.ValueOr("entrust_amount"));
    }
    return out;
  }
  std::size_t Sent() const { return sim_->Requests(vip::FN_SEND_ENTRUST).size(); }
  bool WaitForSent(std::size_t n) {
    return fxtest::waitUntil([&] { return Sent() >= n; }, 5000);
  }
  bool CancelAsked(const std::string& no) const {
    for (const auto& r : sim_->Requests(vip::FN_WITHDRAW_ENTRUST))
      if (r.ValueOr("entrust_no") == no) return true;
    return false;
  }

  // A pending buy of SR701 placed elsewhere, amended with "=" on page F4 to
  // the price and hands given (once the contract check has brought the
  // limits, unless they never come); its number.
  std::string AmendPendingOrder(const char* price, const char* hands, bool limitsCome = true) {
    const std::string no = std::to_string(PendingBuyElsewhere(*sim_, 2));
    Key(Qt::Key_F4);
    StringGrid& orders = Grid("AdvGridQueryEntrust");
    EXPECT_TRUE(fxtest::waitUntil([&] { return RowOf(orders, "EntrustNo", no) > 0; }, 5000));
    ClickCell(orders, RowOf(orders, "EntrustNo", no), 0);
    modals_.answerWith([&](QDialog& d) {
      auto& dlg = dynamic_cast<fxdesk::TfrmModiPrice&>(d);
      dlg.show();
      EXPECT_EQ(dlg.edtEntrustNo->text().toStdString(), no);
      EXPECT_EQ(dlg.edtEntrustCode->text(), "SR701");
      EXPECT_EQ(dlg.edtEntrustAmount->text(), "2");
      // The order's trading code shows beside its other fields.
      EXPECT_TRUE(dlg.edtFuturesAccount != nullptr && dlg.edtFuturesAccount->isVisible());
      const QString tradingCode = dlg.edtFuturesAccount ? dlg.edtFuturesAccount->text() : QString();
      EXPECT_EQ(tradingCode, kVipF1TradingCode);
      // The contract check brings the limits while the dialog shows.
      if (limitsCome) {
        EXPECT_TRUE(fxtest::waitUntil([&] { return dlg.FLimitsKnown; }, 5000));
      }
      TypeOver(dlg.edtEntrustPrice, price);
      TypeOver(dlg.edtEntrustAmount, hands);
      return Press(dlg, dlg.btnOK);
    });
    boxes_.expect("真的要撤消委托号为[" + no + "]的委托单吗？", platform::ui::MsgResult::Yes);
    QTest::keyClick(orders.view(), Qt::Key_Equal);
    EXPECT_TRUE(modals_.wasShown("TfrmModiPrice"));
    EXPECT_EQ(boxes_.count(), 1u);
    boxes_.clear();
    EXPECT_TRUE(fxtest::waitUntil([&] { return CancelAsked(no); }, 5000));
    return no;
  }

  // Long copper: lots of an earlier day and lots opened today.
  void HoldCopper(int earlier, int today) {
    fxsim::AddSimPosition(*sim_, kVipAccount, "cu2701", "1", "0", earlier, 86000, false);
    fxsim::AddSimPosition(*sim_, kVipAccount, "cu2701", "1", "0", today, 86000, true);
  }
  // F8, and a click on the copper long row with its five lots.
  // An item of the trade menu chosen on the copper long row of F8.
  bool ChooseOnCopperLong(const char* item) {
    const int row = ShowCopperLong("5");
    return row > 0 && fxtest::ChooseCellMenuItem(Grid("AdvGridQueryHold"), row, 0, *Tables().TradeMenu(),
                                                 MenuItem(item));
  }
  // A dialog's trading code ("编码") shows the copper long row's.
  void ExpectTradingCodeOfCopperLong(QLineEdit* code) {
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->isVisible());
    StringGrid& holds = Grid("AdvGridQueryHold");
    const int row = RowOf(holds, "ContractCode", "cu2701");
    ASSERT_GT(row, 0);
    EXPECT_FALSE(CellOf(holds, "FutuAccount", row).empty());
    EXPECT_EQ(code->text().toStdString(), CellOf(holds, "FutuAccount", row));
  }
  // F8 with the copper long row shown; its row.
  int ShowCopperLong(const char* totalEnable) {
    Key(Qt::Key_F8);
    StringGrid& holds = Grid("AdvGridQueryHold");
    int row = -1;
    EXPECT_TRUE(fxtest::waitUntil(
        [&] {
          row = -1;
          for (int r = 1; r < holds.rowCount(); ++r)
            if (CellOf(holds, "ContractCode", r) == "cu2701" && CellOf(holds, "EntrustBS", r) == "买入")
              row = r;
          return row > 0 && CellOf(holds, "TotalEnable", row) == totalEnable;
        },
        5000));
    return row;
  }
};

TEST_F(VipOrderActionsE2E, AnAmendSendsTheNewOrderOnlyAfterTheCancelIsReported) {
  LogInActive();
  const std::size_t before = Sent();
  AmendPendingOrder("5410", "1");
  // The follow-up waits: its time-out walk asks the orders again, and still
  // nothing is sent while the cancel is not confirmed.
  const std::size_t queries = sim_->Requests(vip::FN_QUERY_ENTRUSTS).size();
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return sim_->Requests(vip::FN_QUERY_ENTRUSTS).size() > queries; }, 5000));
  EXPECT_EQ(Sent(), before);

  // The back end confirms the cancel; its report sends the new order once.
  EXPECT_GT(fxsim::ConfirmSimCancels(*sim_), 0);
  ASSERT_TRUE(WaitForSent(before + 1)) << form_->EntrustHintText().toStdString();
  EXPECT_EQ(SentOrders(before), (std::vector<std::string>{"SR701|1|1|5410|1"}));
  StringGrid& orders = Grid("AdvGridQueryEntrust");
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        const int row = RowOf(orders, "EntrustPrice", "5410");
        return row > 0 && CellOf(orders, "EntrustAmount", row) == "1";
      },
      5000));
  // Done: nothing waits any more.
  EXPECT_TRUE(form_->FollowUps().List().empty());
  EXPECT_EQ(Sent(), before + 1);

  // The new order amended again, but the dialog left with "取消": nothing
  // is cancelled and nothing waits.
  // The window is active again once the dialog has gone.
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  const int row = RowOf(orders, "EntrustPrice", "5410");
  const std::string newNo = CellOf(orders, "EntrustNo", row);
  ClickCell(orders, row, 0);
  modals_.answerWith([](QDialog& d) {
    auto& dlg = dynamic_cast<fxdesk::TfrmModiPrice&>(d);
    dlg.show();
    return Press(dlg, dlg.btnCancel);
  });
  boxes_.expect("真的要撤消委托号为[" + newNo + "]的委托单吗？", platform::ui::MsgResult::Yes);
  const std::size_t cancels = sim_->Requests(vip::FN_WITHDRAW_ENTRUST).size();
  QTest::keyClick(orders.view(), Qt::Key_Equal);
  int amends = 0;
  for (const auto& shown : modals_.shown()) amends += shown.className == "fxdesk::TfrmModiPrice" ? 1 : 0;
  EXPECT_EQ(amends, 2);
  boxes_.clear();
  EXPECT_TRUE(form_->FollowUps().List().empty());
  EXPECT_EQ(sim_->Requests(vip::FN_WITHDRAW_ENTRUST).size(), cancels);
}

TEST_F(VipOrderActionsE2E, AnAmendWhoseCancelIsNeverReportedIsDroppedWithARedHint) {
  LogInActive();
  const std::size_t before = Sent();
  const std::string no = AmendPendingOrder("5410", "2");
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        return form_->EntrustHintText().toStdString().find(
                   "[撤单改价]等待原委托撤单状态超时，发送新委托取消，请手工查询委托进行相应的委托操作！") !=
               std::string::npos;
      },
      10000))
      << form_->EntrustHintText().toStdString();
  // The cancel reported late sends nothing any more.
  EXPECT_GT(fxsim::ConfirmSimCancels(*sim_), 0);
  StringGrid& orders = Grid("AdvGridQueryEntrust");
  EXPECT_TRUE(fxtest::waitUntil(
      [&] { return CellOf(orders, "Status", RowOf(orders, "EntrustNo", no)) == "已撤"; }, 5000));
  EXPECT_EQ(Sent(), before);
}

// The back end cannot check the contract: the amend dialog takes the new
// price unchecked against limits it never learnt, and the amend goes on.
TEST_F(VipOrderActionsE2E, AnAmendWhoseContractCheckFailsCanStillBeConfirmed) {
  LogInActive();
  const std::size_t before = Sent();
  {
    fxtest::RefusedAnswers refused(*sim_, fxdesk::FN_CHECK_CONTRACT, 31099, "合约检查暂不可用");
    AmendPendingOrder("5410", "1");
  }
  EXPECT_GT(fxsim::ConfirmSimCancels(*sim_), 0);
  ASSERT_TRUE(WaitForSent(before + 1)) << form_->EntrustHintText().toStdString();
  EXPECT_EQ(SentOrders(before), (std::vector<std::string>{"SR701|1|1|5410|1"}));
}

// The contract check is never answered: the trader's new price is taken as
// typed, without waiting for limits that do not come, and the amend goes on.
TEST_F(VipOrderActionsE2E, AnAmendIsConfirmedWithoutWaitingForItsContractCheck) {
  LogInActive();
  const fxsim::Handler answer = sim_->GetHandler(fxdesk::FN_CHECK_CONTRACT);
  sim_->SetHandler(fxdesk::FN_CHECK_CONTRACT,
                   [](const fxsim::SimRequest&, fxsim::SimAnswer& a) { a.Drop(); });
  const std::size_t checks = sim_->Requests(vip::FN_CHECK_CONTRACT).size();
  const std::size_t before = Sent();
  AmendPendingOrder("5410", "1", false);
  EXPECT_TRUE(
      fxtest::waitUntil([&] { return sim_->Requests(vip::FN_CHECK_CONTRACT).size() > checks; }, 5000));
  sim_->SetHandler(fxdesk::FN_CHECK_CONTRACT, answer);
  EXPECT_GT(fxsim::ConfirmSimCancels(*sim_), 0);
  ASSERT_TRUE(WaitForSent(before + 1)) << form_->EntrustHintText().toStdString();
  EXPECT_EQ(SentOrders(before), (std::vector<std::string>{"SR701|1|1|5410|1"}));
}

// The answer to the entry's check of another contract never comes: the amend
// dialog's own answer still reaches it.
TEST_F(VipOrderActionsE2E, ALostCheckAnswerOfTheEntryLeavesTheAmendDialogItsOwn) {
  LogInActive();
  const fxsim::Handler answer = sim_->GetHandler(fxdesk::FN_CHECK_CONTRACT);
  auto toLose = std::make_shared<std::atomic<int>>(1);
  sim_->SetHandler(fxdesk::FN_CHECK_CONTRACT,
                   [answer, toLose](const fxsim::SimRequest& r, fxsim::SimAnswer& a) {
                     if (toLose->fetch_sub(1) > 0) return a.Drop();
                     answer(r, a);
                   });
  const std::size_t checks = sim_->Requests(vip::FN_CHECK_CONTRACT).size();
  vip::TOrderEntry& entry = form_->OrderEntry();
  QLineEdit* code = entry.cbbEntrustCode->lineEdit();
  code->setFocus();
  QTest::keyClicks(code, "cu2701");
  QTest::keyClick(code, Qt::Key_Tab);
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return sim_->Requests(vip::FN_CHECK_CONTRACT).size() > checks; }, 5000));
  ASSERT_TRUE(fxtest::waitUntil([&] { return *toLose <= 0; }, 5000));

  const std::size_t before = Sent();
  AmendPendingOrder("5410", "1");  // its dialog waits for its limits
  EXPECT_GT(fxsim::ConfirmSimCancels(*sim_), 0);
  ASSERT_TRUE(WaitForSent(before + 1)) << form_->EntrustHintText().toStdString();
  EXPECT_EQ(SentOrders(before), (std::vector<std::string>{"SR701|1|1|5410|1"}));
}

TEST_F(VipOrderActionsE2E, ADoubleClickOnAPositionFillsTheEntryToCloseIt) {
  HoldCopper(3, 2);
  LogInActive();
  const int row = ShowCopperLong("5");
  ASSERT_GT(row, 0);
  StringGrid& holds = Grid("AdvGridQueryHold");
  vip::TOrderEntry& entry = form_->OrderEntry();
  struct Case {
    const char* column;
    const char* openClose;
    const char* hands;
    const char* sent;  // without the price
  } cases[] = {{"TodayOpen", "4 平今仓", "2", "cu2701|2|4|"}, {"HisOpen", "2 平仓", "3", "cu2701|2|2|"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    DoubleClickCell(holds, row, holds.columnByName(c.column));
    EXPECT_EQ(entry.CodeText(), "cu2701");
    EXPECT_EQ(entry.cbbEntrustBS->currentText(), "2 卖出");
    EXPECT_EQ(entry.OpenCloseText(), c.openClose);
    EXPECT_EQ(entry.AmountText(), c.hands);
    // The contract check's answer brings the bid.
    ASSERT_TRUE(fxtest::waitUntil([&] { return !entry.PriceText().empty(); }, 5000));
    const std::size_t before = Sent();
    QTest::mouseClick(entry.btnEntrust, Qt::LeftButton);
    ASSERT_TRUE(WaitForSent(before + 1));
    const std::string sent = SentOrders(before).front();
    EXPECT_EQ(sent.substr(0, std::string(c.sent).size()), c.sent);
    EXPECT_EQ(sent.substr(sent.rfind('|') + 1), c.hands);
  }
}

TEST_F(VipOrderActionsE2E, AReverseOpenClosesTodayAndEarlierLotsApartAndOpensWhatTheyFill) {
  HoldCopper(3, 2);
  LogInActive();
  modals_.answerWith([&](QDialog& d) {
    auto& dlg = dynamic_cast<fxdesk::TfrmHoldDone&>(d);
    dlg.show();
    EXPECT_EQ(dlg.edtEntrustCode->text(), "cu2701");
    EXPECT_EQ(dlg.edtEntrustBS->text(), "卖出");
    EXPECT_EQ(dlg.edtEntrustKP->text(), "反向开仓");
    EXPECT_EQ(dlg.edtEntrustAmount->text(), "5");
    ExpectTradingCodeOfCopperLong(dlg.edtFuturesAccount);
    // The synchronous check put the bid there; the trader sells below it.
    EXPECT_NE(dlg.PriceText(), "0");
    TypeOver(dlg.edtEntrustPrice, "80000");
    return Press(dlg, dlg.btnOK);
  });
  const std::size_t before = Sent();
  ASSERT_TRUE(ChooseOnCopperLong("mniNDropOpen"));
  ASSERT_TRUE(modals_.wasShown("TfrmHoldDone"));
  ASSERT_TRUE(WaitForSent(before + 2));
  // Today's lots close today first, then the earlier ones.
  EXPECT_EQ(SentOrders(before), (std::vector<std::string>{"cu2701|2|4|80000|2", "cu2701|2|2|80000|3"}));

  // Both fill: each opens the other side for what it filled.
  fxsim::MatchSimOrders(*sim_);
  ASSERT_TRUE(WaitForSent(before + 4));
  const auto sent = SentOrders(before + 2);
  EXPECT_EQ(std::multiset<std::string>(sent.begin(), sent.end()),
            (std::multiset<std::string>{"cu2701|2|1|80000|2", "cu2701|2|1|80000|3"}));
}

// The close rests at the exchange; the opening order waits for it and goes
// out once fxsim fills it.
TEST_F(VipOrderActionsE2E, AReverseOpenWhoseCloseRestsOpensWhenTheCloseFills) {
  fxsim::AddSimPosition(*sim_, kVipAccount, "cu2701", "1", "0", 2, 86000, false);
  LogInActive();
  const int row = ShowCopperLong("2");
  ASSERT_GT(row, 0);
  modals_.answerWith([&](QDialog& d) {
    auto& dlg = dynamic_cast<fxdesk::TfrmHoldDone&>(d);
    dlg.show();
    TypeOver(dlg.edtEntrustPrice, "90000");  // far above the bid: the close rests
    return Press(dlg, dlg.btnOK);
  });
  const std::size_t before = Sent();
  ASSERT_TRUE(fxtest::ChooseCellMenuItem(Grid("AdvGridQueryHold"), row, 0, *Tables().TradeMenu(),
                                         MenuItem("mniNDropOpen")));
  ASSERT_TRUE(modals_.wasShown("TfrmHoldDone"));
  ASSERT_TRUE(WaitForSent(before + 1));
  EXPECT_EQ(SentOrders(before), (std::vector<std::string>{"cu2701|2|2|90000|2"}));
  // The order's answer ties the follow-up to the close; the close rests.
  std::int32_t closeNo = 0;
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        const auto& list = form_->FollowUps().List();
        closeNo = list.size() == 1 ? list.front()->awaited_no : 0;
        return closeNo > 0;
      },
      5000));
  fxsim::MatchSimOrders(*sim_);
  EXPECT_EQ(Sent(), before + 1);

  ASSERT_GT(fxsim::FillSimOrder(*sim_, closeNo, 2), 0);
  ASSERT_TRUE(WaitForSent(before + 2)) << form_->EntrustHintText().toStdString();
  EXPECT_EQ(SentOrders(before + 1), (std::vector<std::string>{"cu2701|2|1|90000|2"}));
  EXPECT_TRUE(form_->FollowUps().List().empty());
}

// The close (reverse open by the positions page's button) still rests when
// the wait for it ends: the opening order is not sent, not even when the
// close fills a moment later, and the order hint in the information strip
// tells the trader so.
TEST_F(VipOrderActionsE2E, AReverseOpenWhoseCloseStillRestsAtTheTimeOutSaysNothingWasOpened) {
  fxsim::AddSimPosition(*sim_, kVipAccount, "cu2701", "1", "0", 2, 86000, false);
  LogInActive();
  const int row = ShowCopperLong("2");
  ASSERT_GT(row, 0);
  modals_.answerWith([&](QDialog& d) {
    auto& dlg = dynamic_cast<fxdesk::TfrmHoldDone&>(d);
    dlg.show();
    TypeOver(dlg.edtEntrustPrice, "90000");  // far above the bid: the close rests
    return Press(dlg, dlg.btnOK);
  });
  const std::size_t before = Sent();
  // The row picked, then the page's button.
  ClickCell(Grid("AdvGridQueryHold"), row, 0);
  auto* button = form_->findChild<QPushButton*>(QStringLiteral("btnDropOpen"));
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isVisible());
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(modals_.wasShown("TfrmHoldDone"));
  ASSERT_TRUE(WaitForSent(before + 1));
  EXPECT_EQ(SentOrders(before), (std::vector<std::string>{"cu2701|2|2|90000|2"}));
  // The close's number, from its row on F4 (the window active again once the
  // dialog has gone).
  Activate(*form_);
  Key(Qt::Key_F4);
  StringGrid& orders = Grid("AdvGridQueryEntrust");
  std::string closeNo;
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        const int r = RowOf(orders, "EntrustPrice", "90000");
        closeNo = r > 0 ? CellOf(orders, "EntrustNo", r) : std::string();
        return !closeNo.empty();
      },
      5000))
      << [&] {
           std::string rows;
           for (int r = orders.fixedRows(); r < orders.rowCount(); ++r)
             rows += CellOf(orders, "EntrustNo", r) + ":" + CellOf(orders, "EntrustPrice", r) + " ";
           return rows;
         }();
  const std::string told = "[反向开仓]平仓委托[" + closeNo +
                           "]6秒内未成交，反向开仓委托未发出，未开新仓；"
                           "该平仓委托此后成交也不会再开仓，请手工查询委托进行相应的委托操作！";
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return form_->EntrustHintText().toStdString().find(told) != std::string::npos; }, 15000))
      << form_->EntrustHintText().toStdString();

  // The close fills after the time-out: nothing is opened.
  const std::string resting = CellOf(orders, "Status", RowOf(orders, "EntrustNo", closeNo));
  ASSERT_GT(fxsim::FillSimOrder(*sim_, std::stoi(closeNo), 2), 0);
  EXPECT_TRUE(fxtest::waitUntil(
      [&] { return CellOf(orders, "Status", RowOf(orders, "EntrustNo", closeNo)) != resting; }, 5000));
  EXPECT_EQ(Sent(), before + 1);
}

TEST_F(VipOrderActionsE2E, ALockThroughTheLockDialogClosesTodayAndEarlierLotsApart) {
  HoldCopper(3, 2);
  fxsim::AddSimPosition(*sim_, kVipAccount, "cu2701", "2", "0", 2, 86000, false);
  LogInActive();
  modals_.answerWith([&](QDialog& d) {
    auto& dlg = dynamic_cast<fxdesk::TfrmLockHold&>(d);
    dlg.show();
    ExpectTradingCodeOfCopperLong(dlg.edtFuturesAccount);
    // The holdings answer fills the dialog's grid.
    StringGrid& g = *dlg.AdvGrid_LockHold;
    EXPECT_TRUE(fxtest::waitUntil([&] { return CellOf(g, "EntrustCode", 1) == "cu2701"; }, 5000));
    EXPECT_EQ(CellOf(g, "BHoldAmount", 1), "5");
    EXPECT_EQ(CellOf(g, "SHoldAmount", 1), "2");
    EXPECT_EQ(CellOf(g, "TodayBuyOpen", 1), "2");
    // The sell column: sell 3 to close the longs.
    DoubleClickCell(g, 1, g.columnByName("SHoldAmount"));
    EXPECT_EQ(dlg.edtEntrustBS->text(), "卖出");
    EXPECT_EQ(dlg.edtEntrustKP->text(), "平仓");
    EXPECT_EQ(dlg.edtEntrustAmount->text(), "3");
    EXPECT_TRUE(fxtest::waitUntil([&] { return !dlg.edtEntrustPrice->text().isEmpty(); }, 5000));
    TypeOver(dlg.edtEntrustPrice, "86020");
    return Press(dlg, dlg.btnOK);
  });
  const std::size_t before = Sent();
  ASSERT_TRUE(ChooseOnCopperLong("mniNLockHold"));
  ASSERT_TRUE(modals_.wasShown("TfrmLockHold"));
  // The dialog is gone: the holdings answers reach the page again.
  EXPECT_EQ(Tables().Grid(vip::TTradeGrid::AdvGrid_LockHold), nullptr);
  ASSERT_TRUE(WaitForSent(before + 2));
  EXPECT_EQ(SentOrders(before), (std::vector<std::string>{"cu2701|2|4|86020|2", "cu2701|2|2|86020|1"}));
}

// The cancel-all key set in 委托参数 acts in the window, the menus closed.
TEST_F(VipOrderActionsE2E, TheCancelAllKeyOfTheSettingsCancelsTheListedOrders) {
  LogInActive();
  fxtest::SetEntrySettings<vip::TfrmEntrustConfig>(
      modals_, form_->Shell().MainMenu().Item("NEntrustConfig"), [](vip::TfrmEntrustConfig& d) {
        fxtest::ClickPage(d.pgc1, "常规");
        QTest::mouseClick(d.edtWithDrwAllHotKey, Qt::LeftButton);
        QTest::keyClick(d.edtWithDrwAllHotKey, Qt::Key_K, Qt::ControlModifier);
        EXPECT_EQ(d.edtWithDrwAllHotKey->text(), "Ctrl+K");
      });
  Activate(*form_);
  std::vector<std::string> nos;
  for (int i = 0; i < 2; ++i) nos.push_back(std::to_string(PendingBuyElsewhere(*sim_, 1)));
  fxsim::MatchSimOrders(*sim_);
  Key(Qt::Key_F3);
  StringGrid& orders = Grid("AdvGridEntrust");
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return RowOf(orders, "EntrustNo", nos[0]) > 0 && RowOf(orders, "EntrustNo", nos[1]) > 0; },
      5000));

  boxes_.expect("确认要使用全部撤单吗？", platform::ui::MsgResult::Yes);
  QTest::keyClick(orders.view(), Qt::Key_K, Qt::ControlModifier);
  ASSERT_EQ(boxes_.count(), 1u);
  boxes_.clear();
  EXPECT_TRUE(fxtest::waitUntil([&] { return CancelAsked(nos[0]) && CancelAsked(nos[1]); }, 5000));
}

TEST_F(VipOrderActionsE2E, PushedOrderStatesSoundOncePerGroupWithinItsGap) {
  // The trader's sound files.
  const char* files[] = {"ok.wav", "refused.wav", "fill.wav", "cancel.wav"};
  for (const char* f : files) fxdesk::testing::writeBytes(dir_ / f, "RIFF");
  platform::ui::RecordingSound sound;
  platform::ui::ScopedSoundService scoped{sound};
  LogInActive();
  // The sounds set on the sound page of 委托参数: accepted and cancelled at
  // most once a minute, every fill.
  SetEntrySettings([&](vip::TfrmEntrustConfig& d) {
    fxtest::ClickPage(d.pgc1, "声音设置");
    fxtest::SetBox(d.chkUseSound, true);
    QLineEdit* edits[] = {d.edtEntrustOkSound, d.edtEntrustFalseSound, d.edtRealBackSound,
                          d.edtWithDrawSound};
    for (int i = 0; i < 4; ++i) fxtest::TypeInto(edits[i], (dir_ / files[i]).string());
    fxtest::TypeInto(d.edtSoundTime1, "60");
    fxtest::TypeInto(d.edtSoundTime4, "60");
  });
  auto played = [&] {
    std::vector<std::string> names;
    for (const auto& r : sound.requests()) names.push_back(r.file.filename().string());
    return names;
  };

  // Two orders taken ("2"), both cancelled ("6"): one sound each group.
  const std::int32_t first = PendingBuyElsewhere(*sim_, 1);
  const std::int32_t second = PendingBuyElsewhere(*sim_, 1);
  fxsim::MatchSimOrders(*sim_);
  ASSERT_TRUE(fxtest::waitUntil([&] { return played().size() == 1; }, 5000));
  for (std::int32_t no : {first, second}) fxsim::CancelSimOrder(*sim_, kVipAccount, no);
  fxsim::ConfirmSimCancels(*sim_);
  // A buy at the market filled lot by lot ("7", then "8"): both fills sound.
  fxsim::SetSimFillChunk(*sim_, 1);
  ASSERT_NE(PlaceOrderElsewhere(*sim_, 0, 2, kVipF1TradingCode), 0);
  fxsim::MatchSimOrders(*sim_);
  ASSERT_TRUE(fxtest::waitUntil([&] { return played().size() >= 4; }, 5000)) << played().size();
  EXPECT_EQ(played(), (std::vector<std::string>{"ok.wav", "cancel.wav", "fill.wav", "fill.wav"}));
}

}  // namespace
}  // namespace viptest

namespace viptest {
namespace {

// The trade menu's items that show, top to bottom.
std::string ShownItems(QMenu& menu) {
  std::string out;
  for (QAction* a : menu.actions())
    if (a->isVisible() && !a->isSeparator()) out += (out.empty() ? "" : " ") + a->text().toStdString();
  return out;
}

// A right click on a row opens the menu of that row's grid alone: after the
// positions' lock dialog was opened and closed, the pending orders' menu
// offers no position item, and the positions' no order item.
TEST_F(VipOrderActionsE2E, EachTradePagesMenuOffersOnlyItsOwnItems) {
  HoldCopper(3, 2);
  const std::string no = std::to_string(PendingBuyElsewhere(*sim_, 1));
  LogInActive();
  QMenu& menu = *Tables().TradeMenu();
  const std::string holdItems = "数据导出 反向开仓 锁仓 外观自定义";
  const std::string orderItems = "撤单 撤单改价 全部撤单 外观自定义";
  StringGrid& holds = Grid("AdvGridQueryHold");
  StringGrid& pending = Grid("AdvGridEntrust");

  const int holdRow = ShowCopperLong("5");
  ASSERT_GT(holdRow, 0);
  fxtest::RightClickCell(holds, holdRow, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 2000));
  EXPECT_EQ(ShownItems(menu), holdItems);
  menu.hide();

  // 锁仓 opens its dialog, which the trader closes.
  modals_.answerWith([&](QDialog& d) {
    d.show();
    Activate(d);
    auto& dlg = dynamic_cast<fxdesk::TfrmLockHold&>(d);
    return Press(dlg, dlg.btnCancel);
  });
  ASSERT_TRUE(fxtest::ChooseCellMenuItem(holds, holdRow, 0, menu, MenuItem("mniNLockHold")));
  ASSERT_TRUE(modals_.wasShown("TfrmLockHold"));

  Key(Qt::Key_F3);
  int orderRow = -1;
  ASSERT_TRUE(fxtest::waitUntil([&] { return (orderRow = RowOf(pending, "EntrustNo", no)) > 0; }, 5000));
  fxtest::RightClickCell(pending, orderRow, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 2000));
  EXPECT_EQ(ShownItems(menu), orderItems);
  menu.hide();

  Key(Qt::Key_F8);
  ASSERT_TRUE(fxtest::waitUntil([&] { return RowOf(holds, "ContractCode", "cu2701") > 0; }, 5000));
  fxtest::RightClickCell(holds, RowOf(holds, "ContractCode", "cu2701"), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 2000));
  EXPECT_EQ(ShownItems(menu), holdItems);
  menu.hide();
}

}  // namespace
}  // namespace viptest
