#pragma once
// Both editions' main windows for the tests that check them alike against
// fxsim (the demo market): fxdesk's logged in through its dialog as the
// trader types it, the VIP edition's with fxdesk's hand-over and its hidden
// log-in; and where each shows what the trader reads (the entry's boxes, the
// pages, the grids). A box nobody expected fails the test.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "OrderElsewhere.h"
#include "VipWindowFixture.h"
#include "dialogs/info/ufrmQueryBill.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmLogin.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "e2e/EntrySettingsHands.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/prices/uLevelPriceFrame.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/startup/uLoginSteps.h"
#include "mainwindow/tables/uFundBar.h"
#include "mainwindow/tables/uTradeTableRules.h"
#include "mainwindow/tables/uTradeTables.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/TextUtil.h"
#include "sim/QuoteGenerator.h"
#include "sim/answers/Orders.h"
#include "sim/vip/VipAnswers.h"
#include "support/TraderHands.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "vip/dialogs/quickentry/ufrmEntrustConfig.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/window/entry/uEntryPanel.h"
#include "vip/window/entry/uOrderEntry.h"
#include "vip/window/prices/uLevelPriceFrame.h"
#include "vip/window/prices/uPricePages.h"
#include "vip/window/settings/uMainShell.h"

namespace viptest::editions {

// A figure as the trader reads it ("  735,348.80"); none when it is no number.
inline std::optional<double> Figure(std::string text) {
  std::erase(text, ',');
  return fxdesk::ParseNumber(platform::trimView(text));
}

// fxdesk's main window, logged in through its dialog as the trader types it.
struct Desk {
  using Form = fxdesk::TfrmMain;
  static constexpr char kAccount[] = "80001234";
  static constexpr fxsim::Edition kSim = fxsim::Edition::Desk;
  static constexpr int kChannel = fxsim::kSimChannelDesk;
  static constexpr std::int32_t kOrdersQuery = fxdesk::FN_QUERY_ENTRUSTS;
  static constexpr std::int32_t kQueryHold = fxdesk::FN_QUERY_HOLD;
  static constexpr std::int32_t kQueryFund = fxdesk::FN_QUERY_FUND;
  static constexpr std::int32_t kCheckContract = fxdesk::FN_CHECK_CONTRACT;
  static void Prepare(Form&) {}
  // The account, password and picture code typed into the log-in dialog.
  static int LogInDialog(QDialog& d) {
    auto& login = dynamic_cast<fxdesk::TfrmLogin&>(d);
    login.show();
    fxtest::TypeInto(login.edtFundAccount, kAccount);
    QTest::keyClicks(login.PasswordEdit(), "123456");
    fxtest::TypeInto(login.edtPicPass, login.VerifyCode());
    QTest::mouseClick(login.btnLogin, Qt::LeftButton);
    fxtest::waitUntil([&] { return login.result() != 0; }, 8000);
    login.hide();
    return login.result();
  }
  // The windows of the steps that wait for the trader, closed as the trader
  // closes them.
  static void CloseStepWindows(Form& form) {
    fxdesk::TLoginSteps& s = form.Steps();
    if (s.SysMsgWindow() && s.SysMsgWindow()->isVisible())
      QTest::mouseClick(s.SysMsgWindow()->btnOK, Qt::LeftButton);
    if (s.BillWindow() && s.BillWindow()->isVisible())
      QTest::mouseClick(s.BillWindow()->btnCancel, Qt::LeftButton);
  }
  static QTabWidget* TradePages(Form& form) { return form.Tables().pgcTrade(); }
  static QTabWidget* PricePages(Form& form) { return form.PricePages().pgcPrice; }
  static platform::ui::StringGrid& PriceGrid(Form& form, int page) { return form.PricePages().Grid(page); }
  static platform::ui::StringGrid& Grid(Form& form, const char* name) { return *form.Tables().Grid(name); }
  static QComboBox* CodeBox(Form& form) { return form.Entry()->cbbEntrustCode; }
  static fxdesk::TInfoBox* EntryMoney(Form& form) { return form.Entry()->lbledtEnableMoney; }
  static fxdesk::TInfoBox* UpLimit(Form& form) { return form.Entry()->lbledtUpLimit; }
  static fxdesk::TFundBar* FundBar(Form& form) { return &form.Tables().FundBar(); }
  static QCheckBox* DepthBox(Form& form) { return form.PricePages().chkShowLevelPrice; }
  static platform::ui::StringGrid& DepthGrid(Form& form) {
    return *form.PricePages().FLevelPrice->AdvGrid_LevelPrice;
  }
  using EntryConfig = fxdesk::TfrmEntrustConfig;
  static bool HorizontalEntry(Form& form) { return form.Entry()->Horizontal(); }
};

// The VIP edition's, started with fxdesk's hand-over; its log-in runs
// unseen.
struct Vip {
  using Form = vip::TfrmMain;
  static constexpr const char* kAccount = kVipAccount;
  static constexpr fxsim::Edition kSim = fxsim::Edition::Vip;
  static constexpr int kChannel = fxsim::kSimChannelVip;
  static constexpr std::int32_t kOrdersQuery = vip::FN_QUERY_ENTRUSTS;
  static constexpr std::int32_t kQueryHold = vip::FN_QUERY_HOLD;
  static constexpr std::int32_t kQueryFund = vip::FN_QUERY_FUND;
  static constexpr std::int32_t kCheckContract = vip::FN_CHECK_CONTRACT;
  static void Prepare(Form& form) {
    auto handOver = HandOverFromFxdesk();
    ASSERT_TRUE(handOver);
    form.SetHandOver(std::move(*handOver));
  }
  // The hidden log-in runs to its end by itself.
  static int LogInDialog(QDialog& d) {
    d.show();
    fxtest::waitUntil([&] { return d.result() != 0; }, 15000);
    d.hide();
    return d.result();
  }
  static void CloseStepWindows(Form&) {}
  static QTabWidget* TradePages(Form& form) { return form.Tables().pgcTrade(); }
  static QTabWidget* PricePages(Form& form) { return form.Prices().pgcPrice; }
  static platform::ui::StringGrid& PriceGrid(Form& form, int page) { return form.Prices().Grid(page); }
  static platform::ui::StringGrid& Grid(Form& form, const char* name) { return *form.Tables().Grid(name); }
  static QComboBox* CodeBox(Form& form) { return form.OrderEntry().cbbEntrustCode; }
  static fxdesk::TInfoBox* EntryMoney(Form& form) { return form.OrderEntry().lbledtEnableMoney; }
  static fxdesk::TInfoBox* UpLimit(Form& form) { return form.OrderEntry().lbledtUpLimit; }
  // This edition shows no fund bar.
  static fxdesk::TFundBar* FundBar(Form&) { return nullptr; }
  static QCheckBox* DepthBox(Form& form) { return form.Entry().chkShowLevelPrice; }
  static platform::ui::StringGrid& DepthGrid(Form& form) {
    return *form.Prices().FLevelPrice->AdvGrid_LevelPrice;
  }
  using EntryConfig = vip::TfrmEntrustConfig;
  static bool HorizontalEntry(Form& form) { return form.Entry().Horizontal(); }
};

// A main window of either edition against fxsim, started as its program
// starts it and logged in.
template <class TEdition>
class EditionE2E : public WindowAgainstSim<typename TEdition::Form> {
 protected:
  using Form = typename TEdition::Form;

  // Only the log-in dialog's notice of the small offscreen screen may come
  // unasked.
  void CheckBoxes() override {
    for (const auto& box : this->boxes_.unscripted())
      if (box.text != kSmallScreenNotice) ADD_FAILURE() << "a box nobody expected: " << box.text;
  }
  // The program started as its entry starts it, the log-in under way.
  void Start() {
    this->form_ = std::make_unique<Form>(nullptr, this->dir_);
    TEdition::Prepare(*this->form_);
    ASSERT_TRUE(this->form_->InitMainForm());
    this->modals_.answerWith([](QDialog& d) { return TEdition::LogInDialog(d); });
    this->form_->FormShow();
  }
  // The steps run to their end.
  bool RunSteps() {
    return fxtest::waitUntil(
        [&] {
          TEdition::CloseStepWindows(*this->form_);
          return this->form_->Steps().Remaining() == 0 && this->form_->Steps().CurrentStep() == 0;
        },
        30000);
  }
  void LogIn() {
    Start();
    ASSERT_TRUE(this->form_->LoggedIn());
    ASSERT_TRUE(RunSteps()) << "stuck at step " << this->form_->Steps().CurrentStep();
  }
  // Logged in, the window active: keys and focus reach it as the trader's.
  void LogInActive() {
    LogIn();
    if (!::testing::Test::HasFatalFailure()) fxtest::ActivateWindow(*this->form_);
  }
  // 委托下单 > 退出系统 chosen from the menu bar; the window closes.
  void LeaveFromTheMenu() {
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("N1", "mniNExit"));
    ASSERT_TRUE(fxtest::waitUntil([&] { return !this->form_->isVisible(); }, 5000));
  }
  // An item of the menu bar's menu `menuName` chosen with the mouse: the
  // menu opened by a click on its title, then the item clicked.
  void ChooseFromMenu(const char* menuName, const char* itemName) {
    fxdesk::TMainMenu& menus = this->form_->Shell().MainMenu();
    QMenu* menu = menus.Menu(menuName);
    QAction* item = menus.Item(itemName);
    ASSERT_NE(menu, nullptr) << menuName;
    ASSERT_NE(item, nullptr) << itemName;
    QMenuBar* bar = menus.Bar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(fxtest::waitUntil([&] { return menu->isVisible(); }, 5000)) << menuName;
    ASSERT_TRUE(fxtest::ClickMenuItem(*menu, item)) << itemName;
  }
  Form& form() { return *this->form_; }
  // fxsim's quote of a contract now.
  fxdesk::TQuoteRecord SimQuote(const char* code) {
    std::lock_guard lock(this->sim_->StateMutex());
    return *this->sim_->Quotes().Quote(code);
  }
  // The depth frame's 卖① and 买① show the contract's quote as fxsim has it.
  bool DepthShowsQuote(const char* code) {
    const platform::ui::StringGrid& depth = TEdition::DepthGrid(form());
    const auto price = [&](int row) { return fxdesk::ParseNumber(platform::trimView(depth.cell(1, row))); };
    const fxdesk::TQuoteRecord q = SimQuote(code);
    return price(fxdesk::TFrameLevelPrice::kAskRow1) == q.SellPrice1 &&
           price(fxdesk::TFrameLevelPrice::kBidRow1) == q.BuyPrice1;
  }
  std::string DepthText() {
    const platform::ui::StringGrid& depth = TEdition::DepthGrid(form());
    return "卖① " + depth.cell(1, fxdesk::TFrameLevelPrice::kAskRow1) + " 买① " +
           depth.cell(1, fxdesk::TFrameLevelPrice::kBidRow1);
  }
  // fxsim's market steps, each pushed, until the contract's best prices
  // change; false when they never do.
  bool MoveMarket(const char* code) {
    const fxdesk::TQuoteRecord before = SimQuote(code);
    for (int i = 0; i < 100; ++i) {
      this->sim_->PushQuoteStep();
      const fxdesk::TQuoteRecord now = SimQuote(code);
      if (now.SellPrice1 != before.SellPrice1 || now.BuyPrice1 != before.BuyPrice1) return true;
    }
    return false;
  }
  // fxsim's market moves and the depth frame shows where it went. A move
  // pushed while the client was making its subscription again reached no
  // one: the market moves again, as a live one does, a few times at most.
  bool DepthFollowsTheMarket(const char* code) {
    for (int move = 0; move < 5; ++move) {
      if (!MoveMarket(code)) return false;
      if (fxtest::waitUntil([&] { return DepthShowsQuote(code); }, 4000)) return true;
    }
    return false;
  }
  // The account's positions as the back end starts its day with them.
  void HoldsAtStart(std::vector<fxsim::SimHolding> holdings) {
    this->sim_->GetScenario().FindAccount(TEdition::kAccount)->holdings = std::move(holdings);
  }
  // The newest session of the back end on the link other than `old`.
  std::uint64_t SessionBesides(fxsim::Link link, std::uint64_t old = 0) const {
    std::uint64_t found = 0;
    for (const auto& s : this->sim_->Sessions(link))
      if (s.id != old) found = std::max(found, s.id);
    return found;
  }
  // fxsim as it ran, restarted on the same ports with the demo market (a
  // back end brought back after it died): what it knew of the sessions is
  // gone. Another scenario, and a book laid into it before it serves (orders,
  // fills), bring it back with a book of its own.
  void RestartSim(const fxsim::FxSimOptions& options) { RestartSim(options, fxtest::DemoScenario()); }
  void RestartSim(const fxsim::FxSimOptions& options, fxsim::Scenario scenario,
                  const std::function<void(fxsim::FxSim&)>& book = {}) {
    this->sim_ = std::make_unique<fxsim::FxSim>(std::move(scenario), options);
    if (book) book(*this->sim_);
    ASSERT_EQ(this->sim_->Start(), 0) << this->sim_->LastError();
  }
  fxsim::FxSimOptions SimOnItsPorts() const {
    fxsim::FxSimOptions o = this->sim_->Options();
    o.tradePort = this->sim_->TradePort();
    o.pushPort = this->sim_->PushPort();
    return o;
  }
  // A buy that opens `hands` lots of SR701 for the account at `price` (0: at
  // the market), placed at another terminal; on fxdesk's channel the reports
  // go to the session named. Its number, or 0 when the back end refused it.
  std::int32_t OrderElsewhere(double price, int hands, std::uint64_t session = 0) {
    return PlaceBuyElsewhere(*this->sim_, TEdition::kAccount, TEdition::kChannel, price, hands, session);
  }
};

}  // namespace viptest::editions
