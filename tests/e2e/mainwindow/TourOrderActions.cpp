// The tour's order-action dialogs: amend, reverse open, lock and quick close,
// each opened from the main window on the demo account's orders and
// positions and saved before it is cancelled.

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "dialogs/orders/ufrmDropHodlQuick.h"
#include "dialogs/orders/ufrmHoldDone.h"
#include "dialogs/orders/ufrmLockHold.h"
#include "dialogs/orders/ufrmModiPrice.h"
#include "e2e/mainwindow/TourFixture.h"
#include "mainwindow/actions/uOrderActions.h"
#include "platform/ui/StringGrid.h"
#include "sim/answers/Orders.h"

namespace fxdesk {
namespace {

using platform::ui::StringGrid;

std::string CellOf(const StringGrid& g, const char* name, int row) {
  return g.cell(g.columnByName(name), row);
}

TEST_F(GuiTour, OrderActions) {
  LogInToMainWindow(true);
  TTradeTables& tables = form_->Tables();
  QMenu& menu = *tables.TradeMenu();
  const auto item = [&](const char* name) { return menu.findChild<QAction*>(QString::fromLatin1(name)); };

  // A copper buy below the market, working.
  TypeOrder("cu2701", "1", "1 开仓", "85500", 6);
  StringGrid& orders = *tables.Grid("AdvGridEntrust");
  int row = -1;
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        fxsim::MatchSimOrders(*sim_);
        for (int r = 1; r < orders.rowCount() && row < 0; ++r)
          if (CellOf(orders, "ContractCode", r) == "cu2701" && CellOf(orders, "Status", r) == "已报") row = r;
        return row > 0;
      },
      5000));
  const std::string no = CellOf(orders, "EntrustNo", row);

  // 撤单改价: the dialog once the contract check brought the limits.
  boxes_.expect("真的要撤消委托号为[" + no + "]的委托单吗？", platform::ui::MsgResult::Yes);
  modals_.answerWith([this](QDialog& d) {
    auto& dlg = dynamic_cast<TfrmModiPrice&>(d);
    dlg.show();
    EXPECT_TRUE(fxtest::waitUntil([&] { return dlg.FLimitsKnown; }, 5000));
    Save(dlg, "24-01-amend.png");
    QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
    dlg.hide();
    return dlg.result();
  });
  ASSERT_TRUE(ChooseCellMenuItem(orders, row, 0, menu, item("NModiEntrustPrice")));
  ASSERT_TRUE(modals_.wasShown("TfrmModiPrice"));
  boxes_.clear();
  fxtest::failOnUnscriptedBoxes(boxes_);

  // The copper long on the positions page: 反向开仓 and 锁仓 on it.
  ClickTab(tables.pgcTrade(), tpQueryHold);
  StringGrid& holds = *tables.Grid("AdvGridQueryHold");
  int held = -1;
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        for (int r = 1; r < holds.rowCount() && held < 0; ++r)
          if (CellOf(holds, "ContractCode", r) == "cu2701") held = r;
        return held > 0;
      },
      5000));
  ClickCell(holds, held, 0);
  modals_.answerWith([this](QDialog& d) {
    auto& dlg = dynamic_cast<TfrmHoldDone&>(d);
    dlg.show();
    EXPECT_TRUE(fxtest::waitUntil([&] { return !dlg.edtEntrustPrice->text().isEmpty(); }, 5000));
    Save(dlg, "24-02-reverse-open.png");
    QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
    dlg.hide();
    return dlg.result();
  });
  QTest::mouseClick(form_->Actions()->btnDropOpen, Qt::LeftButton);
  ASSERT_TRUE(modals_.wasShown("TfrmHoldDone"));

  ClickCell(holds, held, 0);
  modals_.answerWith([this](QDialog& d) {
    auto& dlg = dynamic_cast<TfrmLockHold&>(d);
    dlg.show();
    // The positions answer fills the window's grid; a double click on the
    // long hands proposes the lock.
    StringGrid& g = *dlg.AdvGrid_LockHold;
    EXPECT_TRUE(fxtest::waitUntil([&] { return CellOf(g, "EntrustCode", 1) == "cu2701"; }, 5000));
    DoubleClickCell(g, 1, g.columnByName("BHoldAmount"));
    EXPECT_TRUE(fxtest::waitUntil([&] { return !dlg.edtEntrustPrice->text().isEmpty(); }, 5000));
    Save(dlg, "24-03-lock.png");
    QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
    dlg.hide();
    return dlg.result();
  });
  QTest::mouseClick(form_->Actions()->btnLockHold, Qt::LeftButton);
  ASSERT_TRUE(modals_.wasShown("TfrmLockHold"));

  // 一键平仓 from the orders' menu: every position with the close price; the
  // price of the soybean meal short typed by the trader.
  ClickTab(tables.pgcTrade(), tpEntrust);
  modals_.answerWith([this](QDialog& d) {
    auto& quick = dynamic_cast<TFrmDropHoldQuick&>(d);
    quick.show();
    StringGrid& drops = *quick.AdvGridQuickDropList;
    int meal = -1;
    EXPECT_TRUE(fxtest::waitUntil(
        [&] {
          for (int r = 1; r <= quick.DataRows() && meal < 0; ++r)
            if (quick.Cell("EntrustCode", r) == "m2705" && !quick.Cell("EntrustPrice", r).empty()) meal = r;
          return meal > 0;
        },
        5000));
    if (meal < 0) return int(QDialog::Rejected);
    QTableView* view = drops.view();
    const QModelIndex price =
        view->model()->index(drops.displayPosition(meal) - 1, drops.columnByName("EntrustPrice"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(price).center());
    if (QWidget* editor = view->indexWidget(price)) {
      QTest::keyClicks(editor, "2975");
      QTest::keyClick(editor, Qt::Key_Return);
    } else {
      ADD_FAILURE() << "no price editor";
    }
    EXPECT_EQ(quick.Cell("EntrustPrice", meal), "2975");
    Save(quick, "24-04-quick-close.png");
    QTest::mouseClick(quick.btnNo, Qt::LeftButton);
    quick.hide();
    return quick.result();
  });
  ASSERT_TRUE(ChooseCellMenuItem(orders, row, 0, menu, item("NmniQuickDrop")));
  ASSERT_TRUE(modals_.wasShown("TFrmDropHoldQuick"));
}

}  // namespace
}  // namespace fxdesk
