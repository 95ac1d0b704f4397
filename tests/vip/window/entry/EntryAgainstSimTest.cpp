// The VIP order entry against fxsim: a contract typed into the entry is
// checked by the back end and its answer fills the entry (spelling, trading
// codes of its exchange, limits, price step); leaving the price asks for the
// maximum quantity; a typed limit order is confirmed, reaches fxsim as 622104
// with the trading code of the contract's exchange, and its answer writes
// the order hint. The window around the entry is viplink's recording fake.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/orders/uEntryWidgets.h"
#include "platform/ui/MessageBoxes.h"
#include "support/DemoScenario.h"
#include "support/NoBoxByDefault.h"
#include "support/QtTestApp.h"
#include "tests/vip/link/VipSimFixture.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/link/seam/FakeMainWindowServices.h"
#include "vip/window/entry/uOrderEntry.h"

namespace {

using namespace std::chrono_literals;
using platform::ui::MsgResult;

// The window's part the entry and its answers need: the entry panel is the
// real one; the margins come in one page and end the query.
class EntryWindow : public vip::testing::FakeMainWindowServices {
 public:
  vip::TOrderEntry* entry = nullptr;
  vip::IEntryPanel* EntryPanel() override { return entry; }
  void CheckContract(std::string_view code, vip::TCheckAsker asker) override {
    entry->CheckContract(code, asker);
  }
};

class VipEntryAgainstSim : public vipsim_test::VipSimFixture<EntryWindow> {
 protected:
  VipEntryAgainstSim() : VipSimFixture(fxtest::DemoScenario()) {}

  void SetUp() override {
    VipSimFixture::SetUp();
    if (HasFatalFailure()) return;
    platform::ui::setMessageBoxPresenter(&boxes_);
    fxtest::failOnUnscriptedBoxes(boxes_);
    LogIn();
    // What the log-in steps leave: the trading codes and the contract list.
    trade_.QueryTradeAccounts(main_.session);
    trade_.QueryContractMargins(Header());
    ASSERT_TRUE(
        mainThread_.pumpUntil([&] { return !main_.bailQueries.empty() && main_.bailQueries.back() == "e"; }));
    ASSERT_FALSE(main_.lists.FTradingCodeList.empty());

    vip::TEntryHooks hooks;
    hooks.SendCheckContract = [this](const vip::TEntrustRecord& r) { return trade_.CheckContract(r); };
    hooks.SendCheckEntrustPrice = [this](const vip::TEntrustRecord& r) { trade_.CheckEntrustPrice(r); };
    hooks.SendEntrust = [this](const vip::TEntrustRecord& r) { return fxdesk::SendOrder(&trade_, r, main_); };
    window_.resize(400, 500);
    auto* panel = new QWidget(&window_);
    panel->setGeometry(0, 0, 181, 400);
    entry_ = std::make_unique<vip::TOrderEntry>(main_, panel, std::move(hooks));
    main_.entry = entry_.get();
    fxdesk::TEntryOptions options;
    options.ConfirmEntrust = true;
    entry_->ApplyOptions(options, dir_);
    window_.show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }
  void TearDown() override {
    EXPECT_EQ(boxes_.unusedAnswers(), 0u) << "a box the test expected did not show";
    main_.entry = nullptr;
    entry_.reset();
    platform::ui::setMessageBoxPresenter(nullptr);
    VipSimFixture::TearDown();
  }

  platform::ui::ScriptedPresenter boxes_;
  QWidget window_;
  std::unique_ptr<vip::TOrderEntry> entry_;
};

TEST_F(VipEntryAgainstSim, ATypedLimitOrderIsCheckedConfirmedAndSentWithTheTradingCodeOfItsExchange) {
  const fxsim::Scenario demo = fxtest::DemoScenario();
  const fxsim::SimContract& contract = *demo.FindContract("IF2612");

  // The code typed in lower case; leaving it sends the contract check.
  entry_->cbbEntrustCode->setFocus();
  QTest::keyClicks(entry_->cbbEntrustCode, "if2612");
  entry_->edtEntrustPrice->setFocus();
  const auto check = sim_.WaitForRequestWhere(
      [](const fxsim::SimRequest& r) { return r.functionNo == vip::FN_CHECK_CONTRACT; }, 5s);
  ASSERT_TRUE(check);
  EXPECT_EQ(check->ValueOr("contract_code"), "IF2612") << "the code as the contract list spells it";
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return entry_->CodeTag() == 0; }));
  EXPECT_EQ(main_.state.FContractChecks.Open(), 0u);
  EXPECT_EQ(entry_->CodeHint(), "F4");
  std::vector<std::string> codes;
  for (int i = 0; i < entry_->cbbFuturesAccount->count(); ++i)
    codes.push_back(entry_->cbbFuturesAccount->itemText(i).toStdString());
  EXPECT_EQ(codes, (std::vector<std::string>{"TCF4009001|投机", "TBF4009001|套保"}));
  EXPECT_EQ(entry_->PriceFormat(), "%.1f") << "a step of 0.2";
  EXPECT_FALSE(entry_->lbledtUpLimit->Text().empty());
  EXPECT_FALSE(entry_->lbledtDownLimit->Text().empty());
  EXPECT_FALSE(entry_->chkHedge->isEnabled()) << "F4";

  // A limit price at the previous settlement; leaving it asks for the
  // maximum quantity.
  QTest::keyClicks(entry_->edtEntrustPrice, QString::number(contract.preSettlement, 'f', 1));
  entry_->edtEntrustAmount->setFocus();
  const auto priceCheck = sim_.WaitForRequestWhere(
      [](const fxsim::SimRequest& r) { return r.functionNo == vip::FN_CHECK_ENTRUST_PRICE; }, 5s);
  ASSERT_TRUE(priceCheck);
  EXPECT_EQ(priceCheck->ValueOr("futures_account"), "TCF4009001");
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return !entry_->lbledtEnableAmount->Text().empty(); }));
  EXPECT_GT(std::stoi(entry_->lbledtEnableAmount->Text()), 0);

  // Two lots, confirmed.
  QTest::keyClicks(entry_->edtEntrustAmount, "2");
  boxes_.expect("合约：IF2612", MsgResult::Yes);
  entry_->btnEntrust->click();
  EXPECT_EQ(boxes_.last().caption, "下单确认");
  const auto order = sim_.WaitForRequestWhere(
      [](const fxsim::SimRequest& r) { return r.functionNo == vip::FN_SEND_ENTRUST; }, 5s);
  ASSERT_TRUE(order);
  EXPECT_EQ(order->ValueOr("contract_code"), "IF2612");
  EXPECT_EQ(order->ValueOr("futu_exch_type"), "F4");
  EXPECT_EQ(order->ValueOr("futures_account"), "TCF4009001");
  EXPECT_EQ(order->ValueOr("entrust_bs"), "1");
  EXPECT_EQ(order->ValueOr("futures_direction"), "1");
  EXPECT_EQ(order->ValueOr("hedge_type"), "0");
  EXPECT_EQ(order->ValueOr("entrust_amount"), "2");
  EXPECT_EQ(order->ValueOr("futu_entrust_prop"), "0") << "a limit order";

  // The answer's hint names the order number the back end gave it.
  ASSERT_TRUE(mainThread_.pumpUntil([&] {
    for (const auto& h : main_.hints)
      if (h.second.find("委托指令已发出！委托号：") != std::string::npos) return true;
    return false;
  }));
  const std::string hint = main_.hints.back().second;
  EXPECT_NE(hint.find("|IF2612|买入(投机,TCF4009001)|开仓|"), std::string::npos) << hint;
  EXPECT_EQ(hint.substr(hint.size() - 3), "|2|") << hint;
  EXPECT_TRUE(entry_->edtEntrustPrice->text().isEmpty()) << "cleared for the next order";
  for (const auto& s : main_.statuses) EXPECT_TRUE(s.kind != vip::kStatusError || s.text.empty()) << s.text;
}

}  // namespace
