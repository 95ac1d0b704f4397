// One-click rules, pre-orders and the order-entry settings through the real
// main window against fxsim: a rule's hot key orders ticks away from the
// quote, pre-orders are stored, deleted and sent from the bottom up, and a
// key changed in "委托参数" works at once.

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
#include "platform/core/FileIo.h"
#include "platform/ui/Sound.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {
namespace {

using platform::ui::StringGrid;

class QuickEntryE2E : public MainWindowE2E {
 protected:
  void SetUp() override {
    MainWindowE2E::SetUp();
    std::filesystem::create_directories(UserDir());
    ASSERT_TRUE(platform::writeGbkLines(UserDir() / "SelectPriceCode.ini", {"m2601|豆粕2601|F2"}));
  }
  std::filesystem::path UserDir() const { return dir_ / kAccount; }
  void Param(const char* section, const char* key, const char* value) {
    platform::IniFile(UserDir() / "ZiZizuv.ini").writeString(section, key, value);
  }
  StringGrid& SelfGrid() { return form_->PricePages().Grid(ppSelect); }
  std::string SelfCell(const char* column) { return SelfGrid().cell(SelfGrid().columnByName(column), 1); }
  // The self-select page shown with its quoted first row picked; the grid
  // keeps the focus, as after a trader's click on the row.
  void PickQuotedRow() {
    ASSERT_TRUE(fxtest::waitUntil(
        [&] {
          const std::string ask = SelfCell("SellPrice1");
          return !ask.empty() && ask != "-";
        },
        8000));
    ClickTab(form_->PricePages().pgcPrice, ppSelect);
    ClickCell(SelfGrid(), 1, 0);
  }
  TQuickEntrust& Quick() { return form_->TradingWiring()->QuickEntrust(); }
  std::vector<fxsim::SimRequest> Orders() const {
    std::vector<fxsim::SimRequest> out;
    for (const auto& r : sim_->Requests())
      if (r.packetType == 0 && r.functionNo == FN_SEND_ENTRUST) out.push_back(r);
    return out;
  }
  // The first order after a key pressed on the picked row, with the ask
  // shown just before and just after the key (a quote may come between).
  struct KeyOrder {
    fxsim::SimRequest order;
    std::string askBefore, askAfter;
  };
  std::optional<KeyOrder> OrderByKey(Qt::Key key) {
    KeyOrder out;
    out.askBefore = SelfCell("SellPrice1");
    QTest::keyClick(SelfGrid().view(), key);
    out.askAfter = SelfCell("SellPrice1");
    if (!fxtest::waitUntil([&] { return !Orders().empty(); }, 5000)) return std::nullopt;
    out.order = Orders().front();
    return out;
  }
  static double PriceOf(const fxsim::SimRequest& r) {
    return std::stod(r.ValueOr("futu_entrust_price", "-1"));
  }
};

// A mode-1 rule (action 2: buy 3 ticks above the ask, 2 hands) on its key.
TEST_F(QuickEntryE2E, RuleHotKeyBuysTicksAboveTheAsk) {
  Param("Param", "QuickEntrustType", "1");
  ASSERT_EQ(WriteOptionElements(UserDir() / kQuickEntrustOptionFile, kQuickRuleRoot,
                                {{{"hotkeys", "K"},
                                  {"keyword", std::to_string(int{'K'})},
                                  {"action", "2"},
                                  {"priceunit", "3"},
                                  {"amounttype", "2"},
                                  {"amount", "2"},
                                  {"needconfirm", "0"}}}),
            "");
  LogInToMainWindow(true);
  PickQuotedRow();
  Quick().chkQuickEntrust->click();
  ASSERT_TRUE(Quick().QuickMode());
  ASSERT_EQ(Quick().QuickRuleItems().size(), 1u);
  const double tick =
      form_->TradingWiring()->QuickModule().GetTickSize("m2601", form_->Lists().FContractList);
  ASSERT_GT(tick, 0);

  const auto pressed = OrderByKey(Qt::Key_K);
  ASSERT_TRUE(pressed) << form_->StatusText().toStdString();
  const fxsim::SimRequest& order = pressed->order;
  const std::string& askBefore = pressed->askBefore;
  const std::string& askAfter = pressed->askAfter;
  EXPECT_EQ(order.ValueOr("contract_code"), "m2601");
  EXPECT_EQ(order.ValueOr("futu_exch_type"), "F2");
  EXPECT_EQ(order.ValueOr("entrust_bs"), "1");
  EXPECT_EQ(order.ValueOr("futures_direction"), "7");
  EXPECT_EQ(order.ValueOr("entrust_amount"), "2");
  const double upLimit = std::stod(SelfCell("UpLimitPrice"));
  auto expected = [&](const std::string& ask) { return std::min(std::stod(ask) + 3 * tick, upLimit); };
  const double sent = PriceOf(order);
  EXPECT_TRUE(std::fabs(sent - expected(askBefore)) < 1e-6 || std::fabs(sent - expected(askAfter)) < 1e-6)
      << sent << " ask " << askBefore << "/" << askAfter << " tick " << tick;
}

// Three pre-orders stored from the panel; the newest is deleted, the other
// two are sent, the bottom row (the oldest) first.
TEST_F(QuickEntryE2E, PreOrdersStoredDeletedAndSentBottomUp) {
  Param("Param", "ConfirmEntrust", "0");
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
  p.cbbEntrustBS->setCurrentIndex(0);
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

// "委托参数": the key of "卖价买进" changed from J to K in the dialog; after OK
// the new key orders and the old one does nothing. The reminder page's
// speaker test beeps through the main window.
TEST_F(QuickEntryE2E, KeyChangedInTheSettingsDialogWorksAtOnce) {
  Param("Param", "QuickEntrustType", "2");
  Param("HotKey", "SB", "J");
  platform::ui::RecordingSound sound;
  platform::ui::ScopedSoundService scopedSound{sound};
  LogInToMainWindow(true);
  PickQuotedRow();
  Quick().chkQuickEntrust->click();
  ASSERT_TRUE(Quick().QuickMode());

  modals_.answerWith([](QDialog& d) {
    auto& config = dynamic_cast<TfrmEntrustConfig&>(d);
    config.show();
    config.pgc1->setCurrentWidget(config.tsQuickEntrust);
    EXPECT_EQ(config.edtQuickSBuy->text(), "J");
    QTest::keyClick(config.edtQuickSBuy, Qt::Key_K);
    config.pgc1->setCurrentWidget(config.ts2);
    config.rbHorizontal->click();
    config.pgc1->setCurrentWidget(config.tsQuotation1);
    QTest::mouseClick(config.btn5, Qt::LeftButton);  // the close sound on the speaker
    QTest::mouseClick(config.btnOk, Qt::LeftButton);
    return config.result();
  });
  form_->Shell().MainMenu().Click("NEntrustConfig");
  ASSERT_TRUE(modals_.wasShown("TfrmEntrustConfig"));
  EXPECT_EQ(platform::IniFile(UserDir() / "ZiZizuv.ini").readString("HotKey", "SB", ""), "K");
  EXPECT_FALSE(Quick().QuickMode()) << "the dialog switches one-click mode off";
  EXPECT_TRUE(form_->Entry()->Horizontal()) << "the entry takes the new layout";
  EXPECT_TRUE(fxtest::waitUntil([&] { return !sound.requests().empty(); }, 3000));
  ASSERT_EQ(sound.requests().size(), 1u);
  EXPECT_EQ(sound.requests()[0].tones, AlarmBeepTones(2));

  // Back in the main window, one-click mode on again.
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  PickQuotedRow();
  Quick().chkQuickEntrust->click();
  ASSERT_TRUE(Quick().QuickMode());
  QTest::keyClick(SelfGrid().view(), Qt::Key_J);
  QApplication::processEvents();
  EXPECT_TRUE(Orders().empty()) << "the old key is free";
  const auto pressed = OrderByKey(Qt::Key_K);
  ASSERT_TRUE(pressed) << form_->StatusText().toStdString();
  const fxsim::SimRequest& order = pressed->order;
  EXPECT_EQ(order.ValueOr("contract_code"), "m2601");
  EXPECT_EQ(order.ValueOr("entrust_bs"), "1");
  const double sent = PriceOf(order);
  EXPECT_TRUE(sent == std::stod(pressed->askBefore) || sent == std::stod(pressed->askAfter)) << sent;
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
    link.chkUsePriceLinkEntrust->click();
    QTest::mouseClick(link.btnOK, Qt::LeftButton);
    return link.result();
  });
  EXPECT_EQ(form_->Shell().MainMenu().UnconnectedItems(), std::vector<std::string>{})
      << "every menu item acts";
  form_->Shell().MainMenu().Click("NPriceLink");
  ASSERT_TRUE(modals_.wasShown("TfrmPriceLink"));
  EXPECT_FALSE(form_->Entry()->Options().UsePriceLink);
  ASSERT_EQ(form_->Entry()->PriceLinks().size(), 1u);
  EXPECT_EQ(form_->Entry()->PriceLinks()[0].buyAmount, "5");
}

}  // namespace
}  // namespace fxdesk
