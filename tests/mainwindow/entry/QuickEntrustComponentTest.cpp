// The one-click component and the pre-order commands against fakes of the
// entry panel: popup commands, rule keys, the digit guard, the multiplier,
// confirmation, the settings path, and pre-orders stored, sent and deleted.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstring>
#include <set>

#include "dialogs/quickentry/uKeyCaptureEdit.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "mainwindow/entry/uPreEntrust.h"
#include "mainwindow/entry/uQuickEntrust.h"
#include "mainwindow/entry/uQuickEntrustSettings.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "tradelink/records/uBillWord.h"
#include "tradelink/records/uBusinessToolKit.h"

namespace fxdesk {
namespace {

using platform::ui::MsgResult;

// Drives one-click ordering and stored pre-orders through Qt widgets, with fakes in place of the
// entry panel. In the first half a menu command or key reaches TQuickEntrust, which reads the
// fake's price row and texts, then calls FillEntry and SubmitEntrust; the fake records both for
// the checks. In the second half TPreEntrust keeps orders in a file, a refill callback redraws the
// grid from it, and sends go to another fake that can decline them. Scripted presenters answer
// message boxes and dialogs, so a test sets the answer before the action that asks.
struct FakeEntry : IQuickEntryTarget {
  // Bid 3455.8, ask 3456.0, last 3455.9, up limit 3460.0 and down limit 3400.0; the one-click
  // tests work out their expected prices from this row.
  std::optional<TQuickPriceRow> row =
      TQuickPriceRow{"IF1109", "F4", "3455.8", "3456.0", "3455.9", "3460.0", "3400.0"};
  bool bill = false;
  std::string status;
  std::string price, quantity;
  bool quantityFocus = false;
  std::string typed;
  std::vector<TQuickEntryFill> fills;
  std::vector<int> submits;
  int focusOrder = 0;
  bool look = false;

  std::optional<TQuickPriceRow> SelectedPriceRow() override { return row; }
  std::string BillRefusal() override { return bill ? kBillUnconfirmedText : ""; }
  bool TradePageAfterPreEntrust() override { return false; }
  void ShowStatus(const std::string& text, bool) override { status = text; }
  std::string PriceText() override { return price; }
  std::string QuantityText() override { return quantity; }
  bool QuantityHasFocus() override { return quantityFocus; }
  void TypeIntoQuantity(char digit) override { typed += digit; }
  bool HedgeIsHedging() override { return false; }
  std::string OpenCloseItemText() override { return "7 自动"; }
  void FillEntry(const TQuickEntryFill& fill) override { fills.push_back(fill); }
  void SetQuickEntryLook(bool on) override { look = on; }
  void FocusOrderButton() override { ++focusOrder; }
  void SubmitEntrust(int source) override { submits.push_back(source); }
};

// Members are destroyed in reverse order, so quick_ goes before the entry, menu, module and
// contract list it was built on, and each installer goes before the scripted object it refers to.
class QuickEntrust : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    auto info = std::make_unique<TContractInfo>();
    std::memset(info.get(), 0, sizeof(TContractInfo));
    // The tick size that rules counting in ticks multiply by: 3 ticks are 0.6 here.
    info->futu_price_step = 0.2;
    contracts_.emplace("IF1109", std::move(info));
    quick_ = std::make_unique<TQuickEntrust>(entry_, window_, menu_, module_, contracts_);
  }
  // Settings go in before the mode is switched on. The click toggles the box, so a test that
  // clicks it once more turns the mode off.
  void On(const TQuickEntrustSettings& settings) {
    quick_->ApplySettings(settings);
    quick_->chkQuickEntrust->click();
  }
  void WriteGbk(const char* name, const std::string& utf8) {
    // Binary mode keeps the \r\n in the text as written, and the temporary stream closes at the
    // end of the statement, so the file is complete before a loader opens it.
    std::ofstream(dir_ / name, std::ios::binary) << platform::utf8ToGbk(utf8);
  }
  // Presses a key in the shown main window, as a trader does.
  void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    window_.show();
    QApplication::setActiveWindow(&window_);
    window_.activateWindow();
    // Key handling depends on the active window, so the key waits for activation. A failed ASSERT
    // leaves only this helper; the calling test goes on and then fails at its own checks.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    QTest::keyClick(&window_, key, mods);
  }

  FakeEntry entry_;
  QMainWindow window_;
  // A child of window_, declared after it so that it is destroyed first; otherwise the window
  // would delete a member that is not on the heap.
  QMenu menu_{&window_};
  TRCQuickMoudleOne module_;
  TContractList contracts_;
  std::unique_ptr<TQuickEntrust> quick_;
  platform::ui::ScriptedPresenter boxes_;
  platform::ui::ScopedMessageBoxPresenter installBoxes_{boxes_};
  platform::ui::ScriptedModalRunner modals_;
  platform::ui::ScopedModalRunner installModals_{modals_};
};

TEST_F(QuickEntrust, PopupCommandsFillAndSubmitOnlyInOneClickMode) {
  // The mode is still off, so the command must leave the entry panel untouched.
  quick_->mniNQuickSBuy->trigger();
  EXPECT_TRUE(entry_.fills.empty());

  TQuickEntrustSettings settings;
  // Buy hands 2, sell hands 0, over-buy 10, over-sell 0.4. The large over-buy pushes a buy past
  // the up limit: 3456.0 + 10 = 3466.0, held at 3460.
  settings.Sets.push_back({"IF1109", 2, 0, 10, 0.4});
  On(settings);
  EXPECT_TRUE(entry_.look);
  EXPECT_TRUE(quick_->pnlRadio->isVisibleTo(&window_));
  EXPECT_EQ(quick_->edtRadio->text(), "1");
  quick_->mniNQuickSBuy->trigger();   // ask + 10, held at the up limit
  quick_->mniNQuickBSell->trigger();  // bid - 0.4, sell hands 0 read as 1
  ASSERT_EQ(entry_.fills.size(), 2u);
  EXPECT_TRUE(entry_.fills[0].buy);
  EXPECT_EQ(entry_.fills[0].price, "3460");
  EXPECT_EQ(entry_.fills[0].hands.value_or(""), "2");
  EXPECT_FALSE(entry_.fills[1].buy);
  EXPECT_EQ(entry_.fills[1].price, "3455.4");
  EXPECT_EQ(entry_.fills[1].hands.value_or(""), "1");
  EXPECT_EQ(entry_.submits, (std::vector<int>{4, 4}));

  entry_.row->BuyPrice1 = "-";  // falls back to the last price
  quick_->mniNQuickBBuy->trigger();
  EXPECT_EQ(entry_.fills.back().price, "3460");  // 3455.9 + 10, capped
  // A dash as the exchange type means there is no quote to price from, so the command stops with a
  // status text before filling anything.
  entry_.row->ExchType = "-";
  quick_->mniNQuickBBuy->trigger();
  EXPECT_EQ(entry_.status, "当前合约没有行情数据，一键下单操作终止！");
  entry_.row->ExchType = "F4";
  entry_.bill = true;
  quick_->mniNQuickBBuy->trigger();
  EXPECT_EQ(entry_.status, "帐单尚未确认！");
  // Two orders from the first block and one from the last-price fallback. The attempts without a
  // quote and with the bill unconfirmed add none.
  EXPECT_EQ(entry_.submits.size(), 3u);
}

TEST_F(QuickEntrust, ConfirmationNoFocusesTheOrderButton) {
  TQuickEntrustSettings settings;
  // With no row in Sets the offsets are zero and the hands fall back to 1, so the sell at the ask
  // is offered at a plain 3456.
  settings.QEntrustNeedConfirm = true;
  On(settings);
  boxes_.answer(MsgResult::No);
  quick_->mniNQuickSSell->trigger();
  EXPECT_TRUE(entry_.submits.empty());
  // Answering No submits nothing and moves the focus to the order button instead.
  EXPECT_EQ(entry_.focusOrder, 1);
  EXPECT_EQ(boxes_.last().caption, "下单确认");
  // The open/close item is "7 自动" in the fake, and the box shows it without its leading number.
  EXPECT_EQ(boxes_.last().text, "合约：IF1109\n卖出(投机)\n自动\n价格：3456\n数量：1\n倍率: 1");
  boxes_.answer(MsgResult::Yes);
  quick_->mniNQuickSSell->trigger();
  EXPECT_EQ(entry_.submits, std::vector<int>{4});
}

TEST_F(QuickEntrust, ModeTwoHotKeySendsAtTheOffsetPrice) {
  TQuickEntrustSettings settings;
  settings.SB = "S";
  // The over-buy of 0.4 is added to the ask: 3456.0 + 0.4 = 3456.4, below the up limit, so no cap
  // applies.
  settings.Sets.push_back({"IF1109", 3, 3, 0.4, 0});
  On(settings);
  Press(Qt::Key_S);
  ASSERT_EQ(entry_.fills.size(), 1u);
  EXPECT_EQ(entry_.fills[0].price, "3456.4");
  EXPECT_EQ(entry_.submits, std::vector<int>{4});
  quick_->chkQuickEntrust->click();  // off: the key is free again
  Press(Qt::Key_S);
  // Still one fill: with the mode off, S no longer sends.
  EXPECT_EQ(entry_.fills.size(), 1u);
}

// K buys at the ask plus 3 ticks with the contract's default hands; 5 sells at the price typed in
// the panel with 2 fixed hands. The second key is a digit on purpose, because it could also be
// meant as input for the quantity field.
TEST_F(QuickEntrust, ModeOneRuleKeySendsTicksAwayAndTheDigitGuardTypes) {
  WriteGbk(
      kQuickEntrustOptionFile,
      "<QuickEntrusrCfg><enum hotkeys=\"K\" keyword=\"75\" action=\"2\" priceunit=\"3\" amounttype=\"1\" "
      "amount=\"0\" needconfirm=\"0\"/><enum hotkeys=\"5\" keyword=\"53\" action=\"8\" priceunit=\"0\" "
      "amounttype=\"2\" amount=\"2\" needconfirm=\"0\"/></QuickEntrusrCfg>");
  WriteGbk(kQuickCodeDAmountFile, "IF1109,4\r\n");
  // Rules and default amounts are loaded before the mode goes on, which is when the rule items the
  // test counts are built.
  module_.LoadQuickRules(dir_ / kQuickEntrustOptionFile);
  module_.LoadDefaultAmounts(dir_);
  TQuickEntrustSettings settings;
  settings.QuickEntrustType = 1;
  // Typed hands would win over the rule's, but the fake's quantity text is empty, so K falls back
  // to the 4 hands in the amount file.
  settings.UseRealAmount = true;
  On(settings);
  ASSERT_EQ(quick_->QuickRuleItems().size(), 2u);
  Press(Qt::Key_K);
  ASSERT_EQ(entry_.fills.size(), 1u);
  EXPECT_EQ(entry_.fills[0].price, "3456.6");  // ask 3456.0 + 3 x 0.2
  EXPECT_EQ(entry_.fills[0].hands.value_or(""), "4");

  // While the quantity has the focus, a digit key is typed into it and sends no order, even though
  // a rule owns that key.
  entry_.quantityFocus = true;
  Press(Qt::Key_5);
  EXPECT_EQ(entry_.typed, "5");
  EXPECT_EQ(entry_.fills.size(), 1u);
  entry_.quantityFocus = false;
  // 3470 lies above the up limit of 3460. A typed price is refused rather than capped, so the
  // count of submits stays at 1.
  entry_.price = "3470";
  Press(Qt::Key_5);
  EXPECT_EQ(entry_.status, "获取用户输入价格有误[输入价格不在涨跌停范围内],一键下单操作终止!");
  EXPECT_EQ(entry_.submits.size(), 1u);

  // A multiplier of 0 is out of range, and the rule key that worked before now stops with a
  // message.
  quick_->edtRadio->setText("0");
  Press(Qt::Key_K);
  EXPECT_EQ(entry_.status, "委托倍率输入不合法,请检查");
  quick_->chkQuickEntrust->click();
  // Turning the mode off removes the rule items, so their keys are released.
  EXPECT_TRUE(quick_->QuickRuleItems().empty());
}

// Two rules on one key, as an older or hand-edited file holds them: the key
// sends the one written later in the file.
TEST_F(QuickEntrust, TwoRulesOnOneKeySendTheOneWrittenLater) {
  WriteGbk(
      kQuickEntrustOptionFile,
      "<QuickEntrusrCfg><enum hotkeys=\"G\" keyword=\"71\" action=\"1\" priceunit=\"0\" "
      "amounttype=\"2\" amount=\"1\" needconfirm=\"0\"/><enum hotkeys=\"G\" keyword=\"71\" "
      "action=\"4\" priceunit=\"0\" amounttype=\"2\" amount=\"2\" needconfirm=\"0\"/></QuickEntrusrCfg>");
  module_.LoadQuickRules(dir_ / kQuickEntrustOptionFile);
  TQuickEntrustSettings settings;
  settings.QuickEntrustType = 1;
  On(settings);
  Press(Qt::Key_G);
  ASSERT_EQ(entry_.fills.size(), 1u);
  // The earlier rule would buy 1 hand at the bid, so the side and the hands both show which rule
  // ran.
  EXPECT_FALSE(entry_.fills[0].buy);  // action 4: sell at the ask
  EXPECT_EQ(entry_.fills[0].hands.value_or(""), "2");
  EXPECT_EQ(entry_.submits, std::vector<int>{4});
}

TEST_F(QuickEntrust, MultiplierKeysAndSteps) {
  TQuickEntrustSettings settings;
  // A multiplier key may be a keypad key, which is distinct from the same digit on the main row,
  // hence the keypad modifier in the press below.
  settings.Radio = {{"Numpad 5", "2.5"}, {"M", "3"}};
  settings.RadioPoint = 1;
  On(settings);
  ASSERT_EQ(quick_->RadioItems().size(), 2u);
  Press(Qt::Key_5, Qt::KeypadModifier);
  EXPECT_EQ(quick_->edtRadio->text(), "2.5");
  Press(Qt::Key_M);
  EXPECT_EQ(quick_->edtRadio->text(), "3");
  quick_->edtRadio->setText("20");
  // Steps that would leave the range change nothing: 20 is the top, and one step down from 1 would
  // reach 0.
  quick_->udRadioClick(true);
  EXPECT_EQ(quick_->edtRadio->text(), "20");
  quick_->edtRadio->setText("1");
  quick_->udRadioClick(false);
  EXPECT_EQ(quick_->edtRadio->text(), "1");
  quick_->edtRadio->clear();
  // The 5 typed after a lone 1 gets a decimal point put in front of it, so 15 becomes 1.5.
  QTest::keyClicks(quick_->edtRadio, "15");
  EXPECT_EQ(quick_->edtRadio->text(), "1.5");
}

TEST_F(QuickEntrust, TheSettingsDialogChangesAKeyThatWorksAtOnce) {
  WriteGbk("ZiZizuv.ini", "[HotKey]\r\nSB=S\r\n");
  ReloadQuickEntry(dir_, module_, *quick_);
  quick_->chkQuickEntrust->click();
  // The script runs in place of the modal loop: it edits the key, confirms, and returns the result
  // the caller would have got. The cast to a reference throws if some other dialog is opened.
  modals_.answerWith([](QDialog& d) {
    auto& config = dynamic_cast<TfrmEntrustConfig&>(d);
    config.show();
    config.pgc1->setCurrentIndex(3);
    QTest::keyClick(config.edtQuickSBuy, Qt::Key_J);
    config.btnOkClick();
    return config.result();
  });
  bool after = false;
  EXPECT_TRUE(RunEntrustConfig(&window_, dir_, nullptr, module_, *quick_, [&after] { after = true; }));
  EXPECT_TRUE(after);
  // The mode is not clicked again after the dialog, so the old key must have been released and the
  // new one bound while it stayed on.
  Press(Qt::Key_S);
  EXPECT_TRUE(entry_.fills.empty());
  Press(Qt::Key_J);
  EXPECT_EQ(entry_.submits, std::vector<int>{4});
}

// --- pre-orders -------------------------------------------------------------------

struct FakePreTarget : IPreEntrustTarget {
  std::optional<TEntrustRecord> validated;
  bool bill = false;
  std::string status;
  std::set<std::string> knownCodes = {"IF1109", "cu1109"};
  std::vector<std::string> sent;  // codes, in the order sent
  std::vector<int> kinds;
  // Codes whose send returns false, as when the trader says no; they are not added to sent.
  std::set<std::string> decline;
  // Set by the fixture, because redrawing needs the grid and the file, which this fake does not
  // know.
  std::function<void()> refill;
  bool pageShown = false;

  std::optional<TEntrustRecord> ValidateEntrust() override { return validated; }
  std::string BillRefusal() override { return bill ? kBillUnconfirmedText : ""; }
  void ShowStatus(const std::string& text, bool) override { status = text; }
  std::string GetContractExchType(const std::string& code) override {
    // An empty answer means the exchange is unknown, which makes a stored order impossible to
    // send.
    return knownCodes.count(code) ? "F4" : "";
  }
  bool FillAccountAndToken(TEntrustRecord& record) override {
    std::strcpy(record.futures_account, "00012345");
    return true;
  }
  bool ConfirmAndSendEntrust(TEntrustRecord& record, const std::string&) override {
    // The order log names the source from the record.
    EXPECT_EQ(TBusinessToolKit::EntrustSourceText(record.entrust_source), "预埋委托");
    const std::string code = record.contract_code;
    if (decline.count(code)) return false;
    sent.push_back(code);
    // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
    kinds.push_back(+record.entrust_kind);
    return true;
  }
  void RefillPreEntrustGrid() override { refill(); }
  void ShowPreEntrustPage() override { pageShown = true; }
};

// Joins TPreEntrust to a grid and a file in the temporary directory. The grid is rebuilt from the
// file on each refill, so what Listed returns also shows what was stored.
class PreEntrust : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    grid_.setColumns(
        {{"ContractCode", 0, "合约", 60}, {"PreEntrustNo", 0, "", 0}, {"Selected", 0, "", 30, {}, true}});
    target_.refill = [this] {
      // Starts again from the header and one blank row. The first order fills that row and each
      // further one adds its own, so an empty file leaves a blank row behind.
      grid_.setRowCount(2);
      grid_.clearCells();
      std::vector<std::string> rows;
      TBusinessToolKit::ListPreEntrusts(pre_.File(), rows, ",0,");
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) grid_.insertRows(grid_.rowCount());
        grid_.setCell(1, static_cast<int>(i) + 1, TToolKitField(rows[i], 0));
        grid_.setCell(0, static_cast<int>(i) + 1, TToolKitField(rows[i], 1));
      }
    };
    pre_.SetUserDir(dir_);
  }
  // Cuts a field out of a semicolon-separated row. For "3;IF1109;x" and index 1, start moves to 2
  // and the cut ends at the next semicolon, giving IF1109. A last field without a semicolon runs
  // to the end; the index must exist in the row.
  static std::string TToolKitField(const std::string& row, int index) {
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) start = row.find(';', start) + 1;
    return row.substr(start, row.find(';', start) - start);
  }
  void Store(const char* code, const char* openClose) {
    // Zeroed first, so the fields not set here are empty strings. The record becomes the fake's
    // validation answer, which the click then stores.
    TEntrustRecord record{};
    std::strcpy(record.contract_code, code);
    std::strcpy(record.entrust_bs, "1");
    std::strcpy(record.futures_direction, openClose);
    std::strcpy(record.futu_entrust_price, "3456");
    std::strcpy(record.entrust_amount, "1");
    std::strcpy(record.hedge_type, "0");
    target_.validated = record;
    pre_.btnPreEntrustClick();
  }
  std::vector<std::string> Listed() {
    std::vector<std::string> codes;
    for (int row = 1; row < grid_.rowCount(); ++row)
      if (!grid_.cell(0, row).empty()) codes.push_back(grid_.cell(0, row));
    return codes;
  }

  FakePreTarget target_;
  QWidget page_;
  // A child of page_, declared later so that it is destroyed before its parent.
  platform::ui::StringGrid grid_{&page_};
  TPreEntrust pre_{target_, grid_, &page_};
  platform::ui::ScriptedPresenter boxes_;
  platform::ui::ScopedMessageBoxPresenter installBoxes_{boxes_};
};

TEST_F(PreEntrust, StoredSentBottomUpAndDeleted) {
  Store("IF1109", "7");
  Store("cu1109", "1");
  Store("zz1109", "1");  // its exchange can no longer be found
  EXPECT_TRUE(target_.pageShown);
  // The newest order is listed at the top, so sending from the bottom up sends the oldest first.
  ASSERT_EQ(Listed(), (std::vector<std::string>{"zz1109", "cu1109", "IF1109"}));

  target_.decline = {"cu1109"};
  pre_.chkSelectAll->click();
  pre_.btnSendPreEntrustClick();
  // One of three goes out: IF1109 is accepted, cu1109 is declined, and zz1109 has no exchange and
  // is named in the status. A failure does not stop the rest of the run.
  EXPECT_EQ(target_.sent, std::vector<std::string>{"IF1109"});  // bottom row first
  EXPECT_EQ(target_.kinds, std::vector<int>{4});
  EXPECT_NE(target_.status.find("zz1109"), std::string::npos);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"zz1109", "cu1109"}));  // declined and unsent stay
  EXPECT_FALSE(pre_.chkSelectAll->isChecked());
  EXPECT_TRUE(pre_.btnSendPreEntrust->isEnabled());

  boxes_.answer(MsgResult::No);
  grid_.setChecked(2, 1, true);
  pre_.btnDeletePreEntrustClick();
  EXPECT_EQ(Listed().size(), 2u);
  boxes_.answer(MsgResult::Yes);
  // The row is not ticked again, so the tick has to survive the No. This time zz1109 is removed.
  pre_.btnDeletePreEntrustClick();
  EXPECT_EQ(Listed(), std::vector<std::string>{"cu1109"});

  target_.bill = true;
  // Row 1 is now cu1109. The unconfirmed bill blocks the send, and the order must stay stored.
  grid_.setChecked(2, 1, true);
  pre_.btnSendPreEntrustClick();
  EXPECT_EQ(target_.status, "帐单尚未确认！");
  EXPECT_EQ(Listed(), std::vector<std::string>{"cu1109"});
}

// A pre-order the file cannot take (PreEntrust.xml read-only): the trader
// is told in Chinese in a box, which no later answer on the status line
// hides; the file keeps what it held.
TEST_F(PreEntrust, AnOrderTheFileCannotTakeIsSaidInABox) {
  // This first order creates the file, giving the later write something to preserve.
  Store("IF1109", "7");
  const auto file = dir_ / "PreEntrust.xml";
  const std::string before = testing::readBytes(file);
  std::filesystem::permissions(file, std::filesystem::perms::owner_read,
                               std::filesystem::perm_options::replace);
  const std::string text = "预埋单保存失败：PreEntrust.xml: 文件无法写入，原内容未改动";
  // Both the text and the answer are set before the store that fails, since the box opens inside
  // that click.
  boxes_.expect(text, MsgResult::Ok);
  Store("cu1109", "1");
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text, text);
  EXPECT_EQ(target_.status, text);
  EXPECT_EQ(testing::readBytes(file), before);
  EXPECT_EQ(Listed(), std::vector<std::string>{"IF1109"});
}

}  // namespace
}  // namespace fxdesk
