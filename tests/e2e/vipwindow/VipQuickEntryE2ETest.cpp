// One-click orders, pre-orders, the mini order window and the order-entry
// settings of the VIP window against fxsim, as the trader reaches them: the
// one-click box and a hot key on a quoted row, the "预埋" button and the
// pre-order page, the menu item "迷你委托" and the menu item "委托参数",
// whose settings are in force at once and after the program starts again.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "VipQuickE2E.h"
#include "dialogs/quickentry/uKeyCaptureEdit.h"
#include "mainwindow/settings/uMainMenu.h"
#include "platform/core/IniFile.h"
#include "support/ModalWatch.h"
#include "vip/dialogs/quickentry/ufrmEntrustConfig.h"
#include "vip/window/entry/uQuickEntrust.h"
#include "vip/window/mini/ufrmMiniEntrust.h"
#include "vip/window/settings/uMainShell.h"
#include "vip/window/tables/uTradeTables.h"

namespace viptest {
namespace {

constexpr char kCode[] = "SR701";  // tick 1, on the Zhengzhou page

// A one-click type set in "委托参数" with what it needs: the key of "卖价买进" and a
// contract's defaults row in mode two, a rule in mode one.
struct HotKeyCase {
  const char* name;
  const char* type;  // the leading digit of the one-click type list
  Qt::Key key;
  TModeTwoRow row;    // mode two
  TModeOneRule rule;  // mode one
  const char* bs;
  int hands;
  // The price from the row's bid, ask and limits.
  double (*price)(double bid, double ask, double up, double down);
  Qt::KeyboardModifiers mods = {};  // with the key: the numeric pad's
  const char* shown = "";           // the key as the settings dialog shows it
};

const HotKeyCase kHotKeyCases[] = {
    // Type 2: "卖价买进" on F buys the contract's 3 lots at the ask plus 2.
    {"FixedEntry",
     "2",
     Qt::Key_F,
     {kCode, "3", "2", "2", "0"},
     {},
     "1",
     3,
     [](double, double ask, double up, double) { return std::min(ask + 2, up); },
     {},
     "F"},
    // Type 1: the rule on G sells 4 lots 2 ticks below the bid.
    {"Rule",
     "1",
     Qt::Key_G,
     {},
     {"3", "2", "4", Qt::Key_G},
     "2",
     4,
     [](double bid, double, double, double down) { return std::max(bid - 2, down); }},
    // Type 2 with "卖价买进" on the numeric pad's 1, apart from the digit key.
    {"NumericPad",
     "2",
     Qt::Key_1,
     {kCode, "3", "2", "2", "0"},
     {},
     "1",
     3,
     [](double, double ask, double up, double) { return std::min(ask + 2, up); },
     Qt::KeypadModifier,
     "Numpad 1"},
};

void PrintTo(const HotKeyCase& c, std::ostream* os) { *os << c.name; }

class VipHotKeyE2E : public VipQuickE2E, public ::testing::WithParamInterface<HotKeyCase> {};

TEST_P(VipHotKeyE2E, AHotKeyOnAQuotedRowSendsTheOneClickOrder) {
  const HotKeyCase& c = GetParam();
  LogInActive();
  SetEntrySettings([&](vip::TfrmEntrustConfig& d) {
    ClickPage(d.pgc1, "一键下单");
    Choose(d.cbbQuickType, c.type);
    if (c.row.code) {
      QTest::keyClick(d.edtQuickSBuy, c.key, c.mods);
      EXPECT_EQ(d.edtQuickSBuy->text().toStdString(), c.shown);
      AddModeTwoRow(d, c.row);
    } else {
      AddModeOneRule(d, c.rule);
    }
  });

  // Off, the key does nothing.
  TQuotedRow row = ClickQuotedRow(kCode);
  QTest::keyClick(ZzGrid().view(), c.key, c.mods);
  ClickOneClickBox();
  ASSERT_TRUE(form_->Entry().chkQuickEntrust->isChecked());
  row = ClickQuotedRow(kCode);
  // A letter that is no hot key leaves the selected contract alone: the
  // order below is still the clicked row's.
  QTest::keyClick(ZzGrid().view(), Qt::Key_S);
  QTest::keyClick(ZzGrid().view(), c.key, c.mods);
  const auto orders = Orders(1);
  ASSERT_EQ(orders.size(), 1u) << form_->StatusText().toStdString();
  const fxsim::SimRequest& o = orders[0];
  EXPECT_EQ(o.ValueOr("contract_code"), kCode);
  EXPECT_EQ(o.ValueOr("entrust_bs"), c.bs);
  EXPECT_EQ(o.ValueOr("futures_direction"), "1");
  EXPECT_EQ(o.ValueOr("entrust_amount"), std::to_string(c.hands));
  EXPECT_DOUBLE_EQ(Number(o.ValueOr("futu_entrust_price")), c.price(row.bid, row.ask, row.up, row.down));
  EXPECT_EQ(o.ValueOr("entrust_kind"), "4");
  EXPECT_FALSE(o.ValueOr("futures_account").empty());
  // The order answer reaches the window; the key pressed while one-click
  // mode was off sent nothing ahead of it on the link.
  EXPECT_TRUE(fxtest::waitUntil([&] { return !form_->EntrustHintText().isEmpty(); }));
  EXPECT_EQ(sim_->Requests(vip::FN_SEND_ENTRUST).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Types, VipHotKeyE2E, ::testing::ValuesIn(kHotKeyCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The trader sets buy and open, sells once with one click ("买价卖出" of the
// price page's menu), leaves one-click mode and types a price and a
// quantity: that order goes out as the buy and open the trader had set,
// not on the one-click order's side.
TEST_F(VipQuickE2E, AnOrderTypedAfterOneClickModeGoesOutTheWayTheTraderHadSetIt) {
  LogInActive();
  vip::TOrderEntry& entry = form_->OrderEntry();
  TypeCode(entry, kCode);
  Choose(entry.cbbEntrustBS, "1");
  Choose(entry.cbbEntrustKP, "1");
  ClickOneClickBox();
  ASSERT_TRUE(form_->Entry().chkQuickEntrust->isChecked());
  const TQuotedRow row = ClickQuotedRow(kCode);
  vip::TQuickEntrust& quick = form_->Quick();
  ASSERT_TRUE(fxtest::ChooseCellMenuItem(ZzGrid(), row.row, ZzGrid().columnByTag(vip::ptCode), *quick.pmMain,
                                         quick.mniNQuickBSell));
  auto orders = Orders(1);
  ASSERT_EQ(orders.size(), 1u) << form_->StatusText().toStdString();
  EXPECT_EQ(orders[0].ValueOr("entrust_bs"), "2");

  ClickOneClickBox();
  ASSERT_FALSE(form_->Entry().chkQuickEntrust->isChecked());
  Type(entry.edtEntrustPrice, std::to_string(static_cast<int>(row.bid)).c_str());
  Type(entry.edtEntrustAmount, "1");
  QTest::mouseClick(entry.btnEntrust, Qt::LeftButton);
  orders = Orders(2);
  ASSERT_EQ(orders.size(), 2u) << form_->StatusText().toStdString();
  EXPECT_EQ(orders[1].ValueOr("contract_code"), kCode);
  EXPECT_EQ(orders[1].ValueOr("entrust_bs"), "1");
  EXPECT_EQ(orders[1].ValueOr("futures_direction"), "1");
  EXPECT_EQ(orders[1].ValueOr("entrust_amount"), "1");
}

TEST_F(VipQuickE2E, APreOrderIsStoredAndSentFromItsPage) {
  LogInActive();
  vip::TOrderEntry& entry = form_->OrderEntry();
  TypeOrder(entry, kCode, "5600", "2");
  QTest::mouseClick(form_->Entry().btnPreEntrust, Qt::LeftButton);

  // Stored, not sent: the pre-order page lists it with its trading code.
  vip::TTradeTables& tables = form_->Tables();
  EXPECT_EQ(tables.ActiveTradePage(), vip::tpPreEntrust);
  StringGrid& grid = *tables.Grid("AdvGridPreEntrust");
  ASSERT_TRUE(fxtest::waitUntil([&] { return grid.rowCount() > 1; }));
  EXPECT_EQ(platform::trimBlanks(grid.cell(grid.columnByName("ContractCode"), 1)), kCode);
  const std::string tradingCode = platform::trimBlanks(grid.cell(grid.columnByName("FutuAccount"), 1));
  EXPECT_FALSE(tradingCode.empty());
  EXPECT_TRUE(sim_->Requests(vip::FN_SEND_ENTRUST).empty());
  EXPECT_TRUE(std::filesystem::exists(AccountDir() / "PreEntrust.xml"));

  // One-click mode does not make it a one-click order: sending turns it off.
  ClickOneClickBox();
  QWidget* page = tables.Page("tsPreEntrust");
  auto* all = page->findChild<QCheckBox*>(QStringLiteral("chkSelectAll"));
  auto* send = page->findChild<QPushButton*>(QStringLiteral("btnSendPreEntrust"));
  ASSERT_TRUE(all && send);
  QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(6, all->height() / 2));
  QTest::mouseClick(send, Qt::LeftButton);
  const auto orders = Orders(1);
  ASSERT_EQ(orders.size(), 1u) << form_->StatusText().toStdString();
  const fxsim::SimRequest& o = orders[0];
  EXPECT_EQ(o.ValueOr("contract_code"), kCode);
  EXPECT_EQ(o.ValueOr("entrust_bs"), "1");
  EXPECT_EQ(o.ValueOr("futures_direction"), "1");
  EXPECT_DOUBLE_EQ(Number(o.ValueOr("futu_entrust_price")), 5600);
  EXPECT_EQ(o.ValueOr("entrust_amount"), "2");
  EXPECT_EQ(o.ValueOr("futures_account"), tradingCode);
  EXPECT_NE(o.ValueOr("entrust_kind"), "4");
  EXPECT_FALSE(form_->Entry().chkQuickEntrust->isChecked());
  // Sent, it leaves the page.
  EXPECT_TRUE(fxtest::waitUntil([&] {
    return grid.rowCount() <= 2 &&
           platform::trimBlanks(grid.cell(grid.columnByName("ContractCode"), 1)).empty();
  }));
}

TEST_F(VipQuickE2E, TheMiniWindowFollowsThePriceAndSendsItsOrderInPlaceOfTheMainWindow) {
  LogInActive();
  ClickQuotedRow(kCode);  // the quotes of the contract flow
  // The main entry follows the price; the mini window starts at "固定价"
  // whatever the main one does, and its toggles are not saved.
  QLabel* mainPriceLabel = form_->Entry().lblEntrustPrice;
  QTest::mouseDClick(mainPriceLabel, Qt::LeftButton);
  ASSERT_EQ(mainPriceLabel->text(), QStringLiteral("跟随价"));
  bool mainHidden = false;
  std::string sentPrice, hint;
  QString miniModeAtStart;
  QPoint closedAt;
  bool shownResult = false;
  modals_.answerWith([&](QDialog& d) {
    auto* mini = dynamic_cast<vip::TfrmMiniEntrust*>(&d);
    if (!mini) return int(QDialog::Rejected);
    d.show();
    Activate(d);
    mainHidden = !form_->isVisible();
    vip::TOrderEntry& entry = mini->Entry();
    miniModeAtStart = entry.lblEntrustPrice->text();
    TypeCode(entry, kCode);
    Choose(entry.cbbEntrustBS, "2");
    Choose(entry.cbbEntrustKP, "1");
    // Follow price: the quotes of the contract fill the price.
    QTest::mouseDClick(entry.lblEntrustPrice, Qt::LeftButton);
    EXPECT_TRUE(fxtest::waitUntil([&] {
      sim_->PushQuoteStep();
      return Number(entry.PriceText()) > 0;
    }));
    Type(entry.edtEntrustAmount, "1");
    // Follow price goes off so that the price stays as sent.
    QTest::mouseDClick(entry.lblEntrustPrice, Qt::LeftButton);
    sentPrice = entry.PriceText();
    QTest::mouseClick(entry.btnEntrust, Qt::LeftButton);
    Orders(1);
    shownResult = fxtest::waitUntil(
        [&] { return mini->lblHint->text().startsWith(QStringLiteral("委托指令已发出！委托号：")); }, 5000);
    hint = mini->lblHint->text().toStdString();
    // The whole line shows, the order's number included.
    const QLabel& line = *mini->lblHint;
    const QRect needed = line.fontMetrics().boundingRect(QRect(0, 0, line.width(), 1000),
                                                         Qt::TextWordWrap | Qt::AlignLeft, line.text());
    EXPECT_TRUE(line.isVisible());
    EXPECT_LE(needed.width(), line.width()) << hint;
    EXPECT_LE(needed.height(), line.height()) << hint;
    EXPECT_LE(line.geometry().bottom(), mini->height());
    d.move(120, 80);
    closedAt = d.pos();
    d.hide();
    return int(QDialog::Rejected);
  });
  ChooseMenuItem("mniMiniEntrust");
  EXPECT_TRUE(mainHidden);
  EXPECT_TRUE(form_->isVisible());
  const auto orders = sim_->Requests(vip::FN_SEND_ENTRUST);
  ASSERT_EQ(orders.size(), 1u) << hint;
  EXPECT_EQ(orders[0].ValueOr("contract_code"), kCode);
  EXPECT_EQ(orders[0].ValueOr("entrust_bs"), "2");
  EXPECT_EQ(orders[0].ValueOr("entrust_amount"), "1");
  EXPECT_DOUBLE_EQ(Number(orders[0].ValueOr("futu_entrust_price")), Number(sentPrice));
  EXPECT_TRUE(shownResult) << hint;
  EXPECT_EQ(miniModeAtStart, QStringLiteral("固定价"));
  EXPECT_EQ(mainPriceLabel->text(), QStringLiteral("跟随价"));
  // Its place is kept: MiniX the top, MiniY the left.
  const platform::IniFile ini(AccountDir() / "ZiZizuv.ini");
  EXPECT_EQ(ini.readInteger("Param", "FlashEntrustPrice", -1), 1);
  EXPECT_EQ(ini.readInteger("Position", "MiniX", -1), closedAt.y());
  EXPECT_EQ(ini.readInteger("Position", "MiniY", -1), closedAt.x());
}

TEST_F(VipQuickE2E, EntrySettingsChangedInTheDialogAreInForceAtOnceAndAfterARestart) {
  LogInActive();
  ASSERT_FALSE(form_->Entry().Horizontal());
  SetEntrySettings([&](vip::TfrmEntrustConfig& d) {
    ClickPage(d.pgc1, "下单顺序");
    ClickBox(d.rbHorizontal);
    ClickPage(d.pgc1, "一键下单");
    QTest::keyClick(d.edtQuickSBuy, Qt::Key_H);
    // The hedging code serves one-click orders on the financial futures.
    Choose(d.cbbDefaultFutuAccount, "TB");
  });

  // At once: the entry lies in its strip, and H buys at the ask, with the
  // chosen trading code on the financial futures.
  struct Order {
    const char* code;
    int page;
    const char* tradingCode;  // nullptr: the exchange's only one
  };
  auto oneClickOrdersOnH = [&](const std::vector<Order>& list) {
    if (!form_->Entry().chkQuickEntrust->isChecked()) ClickOneClickBox();
    for (const Order& o : list) {
      SCOPED_TRACE(o.code);
      const std::size_t before = sim_->Requests(vip::FN_SEND_ENTRUST).size();
      const TQuotedRow row = ClickQuotedRow(o.code, o.page);
      QTest::keyClick(form_->Prices().Grid(o.page).view(), Qt::Key_H);
      const auto sent = Orders(before + 1);
      ASSERT_EQ(sent.size(), before + 1) << form_->StatusText().toStdString();
      EXPECT_EQ(sent.back().ValueOr("contract_code"), o.code);
      EXPECT_EQ(sent.back().ValueOr("entrust_bs"), "1");
      EXPECT_DOUBLE_EQ(Number(sent.back().ValueOr("futu_entrust_price")), std::min(row.ask, row.up));
      if (o.tradingCode) {
        EXPECT_EQ(sent.back().ValueOr("futures_account"), o.tradingCode);
      }
    }
  };
  const std::vector<Order> orders = {{kCode, vip::ppZZ, nullptr}, {"IF2612", vip::ppZJ, "TBF4009001"}};
  EXPECT_TRUE(form_->Entry().Horizontal());
  oneClickOrdersOnH(orders);

  // The program ends and starts again: the settings are read back.
  form_.reset();
  LogInActive();
  EXPECT_TRUE(form_->Entry().Horizontal());
  oneClickOrdersOnH(orders);
  const platform::IniFile ini(AccountDir() / "ZiZizuv.ini");
  EXPECT_EQ(ini.readString("HotKey", "SB"), "H");
  EXPECT_EQ(ini.readInteger("EntrustOrder", "Style", -1), 0);
}

// "快捷合约" runs the picker library beside the program on the account's
// ZiZizuv.ini; with "使用快捷合约" ticked in "委托参数", the quick code it
// stores expands a digit in the code box.
TEST_F(VipQuickE2E, TheQuickCodePickerFillsTheCodeBoxDigits) {
  std::filesystem::copy_file(PICKERLIB_PATH, dir_ / "libpickerlib.so");
  LogInActive();
  SetEntrySettings([&](vip::TfrmEntrustConfig& d) {
    ClickPage(d.pgc1, "常规");
    ClickBox(d.chkQiuckCode);
    EXPECT_TRUE(d.chkQiuckCode->isChecked());
  });
  fxtest::WhenModalOpens picker([&](QWidget& dialog) {
    auto* first = dialog.findChild<QLineEdit*>(QStringLiteral("edtQuick3"));
    ASSERT_NE(first, nullptr);
    QTest::keyClicks(first, kCode);
    QTest::keyClick(first, Qt::Key_Return);
  });
  ChooseMenuItem("NQuickCode");
  ASSERT_TRUE(picker.Ran());
  EXPECT_EQ(platform::IniFile(AccountDir() / "ZiZizuv.ini").readString("QuickCode", "3"), kCode);
  Activate(*form_);
  QComboBox* code = form_->OrderEntry().cbbEntrustCode;
  code->lineEdit()->setFocus();
  QTest::keyClicks(code->lineEdit(), "3");
  EXPECT_EQ(code->currentText().toStdString(), kCode);
}

}  // namespace
}  // namespace viptest
