// One-click rules, pre-orders and the order-entry settings through the real
// main window against fxsim: every setting is made in "委托参数" of the main
// menu as the trader makes it; a rule's hot key orders ticks away from the
// quote, pre-orders are stored, deleted and sent from the bottom up, and a
// key changed in the dialog works at once.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <cmath>
#include <optional>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/quickentry/uKeyCaptureEdit.h"
#include "dialogs/quickentry/uRCQuickEntrust.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "dialogs/quickentry/ufrmPriceLink.h"
#include "e2e/EntrySettingsHands.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/entry/uPreEntrustWiring.h"
#include "mainwindow/entry/uQuickEntrust.h"
#include "mainwindow/prices/uPriceColumns.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/startup/uExchangeClocks.h"
#include "mainwindow/tables/uTradeTables.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/Sound.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {
namespace {

using platform::ui::StringGrid;

constexpr char kCode[] = "m2601";  // tick 1, on the Dalian page

class QuickEntryE2E : public MainWindowE2E {
 protected:
  StringGrid& DlGrid() { return form_->PricePages().Grid(ppDL); }
  std::string QuotedCell(const char* column) {
    return platform::trimBlanks(DlGrid().cell(DlGrid().columnByName(column), quotedRow_));
  }
  // The Dalian page shown and the code's row clicked once it is quoted; the
  // grid keeps the focus, as after a trader's click on the row.
  void PickQuotedRow(const std::string& code = kCode) {
    ClickTab(form_->PricePages().pgcPrice, ppDL);
    StringGrid& grid = DlGrid();
    const int codeCol = grid.columnByName("Code");
    quotedRow_ = 0;
    ASSERT_TRUE(fxtest::waitUntil(
        [&] {
          for (int row = 1; row < grid.rowCount(); ++row)
            if (platform::trimBlanks(grid.cell(codeCol, row)) == code) quotedRow_ = row;
          if (quotedRow_ == 0) return false;
          const std::string ask = QuotedCell("SellPrice1");
          return !ask.empty() && ask != "-";
        },
        8000))
        << code;
    ClickCell(grid, quotedRow_, codeCol);
  }
  TQuickEntrust& Quick() { return form_->TradingWiring()->QuickEntrust(); }
  void ClickOneClickBox() {
    fxtest::ClickBox(Quick().chkQuickEntrust);
    ASSERT_TRUE(Quick().QuickMode());
  }
  std::vector<fxsim::SimRequest> Orders() const {
    std::vector<fxsim::SimRequest> out;
    for (const auto& r : sim_->Requests())
      if (r.packetType == 0 && r.functionNo == FN_SEND_ENTRUST) out.push_back(r);
    return out;
  }
  // The first order of the code after a key pressed on its picked row, with
  // the ask shown just before and just after the key (a quote may come
  // between).
  struct KeyOrder {
    fxsim::SimRequest order;
    std::string askBefore, askAfter;
  };
  std::optional<KeyOrder> OrderByKey(Qt::Key key, const std::string& code = kCode) {
    KeyOrder out;
    out.askBefore = QuotedCell("SellPrice1");
    QTest::keyClick(DlGrid().view(), key);
    out.askAfter = QuotedCell("SellPrice1");
    auto find = [&] {
      for (const auto& o : Orders())
        if (o.ValueOr("contract_code") == code) {
          out.order = o;
          return true;
        }
      return false;
    };
    if (!fxtest::waitUntil(find, 5000)) return std::nullopt;
    return out;
  }
  static double PriceOf(const fxsim::SimRequest& r) {
    return std::stod(r.ValueOr("futu_entrust_price", "-1"));
  }
  int quotedRow_ = 0;
};

// A mode-1 rule added in the dialog (buy 3 ticks above the ask, 2 hands, on
// K) orders on its key.
TEST_F(QuickEntryE2E, RuleHotKeyBuysTicksAboveTheAsk) {
  LogInToMainWindow(true);
  SetEntrySettings([&](TfrmEntrustConfig& d) {
    fxtest::ClickPage(d.pgc1, "一键下单");
    fxtest::Choose(d.cbbQuickType, "1");
    fxtest::AddModeOneRule(modals_, d, {"2", "3", "2", Qt::Key_K});
  });
  PickQuotedRow();
  ClickOneClickBox();
  ASSERT_EQ(Quick().QuickRuleItems().size(), 1u);
  const double tick = form_->TradingWiring()->QuickModule().GetTickSize(kCode, form_->Lists().FContractList);
  ASSERT_GT(tick, 0);

  const auto pressed = OrderByKey(Qt::Key_K);
  ASSERT_TRUE(pressed) << form_->StatusText().toStdString();
  const fxsim::SimRequest& order = pressed->order;
  const std::string& askBefore = pressed->askBefore;
  const std::string& askAfter = pressed->askAfter;
  EXPECT_EQ(order.ValueOr("contract_code"), kCode);
  EXPECT_EQ(order.ValueOr("futu_exch_type"), "F2");
  EXPECT_EQ(order.ValueOr("entrust_bs"), "1");
  EXPECT_EQ(order.ValueOr("futures_direction"), "7");
  EXPECT_EQ(order.ValueOr("entrust_amount"), "2");
  const double upLimit = std::stod(QuotedCell("UpLimitPrice"));
  auto expected = [&](const std::string& ask) { return std::min(std::stod(ask) + 3 * tick, upLimit); };
  const double sent = PriceOf(order);
  EXPECT_TRUE(std::fabs(sent - expected(askBefore)) < 1e-6 || std::fabs(sent - expected(askAfter)) < 1e-6)
      << sent << " ask " << askBefore << "/" << askAfter << " tick " << tick;
  EXPECT_EQ(Orders().size(), 1u);
}

// The trader sets buy and open, sells once with one click ("买价卖出" of the
// price page's menu), leaves one-click mode and types a price and a
// quantity: that order goes out as the buy and open the trader had set,
// not on the one-click order's side.
TEST_F(QuickEntryE2E, AnOrderTypedAfterOneClickModeGoesOutTheWayTheTraderHadSetIt) {
  LogInToMainWindow(true);
  TEntryPanel& p = *form_->Entry();
  PickContract(kCode);
  fxtest::Choose(p.cbbEntrustBS, "1");
  fxtest::Choose(p.cbbEntrustKP, "1");
  fxtest::ActivateWindow(*form_);
  PickQuotedRow();
  ClickOneClickBox();
  ASSERT_TRUE(ChooseCellMenuItem(DlGrid(), quotedRow_, DlGrid().columnByName("Code"),
                                 *form_->PricePages().pmPriceConfig, Quick().mniNQuickBSell));
  ASSERT_TRUE(fxtest::waitUntil([&] { return Orders().size() == 1; }, 5000))
      << form_->StatusText().toStdString();
  EXPECT_EQ(Orders()[0].ValueOr("entrust_bs"), "2");

  fxtest::ClickBox(Quick().chkQuickEntrust);
  ASSERT_FALSE(Quick().QuickMode());
  TypeInto(p.edtEntrustPrice, QuotedCell("BuyPrice1"));
  TypeInto(p.edtEntrustAmount, "1");
  QTest::mouseClick(p.btnEntrust, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return Orders().size() == 2; }, 5000))
      << form_->StatusText().toStdString();
  const fxsim::SimRequest typed = Orders()[1];
  EXPECT_EQ(typed.ValueOr("contract_code"), kCode);
  EXPECT_EQ(typed.ValueOr("entrust_bs"), "1");
  EXPECT_EQ(typed.ValueOr("futures_direction"), "1");
  EXPECT_EQ(typed.ValueOr("entrust_amount"), "1");
}

// Three pre-orders stored from the panel; the newest is deleted, the other
// two are sent, the bottom row (the oldest) first. Orders need no
// confirmation unless the trader asks for it: a box would fail the test.
TEST_F(QuickEntryE2E, PreOrdersStoredDeletedAndSentBottomUp) {
  LogInToMainWindow(true);
  TEntryPanel& p = *form_->Entry();
  TMainPreEntrust& pre = *form_->TradingWiring()->PreEntrust();
  TTradeTables& tables = form_->Tables();
  StringGrid& grid = *tables.Grid("AdvGridPreEntrust");
  const int code = grid.columnByName("ContractCode");
  const int price = grid.columnByName("EntrustPrice");
  const int selected = grid.columnByName("Selected");
  auto listed = [&] {
    std::vector<std::string> prices;
    for (int row = 1; row < grid.rowCount(); ++row)
      if (!grid.cell(code, row).empty()) prices.push_back(grid.cell(price, row));
    return prices;
  };

  ASSERT_TRUE(pre.btnPreEntrust->isVisible());
  PickContract("SR601");
  PickItem(p.cbbEntrustBS, 0);
  ASSERT_EQ(p.cbbEntrustBS->currentText(), QString::fromUtf8(kSideBuyItem));
  for (const char* typed : {"5600", "5610", "5620"}) {
    TypeInto(p.edtEntrustPrice, typed);
    TypeInto(p.edtEntrustAmount, "1");
    QTest::mouseClick(pre.btnPreEntrust, Qt::LeftButton);
  }
  EXPECT_EQ(tables.ActiveTradePage(), tpPreEntrust);
  ASSERT_EQ(listed(), (std::vector<std::string>{"5620", "5610", "5600"}));
  EXPECT_TRUE(Orders().empty()) << "stored, not sent";

  boxes_.expect("即将删除所选的预埋记录，确实要继续吗？", platform::ui::MsgResult::Yes);
  ClickCell(grid, 1, selected);
  ASSERT_TRUE(grid.isChecked(selected, 1));
  QTest::mouseClick(pre.PreEntrust().btnDeletePreEntrust, Qt::LeftButton);
  EXPECT_EQ(boxes_.last().caption, "删除确认");
  ASSERT_EQ(listed(), (std::vector<std::string>{"5610", "5600"}));

  QTest::mouseClick(pre.PreEntrust().chkSelectAll, Qt::LeftButton);
  EXPECT_TRUE(grid.isChecked(selected, 1) && grid.isChecked(selected, 2));
  QTest::mouseClick(pre.PreEntrust().btnSendPreEntrust, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return Orders().size() == 2; }, 5000))
      << form_->StatusText().toStdString();
  EXPECT_EQ(PriceOf(Orders()[0]), 5600);
  EXPECT_EQ(PriceOf(Orders()[1]), 5610);
  for (const auto& order : Orders()) {
    EXPECT_EQ(order.ValueOr("contract_code"), "SR601");
    EXPECT_EQ(order.ValueOr("futu_exch_type"), "F1");
    EXPECT_EQ(order.ValueOr("entrust_bs"), "1");
    EXPECT_EQ(order.ValueOr("entrust_amount"), "1");
    EXPECT_FALSE(order.ValueOr("futures_account").empty());
  }
  EXPECT_TRUE(listed().empty());
  EXPECT_FALSE(pre.PreEntrust().chkSelectAll->isChecked());

  // An order sent from the panel while the pre-order page shows brings the
  // orders page.
  TypeInto(p.edtEntrustPrice, "5630");
  TypeInto(p.edtEntrustAmount, "1");
  QTest::mouseClick(p.btnEntrust, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return Orders().size() == 3; }, 5000));
  EXPECT_EQ(tables.ActiveTradePage(), tpEntrust);
}

// "委托参数": mode two with J on "卖价买进", then J changed to K in the dialog;
// after OK the new key orders and the old one does nothing. The reminder
// page's speaker test beeps through the main window.
TEST_F(QuickEntryE2E, KeyChangedInTheSettingsDialogWorksAtOnce) {
  platform::ui::RecordingSound sound;
  platform::ui::ScopedSoundService scopedSound{sound};
  LogInToMainWindow(true);
  SetEntrySettings([&](TfrmEntrustConfig& d) { fxtest::ModeTwoBuyAtAskKey(d, Qt::Key_J); });
  PickQuotedRow();
  ClickOneClickBox();

  SetEntrySettings([&](TfrmEntrustConfig& d) {
    fxtest::ClickPage(d.pgc1, "一键下单");
    EXPECT_EQ(d.edtQuickSBuy->text(), "J");
    QTest::keyClick(d.edtQuickSBuy, Qt::Key_K);
    fxtest::ClickPage(d.pgc1, "下单顺序");
    fxtest::ClickBox(d.rbHorizontal);
    fxtest::ClickPage(d.pgc1, "开盘收盘");
    QTest::mouseClick(d.btn5, Qt::LeftButton);  // the close sound on the speaker
  });
  EXPECT_EQ(platform::IniFile(form_->Steps().UserDir() / "ZiZizuv.ini").readString("HotKey", "SB", ""), "K");
  EXPECT_FALSE(Quick().QuickMode()) << "the dialog switches one-click mode off";
  EXPECT_TRUE(form_->Entry()->Horizontal()) << "the entry takes the new layout";
  EXPECT_TRUE(fxtest::waitUntil([&] { return !sound.requests().empty(); }, 3000));
  ASSERT_EQ(sound.requests().size(), 1u);
  EXPECT_EQ(sound.requests()[0].tones, AlarmBeepTones(2));

  // One-click mode on again: J on one row, then K on the other. An order of
  // J would reach fxsim ahead of K's on the same link.
  PickQuotedRow();
  ClickOneClickBox();
  QTest::keyClick(DlGrid().view(), Qt::Key_J);
  PickQuotedRow("m2605");
  const auto pressed = OrderByKey(Qt::Key_K, "m2605");
  ASSERT_TRUE(pressed) << form_->StatusText().toStdString();
  const fxsim::SimRequest& order = pressed->order;
  EXPECT_EQ(order.ValueOr("entrust_bs"), "1");
  const double sent = PriceOf(order);
  EXPECT_TRUE(sent == std::stod(pressed->askBefore) || sent == std::stod(pressed->askAfter)) << sent;
  EXPECT_EQ(Orders().size(), 1u) << "the old key is free";
}

// "行情关联下单": the switch turned off in the dialog and the rows of its file
// reach the entry panel on OK.
TEST_F(QuickEntryE2E, PriceLinkSettingsReachTheEntryOnOk) {
  LogInToMainWindow(true);
  ASSERT_TRUE(form_->Entry()->Options().UsePriceLink);
  modals_.answerWith([this](QDialog& d) {
    auto& link = dynamic_cast<TfrmPriceLink&>(d);
    link.show();
    // "新增": the row typed into its own dialog.
    modals_.answerWith([](QDialog& r) {
      auto& row = dynamic_cast<TfrmSetPriceLinkConfig&>(r);
      row.show();
      TypeInto(row.edtCodeName, "SR601");
      QTest::keyClick(row.edtCodeName, Qt::Key_Tab);
      TypeInto(row.edtBuyAmount, "5");
      TypeInto(row.edtSellAmount, "7");
      QTest::mouseClick(row.btnOK, Qt::LeftButton);
      row.hide();
      return row.result();
    });
    QTest::mouseClick(link.btnNew, Qt::LeftButton);
    fxtest::ClickBox(link.chkUsePriceLinkEntrust);
    QTest::mouseClick(link.btnOK, Qt::LeftButton);
    return link.result();
  });
  EXPECT_EQ(form_->Shell().MainMenu().UnconnectedItems(), std::vector<std::string>{})
      << "every menu item acts";
  ChooseMenuItem("NPriceLink");
  ASSERT_TRUE(modals_.wasShown("TfrmPriceLink"));
  EXPECT_FALSE(form_->Entry()->Options().UsePriceLink);
  ASSERT_EQ(form_->Entry()->PriceLinks().size(), 1u);
  EXPECT_EQ(form_->Entry()->PriceLinks()[0].buyAmount, "5");
}

}  // namespace
}  // namespace fxdesk
