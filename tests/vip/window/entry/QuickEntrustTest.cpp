// One-click orders of the VIP window over the real order entry and a price
// row given by the test: what stops a command before anything is sent, what
// a confirmed command leaves for the "下单" button, and what switching the
// mode does to the entry and its keys.

#include <QAction>
#include <QCheckBox>
#include <QPushButton>

#include "EntryFixture.h"
#include "vip/window/entry/uQuickEntrust.h"
#include "vip/window/settings/uTradeSettings.h"

namespace vipentry_test {
namespace {

fxdesk::TQuickPriceRow Row(const char* code, const char* exch) {
  return {code, exch, "5600", "5602", "5601", "5700", "5500"};
}

class QuickEntrustTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    chk_ = new QCheckBox(&window_);
    QObject::connect(chk_, &QCheckBox::toggled, [this](bool on) { quick_ = on; });
    TQuickEntrust::TContext c;
    c.main = &main_;
    c.window = &window_;
    c.entry = entry_.get();
    c.chkQuickEntrust = chk_;
    c.selectedPriceRow = [this] { return row_; };
    c.tradePageIndex = [this] { return page_; };
    quick = std::make_unique<TQuickEntrust>(std::move(c));
    fxdesk::testing::writeBytes(
        dir_ / "QuickEntrustOption.xml",
        "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<QuickEntrusrCfg>\r\n"
        "<enum hotkeys=\"K\" keyword=\"75\" action=\"2\" priceunit=\"1\" amounttype=\"2\" "
        "amount=\"5\" needconfirm=\"1\"/>\r\n</QuickEntrusrCfg>\r\n");
    quick->LoadRules(dir_);
    settings.QuickEntrustSets = {{"SR601", 3, 2, 1, 4}};
    quick->ApplySettings(settings);
  }
  void TearDown() override {
    quick.reset();
    EntryTest::TearDown();
  }

  TTradeSettings settings = DefaultTradeSettings({});
  QCheckBox* chk_ = nullptr;
  std::unique_ptr<TQuickEntrust> quick;
  std::optional<fxdesk::TQuickPriceRow> row_ = Row("SR601", "F1");
  int page_ = 0;
};

TEST_F(QuickEntrustTest, ACommandStopsBeforeSendingWithItsText) {
  const struct {
    const char* name;
    std::function<void()> setUp;
    const char* status;  // nullptr: nothing is said
  } cases[] = {
      {"mode off", [this] { chk_->setChecked(false); }, nullptr},
      {"bill unconfirmed", [this] { main_.op.TabConfirmFlag = "1"; }, "帐单尚未确认！"},
      {"journal page", [this] { page_ = 6; }, nullptr},
      {"no price grid", [this] { row_.reset(); }, nullptr},
      {"empty row", [this] { row_ = Row(" ", ""); }, "当前没有合约行情数据！"},
      {"no quote yet", [this] { row_ = Row("SR601", "-"); }, "当前合约没有行情数据，一键下单操作终止！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    chk_->setChecked(true);
    main_.op.TabConfirmFlag = "0";
    page_ = 0;
    row_ = Row("SR601", "F1");
    c.setUp();
    main_.statuses.clear();
    quick->QuickEntrustFromPrice(0);
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(LastStatus(), c.status ? c.status : "");
  }
}

TEST_F(QuickEntrustTest, AFixedCommandSendsAtOnceOrStopsAtTheOrderButton) {
  chk_->setChecked(true);
  quick->QuickEntrustFromPrice(3);  // "卖价卖出": the ask less the over-sell price
  ASSERT_EQ(sent_.size(), 1u) << LastStatus();
  EXPECT_EQ(readFixed(sent_[0].entrust_bs), "2");
  EXPECT_EQ(readFixed(sent_[0].futures_direction), "1");
  EXPECT_EQ(readFixed(sent_[0].futu_entrust_price), "5598");
  EXPECT_EQ(readFixed(sent_[0].entrust_amount), "2");
  EXPECT_EQ(+sent_[0].entrust_kind, 4);  // a packed field, read by value
  EXPECT_EQ(readFixed(sent_[0].futures_account), "ZZ001");

  settings.QEntrustNeedConfirm = true;
  quick->ApplySettings(settings);
  quick->QuickEntrustFromPrice(0);  // "卖价买进": the ask plus the over-buy price
  EXPECT_EQ(sent_.size(), 1u);
  EXPECT_EQ(entry_->PriceText(), "5603");
  EXPECT_EQ(entry_->AmountText(), "3");
  EXPECT_TRUE(entry_->btnEntrust->hasFocus());
}

TEST_F(QuickEntrustTest, TheModeGreysTheEntryAndOwnsTheRuleKeys) {
  settings.QuickEntrustType = 1;
  quick->ApplySettings(settings);
  entry_->SetPriceMode(1);
  Contract("SR601", "F1");
  ASSERT_GT(entry_->cbbFuturesAccount->count(), 0);
  EXPECT_TRUE(quick->QuickRuleItems().empty());

  chk_->setChecked(true);
  EXPECT_EQ(entry_->PriceMode(), 0);
  EXPECT_EQ(entry_->cbbFuturesAccount->count(), 0);
  ASSERT_EQ(quick->QuickRuleItems().size(), 1u);
  EXPECT_EQ(quick->QuickRuleItems()[0]->shortcut(), QKeySequence(Qt::Key_K));
  EXPECT_NE(entry_->cbbEntrustCode->palette().color(QPalette::Base),
            QWidget().palette().color(QPalette::Base));
  // The rule needs confirming: it fills the entry (the ask plus one tick)
  // and waits at the button.
  quick->QuickRuleItemClick(quick->QuickRuleItems()[0]);
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(entry_->PriceText(), "5603");
  EXPECT_EQ(entry_->AmountText(), "5");
  EXPECT_TRUE(entry_->btnEntrust->hasFocus());
  EXPECT_GT(entry_->cbbFuturesAccount->count(), 0);

  chk_->setChecked(false);
  EXPECT_TRUE(quick->QuickRuleItems().empty());
  EXPECT_EQ(entry_->CodeTag(), 1);  // leaving the code checks it afresh
  EXPECT_EQ(entry_->cbbEntrustCode->palette().color(QPalette::Base),
            QWidget().palette().color(QPalette::Base));
}

// Two rules on one key, as an older or hand-edited file holds them: the key
// sends the one written later in the file.
TEST_F(QuickEntrustTest, TwoRulesOnOneKeySendTheOneWrittenLater) {
  fxdesk::testing::writeBytes(
      dir_ / "QuickEntrustOption.xml",
      "<QuickEntrusrCfg><enum hotkeys=\"G\" keyword=\"71\" action=\"1\" priceunit=\"0\" amounttype=\"2\" "
      "amount=\"1\" needconfirm=\"0\"/><enum hotkeys=\"G\" keyword=\"71\" action=\"4\" priceunit=\"0\" "
      "amounttype=\"2\" amount=\"2\" needconfirm=\"0\"/></QuickEntrusrCfg>");
  quick->LoadRules(dir_);
  settings.QuickEntrustType = 1;
  quick->ApplySettings(settings);
  chk_->setChecked(true);
  QTest::keyClick(&window_, Qt::Key_G);
  ASSERT_EQ(sent_.size(), 1u) << LastStatus();
  EXPECT_EQ(readFixed(sent_[0].entrust_bs), "2");  // action 4: sell at the ask
  EXPECT_EQ(readFixed(sent_[0].futu_entrust_price), "5602");
  EXPECT_EQ(readFixed(sent_[0].entrust_amount), "2");
}

}  // namespace
}  // namespace vipentry_test
