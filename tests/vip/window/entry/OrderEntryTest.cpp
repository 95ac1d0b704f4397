// The VIP order entry on screen: the checks in order with their texts and
// focus, the record an order goes out with, the confirmation, the checks of
// the contract and the price, the up-downs and the keys.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "EntryFixture.h"
#include "platform/core/IniFile.h"
#include "vip/link/records/uFunctionNumbers.h"

namespace vipentry_test {
namespace {

using platform::ui::MsgIcon;
using platform::ui::MsgResult;

TEST_F(EntryTest, ChecksRunInOrderWithTheirTextAndFocus) {
  struct Case {
    const char* what;
    const char* code;
    const char* exch;
    const char* price;
    const char* amount;
    std::function<void()> change;
    const char* message;  // "" passes
    QWidget* focus;
  } cases[] = {
      {"bill unconfirmed, opening", "SR601", "F1", "5600", "1", [this] { main_.op.TabConfirmFlag = "1"; },
       "帐单尚未确认！", entry_->cbbEntrustCode},
      {"bill unconfirmed, closing", "SR601", "F1", "5600", "1",
       [this] {
         main_.op.TabConfirmFlag = "1";
         entry_->cbbEntrustKP->setCurrentIndex(1);
       },
       "", nullptr},
      {"no code", "  ", "", "5600", "1", {}, "请输入合约代码！", entry_->cbbEntrustCode},
      {"no side", "SR601", "F1", "5600", "1", [this] { entry_->cbbEntrustBS->setCurrentIndex(-1); },
       "请选择买卖方向！", entry_->cbbEntrustBS},
      {"no open/close", "SR601", "F1", "5600", "1", [this] { entry_->cbbEntrustKP->setCurrentIndex(-1); },
       "请选择开平方向！", entry_->cbbEntrustKP},
      {"no price", "SR601", "F1", "", "1", {}, "请输入委托价格！", entry_->edtEntrustPrice},
      {"F3 price no number",
       "cu2601",
       "F3",
       "1.2.3",
       "1",
       {},
       "该市场暂不支持市价委托！",
       entry_->edtEntrustPrice},
      {"F3 market order", "cu2601", "F3", "0", "1", {}, "该市场暂不支持市价委托！", entry_->edtEntrustPrice},
      {"F1 price no number", "SR601", "F1", "1.2.3", "1", {}, "委托价格输入非法！", entry_->edtEntrustPrice},
      {"F1 market order", "SR601", "F1", "0", "1", {}, "", nullptr},
      {"no quantity", "SR601", "F1", "5600", "", {}, "请输入委托手数！", entry_->edtEntrustAmount},
      {"quantity 0", "SR601", "F1", "5600", "0", {}, "请正确输入委托手数！", entry_->edtEntrustAmount},
      {"quantity 1.5", "SR601", "F1", "5600", "1.5", {}, "请正确输入委托手数！", entry_->edtEntrustAmount},
      {"no trading code of the exchange", "SR601", "F1", "5600", "1",
       [this] { entry_->cbbFuturesAccount->clear(); }, "未找到该市场交易编码！", entry_->cbbEntrustCode},
      {"a code the list lacks",
       "zz9999",
       "",
       "5600",
       "1",
       {},
       "未找到该市场交易编码！",
       entry_->cbbEntrustCode},
  };
  for (const Case& c : cases) {
    main_.op.TabConfirmFlag = "0";
    entry_->cbbEntrustBS->setCurrentIndex(0);
    entry_->cbbEntrustKP->setCurrentIndex(0);
    Fill(c.code, c.exch, c.price, c.amount);
    if (c.change) c.change();
    entry_->btnEntrust->setFocus();
    TEntrustRecord r;
    EXPECT_EQ(entry_->ValidateEntrust(r), std::string(c.message).empty()) << c.what;
    EXPECT_EQ(LastStatus(), c.message) << c.what;
    if (c.focus) {
      EXPECT_EQ(QApplication::focusWidget(), c.focus) << c.what;
    }
  }
}

TEST_F(EntryTest, TheOrderGoesWithItsTradingCodeAndTheMarketFlag) {
  Options([](fxdesk::TEntryOptions& o) { o.ConfirmEntrust = true; });
  Fill("IF2601", "F4", "3500.2", "2");
  entry_->cbbFuturesAccount->setCurrentIndex(1);  // CF_B|套保
  entry_->chkHedge->setChecked(true);
  entry_->lbledtUpLimit->SetText("3850.6");
  entry_->lbledtDownLimit->SetText("3150.8");
  entry_->cbbEntrustBS->setCurrentIndex(1);
  const std::string question = "合约：IF2601\n卖出(投机,CF_B)\n开仓\n价格：3500.2\n数量：2";
  boxes_.expect(question, MsgResult::Yes);
  entry_->btnEntrustClick();
  ASSERT_EQ(sent_.size(), 1u);
  const TEntrustRecord& r = sent_[0];
  EXPECT_EQ(readFixed(r.fund_account), "80001234");
  EXPECT_EQ(viptest::HeldPassword(r.password), "Pw#1");
  EXPECT_EQ(readFixed(r.op_station), "10.0.0.9;AABBCC");
  EXPECT_EQ(readFixed(r.contract_code), "IF2601");
  EXPECT_EQ(readFixed(r.entrust_bs), "2");
  EXPECT_EQ(readFixed(r.futures_direction), "1");
  EXPECT_EQ(readFixed(r.hedge_type), "0") << "an F4 order goes as speculation";
  EXPECT_FALSE(entry_->chkHedge->isEnabled());
  EXPECT_FALSE(entry_->chkHedge->isChecked());
  EXPECT_EQ(readFixed(r.futu_exch_type), "F4");
  EXPECT_EQ(readFixed(r.futures_account), "CF_B");
  EXPECT_EQ(readFixed(r.futures_rights), "B");
  EXPECT_EQ(readFixed(r.seat_no), "S01");
  EXPECT_EQ(readFixed(r.branch_no), "8");
  EXPECT_EQ(readFixed(r.uplimited_price), "3850.6");
  EXPECT_EQ(readFixed(r.downlimited_price), "3150.8");
  EXPECT_EQ(+r.futu_entrust_prop, 0);
  EXPECT_EQ(boxes_.last().caption, "下单确认");
  EXPECT_EQ(boxes_.last().text, question);
  EXPECT_EQ(waiting_, std::vector<std::int32_t>{kWaitingOrderNo});
  ASSERT_FALSE(main_.logs.empty());
  EXPECT_EQ(main_.logs.back().kind, kLogEntrust);
  const std::string log = main_.logs.back().text;
  EXPECT_EQ(log.substr(log.find(" ->")),
            " ->委托单：合约：IF2601|卖出(投机,CF_B)|开仓|价格：3500.2|数量：2|普通委托");
  EXPECT_TRUE(entry_->edtEntrustPrice->text().isEmpty());
  EXPECT_TRUE(entry_->edtEntrustAmount->text().isEmpty());

  // A price of 0 outside "F3" is a market order.
  Fill("SR601", "F1", "0", "1");
  boxes_.expect("合约：SR601", MsgResult::Yes);
  entry_->btnEntrustClick();
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(+sent_[1].futu_entrust_prop, 1);
  EXPECT_EQ(readFixed(sent_[1].futures_account), "ZZ001");
  EXPECT_EQ(refreshStarts_, 1) << "the first order starts the refresh";
}

TEST_F(EntryTest, ADeclinedConfirmationKeepsWhatWasTyped) {
  Options([](fxdesk::TEntryOptions& o) { o.ConfirmEntrust = true; });
  Fill("SR601", "F1", "5600", "3");
  boxes_.expect("合约：SR601", MsgResult::No);
  EXPECT_TRUE(entry_->SubmitEntrust());
  EXPECT_TRUE(sent_.empty());
  EXPECT_TRUE(main_.logs.empty());
  EXPECT_EQ(entry_->edtEntrustPrice->text(), "5600");
  EXPECT_EQ(entry_->edtEntrustAmount->text(), "3");

  // One-click mode and a running reverse open ask nothing.
  quick_ = true;
  EXPECT_TRUE(entry_->SubmitEntrust());
  quick_ = false;
  Fill("SR601", "F1", "5600", "3");
  main_.state.FReverseOpenRunning = true;
  EXPECT_TRUE(entry_->SubmitEntrust());
  EXPECT_EQ(sent_.size(), 2u);
  EXPECT_EQ(+sent_[0].entrust_source, 4) << "a one-click order";
  EXPECT_EQ(boxes_.count(), 1u);

  // Kept when asked to.
  main_.state.FReverseOpenRunning = false;
  Options([](fxdesk::TEntryOptions& o) { o.DonotClearLastEntrustData = true; });
  Fill("SR601", "F1", "5601", "4");
  EXPECT_TRUE(entry_->SubmitEntrust());
  EXPECT_EQ(entry_->edtEntrustPrice->text(), "5601");
}

TEST_F(EntryTest, LeavingTheCodeChecksTheContractOnce) {
  entry_->cbbEntrustCode->setFocus();
  EXPECT_EQ(entry_->cbbFuturesAccount->focusPolicy(), Qt::NoFocus) << "out of the tab order meanwhile";
  QTest::keyClicks(entry_->cbbEntrustCode, "sr601");
  EXPECT_EQ(entry_->CodeTag(), 1);
  entry_->edtEntrustAmount->setFocus();
  EXPECT_EQ(entry_->CodeText(), "SR601") << "the list's spelling";
  EXPECT_EQ(contractChecks_, std::vector<std::string>{"SR601"});
  EXPECT_EQ(gotoCodes_, std::vector<std::string>{"SR601"});
  EXPECT_EQ(main_.state.FContractChecks.Open(), 1u);
  EXPECT_NE(entry_->cbbFuturesAccount->focusPolicy(), Qt::NoFocus);

  // The answer resets the mark: leaving again sends nothing.
  entry_->SetCodeTag(0);
  entry_->cbbEntrustCode->setFocus();
  entry_->edtEntrustAmount->setFocus();
  EXPECT_EQ(contractChecks_.size(), 1u);

  // A check that did not go out is not awaited.
  linkUp_ = false;
  entry_->CheckContract("m2601");
  EXPECT_EQ(main_.state.FContractChecks.Open(), 1u);
}

TEST_F(EntryTest, LeavingThePriceChecksItAndWritesItInTheContractsFormat) {
  Fill("IF2601", "F4", "3500.24", "1");
  entry_->SetPriceFormat("%.1f");
  entry_->cbbEntrustBS->setCurrentIndex(1);
  entry_->edtEntrustPrice->setFocus();
  entry_->edtEntrustAmount->setFocus();
  ASSERT_EQ(priceChecks_.size(), 1u);
  const TEntrustRecord& r = priceChecks_[0];
  EXPECT_EQ(readFixed(r.contract_code), "IF2601");
  EXPECT_EQ(readFixed(r.entrust_bs), "2");
  EXPECT_EQ(readFixed(r.futures_direction), "1");
  EXPECT_EQ(readFixed(r.futu_entrust_price), "3500.24");
  EXPECT_EQ(readFixed(r.futures_account), "CF_A");
  EXPECT_EQ(readFixed(r.seat_no), "S01");
  EXPECT_EQ(waiting_, std::vector<std::int32_t>{FN_CHECK_ENTRUST_PRICE});
  EXPECT_EQ(entry_->edtEntrustPrice->text(), "3500.2");

  // Without a trading code of the exchange nothing is sent.
  entry_->cbbFuturesAccount->clear();
  entry_->edtEntrustPrice->setFocus();
  entry_->edtEntrustAmount->setFocus();
  EXPECT_EQ(priceChecks_.size(), 1u);
  EXPECT_EQ(LastStatus(), "未找到该市场交易编码！");
}

TEST_F(EntryTest, UpDownsStepAsTheContractSays) {
  struct Case {
    const char* text;
    int tag;
    const char* format;
    bool up;
    const char* expected;
  } prices[] = {
      {"", 200, "%.1f", true, "2"},                                      // an empty price starts ten steps up
      {"", 200, "%.1f", false, "2"},      {"0.2", 200, "", false, "0"},  // below 0.001 becomes "0"
      {"0.2", 200, "%.1f", false, "0.0"}, {"3500", 200, "%.1f", true, "3500.2"},
      {"3500", 200, "", true, "3500.2"},  {"61000", 10000, "%.0f", false, "60990"},
      {"2.5", 5, "%.3f", true, "2.505"},
  };
  for (const Case& c : prices) {
    entry_->SetPriceStepTag(c.tag);
    entry_->SetPriceFormat(c.format);
    entry_->SetPriceText(c.text);
    entry_->Box().udEntrustPriceClick(c.up);
    EXPECT_EQ(entry_->PriceText(), c.expected) << c.text << (c.up ? " up" : " down");
  }
  EXPECT_EQ(QApplication::focusWidget(), entry_->edtEntrustPrice);

  struct AmountCase {
    const char* text;
    bool up;
    const char* expected;
  } amounts[] = {{"", true, "1"},   {"", false, "1"}, {"1", false, "1"},
                 {"2", false, "1"}, {"5", true, "6"}, {"-3", true, "-3"}};
  for (const AmountCase& c : amounts) {
    entry_->SetAmountText(c.text);
    entry_->Box().udEntrustAmountClick(c.up);
    EXPECT_EQ(entry_->AmountText(), c.expected) << c.text << (c.up ? " up" : " down");
  }

  boxes_.expect("委托价格输入非法！", MsgResult::Ok);
  entry_->SetPriceText("1.2.3");
  entry_->Box().udEntrustPriceClick(true);
  EXPECT_EQ(boxes_.last().text, "委托价格输入非法！");
  EXPECT_EQ(boxes_.last().caption, "错误信息");
  EXPECT_EQ(boxes_.last().icon, MsgIcon::Error);
  boxes_.expect("委托手数输入非法！", MsgResult::Ok);
  entry_->SetAmountText("x");
  entry_->Box().udEntrustAmountClick(true);
  EXPECT_EQ(boxes_.last().text, "委托手数输入非法！");
  EXPECT_EQ(boxes_.last().caption, "错误信息");
}

TEST_F(EntryTest, KeysMoveOrStepByTheSettings) {
  struct Case {
    bool upDownTab, leftRightTab;
    int key;
    const char* price;  // after the key in the price box
    bool focusLeftPrice;
  } cases[] = {
      {true, false, Qt::Key_Down, "100", true},    // Down moves on
      {true, false, Qt::Key_Right, "101", false},  // Right steps up
      {false, false, Qt::Key_Up, "101", false},    // Up steps up
      {false, false, Qt::Key_Down, "99", false},
      {false, true, Qt::Key_Right, "100", true},    // Right moves on
      {false, false, Qt::Key_Return, "100", true},  // Enter moves on
  };
  for (const Case& c : cases) {
    Options([&](fxdesk::TEntryOptions& o) {
      o.UpDownTab = c.upDownTab;
      o.LeftRightTab = c.leftRightTab;
    });
    entry_->SetPriceStepTag(1000);
    entry_->SetPriceFormat("");
    entry_->SetPriceText("100");
    entry_->edtEntrustPrice->setFocus();
    QTest::keyClick(entry_->edtEntrustPrice, static_cast<Qt::Key>(c.key));
    EXPECT_EQ(entry_->PriceText(), c.price) << c.key << c.upDownTab << c.leftRightTab;
    EXPECT_EQ(QApplication::focusWidget() != entry_->edtEntrustPrice, c.focusLeftPrice)
        << c.key << c.upDownTab << c.leftRightTab;
  }
}

TEST_F(EntryTest, TradingCodeBoxIsFilledOncePerExchange) {
  entry_->FillTradingCodeCombo("F1");
  EXPECT_EQ(entry_->cbbFuturesAccount->count(), 1);
  EXPECT_EQ(entry_->cbbFuturesAccount->currentText(), "ZZ001");
  entry_->cbbFuturesAccount->clear();
  entry_->FillTradingCodeCombo("F1");
  EXPECT_EQ(entry_->cbbFuturesAccount->count(), 0) << "the same exchange again: nothing happens";
  main_.op.DefaultFutuAccount = "CF_B|套保";
  quick_ = true;
  entry_->FillTradingCodeCombo("F4");
  EXPECT_EQ(entry_->cbbFuturesAccount->currentText(), "CF_B|套保");
}

TEST_F(EntryTest, ADoubleClickOnThePriceLabelTogglesTheFollowPriceAndRemembersIt) {
  const auto saved = [this] {
    return platform::IniFile(dir_ / "ZiZizuv.ini").readString("Param", "FlashEntrustPrice", "-");
  };
  Contract("SR601", "F1");
  main_.subscribedCodes = "m2601,";
  QTest::mouseDClick(entry_->lblEntrustPrice, Qt::LeftButton);
  EXPECT_EQ(entry_->PriceMode(), 1);
  EXPECT_EQ(entry_->lblEntrustPrice->text(), "跟随价");
  EXPECT_EQ(main_.subscriptions, std::vector<std::string>{"SR601"}) << "the entry code, not yet subscribed";
  EXPECT_EQ(saved(), "1");
  QTest::mouseDClick(entry_->lblEntrustPrice, Qt::LeftButton);
  EXPECT_EQ(entry_->PriceMode(), 0);
  EXPECT_EQ(entry_->lblEntrustPrice->text(), "固定价");
  EXPECT_EQ(saved(), "0");

  // A code already subscribed is not asked for again; one-click mode
  // ignores the label.
  main_.subscribedCodes = "m2601,SR601,";
  QTest::mouseDClick(entry_->lblEntrustPrice, Qt::LeftButton);
  EXPECT_EQ(main_.subscriptions.size(), 1u);
  QTest::mouseDClick(entry_->lblEntrustPrice, Qt::LeftButton);
  quick_ = true;
  QTest::mouseDClick(entry_->lblEntrustPrice, Qt::LeftButton);
  EXPECT_EQ(entry_->PriceMode(), 0);
  EXPECT_EQ(saved(), "0");
}

}  // namespace
}  // namespace vipentry_test
