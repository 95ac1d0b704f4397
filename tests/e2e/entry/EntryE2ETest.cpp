// Orders typed into the real main window against fxsim on loopback: the
// entry panel by keyboard, the mini order window and a price-grid double
// click each send an order that reaches fxsim with the typed fields, is
// answered with its order number and fills at fxsim's quotes.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <mutex>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/orders/ufrmMiniEntrust.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/pluginhost/uPluginHost.h"
#include "mainwindow/prices/uPriceColumns.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"
#include "sim/QuoteGenerator.h"
#include "sim/SimPack.h"
#include "sim/answers/Orders.h"
#include "support/HeldAnswers.h"
#include "tradelink/answers/uProcessRecvDataText.h"

namespace fxdesk {
namespace {

class EntryE2E : public MainWindowE2E {
 protected:
  // Logged in with the options set in 委托参数: confirmation on, Enter in
  // the price box sends, the price typed last.
  void LogIn() {
    LogInToMainWindow(true);
    ASSERT_NE(form_->Entry(), nullptr);
    SetEntrySettings([](TfrmEntrustConfig& d) { fxtest::KeyboardEntryOptions(d, true); });
  }

  std::vector<fxsim::SimRequest> Orders() const {
    std::vector<fxsim::SimRequest> out;
    for (const auto& r : sim_->Requests())
      if (r.packetType == 0 && r.functionNo == FN_SEND_ENTRUST) out.push_back(r);
    return out;
  }

  // Runs fxsim's exchange until the account holds the hands.
  bool FillsTo(const char* contract, const char* side, int hands) {
    return fxtest::waitUntil(
        [&] {
          fxsim::MatchSimOrders(*sim_);
          std::lock_guard lock(sim_->StateMutex());
          const auto f = fxsim::SimEntryFiguresOf(*sim_, kAccount, contract, "0");
          return (side[0] == '1' ? f.longHands : f.shortHands) == hands;
        },
        8000);
  }

  // Open/close as it stands, the amount and price typed, Enter in the price
  // box and the confirmation answered: the SR601 order reaches fxsim.
  void SendByKeyboard(TEntryPanel& p, const char* amount, const char* price) {
    QTest::keyClick(p.cbbEntrustKP, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), p.edtEntrustAmount);
    QTest::keyClicks(p.edtEntrustAmount, amount);
    QTest::keyClick(p.edtEntrustAmount, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), p.edtEntrustPrice);
    p.edtEntrustPrice->selectAll();
    QTest::keyClicks(p.edtEntrustPrice, price);
    boxes_.expect("合约：SR601", platform::ui::MsgResult::Yes);
    QTest::keyClick(p.edtEntrustPrice, Qt::Key_Return);
    ASSERT_TRUE(fxtest::waitUntil([&] { return Orders().size() == 1; }, 5000));
  }

  static void ExpectOrder(const fxsim::SimRequest& r, const char* code, const char* bs, const char* direction,
                          const char* price, const char* amount) {
    EXPECT_EQ(r.ValueOr("contract_code"), code);
    EXPECT_EQ(r.ValueOr("entrust_bs"), bs);
    EXPECT_EQ(r.ValueOr("futures_direction"), direction);
    EXPECT_EQ(std::stod(r.ValueOr("futu_entrust_price", "-1")), std::stod(price));
    EXPECT_EQ(r.ValueOr("entrust_amount"), amount);
    EXPECT_EQ(r.ValueOr("hedge_type"), "0");
    EXPECT_EQ(r.ValueOr("futu_exch_type"), "F1");
    EXPECT_FALSE(r.ValueOr("futures_account").empty());
  }
};

TEST_F(EntryE2E, KeyboardOrderFromThePanelReachesFxsimAndFills) {
  LogIn();
  TEntryPanel& p = *form_->Entry();
  p.cbbEntrustCode->setFocus();
  QTest::keyClicks(p.cbbEntrustCode, "SR601");
  // Leaving the code box checks the contract: fxsim's limits, money and the
  // hands that may be opened fill the information boxes.
  QTest::keyClick(p.cbbEntrustCode, Qt::Key_Return);
  ASSERT_TRUE(fxtest::waitUntil([&] { return !p.lbledtUpLimit->text().isEmpty(); }, 5000));
  ASSERT_TRUE(fxtest::waitUntil([&] { return !p.lbledtEnableAmount->text().isEmpty(); }, 5000));
  EXPECT_EQ(p.lbledtUpLimit->text(), QStringLiteral("6160"));
  EXPECT_EQ(p.lbledtDownLimit->text(), QStringLiteral("5040"));
  EXPECT_EQ(p.lbledtEnableMoney->text(), QStringLiteral("1000000.00"));
  EXPECT_GT(p.lbledtEnableAmount->text().toInt(), 100);

  // Side, open/close, amount and price by keyboard; Enter in the price box
  // sends after the confirmation.
  EXPECT_EQ(QApplication::focusWidget(), p.cbbEntrustBS);
  QTest::keyClick(p.cbbEntrustBS, '1');
  QTest::keyClick(p.cbbEntrustBS, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), p.cbbEntrustKP);
  QTest::keyClick(p.cbbEntrustKP, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), p.edtEntrustAmount);
  QTest::keyClicks(p.edtEntrustAmount, "2");
  QTest::keyClick(p.edtEntrustAmount, Qt::Key_Return);
  ASSERT_EQ(QApplication::focusWidget(), p.edtEntrustPrice);
  p.edtEntrustPrice->selectAll();
  QTest::keyClicks(p.edtEntrustPrice, "5900");
  boxes_.expect("合约：SR601", platform::ui::MsgResult::Yes);
  QTest::keyClick(p.edtEntrustPrice, Qt::Key_Return);

  ASSERT_GE(boxes_.count(), 1u);
  const auto confirm = boxes_.last();
  EXPECT_EQ(confirm.caption, "下单确认");
  EXPECT_EQ(confirm.text, "合约：SR601\n买入(投机)\n开仓\n价格：5900\n数量：2");
  ASSERT_TRUE(fxtest::waitUntil([&] { return Orders().size() == 1; }, 5000));
  ExpectOrder(Orders()[0], "SR601", "1", "1", "5900", "2");
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return form_->EntrustHintText().contains(QStringLiteral("委托指令已发出！委托号：")); }, 5000))
      << form_->EntrustHintText().toStdString();
  EXPECT_TRUE(FillsTo("SR601", "1", 2));
  // The boxes are cleared for the next order.
  EXPECT_TRUE(p.edtEntrustPrice->text().isEmpty());
  EXPECT_TRUE(p.edtEntrustAmount->text().isEmpty());
  // The information boxes follow the fills: the two hands held and the money
  // they bind, without the contract being picked again.
  EXPECT_TRUE(fxtest::waitUntil([&] { return p.lbledtBuyHoldInfo->text() == QStringLiteral("2"); }, 5000))
      << p.lbledtBuyHoldInfo->text().toStdString();
  EXPECT_TRUE(fxtest::waitUntil([&] { return p.lbledtEnableMoney->text().toDouble() < 1000000.0; }, 5000))
      << p.lbledtEnableMoney->text().toStdString();
  EXPECT_EQ(p.lbledtUpLimit->text(), QStringLiteral("6160"));
  // Selling to close: the most that may be entered is the two hands held.
  fxtest::Choose(p.cbbEntrustBS, "2");
  fxtest::Choose(p.cbbEntrustKP, "2");
  EXPECT_TRUE(fxtest::waitUntil([&] { return p.lbledtEnableAmount->text() == QStringLiteral("2"); }, 5000))
      << p.lbledtEnableAmount->text().toStdString();
}

// The Return that leaves the code box checks the contract once more; that
// answer, slow to come, arrives after the order went out and cleared the
// price box: the box stays empty for the next order.
TEST_F(EntryE2E, ACheckAnsweredAfterTheOrderLeavesTheClearedPriceBoxEmpty) {
  LogIn();
  TEntryPanel& p = *form_->Entry();
  p.cbbEntrustCode->setFocus();
  QTest::keyClicks(p.cbbEntrustCode, "SR601");
  ASSERT_TRUE(fxtest::waitUntil([&] { return !p.lbledtUpLimit->text().isEmpty(); }, 5000));
  fxtest::HeldAnswers held(*sim_, fxsim::Edition::Desk, FN_CHECK_CONTRACT);
  QTest::keyClick(p.cbbEntrustCode, Qt::Key_Return);
  ASSERT_TRUE(fxtest::waitUntil([&] { return held.Held() >= 1; }, 5000));

  QTest::keyClick(p.cbbEntrustBS, Qt::Key_Return);
  ASSERT_NO_FATAL_FAILURE(SendByKeyboard(p, "1", "5900"));
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return form_->EntrustHintText().contains(QStringLiteral("委托指令已发出！委托号：")); }, 5000))
      << form_->EntrustHintText().toStdString();
  ASSERT_TRUE(p.edtEntrustPrice->text().isEmpty());

  // The held checks come now; the status line says when one was handled.
  const QString checked = QStringLiteral("『检查合约代码』返回成功");
  ASSERT_TRUE(fxtest::waitUntil([&] { return form_->StatusText() != checked; }, 5000));
  held.Release();
  ASSERT_TRUE(fxtest::waitUntil([&] { return form_->StatusText() == checked; }, 5000))
      << form_->StatusText().toStdString();
  EXPECT_TRUE(p.edtEntrustPrice->text().isEmpty()) << p.edtEntrustPrice->text().toStdString();
}

TEST_F(EntryE2E, DeclinedConfirmationSendsNothingAndKeepsTheBoxes) {
  LogIn();
  TEntryPanel& p = *form_->Entry();
  boxes_.expect("合约：SR601", platform::ui::MsgResult::No);
  TypeOrder("SR601", "1", "1 开仓", "5600", 1);
  EXPECT_EQ(boxes_.last().caption, "下单确认");
  EXPECT_EQ(p.edtEntrustPrice->text(), QStringLiteral("5600"));
  EXPECT_EQ(p.edtEntrustAmount->text(), QStringLiteral("1"));
  EXPECT_TRUE(Orders().empty());
}

// The back end refuses the order with its error number and text: the text
// reaches the order hint in red and the order log, and stays there while the
// pages are refreshed.
TEST_F(EntryE2E, ARefusalShowsTheBackEndsTextInTheHintAndTheOrderLog) {
  sim_->SetHandler(FN_SEND_ENTRUST, [](const fxsim::SimRequest&, fxsim::SimAnswer& a) {
    a.returnCode = 300;
    a.errorText = "可用资金不足";
    a.body = fxsim::PackReturn(TBizFormat::Biz2, 300, "可用资金不足");
  });
  LogIn();
  boxes_.expect("合约：SR601", platform::ui::MsgResult::Yes);
  TypeOrder("SR601", "1", "1 开仓", "5600", 1);
  const QString refusal = QStringLiteral("委托指令发送失败：可用资金不足");
  ASSERT_TRUE(fxtest::waitUntil([&] { return form_->EntrustHintText().endsWith(refusal); }, 5000))
      << form_->EntrustHintText().toStdString();
  auto* hint = form_->findChild<QLabel*>("lblEntrustHint");
  EXPECT_TRUE(hint->styleSheet().contains("red"));
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        const auto log = OrderLog();
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) {
          return l.find(refusal.toStdString()) != std::string::npos;
        });
      },
      5000))
      << ::testing::PrintToString(OrderLog());
  // F5 at once (the refresh after the answer leaves the key's guard alone):
  // the pages are asked again; their answers leave the hint alone.
  PressKey(Qt::Key_F5);
  ASSERT_TRUE(fxtest::waitUntil([&] { return form_->StatusText().contains("返回成功"); }, 5000));
  EXPECT_TRUE(form_->EntrustHintText().endsWith(refusal)) << form_->EntrustHintText().toStdString();
}

TEST_F(EntryE2E, MiniWindowSendsAnOrderThatFills) {
  LogIn();
  bool shownResult = false;
  QString hint;
  modals_.answerWith([&](QDialog& d) {
    auto& mini = dynamic_cast<TfrmMiniEntrust&>(d);
    mini.show();
    mini.activateWindow();
    if (!QTest::qWaitForWindowActive(&mini)) return static_cast<int>(QDialog::Rejected);
    TEntryBox& e = mini.Entry();
    e.cbbEntrustCode->setFocus();
    QTest::keyClicks(e.cbbEntrustCode, "SR601");
    QTest::keyClick(e.cbbEntrustCode, Qt::Key_Return);
    fxtest::waitUntil([&] { return !mini.lbledtUpLimit->text().isEmpty(); }, 5000);
    fxtest::Choose(e.cbbEntrustBS, "2");  // sell
    fxtest::ActivateWindow(mini);
    TypeInto(e.edtEntrustAmount, "3");
    TypeInto(e.edtEntrustPrice, "5300");
    boxes_.expect("合约：SR601", platform::ui::MsgResult::Yes);
    QTest::mouseClick(e.btnEntrust, Qt::LeftButton);
    shownResult = fxtest::waitUntil(
        [&] { return mini.lblHint->text().startsWith(QStringLiteral("委托指令已发出！委托号：")); }, 5000);
    hint = mini.lblHint->text();
    // The whole line shows, the order's number included.
    QLabel& line = *mini.lblHint;
    const QRect needed = line.fontMetrics().boundingRect(QRect(0, 0, line.width(), 1000),
                                                         Qt::TextWordWrap | Qt::AlignLeft, line.text());
    EXPECT_TRUE(line.isVisible());
    EXPECT_LE(needed.width(), line.width()) << hint.toStdString();
    EXPECT_LE(needed.height(), line.height()) << hint.toStdString();
    EXPECT_LE(line.geometry().bottom(), mini.height());
    mini.reject();
    return static_cast<int>(QDialog::Rejected);
  });
  ChooseMenuItem("mniMiniEntrust");
  EXPECT_TRUE(shownResult) << hint.toStdString();
  ASSERT_EQ(Orders().size(), 1u);
  ExpectOrder(Orders()[0], "SR601", "2", "1", "5300", "3");
  EXPECT_TRUE(FillsTo("SR601", "2", 3));
  EXPECT_TRUE(form_->isVisible());  // the main window is back
}

TEST_F(EntryE2E, PriceGridDoubleClickFillsTheEntryAndTheOrderFills) {
  LogIn();
  TEntryPanel& p = *form_->Entry();
  // The Zhengzhou page, its sugar row quoted.
  TPricePages& pages = form_->PricePages();
  ClickTab(pages.pgcPrice, ppZZ);
  platform::ui::StringGrid& zz = pages.Grid(ppZZ);
  const int ask = zz.columnByName("SellPrice1");
  int row = -1;
  for (int r = 1; r < zz.rowCount(); ++r)
    if (zz.cell(zz.columnByTag(ptCode), r) == "SR601") row = r;
  ASSERT_GT(row, 0);
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return zz.cell(ask, row) != "-" && !zz.cell(ask, row).empty(); }, 8000));
  const std::string before = zz.cell(ask, row);
  DoubleClickCell(zz, row, ask);
  const std::string after = zz.cell(ask, row);
  EXPECT_EQ(p.cbbEntrustCode->currentText(), QStringLiteral("SR601"));
  EXPECT_EQ(p.cbbEntrustBS->currentIndex(), 0);
  EXPECT_EQ(p.cbbEntrustKP->currentIndex(), 0);
  const std::string shown = p.edtEntrustPrice->text().toStdString();
  EXPECT_TRUE(shown == before || shown == after) << shown << " ask " << before << "/" << after;
  EXPECT_TRUE(p.edtEntrustAmount->text().isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), p.edtEntrustPrice);
  TypeInto(p.edtEntrustAmount, "1");
  boxes_.expect("合约：SR601", platform::ui::MsgResult::Yes);
  QTest::mouseClick(p.btnEntrust, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return Orders().size() == 1; }, 5000));
  ExpectOrder(Orders()[0], "SR601", "1", "1", shown.c_str(), "1");
  EXPECT_TRUE(FillsTo("SR601", "1", 1));
}

TEST_F(EntryE2E, HorizontalStripSendsAndTheDepthFrameMovesIntoThePriceArea) {
  // The horizontal strip chosen in 委托参数; the next start lays it out.
  LogIn();
  SetEntrySettings([](TfrmEntrustConfig& d) {
    fxtest::ClickPage(d.pgc1, "下单顺序");
    fxtest::ClickBox(d.rbHorizontal);
  });
  LogInAgain(true);
  TEntryPanel& p = *form_->Entry();
  const TfrmMain::TMainPanels& panels = form_->Panels();
  ASSERT_TRUE(p.Horizontal());
  EXPECT_EQ(form_->PanelExtent(panels.pnlEntrustHorizontal), 85);
  EXPECT_EQ(form_->PanelExtent(panels.pnlEntrust), 0);
  // The depth frame stands at the right of the price pages, as wide as
  // before.
  ASSERT_EQ(panels.pnlLevelPrice->parentWidget(), panels.pnlPrice);
  EXPECT_EQ(form_->PanelExtent(panels.pnlLevelPrice), 175);
  EXPECT_TRUE(panels.pnlLevelPrice->isVisible());
  EXPECT_EQ(panels.pnlLevelPrice->geometry().right(), panels.pnlPrice->width() - 1);

  p.cbbEntrustCode->setFocus();
  QTest::keyClicks(p.cbbEntrustCode, "SR601");
  QTest::keyClick(p.cbbEntrustCode, Qt::Key_Return);
  ASSERT_TRUE(fxtest::waitUntil([&] { return !p.lbledtUpLimit->text().isEmpty(); }, 5000));
  ASSERT_EQ(QApplication::focusWidget(), p.cbbEntrustBS);
  QTest::keyClick(p.cbbEntrustBS, '2');
  QTest::keyClick(p.cbbEntrustBS, Qt::Key_Return);
  ASSERT_NO_FATAL_FAILURE(SendByKeyboard(p, "1", "5100"));
  ExpectOrder(Orders()[0], "SR601", "2", "1", "5100", "1");
  EXPECT_TRUE(FillsTo("SR601", "2", 1));

  // "委托参数" back to the vertical panel: it takes the depth frame back beside it.
  SetEntrySettings([](TfrmEntrustConfig& d) {
    fxtest::ClickPage(d.pgc1, "下单顺序");
    fxtest::ClickBox(d.rbVertical);
  });
  ASSERT_FALSE(p.Horizontal());
  EXPECT_EQ(panels.pnlLevelPrice->parentWidget(), panels.pnlCenter);
  EXPECT_EQ(form_->PanelExtent(panels.pnlLevelPrice), 175);
  EXPECT_EQ(form_->PanelExtent(panels.pnlEntrust), kEntrustPanelWidth);
}

}  // namespace
}  // namespace fxdesk
