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
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstdint>
#include <optional>
#include <string>

#include "VipWindowFixture.h"
#include "dialogs/info/ufrmQueryBill.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmLogin.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "e2e/EntrySettingsHands.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/startup/uLoginSteps.h"
#include "mainwindow/tables/uFundBar.h"
#include "mainwindow/tables/uTradeTableRules.h"
#include "mainwindow/tables/uTradeTables.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/TextUtil.h"
#include "support/TraderHands.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "vip/dialogs/quickentry/ufrmEntrustConfig.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/window/entry/uEntryPanel.h"
#include "vip/window/entry/uOrderEntry.h"
#include "vip/window/prices/uPricePages.h"

namespace viptest::editions {

// A figure as the trader reads it ("  735,348.80"); none when it is no number.
inline std::optional<double> Figure(std::string text) {
  std::erase(text, ',');
  return fxdesk::ParseNumber(platform::trimView(text));
}

struct Desk {
  using Form = fxdesk::TfrmMain;
  static constexpr char kAccount[] = "80001234";
  static constexpr fxsim::Edition kSim = fxsim::Edition::Desk;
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
  // The fund bar's 可用资金, beside the fund page's.
  static std::optional<std::string> FundBarMoney(Form& form) {
    return form.Tables().FundBar().FundBarEdit(2)->text().toStdString();
  }
  static QCheckBox* DepthBox(Form& form) { return form.PricePages().chkShowLevelPrice; }
  using EntryConfig = fxdesk::TfrmEntrustConfig;
  static bool HorizontalEntry(Form& form) { return form.Entry()->Horizontal(); }
};

struct Vip {
  using Form = vip::TfrmMain;
  static constexpr const char* kAccount = kVipAccount;
  static constexpr fxsim::Edition kSim = fxsim::Edition::Vip;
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
  static std::optional<std::string> FundBarMoney(Form&) { return std::nullopt; }
  static QCheckBox* DepthBox(Form& form) { return form.Entry().chkShowLevelPrice; }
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
  void Start() {
    this->form_ = std::make_unique<Form>(nullptr, this->dir_);
    TEdition::Prepare(*this->form_);
    ASSERT_TRUE(this->form_->InitMainForm());
    this->modals_.answerWith([](QDialog& d) { return TEdition::LogInDialog(d); });
    this->form_->FormShow();
  }
  bool RunSteps() {
    return fxtest::waitUntil(
        [&] {
          TEdition::CloseStepWindows(*this->form_);
          return this->form_->Steps().Remaining() == 0 && this->form_->Steps().CurrentStep() == 0;
        },
        30000);
  }
  // Logged in, the window active: keys and focus reach it as the trader's.
  void LogIn() {
    Start();
    ASSERT_TRUE(this->form_->LoggedIn());
    ASSERT_TRUE(RunSteps()) << "stuck at step " << this->form_->Steps().CurrentStep();
    fxtest::ActivateWindow(*this->form_);
  }
  Form& form() { return *this->form_; }
  // The account's positions as the back end starts its day with them.
  void HoldsAtStart(std::vector<fxsim::SimHolding> holdings) {
    this->sim_->GetScenario().FindAccount(TEdition::kAccount)->holdings = std::move(holdings);
  }
};

}  // namespace viptest::editions
