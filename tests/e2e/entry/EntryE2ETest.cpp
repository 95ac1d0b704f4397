// Orders typed into the real main window against fxsim on loopback: the
// entry panel by keyboard, the mini order window and a price-grid double
// click each send an order that reaches fxsim with the typed fields, is
// answered with its order number and fills at fxsim's quotes.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <mutex>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/orders/ufrmMiniEntrust.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/pluginhost/uPluginHost.h"
#include "sim/QuoteGenerator.h"
#include "sim/answers/Orders.h"
#include "tradelink/answers/uProcessRecvDataText.h"

namespace fxdesk {
namespace {

class EntryE2E : public MainWindowE2E {
 protected:
  // The account's options before the log-in reads them: confirmation on,
  // Enter in the price box sends, the price typed last.
  void WriteOptions() {
    const auto ini = dir_ / kAccount / "ZiZizuv.ini";
    std::filesystem::create_directories(ini.parent_path());
    platform::IniFile file(ini);
    file.writeString("Param", "ConfirmEntrust", "1");
    file.writeString("Param", "EnablePriceEnter", "1");
    file.writeString("EntrustOrder", "Order", "合约|买卖|开平|数量|价格|");
    if (horizontal_) file.writeString("EntrustOrder", "Style", "0");
  }
  bool horizontal_ = false;

  void LogIn() {
    WriteOptions();
    StartAll();
    ScriptLogIn();
    form_->FormShow();
    ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();
    ASSERT_NE(form_->Entry(), nullptr);
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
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
  boxes_.answer(platform::ui::MsgResult::Yes);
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
  // Selling to close: the most that may be entered is the two hands held.
  p.cbbEntrustBS->setCurrentIndex(1);
  p.cbbEntrustKP->setCurrentIndex(1);
  EXPECT_TRUE(fxtest::waitUntil([&] { return p.lbledtEnableAmount->text() == QStringLiteral("2"); }, 5000))
      << p.lbledtEnableAmount->text().toStdString();
}

TEST_F(EntryE2E, DeclinedConfirmationSendsNothingAndKeepsTheBoxes) {
  LogIn();
  TEntryPanel& p = *form_->Entry();
  p.Box().SetCodeText("SR601");
  p.edtEntrustAmount->setText("1");
  p.edtEntrustPrice->setText("5600");
  boxes_.answer(platform::ui::MsgResult::No);
  EXPECT_FALSE(p.SubmitEntrust(kSubmitNormal));
  EXPECT_EQ(p.edtEntrustPrice->text(), QStringLiteral("5600"));
  EXPECT_TRUE(Orders().empty());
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
    e.cbbEntrustBS->setCurrentIndex(1);  // sell
    e.edtEntrustAmount->setText("3");
    e.edtEntrustPrice->setText("5300");
    boxes_.answer(platform::ui::MsgResult::Yes);
    QTest::mouseClick(e.btnEntrust, Qt::LeftButton);
    shownResult = fxtest::waitUntil(
        [&] { return mini.lblHint->text().startsWith(QStringLiteral("委托指令已发出！委托号：")); }, 5000);
    hint = mini.lblHint->text();
    mini.reject();
    return static_cast<int>(QDialog::Rejected);
  });
  form_->Entry()->ShowMiniEntrust();
  EXPECT_TRUE(shownResult) << hint.toStdString();
  ASSERT_EQ(Orders().size(), 1u);
  ExpectOrder(Orders()[0], "SR601", "2", "1", "5300", "3");
  EXPECT_TRUE(FillsTo("SR601", "2", 3));
  EXPECT_TRUE(form_->isVisible());  // the main window is back
}

TEST_F(EntryE2E, PriceGridDoubleClickFillsTheEntryAndTheOrderFills) {
  LogIn();
  TEntryPanel& p = *form_->Entry();
  const auto q = sim_->Quotes().Quote("SR601");
  ASSERT_TRUE(q);
  const std::string ask = answers::FloatText(q->SellPrice1);
  p.PriceGridDblClick(
      {"SR601", answers::FloatText(q->BuyPrice1), ask, answers::FloatText(q->CurrentPrice), "6160", "5040"},
      "SellPrice1");
  EXPECT_EQ(p.cbbEntrustCode->currentText(), QStringLiteral("SR601"));
  EXPECT_EQ(p.cbbEntrustBS->currentIndex(), 0);
  EXPECT_EQ(p.cbbEntrustKP->currentIndex(), 0);
  EXPECT_EQ(p.edtEntrustPrice->text().toStdString(), ask);
  EXPECT_TRUE(p.edtEntrustAmount->text().isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), p.edtEntrustPrice);
  p.edtEntrustAmount->setText("1");
  boxes_.answer(platform::ui::MsgResult::Yes);
  p.btnEntrustClick();
  ASSERT_TRUE(fxtest::waitUntil([&] { return Orders().size() == 1; }, 5000));
  ExpectOrder(Orders()[0], "SR601", "1", "1", ask.c_str(), "1");
  EXPECT_TRUE(FillsTo("SR601", "1", 1));
}

TEST_F(EntryE2E, HorizontalStripSendsAndTheDepthFrameMovesIntoThePriceArea) {
  horizontal_ = true;
  LogIn();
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
  QTest::keyClick(p.cbbEntrustKP, Qt::Key_Return);
  ASSERT_EQ(QApplication::focusWidget(), p.edtEntrustAmount);
  QTest::keyClicks(p.edtEntrustAmount, "1");
  QTest::keyClick(p.edtEntrustAmount, Qt::Key_Return);
  ASSERT_EQ(QApplication::focusWidget(), p.edtEntrustPrice);
  p.edtEntrustPrice->selectAll();
  QTest::keyClicks(p.edtEntrustPrice, "5100");
  boxes_.answer(platform::ui::MsgResult::Yes);
  QTest::keyClick(p.edtEntrustPrice, Qt::Key_Return);
  ASSERT_TRUE(fxtest::waitUntil([&] { return Orders().size() == 1; }, 5000));
  ExpectOrder(Orders()[0], "SR601", "2", "1", "5100", "1");
  EXPECT_TRUE(FillsTo("SR601", "2", 1));

  // The vertical panel takes the depth frame back beside it.
  p.SetEntryPanelLayout(false);
  EXPECT_EQ(panels.pnlLevelPrice->parentWidget(), panels.pnlCenter);
  EXPECT_EQ(form_->PanelExtent(panels.pnlLevelPrice), 175);
  EXPECT_EQ(form_->PanelExtent(panels.pnlEntrust), kEntrustPanelWidth);
}

}  // namespace
}  // namespace fxdesk
