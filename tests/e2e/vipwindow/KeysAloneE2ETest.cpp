// A trader who works both editions from the keyboard alone, against fxsim:
// an order typed into the entry, Enter after Enter through its boxes to 下单
// and Enter on 下单, reaches the back end and shows in the pending orders;
// the same keys in the mini order window place one order each time, and
// stray Enters there leave the keyboard in the price box; a contract typed
// into 合约 fills the depth frame with its quotes, whatever page the prices
// show; dates typed into the history window, part by part after a click into
// each, are the dates the history is asked for.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "EditionHands.h"
#include "dialogs/info/ufrmQueryHisdata.h"
#include "dialogs/login/uLoginForm.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/ufrmMiniEntrust.h"
#include "mainwindow/tables/uGridFill.h"
#include "support/TraderHands.h"
#include "vip/dialogs/login/ufrmLogin.h"
#include "vip/window/mini/ufrmMiniEntrust.h"

namespace viptest::editions {
namespace {

struct DeskKeys : Desk {
  static constexpr std::int32_t kSendEntrust = fxdesk::FN_SEND_ENTRUST;
  static constexpr std::int32_t kHistoryOrders = fxdesk::FN_QUERY_HISTORY_ENTRUSTS;
  static constexpr std::int32_t kVerifyClient = fxdesk::FN_VERIFY_CLIENT;
  static fxdesk::TEntryBoxControls& Entry(Form& form) { return *form.Entry(); }
  using Mini = fxdesk::TfrmMiniEntrust;
  static fxdesk::TEntryBoxControls& Entry(Mini& mini) { return mini.Entry(); }
  static fxdesk::TInfoBox* UpLimit(Mini& mini) { return mini.lbledtUpLimit; }
  using Desk::UpLimit;
  // The log-in dialog shows at the start; the trader types the account.
  static constexpr int kWrongBeforeTyping = 0;
  static void PrepareWrongPassword(Form&) {}
  static bool ShownToTrader(fxdesk::TLoginForm& login) { return login.isVisible(); }
};

struct VipKeys : Vip {
  static constexpr std::int32_t kSendEntrust = vip::FN_SEND_ENTRUST;
  static constexpr std::int32_t kHistoryOrders = vip::FN_QUERY_HISTORY_ENTRUSTS;
  static constexpr std::int32_t kVerifyClient = vip::FN_VERIFY_CLIENT;
  static fxdesk::TEntryBoxControls& Entry(Form& form) { return form.OrderEntry(); }
  using Mini = vip::TfrmMiniEntrust;
  static fxdesk::TEntryBoxControls& Entry(Mini& mini) { return mini.Entry(); }
  static fxdesk::TInfoBox* UpLimit(Mini& mini) { return mini.Entry().lbledtUpLimit; }
  using Vip::UpLimit;
  // fxdesk hands over a password that is not this account's: the hidden
  // log-in is refused, and the dialog shows with the account filled in.
  static constexpr int kWrongBeforeTyping = 1;
  static void PrepareWrongPassword(Form& form) {
    auto handOver = HandOverFromFxdesk(kVipAccount, "654321");
    ASSERT_TRUE(handOver);
    form.SetHandOver(std::move(*handOver));
  }
  static bool ShownToTrader(fxdesk::TLoginForm& login) {
    return dynamic_cast<vip::TfrmLogin&>(login).ShownToUser();
  }
};

template <class TEdition>
class KeysAloneE2E : public EditionE2E<TEdition> {
 protected:
  using Form = typename TEdition::Form;
  // Ctrl+A and the text typed over what the focused box holds.
  static void TypeOver(QWidget* box, const char* text) {
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::fromUtf8(text));
  }
  static QWidget* Focused() { return QApplication::focusWidget(); }
  static std::string Name(const QWidget* w) { return w ? w->objectName().toStdString() : "(none)"; }

  // A click into the code box, the contract typed; then Enter in each box,
  // the side, price and lots typed where the focus comes, until the focus
  // is on 下单 (true). In the main window's entry, or in the mini window's.
  bool TypeOrderByKeys(const char* code, const char* price, const char* lots) {
    return TypeOrderByKeys(TEdition::Entry(this->form()), TEdition::UpLimit(this->form()), code, price, lots);
  }
  static bool TypeOrderByKeys(fxdesk::TEntryBoxControls& e, fxdesk::TInfoBox* upLimit, const char* code,
                              const char* price, const char* lots) {
    QTest::mouseClick(e.cbbEntrustCode->lineEdit(), Qt::LeftButton);
    QWidget* codeBox = Focused();
    EXPECT_TRUE(codeBox == e.cbbEntrustCode || codeBox == e.cbbEntrustCode->lineEdit()) << Name(codeBox);
    if (codeBox == nullptr) return false;
    TypeOver(codeBox, code);
    QTest::keyClick(codeBox, Qt::Key_Return);
    // The contract's limits come with its check; its price is typed over
    // after that.
    EXPECT_TRUE(fxtest::waitUntil([&] { return !upLimit->text().isEmpty(); }, 8000));
    std::vector<std::string> path;
    for (int step = 0; step < 8 && Focused() != e.btnEntrust; ++step) {
      QWidget* at = Focused();
      path.push_back(Name(at));
      if (at == nullptr) break;
      if (at == e.cbbEntrustBS) QTest::keyClick(at, Qt::Key_1);  // 1 buys
      if (at == e.edtEntrustPrice) TypeOver(at, price);
      if (at == e.edtEntrustAmount) TypeOver(at, lots);
      QTest::keyClick(at, Qt::Key_Return);
    }
    EXPECT_EQ(Focused(), e.btnEntrust) << "Enter went through " << ::testing::PrintToString(path);
    return Focused() == e.btnEntrust;
  }
  std::vector<fxsim::SimRequest> Orders() const { return this->sim_->Requests(TEdition::kSendEntrust); }
  std::vector<double> OrderPrices() const {
    std::vector<double> prices;
    for (const fxsim::SimRequest& r : Orders())
      prices.push_back(std::stod(r.ValueOr("futu_entrust_price", "-1")));
    return prices;
  }
  // The rows of the orders list at a price.
  static int RowsAt(const platform::ui::StringGrid& orders, double price) {
    const int col = orders.columnByName("EntrustPrice");
    int rows = 0;
    for (int row = 1; row < orders.rowCount(); ++row)
      if (fxdesk::ParseNumber(platform::trimView(orders.cell(col, row))) == price) ++rows;
    return rows;
  }
  static bool Listed(const platform::ui::StringGrid& orders, const std::string& price) {
    return RowsAt(orders, std::stod(price)) > 0;
  }

  // 行情盘口 ticked by a click, the empty 自选行情 page shown by a click on
  // its tab, and SR701 typed into 合约 with Enter: the depth frame shows
  // fxsim's SR701 quote, and follows the quotes fxsim pushes after it;
  // MA701 typed next replaces it there.
  void TypedContractFillsTheDepthFrame() {
    constexpr char kCode[] = "SR701";
    Form& form = this->form();
    fxtest::SetBox(TEdition::DepthBox(form), true);
    fxtest::ClickPage(TEdition::PricePages(form), "自选行情");
    const platform::ui::StringGrid& selfSelect = TEdition::PriceGrid(form, 0);
    ASSERT_TRUE(selfSelect.rowCount() < 2 ||
                platform::trimView(selfSelect.cell(selfSelect.columnByName("Code"), 1)).empty())
        << "the page lists " << selfSelect.cell(selfSelect.columnByName("Code"), 1);

    fxdesk::TEntryBoxControls& e = TEdition::Entry(form);
    QTest::mouseClick(e.cbbEntrustCode->lineEdit(), Qt::LeftButton);
    QWidget* codeBox = Focused();
    ASSERT_TRUE(codeBox == e.cbbEntrustCode || codeBox == e.cbbEntrustCode->lineEdit()) << Name(codeBox);
    TypeOver(codeBox, kCode);
    QTest::keyClick(codeBox, Qt::Key_Return);
    EXPECT_TRUE(fxtest::waitUntil([&] { return this->DepthShowsQuote(kCode); }, 8000)) << this->DepthText();

    // fxsim's market moves; the frame follows its pushes.
    EXPECT_TRUE(this->DepthFollowsTheMarket(kCode)) << this->DepthText();

    // Another contract typed over it while SR701's row is selected: the
    // frame takes the new one.
    constexpr char kNext[] = "MA701";
    QTest::mouseClick(e.cbbEntrustCode->lineEdit(), Qt::LeftButton);
    codeBox = Focused();
    ASSERT_TRUE(codeBox == e.cbbEntrustCode || codeBox == e.cbbEntrustCode->lineEdit()) << Name(codeBox);
    TypeOver(codeBox, kNext);
    QTest::keyClick(codeBox, Qt::Key_Return);
    EXPECT_TRUE(fxtest::waitUntil([&] { return this->DepthShowsQuote(kNext); }, 8000)) << this->DepthText();
  }

  // A click on the text of a date box just after its character at.
  static void ClickIntoDate(QDateEdit& box, int at) {
    QLineEdit* text = box.findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    const QFontMetrics metrics(text->font());
    const int x = 4 + metrics.horizontalAdvance(text->text().left(at)) - 1;
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, text->height() / 2));
  }
  // The date typed as the trader types it: a click into each part of the
  // shown date (year, month, day) and its digits typed there.
  static void TypeDate(QDateEdit& box, const QDate& date) {
    const struct {
      int at;
      QString digits;
    } parts[] = {{2, date.toString(QStringLiteral("yyyy"))},
                 {6, date.toString(QStringLiteral("MM"))},
                 {9, date.toString(QStringLiteral("dd"))}};
    for (const auto& part : parts) {
      ClickIntoDate(box, part.at);
      QTest::keyClicks(&box, part.digits);
    }
  }
};

using Editions = ::testing::Types<DeskKeys, VipKeys>;
TYPED_TEST_SUITE(KeysAloneE2E, Editions);

// Enter on 下单, or the keypad's Enter there, places the order the trader
// typed: fxsim takes it as typed and the pending orders list it.
TYPED_TEST(KeysAloneE2E, AnOrderTypedAndPlacedByKeysAloneReachesTheBackEnd) {
  this->LogInActive();
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* price;
    const char* lots;
  } orders[] = {{Qt::Key_Return, Qt::NoModifier, "5550", "2"},
                {Qt::Key_Enter, Qt::KeypadModifier, "5530", "1"}};
  std::size_t placed = 0;
  for (const auto& o : orders) {
    SCOPED_TRACE(o.price);
    ASSERT_TRUE(this->TypeOrderByKeys("SR701", o.price, o.lots));
    QTest::keyClick(this->Focused(), o.key, o.modifiers);
    ASSERT_TRUE(fxtest::waitUntil([&] { return this->Orders().size() == placed + 1; }, 8000))
        << this->Orders().size() << " orders at fxsim";
    const fxsim::SimRequest r = this->Orders()[placed++];
    EXPECT_EQ(r.ValueOr("contract_code"), "SR701");
    EXPECT_EQ(r.ValueOr("entrust_bs"), "1");
    EXPECT_EQ(std::stod(r.ValueOr("futu_entrust_price", "-1")), std::stod(o.price));
    EXPECT_EQ(r.ValueOr("entrust_amount"), o.lots);
    const platform::ui::StringGrid& pending = TypeParam::Grid(this->form(), "AdvGridEntrust");
    EXPECT_TRUE(fxtest::waitUntil([&] { return this->Listed(pending, o.price); }, 8000));
  }
}

// The trader types a wrong password and 登录 refuses it; a click into the
// password box, Ctrl+A and the right password typed over the wrong one log
// in at the next 登录: fxsim hears the wrong password once and the right
// one once, nothing appended to either.
TYPED_TEST(KeysAloneE2E, APasswordTypedOverAWrongOneWithCtrlALogsInAtOnce) {
  constexpr char kWrong[] = "交易密码错误！";
  for (int i = 0; i < TypeParam::kWrongBeforeTyping + 1; ++i)
    this->boxes_.expect(kWrong, platform::ui::MsgResult::Ok);
  const auto refusals = [&] {
    int n = 0;
    for (const auto& box : this->boxes_.shown()) n += box.text == kWrong ? 1 : 0;
    return n;
  };
  this->form_ = std::make_unique<typename TypeParam::Form>(nullptr, this->dir_);
  TypeParam::PrepareWrongPassword(*this->form_);
  ASSERT_TRUE(this->form_->InitMainForm());
  this->modals_.answerWith([&](QDialog& d) {
    auto& login = dynamic_cast<fxdesk::TLoginForm&>(d);
    login.show();
    const auto ready = [&] { return TypeParam::ShownToTrader(login) && login.btnLogin->isEnabled(); };
    if (!fxtest::waitUntil(ready, 15000)) return d.result();
    EXPECT_EQ(refusals(), TypeParam::kWrongBeforeTyping);
    if (login.edtFundAccount->text().isEmpty()) fxtest::TypeInto(login.edtFundAccount, TypeParam::kAccount);
    fxdesk::TPasswordEdit* password = login.PasswordEdit();
    const auto typeCodeAndLogIn = [&] {
      if (login.edtPicPass->isVisible()) fxtest::TypeInto(login.edtPicPass, login.VerifyCode());
      QTest::mouseClick(login.btnLogin, Qt::LeftButton);
    };
    QTest::mouseClick(password, Qt::LeftButton);
    QTest::keyClicks(password, QStringLiteral("123465"));
    typeCodeAndLogIn();
    if (!fxtest::waitUntil([&] { return refusals() == TypeParam::kWrongBeforeTyping + 1 && ready(); }, 15000))
      return d.result();
    // The right password typed over the wrong one.
    QTest::mouseClick(password, Qt::LeftButton);
    QTest::keyClick(password, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(password, QStringLiteral("123456"));
    EXPECT_EQ(password->text().toStdString(), "******");
    typeCodeAndLogIn();
    fxtest::waitUntil([&] { return d.result() != 0; }, 15000);
    d.hide();
    return d.result();
  });
  this->form_->FormShow();
  ASSERT_TRUE(this->form_->LoggedIn());
  EXPECT_EQ(refusals(), TypeParam::kWrongBeforeTyping + 1);
  // The guesses fxsim heard: the hand-over's, the wrong one typed, the
  // right one.
  EXPECT_EQ(this->sim_->Requests(TypeParam::kVerifyClient).size(), TypeParam::kWrongBeforeTyping + 2u);
  ASSERT_TRUE(this->RunSteps()) << "stuck at step " << this->form_->Steps().CurrentStep();
}

// 委托下单 → 迷你委托, and there the keys that place one order in the main
// entry: Enter walks the boxes to 下单, Enter on 下单 sends, and the focus
// goes to the price box, so that a stray Enter after the order sends
// nothing. The next order, typed the same way, goes out once too: fxsim
// books the two orders and nothing between them, and once the window is
// closed the pending orders list each once.
TYPED_TEST(KeysAloneE2E, TheMiniWindowPlacesOneOrderForTheKeysOfOne) {
  this->LogInActive();
  ASSERT_TRUE(this->Orders().empty());
  const char* const prices[] = {"5400", "5410"};
  std::size_t placed = 0;
  this->modals_.answerWith([&](QDialog& d) {
    auto& mini = dynamic_cast<typename TypeParam::Mini&>(d);
    mini.show();
    fxtest::ActivateWindow(mini);
    fxdesk::TEntryBoxControls& e = TypeParam::Entry(mini);
    QString answer;
    for (const char* price : prices) {
      SCOPED_TRACE(price);
      if (!this->TypeOrderByKeys(e, TypeParam::UpLimit(mini), "SR701", price, "1")) break;
      EXPECT_EQ(this->Orders().size(), placed) << "an order before Enter on 下单";
      QTest::keyClick(this->Focused(), Qt::Key_Return);
      // The order's number in the window's hint line.
      const bool answered = fxtest::waitUntil(
          [&] {
            const QString hint = mini.lblHint->text();
            return hint != answer && hint.startsWith(QStringLiteral("委托指令已发出！委托号："));
          },
          8000);
      EXPECT_TRUE(answered) << mini.lblHint->text().toStdString();
      if (!answered) break;
      answer = mini.lblHint->text();
      ++placed;
      EXPECT_NE(this->Focused(), e.btnEntrust) << "the focus stays on 下单";
      // A stray Enter after the first order; the second one comes after
      // whatever it sent.
      if (placed == 1) QTest::keyClick(this->Focused(), Qt::Key_Return);
    }
    QTest::keyClick(this->Focused(), Qt::Key_Escape);
    EXPECT_TRUE(fxtest::waitUntil([&] { return !mini.isVisible(); }, 5000));
    return mini.result();
  });
  this->ChooseFromMenu("N1", "mniMiniEntrust");
  ASSERT_TRUE(this->modals_.wasShown("TfrmMiniEntrust"));
  ASSERT_EQ(placed, std::size(prices));
  EXPECT_EQ(this->OrderPrices(), (std::vector<double>{5400, 5410}));
  ASSERT_TRUE(fxtest::waitUntil([&] { return this->form().isVisible(); }, 5000));
  const platform::ui::StringGrid& pending = TypeParam::Grid(this->form(), "AdvGridEntrust");
  EXPECT_TRUE(fxtest::waitUntil(
      [&] { return this->RowsAt(pending, 5400) >= 1 && this->RowsAt(pending, 5410) >= 1; }, 8000));
  EXPECT_EQ(this->RowsAt(pending, 5400), 1);
  EXPECT_EQ(this->RowsAt(pending, 5410), 1);
}

// In the mini window orders follow one another by keys alone: after a
// send, and after stray Enters that send nothing, the keyboard is in the
// price box, so the next price typed blind lands there and the keys of one
// order (price Enter, lots Enter, Enter) place exactly that order. fxsim
// books each price typed once, and nothing for the stray Enters.
TYPED_TEST(KeysAloneE2E, StrayEntersInTheMiniWindowLeaveTheNextPriceInThePriceBox) {
  this->LogInActive();
  ASSERT_TRUE(this->Orders().empty());
  const char* const blind[] = {"5401", "5402"};
  constexpr int kStrayEnters = 4;
  this->modals_.answerWith([&](QDialog& d) {
    auto& mini = dynamic_cast<typename TypeParam::Mini&>(d);
    mini.show();
    fxtest::ActivateWindow(mini);
    fxdesk::TEntryBoxControls& e = TypeParam::Entry(mini);
    QString answer;
    // The order's number, a new one, in the window's hint line.
    const auto placed = [&] {
      const bool answered = fxtest::waitUntil(
          [&] {
            const QString hint = mini.lblHint->text();
            return hint != answer && hint.startsWith(QStringLiteral("委托指令已发出！委托号："));
          },
          8000);
      EXPECT_TRUE(answered) << mini.lblHint->text().toStdString();
      answer = mini.lblHint->text();
      return answered;
    };
    const auto strayEnters = [&] {
      for (int i = 0; i < kStrayEnters; ++i) {
        QTest::keyClick(this->Focused(), Qt::Key_Return);
        EXPECT_EQ(this->Focused(), e.edtEntrustPrice)
            << "after stray Enter " << i + 1 << ": " << this->Name(this->Focused());
      }
    };
    if (this->TypeOrderByKeys(e, TypeParam::UpLimit(mini), "SR701", "5400", "1")) {
      QTest::keyClick(this->Focused(), Qt::Key_Return);
      for (const char* price : blind) {
        SCOPED_TRACE(price);
        if (!placed()) break;
        EXPECT_EQ(this->Focused(), e.edtEntrustPrice) << "after the send: " << this->Name(this->Focused());
        strayEnters();
        // The next order typed blind where the keyboard is.
        QTest::keyClicks(this->Focused(), QString::fromLatin1(price));
        QTest::keyClick(this->Focused(), Qt::Key_Return);
        QTest::keyClicks(this->Focused(), QStringLiteral("1"));
        QTest::keyClick(this->Focused(), Qt::Key_Return);
        QTest::keyClick(this->Focused(), Qt::Key_Return);
      }
      placed();
    }
    QTest::keyClick(this->Focused(), Qt::Key_Escape);
    EXPECT_TRUE(fxtest::waitUntil([&] { return !mini.isVisible(); }, 5000));
    return mini.result();
  });
  this->ChooseFromMenu("N1", "mniMiniEntrust");
  ASSERT_TRUE(this->modals_.wasShown("TfrmMiniEntrust"));
  // One link carries the orders in the order sent: a stray order would
  // stand between them.
  EXPECT_TRUE(fxtest::waitUntil([&] { return this->Orders().size() >= 3; }, 8000));
  EXPECT_EQ(this->OrderPrices(), (std::vector<double>{5400, 5401, 5402}));
  for (const fxsim::SimRequest& r : this->Orders()) {
    EXPECT_EQ(r.ValueOr("contract_code"), "SR701");
    EXPECT_EQ(r.ValueOr("entrust_bs"), "1");
    EXPECT_EQ(r.ValueOr("entrust_amount"), "1");
  }
}

// The depth frame takes a contract typed into 合约 while the self-selected
// page shows and lists nothing: it shows the contract's quote and moves
// with the quotes that follow; the next contract typed takes the frame from
// the one selected.
TYPED_TEST(KeysAloneE2E, AContractTypedIntoTheEntryFillsTheDepthFrame) {
  this->LogInActive();
  ASSERT_NO_FATAL_FAILURE(this->TypedContractFillsTheDepthFrame());
}

// Dates typed into the history window's boxes, part by part after a click
// into each, leading zeros and all: the history is asked for those days.
TYPED_TEST(KeysAloneE2E, DatesTypedIntoTheHistoryWindowAreTheDaysAskedFor) {
  this->LogInActive();
  QDate first, last;
  std::optional<fxsim::SimRequest> asked;
  this->modals_.answerWith([&](QDialog& d) {
    auto& window = dynamic_cast<fxdesk::TfrmQueryHisdata&>(d);
    window.show();
    fxtest::ActivateWindow(window);
    // A week of the month before, so that the month and the day typed
    // differ from those shown.
    last = window.dtpQryEntrustEnd->date().addDays(-1).addMonths(-1);
    first = last.addDays(-6);
    this->TypeDate(*window.dtpQryEntrustStart, first);
    this->TypeDate(*window.dtpQryEntrustEnd, last);
    EXPECT_EQ(window.dtpQryEntrustStart->date(), first) << window.dtpQryEntrustStart->text().toStdString();
    EXPECT_EQ(window.dtpQryEntrustEnd->date(), last) << window.dtpQryEntrustEnd->text().toStdString();
    QTest::mouseClick(window.btnQryHisEntrust, Qt::LeftButton);
    asked = this->sim_->WaitForRequest(TypeParam::kHistoryOrders, 8s);
    window.hide();
    return static_cast<int>(QDialog::Rejected);
  });
  QAction* item = this->form().Shell().MainMenu().Item("mniNQueryHisData");
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isVisible() && item->isEnabled());
  item->trigger();
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(asked->ValueOr("begin_date"), first.toString(QStringLiteral("yyyyMMdd")).toStdString());
  EXPECT_EQ(asked->ValueOr("end_date"), last.toString(QStringLiteral("yyyyMMdd")).toStdString());
}

}  // namespace
}  // namespace viptest::editions
