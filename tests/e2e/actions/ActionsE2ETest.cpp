// The order and position actions of the real main window against fxsim, as a
// trader drives them: cancel all from the trade menu, Down on the last order
// row for the next page, amend an order that has filled in part (and one
// whose contract check the back end refuses), reverse open a position whose
// close fills in parts, one whose close rests until fxsim fills it, and one
// while the back end is away, lock a position through the lock window, and
// quick close three positions while a closing order of one of them is still
// working. Each time the trade tables show the outcome.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <cstdio>
#include <map>

#include "dialogs/orders/ufrmDropHodlQuick.h"
#include "dialogs/orders/ufrmHoldDone.h"
#include "dialogs/orders/ufrmLockHold.h"
#include "dialogs/orders/ufrmModiPrice.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/actions/uOrderActions.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/tables/uRCCommnGrid.h"
#include "mainwindow/tables/uTradeTables.h"
#include "platform/ui/StringGrid.h"
#include "sim/answers/Orders.h"
#include "support/RefusedAnswers.h"
#include "tradelink/reports/uFollowUpWalk.h"

namespace fxdesk {
namespace {

using platform::ui::StringGrid;

std::string CellOf(const StringGrid& g, const char* name, int row) {
  return g.cell(g.columnByName(name), row);
}

// The first data row whose cells hold the given texts; -1 when none.
int RowWhere(const StringGrid& g, const std::map<std::string, std::string>& cells) {
  for (int row = g.fixedRows(); row < g.rowCount(); ++row) {
    bool all = true;
    for (const auto& [column, text] : cells) all = all && CellOf(g, column.c_str(), row) == text;
    if (all) return row;
  }
  return -1;
}

// A modal dialog's button pressed as a user does; the dialog's result.
int Press(QDialog& dialog, QPushButton* button) {
  QTest::mouseClick(button, Qt::LeftButton);
  dialog.hide();
  return dialog.result();
}

class ActionsE2E : public MainWindowE2E {
 protected:
  void LogIn() { LogInToMainWindow(true); }
  TTradeTables& Tables() { return form_->Tables(); }
  StringGrid& Grid(const char* name) { return *Tables().Grid(name); }
  // An item of the trade tables' pop-up menu, chosen on a row of a grid.
  bool ChooseTradeMenuItem(const char* grid, int row, const char* item) {
    QMenu& menu = *Tables().TradeMenu();
    return ChooseCellMenuItem(Grid(grid), row, 0, menu, menu.findChild<QAction*>(QString::fromLatin1(item)));
  }
  // "启用平仓前撤销挂单" of the quick-close page of 委托参数 ticked.
  void CancelFirstOnQuickClose() {
    SetEntrySettings([](TfrmEntrustConfig& d) {
      fxtest::ClickPage(d.pgc1, "一键平仓");
      fxtest::SetBox(d.chkQuickDropEnableDrw, true);
    });
  }

  // An order typed into the entry panel: side "1"/"2", direction "1" open or
  // "2" close.
  void Send(const char* code, const char* bs, const char* direction, const char* price, int hands) {
    TypeOrder(code, bs, direction[0] == '2' ? "2 平仓" : "1 开仓", price, hands);
  }
  // Waits until the orders grid lists an order of that price and status.
  int WaitForOrderRow(double price, const char* status) {
    StringGrid& orders = Grid("AdvGridEntrust");
    int found = -1;
    fxtest::waitUntil(
        [&] {
          fxsim::MatchSimOrders(*sim_);  // reports the new order
          for (int row = 1; row < orders.rowCount() && found < 0; ++row)
            if (std::atof(CellOf(orders, "EntrustPrice", row).c_str()) == price &&
                CellOf(orders, "Status", row) == status)
              found = row;
          return found > 0;
        },
        5000);
    return found;
  }

  // The orders fxdesk sent from the given request on, "code|bs|direction|price|hands"
  // (the price as a plain number); withHedge puts the hedge code before the price.
  std::vector<std::string> SentOrders(std::size_t from = 0, bool withHedge = false) const {
    std::vector<std::string> out;
    const auto sent = sim_->Requests(FN_SEND_ENTRUST);
    for (std::size_t i = from; i < sent.size(); ++i) {
      const auto& r = sent[i];
      char price[32];
      std::snprintf(price, sizeof price, "%.10g", std::atof(r.ValueOr("futu_entrust_price").c_str()));
      out.push_back(r.ValueOr("contract_code") + "|" + r.ValueOr("entrust_bs") + "|" +
                    r.ValueOr("futures_direction") + "|" + (withHedge ? r.ValueOr("hedge_type") + "|" : "") +
                    price + "|" + r.ValueOr("entrust_amount"));
    }
    return out;
  }

  // Logged in with a copper buy below the market working: its row, shown in
  // full. The order's report may come before its answer; the row it adds
  // lacks the order's type (what an amend checks) until the orders' answer.
  int LogInWithWorkingBuy(int hands) {
    LogIn();
    Send("cu2601", "1", "1", "80000", hands);
    const int row = WaitForOrderRow(80000, "已报");
    if (row < 0) return row;
    StringGrid& orders = Grid("AdvGridEntrust");
    const std::string no = CellOf(orders, "EntrustNo", row);
    int shown = -1;
    fxtest::waitUntil(
        [&] {
          shown = RowWhere(orders, {{"EntrustNo", no}});
          return shown > 0 && !CellOf(orders, "WeaveType", shown).empty();
        },
        5000);
    return shown > 0 && !CellOf(orders, "WeaveType", shown).empty() ? shown : -1;
  }

  // Waits until fxsim has received n orders from the given request on.
  bool WaitForSent(std::size_t from, std::size_t n) {
    return fxtest::waitUntil([&] { return sim_->Requests(FN_SEND_ENTRUST).size() >= from + n; }, 5000);
  }

  // The positions page, refreshed until the wanted rows show.
  // F8, then F5 until the wanted rows show.
  bool WaitForHolds(const std::function<bool(StringGrid&)>& ready) {
    StringGrid& holds = Grid("AdvGridQueryHold");
    if (Tables().ActiveTradePage() != tpQueryHold) {
      QTest::qWait(120);  // the page keys refuse a query within 100 ms of the last
      PressKey(Qt::Key_F8);
    }
    return fxtest::waitUntil(
        [&] {
          fxsim::MatchSimOrders(*sim_);
          fxsim::ConfirmSimCancels(*sim_);
          if (ready(holds)) return true;
          QTest::qWait(150);  // the refresh refuses a second query within 100 ms
          PressKey(Qt::Key_F5);
          return false;
        },
        8000);
  }
  int HoldRow(const char* code, const char* side) {
    StringGrid& holds = Grid("AdvGridQueryHold");
    for (int row = 1; row < holds.rowCount(); ++row)
      if (CellOf(holds, "ContractCode", row) == code &&
          CellOf(holds, "EntrustBS", row).find(side) != std::string::npos)
        return row;
    return -1;
  }
  std::string Hint() const { return form_->EntrustHintText().toStdString(); }
  // Logged in with a long copper position opened today, its row selected
  // on the positions page.
  bool LogInHoldingCopper(int hands) {
    fxsim::AddSimPosition(*sim_, kAccount, "cu2601", "1", "0", hands, 87000);
    LogIn();
    if (!WaitForHolds([&](StringGrid&) { return HoldRow("cu2601", "买") > 0; })) return false;
    ClickCell(Grid("AdvGridQueryHold"), HoldRow("cu2601", "买"), 0);
    return true;
  }
  // A price typed over an order dialog's price: the box clicked, Ctrl+A,
  // then the digits.
  static void TypeOverPrice(QLineEdit* edit, const char* price) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QString::fromUtf8(price));
  }
  // "反向开仓" pressed, the closing order's price typed in its window, OK.
  void ReverseOpenAt(const char* price) {
    modals_.answerWith([&](QDialog& d) {
      auto& dlg = dynamic_cast<TfrmHoldDone&>(d);
      dlg.show();
      TypeOverPrice(dlg.edtEntrustPrice, price);
      return Press(dlg, dlg.btnOK);
    });
    QTest::mouseClick(form_->Actions()->btnDropOpen, Qt::LeftButton);
    EXPECT_TRUE(modals_.wasShown("TfrmHoldDone"));
  }
  bool NoHoldOf(const char* code) {
    StringGrid& holds = Grid("AdvGridQueryHold");
    for (int row = 1; row < holds.rowCount(); ++row)
      if (CellOf(holds, "ContractCode", row) == code) return false;
    return true;
  }
};

TEST_F(ActionsE2E, CancelAllFromTheTradeMenuCancelsEveryListedOrder) {
  LogIn();
  for (const char* price : {"80000", "80010", "80020"}) Send("cu2601", "1", "1", price, 1);
  for (double price : {80000, 80010, 80020}) ASSERT_GT(WaitForOrderRow(price, "已报"), 0) << price;

  const std::size_t queries = sim_->Requests(FN_QUERY_ENTRUSTS).size();
  boxes_.expect("真的要撤消当前全部可见委托单吗？", platform::ui::MsgResult::Yes);
  ASSERT_TRUE(ChooseTradeMenuItem("AdvGridEntrust", 1, "mniNWithDrawAll"));
  EXPECT_EQ(boxes_.last().text, "真的要撤消当前全部可见委托单吗？");
  ASSERT_TRUE(fxtest::waitUntil([&] { return sim_->Requests(FN_WITHDRAW_ENTRUST).size() == 3; }, 5000));
  // The command's own query; the first answer takes the cancel-all's mark
  // away, the two others query again: after the query on its way, as one
  // when both come while it is.
  EXPECT_TRUE(
      fxtest::waitUntil([&] { return sim_->Requests(FN_QUERY_ENTRUSTS).size() >= queries + 2; }, 5000));

  StringGrid& orders = Grid("AdvGridEntrust");
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        fxsim::ConfirmSimCancels(*sim_);
        for (int row = 1; row < orders.rowCount(); ++row)
          if (CellOf(orders, "Status", row) != "已撤") return false;
        return orders.rowCount() == 4;
      },
      5000))
      << CellOf(orders, "Status", 1) << " " << CellOf(orders, "Status", 2) << " "
      << CellOf(orders, "Status", 3);
  EXPECT_LE(sim_->Requests(FN_QUERY_ENTRUSTS).size(), queries + 3);
}

// The keys set for 全部撤单 and 一键平仓 in the order settings act in the
// window with the menu closed.
TEST_F(ActionsE2E, TheCancelAllAndQuickCloseKeysOfTheSettingsAct) {
  LogIn();
  // Each key pressed into its box of 委托参数: a letter with Ctrl (function
  // keys are not taken there).
  SetEntrySettings([](TfrmEntrustConfig& d) {
    fxtest::ClickPage(d.pgc1, "常规");
    QTest::mouseClick(d.edtWithDrwAllHotKey, Qt::LeftButton);
    QTest::keyClick(d.edtWithDrwAllHotKey, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(d.edtWithDrwAllHotKey->text(), "Ctrl+W");
    fxtest::ClickPage(d.pgc1, "一键平仓");
    QTest::mouseClick(d.edtQuickDropShutCut, Qt::LeftButton);
    QTest::keyClick(d.edtQuickDropShutCut, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(d.edtQuickDropShutCut->text(), "Ctrl+E");
  });
  for (const char* price : {"80000", "80010"}) Send("cu2601", "1", "1", price, 1);
  for (double price : {80000, 80010}) ASSERT_GT(WaitForOrderRow(price, "已报"), 0) << price;

  boxes_.expect("真的要撤消当前全部可见委托单吗？", platform::ui::MsgResult::Yes);
  PressKey(Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(fxtest::waitUntil([&] { return sim_->Requests(FN_WITHDRAW_ENTRUST).size() == 2; }, 5000));

  // The demo account holds no position: the quick close says so.
  boxes_.expect("当前没有持仓,一键平仓终止!", platform::ui::MsgResult::Ok);
  PressKey(Qt::Key_E, Qt::ControlModifier);
  ASSERT_GE(boxes_.count(), 2u);
  EXPECT_EQ(boxes_.last().caption, "一键平仓");
}

// F5 asks the orders page after page until the list is whole: Down on its
// last row then has no page to ask.
TEST_F(ActionsE2E, DownOnTheLastRowOfTheWholeListAsksNoPage) {
  ASSERT_GT(LogInWithWorkingBuy(1), 0);
  StringGrid& orders = Grid("AdvGridEntrust");
  const auto queries = [&] { return sim_->Requests(FN_QUERY_ENTRUSTS); };
  std::size_t asked = queries().size();
  PressKey(Qt::Key_F5);
  ASSERT_TRUE(fxtest::waitUntil([&] { return queries().size() > asked; }, 5000));
  EXPECT_EQ(queries().back().ValueOr("position_str"), "");
  EXPECT_EQ(GridHint(orders), "");
  QTest::qWait(300);  // the paging keys refuse a query within 250 ms of the last
  orders.setFocus();
  QTest::keyClick(orders.view(), Qt::Key_End, Qt::ControlModifier);
  asked = queries().size();
  QTest::keyClick(orders.view(), Qt::Key_Down);
  // The next query is the refresh's own: Down sent none before it.
  QTest::qWait(120);
  PressKey(Qt::Key_F5);
  ASSERT_TRUE(fxtest::waitUntil([&] { return queries().size() > asked; }, 5000));
  EXPECT_EQ(queries()[asked].ValueOr("position_str"), "");
}

TEST_F(ActionsE2E, AmendOfAPartlyFilledOrderSendsOnlyTheUnfilledHandsAgain) {
  const int row = LogInWithWorkingBuy(3);
  ASSERT_GT(row, 0);
  StringGrid& orders = Grid("AdvGridEntrust");
  const std::string no = CellOf(orders, "EntrustNo", row);
  ASSERT_GT(fxsim::FillSimOrder(*sim_, std::stoi(no), 1), 0);
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        return CellOf(orders, "RealAmount", RowWhere(orders, {{"EntrustNo", no}})) == "1";
      },
      5000));

  // "撤单改价": the dialog waits for the contract check, then takes the new price.
  modals_.answerWith([&](QDialog& d) {
    auto& dlg = dynamic_cast<TfrmModiPrice&>(d);
    dlg.show();
    EXPECT_EQ(dlg.edtEntrustAmount->text(), "3");
    fxtest::waitUntil([&] { return dlg.FLimitsKnown; }, 5000);
    TypeOverPrice(dlg.edtEntrustPrice, "80010");
    return Press(dlg, dlg.btnOK);
  });
  const std::size_t before = sim_->Requests(FN_SEND_ENTRUST).size();
  boxes_.expect("真的要撤消委托号为[" + no + "]的委托单吗？", platform::ui::MsgResult::Yes);
  ASSERT_TRUE(
      ChooseTradeMenuItem("AdvGridEntrust", RowWhere(orders, {{"EntrustNo", no}}), "NModiEntrustPrice"));
  ASSERT_TRUE(modals_.wasShown("TfrmModiPrice"));
  ASSERT_TRUE(fxtest::waitUntil([&] { return sim_->Requests(FN_WITHDRAW_ENTRUST).size() == 1; }, 5000));
  EXPECT_EQ(sim_->Requests(FN_WITHDRAW_ENTRUST)[0].ValueOr("entrust_no"), no);

  // The exchange cancels the rest; the amended order goes for the 2 hands left.
  EXPECT_EQ(fxsim::ConfirmSimCancels(*sim_), 1);
  const int amended = WaitForOrderRow(80010, "已报");
  ASSERT_GT(amended, 0) << ::testing::PrintToString(SentOrders(before));
  EXPECT_EQ(SentOrders(before), (std::vector<std::string>{"cu2601|1|1|80010|2"}));
  EXPECT_EQ(CellOf(orders, "EntrustAmount", amended), "2");
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        return CellOf(orders, "Status", RowWhere(orders, {{"EntrustNo", no}})) == "部撤";
      },
      5000))
      << CellOf(orders, "Status", RowWhere(orders, {{"EntrustNo", no}}));
  EXPECT_TRUE(form_->Lists().FFollowUpList.empty());
}

// The back end cannot check the contract: the amend dialog learns no limits
// and takes the new price unchecked against them, as with limits unknown.
TEST_F(ActionsE2E, AnAmendWhoseContractCheckFailsCanStillBeConfirmed) {
  const int row = LogInWithWorkingBuy(2);
  ASSERT_GT(row, 0);
  StringGrid& orders = Grid("AdvGridEntrust");
  const std::string no = CellOf(orders, "EntrustNo", row);
  fxtest::RefusedAnswers refused(*sim_, FN_CHECK_CONTRACT, 31099, "合约检查暂不可用");
  modals_.answerWith([&](QDialog& d) {
    auto& dlg = dynamic_cast<TfrmModiPrice&>(d);
    dlg.show();
    // The refusal is the check's answer: the dialog waits no longer.
    EXPECT_TRUE(fxtest::waitUntil([&] { return dlg.FLimitsKnown; }, 5000));
    EXPECT_EQ(dlg.FUpLimit, 0);
    TypeOverPrice(dlg.edtEntrustPrice, "80010");
    return Press(dlg, dlg.btnOK);
  });
  const std::size_t before = sim_->Requests(FN_SEND_ENTRUST).size();
  boxes_.expect("真的要撤消委托号为[" + no + "]的委托单吗？", platform::ui::MsgResult::Yes);
  ASSERT_TRUE(ChooseTradeMenuItem("AdvGridEntrust", row, "NModiEntrustPrice"));
  ASSERT_TRUE(modals_.wasShown("TfrmModiPrice"));
  ASSERT_TRUE(fxtest::waitUntil([&] { return sim_->Requests(FN_WITHDRAW_ENTRUST).size() == 1; }, 5000));
  EXPECT_EQ(fxsim::ConfirmSimCancels(*sim_), 1);
  ASSERT_GT(WaitForOrderRow(80010, "已报"), 0);
  EXPECT_EQ(SentOrders(before), (std::vector<std::string>{"cu2601|1|1|80010|2"}));
}

// With 下单确认 on, the reverse-open window's OK is the only question: its
// orders go without a confirmation box.
TEST_F(ActionsE2E, ReverseOpenOfAPositionWhoseCloseFillsInParts) {
  fxsim::AddSimPosition(*sim_, kAccount, "cu2601", "1", "0", 5, 87000);
  fxsim::SetSimFillChunk(*sim_, 2);
  LogIn();
  SetEntrySettings([](TfrmEntrustConfig& d) {
    fxtest::ClickPage(d.pgc1, "常规");
    fxtest::SetBox(d.chkConfirmEntrust, true);
  });
  ASSERT_TRUE(WaitForHolds([&](StringGrid&) { return HoldRow("cu2601", "买") > 0; }));
  StringGrid& holds = Grid("AdvGridQueryHold");
  ClickCell(holds, HoldRow("cu2601", "买"), 0);

  std::string price;
  modals_.answerWith([&](QDialog& d) {
    auto& dlg = dynamic_cast<TfrmHoldDone&>(d);
    dlg.show();
    EXPECT_EQ(dlg.edtEntrustBS->text(), "卖出");
    EXPECT_EQ(dlg.edtEntrustAmount->text(), "5");
    price = dlg.edtEntrustPrice->text().toStdString();  // the bid from the contract check
    return Press(dlg, dlg.btnOK);
  });
  const std::size_t before = sim_->Requests(FN_SEND_ENTRUST).size();
  QTest::mouseClick(form_->Actions()->btnDropOpen, Qt::LeftButton);
  ASSERT_TRUE(modals_.wasShown("TfrmHoldDone"));
  ASSERT_NE(price, "0");
  // F3 with every hand opened today: one close-today sell of 5.
  ASSERT_TRUE(WaitForSent(before, 1));
  ASSERT_EQ(SentOrders(before).size(), 1u);
  EXPECT_EQ(SentOrders(before)[0].substr(0, 11), "cu2601|2|4|");

  // The answer ties the follow-up to the closing order; the close then fills
  // 2, 2 and 1 hands and each fill opens as many on the other side. The fill
  // reports come on the push link, the orders answers on the trade link: when
  // an orders answer that already shows the close filled overtakes the fill
  // reports, the hands not yet opened go in one order. Either way five hands
  // open, never more.
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        const auto& list = form_->Lists().FFollowUpList;
        return list.size() == 1 && list.front()->awaited_no > 0;
      },
      5000));
  EXPECT_TRUE(WaitForHolds([&](StringGrid& g) {
    const int s = HoldRow("cu2601", "卖");
    return s > 0 && CellOf(g, "TotalHold", s) == "5" && HoldRow("cu2601", "买") < 0;
  })) << holds.rowCount();
  const auto opened = SentOrders(before + 1);
  ASSERT_GE(opened.size(), 1u);
  ASSERT_LE(opened.size(), 3u);
  int hands = 0;
  for (const auto& o : opened) {
    EXPECT_EQ(o.substr(0, 11), "cu2601|2|1|") << o;
    hands += std::stoi(o.substr(o.rfind('|') + 1));
  }
  EXPECT_EQ(hands, 5) << ::testing::PrintToString(opened);
  EXPECT_TRUE(form_->Lists().FFollowUpList.empty());
}

// The close rests at the exchange; the opening order waits for it and goes
// out once fxsim fills it.
TEST_F(ActionsE2E, ReverseOpenOfAPositionWhoseCloseRestsOpensWhenTheCloseFills) {
  ASSERT_TRUE(LogInHoldingCopper(2));
  const std::size_t before = sim_->Requests(FN_SEND_ENTRUST).size();
  ReverseOpenAt("90000");  // far above the bid: the close rests
  ASSERT_TRUE(WaitForSent(before, 1));
  EXPECT_EQ(SentOrders(before), (std::vector<std::string>{"cu2601|2|4|90000|2"}));
  // The order's answer ties the follow-up to the close; the close rests.
  std::int32_t closeNo = 0;
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        const auto& list = form_->Lists().FFollowUpList;
        closeNo = list.size() == 1 ? list.front()->awaited_no : 0;
        return closeNo > 0;
      },
      5000));
  fxsim::MatchSimOrders(*sim_);
  EXPECT_EQ(SentOrders(before).size(), 1u);  // nothing opens while the close rests

  ASSERT_GT(fxsim::FillSimOrder(*sim_, closeNo, 2), 0);
  ASSERT_TRUE(WaitForSent(before, 2)) << Hint();
  EXPECT_EQ(SentOrders(before + 1), (std::vector<std::string>{"cu2601|2|1|90000|2"}));
  EXPECT_TRUE(form_->Lists().FFollowUpList.empty());
}

// With the back end gone the closing order does not go out: nothing waits to
// open for it, and the hint says the reverse open is off.
TEST_F(ActionsE2E, ReverseOpenWhileTheBackEndIsAwayLeavesNothingWaiting) {
  ASSERT_TRUE(LogInHoldingCopper(2));
  sim_->Stop();
  ASSERT_TRUE(fxtest::waitUntil([&] { return form_->Shell().LinkIconState(TLinkSide::Trade) == 1; }));
  ReverseOpenAt("90000");
  EXPECT_NE(Hint().find(kReverseOpenNotSentText), std::string::npos) << Hint();
  EXPECT_TRUE(form_->Lists().FFollowUpList.empty());
}

TEST_F(ActionsE2E, LockThroughTheLockWindowOpensTheOtherSide) {
  fxsim::AddSimPosition(*sim_, kAccount, "cu2601", "1", "0", 5, 87000);
  fxsim::AddSimPosition(*sim_, kAccount, "m2601", "2", "0", 2, 3050);
  LogIn();
  ASSERT_TRUE(WaitForHolds([&](StringGrid&) { return HoldRow("cu2601", "买") > 0; }));
  ClickCell(Grid("AdvGridQueryHold"), HoldRow("cu2601", "买"), 0);

  modals_.answerWith([&](QDialog& d) {
    auto& dlg = dynamic_cast<TfrmLockHold&>(d);
    dlg.show();
    // The positions answer fills the window's grid.
    StringGrid& g = *dlg.AdvGrid_LockHold;
    EXPECT_TRUE(fxtest::waitUntil([&] { return CellOf(g, "EntrustCode", 1) == "cu2601"; }, 5000));
    EXPECT_EQ(CellOf(g, "BHoldAmount", 1), "5");
    EXPECT_EQ(g.rowCount(), 2);  // only the contract being locked
    DoubleClickCell(g, 1, g.columnByName("BHoldAmount"));
    EXPECT_EQ(dlg.edtEntrustBS->text(), "卖出");
    EXPECT_EQ(dlg.edtEntrustKP->text(), "开仓");
    EXPECT_EQ(dlg.edtEntrustAmount->text(), "5");
    // The contract check brings the bid.
    EXPECT_TRUE(fxtest::waitUntil([&] { return !dlg.edtEntrustPrice->text().isEmpty(); }, 5000));
    return Press(dlg, dlg.btnOK);
  });
  const std::size_t before = sim_->Requests(FN_SEND_ENTRUST).size();
  QTest::mouseClick(form_->Actions()->btnLockHold, Qt::LeftButton);
  ASSERT_TRUE(modals_.wasShown("TfrmLockHold"));
  // The window is gone: the positions answers reach the page again.
  EXPECT_EQ(Tables().Grid(TTradeGrid::AdvGrid_LockHold), nullptr);
  ASSERT_TRUE(WaitForSent(before, 1));
  ASSERT_EQ(SentOrders(before).size(), 1u);
  EXPECT_EQ(SentOrders(before)[0].substr(0, 11), "cu2601|2|1|");
  EXPECT_EQ(SentOrders(before)[0].substr(SentOrders(before)[0].rfind('|')), "|5");

  StringGrid& holds = Grid("AdvGridQueryHold");
  EXPECT_TRUE(WaitForHolds([&](StringGrid& g) {
    const int l = HoldRow("cu2601", "买");
    const int s = HoldRow("cu2601", "卖");
    return l > 0 && s > 0 && CellOf(g, "TotalHold", l) == "5" && CellOf(g, "TotalHold", s) == "5";
  })) << holds.rowCount();
}

TEST_F(ActionsE2E, QuickCloseCancelsTheWorkingCloseFirstAndClosesThreePositions) {
  // Copper on F3 keeps an earlier hand apart from the two opened today.
  fxsim::AddSimPosition(*sim_, kAccount, "cu2601", "1", "0", 1, 87000, false);
  fxsim::AddSimPosition(*sim_, kAccount, "cu2601", "1", "0", 2, 87000);
  fxsim::AddSimPosition(*sim_, kAccount, "m2601", "2", "0", 2, 3050);
  fxsim::AddSimPosition(*sim_, kAccount, "SR601", "1", "0", 1, 5600);
  LogIn();
  // Cancel first: the setting and the entry's box.
  CancelFirstOnQuickClose();
  // A closing sell far above the market holds the earlier copper hand.
  Send("cu2601", "2", "2", "95000", 1);
  const int working = WaitForOrderRow(95000, "已报");
  ASSERT_GT(working, 0);
  const std::string workingNo = CellOf(Grid("AdvGridEntrust"), "EntrustNo", working);
  QTest::mouseClick(form_->Entry()->chkCancelBeforEntrust, Qt::LeftButton);
  ASSERT_TRUE(form_->Entry()->chkCancelBeforEntrust->isChecked());

  std::string status;
  std::vector<std::string> rows;
  modals_.answerWith([&](QDialog& d) {
    auto& dlg = dynamic_cast<TFrmDropHoldQuick&>(d);
    dlg.show();
    for (int row = 1; row <= dlg.DataRows(); ++row)
      rows.push_back(dlg.Cell("EntrustCode", row) + "|" + dlg.Cell("EntrustAmount", row));
    QTest::mouseClick(dlg.btnYes, Qt::LeftButton);  // send
    status = dlg.lblStatus->text().toStdString();
    return Press(dlg, dlg.btnYes);  // close
  });
  const std::size_t before = sim_->Requests(FN_SEND_ENTRUST).size();
  ASSERT_TRUE(ChooseTradeMenuItem("AdvGridEntrust", working, "NmniQuickDrop"));
  ASSERT_TRUE(modals_.wasShown("TFrmDropHoldQuick"));
  std::sort(rows.begin(), rows.end());
  // The working close holds one copper hand: the window closes the other two.
  EXPECT_EQ(rows, (std::vector<std::string>{"SR601|1", "cu2601|2", "m2601|2"}));
  EXPECT_EQ(status, "一键平仓完成!");
  // One cancel by contract for each listed contract.
  std::vector<std::string> cancelled;
  for (const auto& r : sim_->Requests(FN_WITHDRAW_BY_CONTRACT))
    cancelled.push_back(r.ValueOr("contract_code"));
  std::sort(cancelled.begin(), cancelled.end());
  EXPECT_EQ(cancelled, (std::vector<std::string>{"SR601", "cu2601", "m2601"}));

  // The cancel confirmed, the follow-up closes the copper hand it freed.
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        fxsim::ConfirmSimCancels(*sim_);
        return SentOrders(before).size() == 4;
      },
      5000))
      << SentOrders(before).size();
  // Copper closes today at the down limit (the market price on F3), the others
  // at the market; the freed hand closes as the cancelled order did.
  auto sent = SentOrders(before);
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(sent, (std::vector<std::string>{"SR601|2|2|0|1", "cu2601|2|2|78300|1", "cu2601|2|4|78300|2",
                                            "m2601|1|2|0|2"}));
  EXPECT_TRUE(WaitForHolds([&](StringGrid&) {
    return NoHoldOf("cu2601") && NoHoldOf("m2601") && NoHoldOf("SR601");
  })) << CellOf(Grid("AdvGridQueryHold"), "ContractCode", 1)
      << CellOf(Grid("AdvGridQueryHold"), "TotalHold", 1);
  QTest::qWait(120);
  PressKey(Qt::Key_F3);
  StringGrid& orders = Grid("AdvGridEntrust");
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        return CellOf(orders, "Status", RowWhere(orders, {{"EntrustNo", workingNo}})) == "已撤";
      },
      5000));
}

// Quick close as a trader drives it. These tests answer no box: any box
// shown fails them.
class QuickCloseE2E : public ActionsE2E {
 protected:
  void LogInAnsweringNoBox() {
    LogInToMainWindow(true);
    boxesAtStart_ = boxes_.count();
  }
  void ExpectNoBox() {
    std::vector<std::string> texts;
    for (std::size_t i = boxesAtStart_; i < boxes_.count(); ++i) texts.push_back(boxes_.shown()[i].text);
    EXPECT_TRUE(texts.empty()) << ::testing::PrintToString(texts);
  }
  // Clicks a cell of the quick-close grid and types into its editor.
  static void TypeIntoCell(StringGrid& g, int row, const char* column, const char* text) {
    QTableView* view = g.view();
    const QModelIndex index = view->model()->index(g.displayPosition(row) - 1, g.columnByName(column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    QWidget* editor = view->indexWidget(index);
    ASSERT_NE(editor, nullptr) << column;
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
  }
  std::size_t boxesAtStart_ = 0;
};

// The price column takes the price the trader types; the side and the
// status cells are coloured.
TEST_F(QuickCloseE2E, ATypedPriceIsSentAndTheRowsAreColoured) {
  fxsim::AddSimPosition(*sim_, kAccount, "m2601", "2", "0", 2, 3050);
  LogInAnsweringNoBox();
  std::string price;
  QColor side, status;
  modals_.answerWith([&](QDialog& d) {
    auto& dlg = dynamic_cast<TFrmDropHoldQuick&>(d);
    dlg.show();
    StringGrid& g = *dlg.AdvGridQuickDropList;
    const int row = RowWhere(g, {{"EntrustCode", "m2601"}});
    EXPECT_EQ(CellOf(g, "EntrustPrice", row), "0.00");  // the market price by default
    TypeIntoCell(g, row, "EntrustPrice", "3040");
    price = CellOf(g, "EntrustPrice", row);
    side = g.cellFontColor(g.columnByName("EntrustBS"), row);
    QTest::mouseClick(dlg.btnYes, Qt::LeftButton);  // send
    status = g.cellFontColor(g.columnByName("Status"), row);
    return Press(dlg, dlg.btnYes);  // close
  });
  const std::size_t before = sim_->Requests(FN_SEND_ENTRUST).size();
  ASSERT_TRUE(WaitForHolds([&](StringGrid&) { return HoldRow("m2601", "卖") > 0; }));
  ASSERT_TRUE(ChooseTradeMenuItem("AdvGridQueryHold", HoldRow("m2601", "卖"), "NmniQuickDrop"));
  ASSERT_TRUE(modals_.wasShown("TFrmDropHoldQuick"));
  EXPECT_EQ(price, "3040");
  EXPECT_EQ(side, QColor(128, 0, 0));    // 买入 closes the short position
  EXPECT_EQ(status, QColor(0, 128, 0));  // 已发送
  ASSERT_TRUE(WaitForSent(before, 1));
  EXPECT_EQ(SentOrders(before, true), (std::vector<std::string>{"m2601|1|2|0|3040|2"}));
  ExpectNoBox();
}

// A speculative and a hedge long position of one contract, and a hedge
// close working: cancelled first, its hand is closed again as a hedge close.
TEST_F(QuickCloseE2E, ACancelledHedgeCloseIsReplacedByAHedgeClose) {
  fxsim::AddSimPosition(*sim_, kAccount, "cu2601", "1", "0", 3, 87000);
  fxsim::AddSimPosition(*sim_, kAccount, "cu2601", "1", "1", 2, 87000);
  // Placed from elsewhere, far above the market: it stays working.
  ASSERT_GT(fxsim::AddSimGroupOrder(*sim_, kAccount, 1, kAccount, "cu2601", "2", "4", "1", 1, 95000), 0);
  LogInAnsweringNoBox();
  // Cancel first: the quick-close page of 委托参数, then the entry's box.
  CancelFirstOnQuickClose();
  QCheckBox* cancelFirst = form_->Entry()->chkCancelBeforEntrust;
  QTest::mouseClick(cancelFirst, Qt::LeftButton, {}, QPoint(4, cancelFirst->height() / 2));
  ASSERT_TRUE(cancelFirst->isChecked());

  modals_.answerWith([&](QDialog& d) {
    auto& dlg = dynamic_cast<TFrmDropHoldQuick&>(d);
    dlg.show();
    QTest::mouseClick(dlg.btnYes, Qt::LeftButton);  // send
    return Press(dlg, dlg.btnYes);                  // close
  });
  const std::size_t before = sim_->Requests(FN_SEND_ENTRUST).size();
  ASSERT_TRUE(WaitForHolds([&](StringGrid&) { return HoldRow("cu2601", "买") > 0; }));
  ASSERT_TRUE(ChooseTradeMenuItem("AdvGridQueryHold", HoldRow("cu2601", "买"), "NmniQuickDrop"));
  ASSERT_TRUE(modals_.wasShown("TFrmDropHoldQuick"));
  ASSERT_EQ(sim_->Requests(FN_WITHDRAW_BY_CONTRACT).size(), 1u);
  ASSERT_TRUE(WaitForSent(before, 2));
  // The cancel confirmed, the hand it freed is closed as the hedge it was.
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        fxsim::ConfirmSimCancels(*sim_);
        return SentOrders(before, true).size() == 3;
      },
      5000))
      << ::testing::PrintToString(SentOrders(before, true));
  auto sent = SentOrders(before, true);
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(sent, (std::vector<std::string>{"cu2601|2|4|0|78300|3", "cu2601|2|4|1|78300|1",
                                            "cu2601|2|4|1|78300|1"}));
  ExpectNoBox();
}

// The trade menu's items that show, top to bottom.
std::string ShownItems(QMenu& menu) {
  std::string out;
  for (QAction* a : menu.actions())
    if (a->isVisible() && !a->isSeparator()) out += (out.empty() ? "" : " ") + a->text().toStdString();
  return out;
}

// A right click on a row opens the menu of that row's grid alone: after the
// positions' lock window was opened from the menu and closed, the pending
// orders' menu offers no position item, and the positions' no order item.
TEST_F(ActionsE2E, EachTradePagesMenuOffersOnlyItsOwnItems) {
  fxsim::AddSimPosition(*sim_, kAccount, "cu2601", "1", "0", 2, 87000);
  const int orderRow = LogInWithWorkingBuy(1);
  ASSERT_GT(orderRow, 0);
  const std::string no = CellOf(Grid("AdvGridEntrust"), "EntrustNo", orderRow);
  QMenu& menu = *Tables().TradeMenu();
  auto menuOn = [&](StringGrid& grid, int row) {
    RightClickCell(grid, row, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 2000));
    const std::string shown = ShownItems(menu);
    menu.hide();
    return shown;
  };
  ASSERT_TRUE(WaitForHolds([&](StringGrid&) { return HoldRow("cu2601", "买") > 0; }));
  StringGrid& holds = Grid("AdvGridQueryHold");
  const std::string holdItems = menuOn(holds, HoldRow("cu2601", "买"));
  EXPECT_NE(holdItems.find("反向开仓"), std::string::npos) << holdItems;
  EXPECT_EQ(holdItems.find("撤单"), std::string::npos) << holdItems;

  // 锁仓 opens its window, which the trader closes.
  modals_.answerWith([&](QDialog& d) {
    d.show();
    fxtest::ActivateWindow(d);
    auto& dlg = dynamic_cast<TfrmLockHold&>(d);
    return Press(dlg, dlg.btnCancel);
  });
  ASSERT_TRUE(ChooseTradeMenuItem("AdvGridQueryHold", HoldRow("cu2601", "买"), "mniNLockHold"));
  ASSERT_TRUE(modals_.wasShown("TfrmLockHold"));

  QTest::qWait(120);  // the page keys refuse a query within 100 ms of the last
  PressKey(Qt::Key_F3);
  StringGrid& orders = Grid("AdvGridEntrust");
  ASSERT_TRUE(fxtest::waitUntil([&] { return CellOf(orders, "EntrustNo", 1) == no; }, 5000));
  const std::string orderItems = menuOn(orders, 1);
  EXPECT_NE(orderItems.find("撤单"), std::string::npos) << orderItems;
  EXPECT_EQ(orderItems.find("反向开仓"), std::string::npos) << orderItems;
  EXPECT_EQ(orderItems.find("锁仓"), std::string::npos) << orderItems;
  EXPECT_EQ(orderItems.find("数据导出"), std::string::npos) << orderItems;
}

}  // namespace
}  // namespace fxdesk
