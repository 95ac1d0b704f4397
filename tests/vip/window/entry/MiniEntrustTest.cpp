// The VIP mini order window against the recording fake of the main window:
// its checks speak in its own hint line (never the main status line), its
// orders carry the exchange's trading code, its contract checks are its
// own, and an order answer asks a fresh check for the new figures.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "EntryFixture.h"
#include "vip/window/mini/ufrmMiniEntrust.h"

namespace vipentry_test {
namespace {

using platform::ui::MsgResult;

// Runs the mini window with hooks that record each request and report it as taken, so a refusal
// seen here comes from the window's own checks. No test scripts a message box, so one that appears
// fails the test.
class MiniEntrustTest : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::ui::setMessageBoxPresenter(&boxes_);
    fxtest::failOnUnscriptedBoxes(boxes_);
    FillAccount(main_);
    TEntryHooks hooks;
    hooks.SendCheckContract = [this](const TEntrustRecord& r) {
      contractChecks_.push_back(readFixed(r.contract_code));
      return true;
    };
    hooks.SendEntrust = [this](const TEntrustRecord& r) {
      sent_.push_back(r);
      return true;
    };
    mini_ =
        std::make_unique<TfrmMiniEntrust>(main_, std::move(hooks), fxdesk::TEntryOptions{}, dir_, nullptr);
    // Must be set before show(), because showing the window already calls it; the first test
    // expects exactly that one false.
    mini_->SetMainTopMost = [this](bool on) { topMost_.push_back(on); };
    mini_->show();
  }
  void TearDown() override {
    // The window goes first, while the presenter, the temporary directory and the members its
    // hooks write to still exist.
    mini_.reset();
    platform::ui::setMessageBoxPresenter(nullptr);
    TempDirTest::TearDown();
  }
  // Puts the entry in the state a contract check answer would leave, without sending a check. The
  // exchange must be given along with the code, since the trading-code combo is filled from it.
  // Index 0 is chosen for both side and open/close, so that earlier cases leave nothing behind.
  void Fill(const char* code, const char* exch, const char* price, const char* amount) {
    TOrderEntry& e = mini_->Entry();
    e.SetCodeText(code);
    e.SetCodeHint(exch);
    e.FillTradingCodeCombo(exch);
    e.cbbEntrustBS->setCurrentIndex(0);
    e.cbbEntrustKP->setCurrentIndex(0);
    e.edtEntrustPrice->setText(QString::fromUtf8(price));
    e.edtEntrustAmount->setText(QString::fromUtf8(amount));
  }
  std::string Hint() const { return mini_->lblHint->text().toStdString(); }

  platform::ui::ScriptedPresenter boxes_;
  Fake main_;
  std::unique_ptr<TfrmMiniEntrust> mini_;
  std::vector<std::string> contractChecks_;
  std::vector<TEntrustRecord> sent_;
  std::vector<bool> topMost_;
};

// Each refused case lacks just one value, so its hint shows which check stopped it. The complete
// order that follows must clear both the red hint and the price, which proves that a refusal does
// not block the next order.
TEST_F(MiniEntrustTest, ChecksSpeakInTheWindowAndTheOrderGoesWithItsTradingCode) {
  EXPECT_EQ(Hint(), "请输入委托参数");
  EXPECT_EQ(topMost_, std::vector<bool>{false}) << "showing makes the main window not top-most";
  struct Case {
    const char* code;
    const char* exch;
    const char* price;
    const char* amount;
    const char* hint;
  } cases[] = {
      {"", "", "5600", "1", "请输入合约代码！"},
      {"SR601", "F1", "", "1", "请输入委托价格！"},
      {"SR601", "F1", "5600", "", "请输入委托手数！"},
  };
  for (const Case& c : cases) {
    Fill(c.code, c.exch, c.price, c.amount);
    mini_->Entry().btnEntrust->click();
    EXPECT_EQ(Hint(), c.hint);
    EXPECT_EQ(mini_->lblHint->styleSheet(), "color: red;");
  }
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(main_.LastStatus(), "") << "nothing in the main window's status line";

  Fill("SR601", "F1", "5600", "2");
  mini_->Entry().btnEntrust->click();
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(readFixed(sent_[0].contract_code), "SR601");
  EXPECT_EQ(readFixed(sent_[0].futures_account), "ZZ001");
  EXPECT_EQ(readFixed(sent_[0].entrust_amount), "2");
  EXPECT_EQ(Hint(), "");
  EXPECT_TRUE(mini_->Entry().edtEntrustPrice->text().isEmpty());
}

// The main entry's keys place one order: Enter in 数量 moves to 下单 and
// sends nothing, Enter on 下单 sends once, and the next Enter, in the price
// box again, sends nothing more and leaves the keyboard there.
TEST_F(MiniEntrustTest, TheMainEntrysKeysPlaceOneOrder) {
  // Keys go to QApplication::focusWidget(), which is null while no window of the application has
  // the focus, so the window must be active before the first key.
  QApplication::setActiveWindow(mini_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(mini_.get()));
  TOrderEntry& e = mini_->Entry();
  const auto press = [](Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, modifiers);
  };
  const auto type = [](const char* text) { QTest::keyClicks(QApplication::focusWidget(), text); };
  // Price and amount start empty because keyClicks types into the text already there.
  Fill("SR601", "F1", "", "");
  e.edtEntrustPrice->setFocus();
  type("5400");
  press();
  ASSERT_EQ(QApplication::focusWidget(), e.edtEntrustAmount);
  type("1");
  // Shift+Enter in the amount box must neither send nor move on. Had it moved the focus to the
  // button, the plain Enter after it would have sent the order and the check for an empty sent_
  // would fail.
  press(Qt::ShiftModifier);
  press();
  ASSERT_EQ(QApplication::focusWidget(), e.btnEntrust);
  EXPECT_TRUE(sent_.empty()) << "sent before Enter on 下单";
  press();
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(readFixed(sent_[0].futu_entrust_price), "5400");
  EXPECT_EQ(QApplication::focusWidget(), e.edtEntrustPrice) << "the price box, for the next order";
  // Sending emptied the price, so this Enter meets an empty box and must stay there. A trader who
  // presses Enter once too often therefore cannot walk on to the button and repeat the order.
  press();
  EXPECT_EQ(sent_.size(), 1u) << "an Enter after the order";
  EXPECT_EQ(QApplication::focusWidget(), e.edtEntrustPrice) << "an Enter in the empty price box";
}

// The default names the second F4 code, yet index 0 is selected, as in the cases of
// TradingCodeItems where quick is false.
TEST_F(MiniEntrustTest, AnF4CodeTakesTheFirstTradingCodeWhateverTheDefault) {
  main_.op.DefaultFutuAccount = "CF_B|套保";
  mini_->Entry().FillTradingCodeCombo("F4");
  EXPECT_EQ(mini_->Entry().cbbFuturesAccount->currentIndex(), 0);
  EXPECT_EQ(mini_->Entry().cbbFuturesAccount->currentText(), "CF_A|投机");
}

// A result of 0 shows a fixed failure text, keeps the given reason in the tooltip and asks for
// nothing. A result of 1 shows the given text in black and sends a contract check for the code in
// the entry.
TEST_F(MiniEntrustTest, OrderAnswersShowInTheHintAndAskAFreshCheck) {
  mini_->Entry().SetCodeText("SR601");
  mini_->ShowEntrustResult(0, "资金不足");
  EXPECT_EQ(Hint(), "委托指令发送失败！");
  EXPECT_EQ(mini_->lblHint->toolTip().toStdString(), "资金不足");
  EXPECT_TRUE(contractChecks_.empty());

  mini_->ShowEntrustResult(1, "委托成功");
  EXPECT_EQ(Hint(), "委托成功");
  EXPECT_EQ(mini_->lblHint->styleSheet(), "color: black;");
  EXPECT_EQ(contractChecks_, std::vector<std::string>{"SR601"});
  // The open check must be registered under the mini window, because the asker decides whose entry
  // the answer belongs to.
  EXPECT_EQ(main_.state.FContractChecks.Answered("SR601", {}), TCheckAsker::MiniEntrust);

  mini_->chkTopShow->setChecked(true);
  EXPECT_EQ(topMost_.back(), true);
}

}  // namespace
}  // namespace vipentry_test
