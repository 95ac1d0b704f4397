#pragma once
// The VIP order entry in a window of its own against the recording fake of
// the main window: a logged-in account with contracts on the four exchanges
// and a trading code each, the order and check requests recorded, and every
// message box answered by script.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "support/NoBoxByDefault.h"
#include "support/TempDir.h"
#include "tests/vip/link/ScrambledPassword.h"
#include "vip/link/seam/FakeMainWindowServices.h"
#include "vip/window/entry/uOrderEntry.h"

namespace vipentry_test {

using namespace vip;
using platform::readFixed;
using Fake = vip::testing::FakeMainWindowServices;

inline void AddTradingCode(TSharedLists& lists, const char* exch, const char* code, const char* rights) {
  auto r = std::make_unique<TTradingCodeRecord>();
  *r = {};
  platform::writeFixed(r->futu_exch_type, exch);
  platform::writeFixed(r->seat_no, "S01");
  platform::writeFixed(r->futures_account, code);
  platform::writeFixed(r->futures_rights, rights);
  platform::writeFixed(r->futures_restricts, "R");
  lists.FTradingCodeList.push_back(std::move(r));
}

// The account of the tests: one contract and one trading code per exchange,
// two codes on "F4".
inline void FillAccount(Fake& main) {
  SetSessionFundAccount(main.session, "80001234");
  viptest::PutSessionPassword(main.session, "Pw#1");
  SetSessionOpStation(main.session, "10.0.0.9;AABBCC");
  main.op.BranchNo = "8";
  main.lists.FContractList = {"F1,SR601,白糖601,10,1.000,1,1000,8%", "F2,m2601,豆粕2601,10,1.000,1,1000,7%",
                              "F3,cu2601,沪铜2601,5,10.000,1,500,9%",
                              "F4,IF2601,沪深300,300,0.200,1,100,12%"};
  AddTradingCode(main.lists, "F1", "ZZ001", "");
  AddTradingCode(main.lists, "F2", "DL001", "");
  AddTradingCode(main.lists, "F3", "SH001", "");
  AddTradingCode(main.lists, "F4", "CF_A", "A");
  AddTradingCode(main.lists, "F4", "CF_B", "B");
  main.lists.FF4AccountList = {"CF_A=CF_A|投机", "CF_B=CF_B|套保"};
}

class EntryTest : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::ui::setMessageBoxPresenter(&boxes_);
    fxtest::failOnUnscriptedBoxes(boxes_);
    FillAccount(main_);
    window_.resize(400, 500);
    pnlEntrust_ = new QWidget(&window_);
    pnlEntrust_->setGeometry(0, 0, 181, 400);
    TEntryHooks hooks;
    hooks.SendCheckContract = [this](const TEntrustRecord& r) {
      contractChecks_.push_back(readFixed(r.contract_code));
      return linkUp_;
    };
    hooks.SendCheckEntrustPrice = [this](const TEntrustRecord& r) { priceChecks_.push_back(r); };
    hooks.SendEntrust = [this](const TEntrustRecord& r) {
      if (linkUp_) sent_.push_back(r);
      return linkUp_;
    };
    hooks.ShowWaitingAnswer = [this](std::int32_t fn) { waiting_.push_back(fn); };
    hooks.StartRefreshTimer = [this] { ++refreshStarts_; };
    hooks.QuickEntrustChecked = [this] { return quick_; };
    hooks.GotoPriceCode = [this](const std::string& code) { gotoCodes_.push_back(code); };
    entry_ = std::make_unique<TOrderEntry>(main_, pnlEntrust_, std::move(hooks));
    Options();
    window_.show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }
  void TearDown() override {
    EXPECT_EQ(boxes_.unusedAnswers(), 0u) << "a box the test expected did not show";
    entry_.reset();
    platform::ui::setMessageBoxPresenter(nullptr);
    TempDirTest::TearDown();
  }
  void Options(const std::function<void(fxdesk::TEntryOptions&)>& change = {}) {
    fxdesk::TEntryOptions o;
    if (change) change(o);
    entry_->ApplyOptions(o, dir_);
  }
  // The contract as a check answer leaves it: text, exchange and the
  // trading codes of the exchange.
  void Contract(const char* code, const char* exch) {
    entry_->SetCodeText(code);
    entry_->SetCodeHint(exch);
    entry_->FillTradingCodeCombo(exch);
  }
  void Fill(const char* code, const char* exch, const char* price, const char* amount) {
    Contract(code, exch);
    entry_->edtEntrustPrice->setText(QString::fromUtf8(price));
    entry_->edtEntrustAmount->setText(QString::fromUtf8(amount));
  }
  std::string LastStatus() const { return main_.LastStatus(); }

  platform::ui::ScriptedPresenter boxes_;
  Fake main_;
  QWidget window_;
  QWidget* pnlEntrust_ = nullptr;
  std::unique_ptr<TOrderEntry> entry_;
  // The trade link takes checks and orders; sent_ holds the orders that
  // went out.
  bool linkUp_ = true;
  bool quick_ = false;
  std::vector<std::string> contractChecks_;
  std::vector<TEntrustRecord> priceChecks_;
  std::vector<TEntrustRecord> sent_;
  std::vector<std::int32_t> waiting_;
  std::vector<std::string> gotoCodes_;
  int refreshStarts_ = 0;
};

}  // namespace vipentry_test
