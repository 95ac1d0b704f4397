// The main window's entry panel against the recording fake of the main
// window: the record fillers, the order road (validation on screen,
// confirmation, order log, cancel first), the contract checks, the layout,
// the saved choices and the quote-linked entry.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "mainwindow/entry/uEntrustFill.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/settings/uTradeSettings.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/ButtonEnterKey.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "tradelink/records/uContractRecords.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/records/uQuoteRecords.h"
#include "tradelink/seam/FakeMainWindowServices.h"

namespace fxdesk {
namespace {

using platform::readFixed;
using platform::ui::MsgResult;

// The record is zeroed before it is filled, so the fields not written here read back as empty.
// Records are appended, so the order of the calls is the order of the list: under F1, ZZ1 stands
// before ZZ2.
void AddTradingCode(TSharedLists& lists, const char* exch, const char* account, const char* rights) {
  auto r = std::make_unique<TTradingCodeRecord>();
  *r = {};
  platform::writeFixed(r->futu_exch_type, exch);
  platform::writeFixed(r->futures_account, account);
  platform::writeFixed(r->futures_rights, rights);
  platform::writeFixed(r->seat_no, "S1");
  lists.FTradingCodeList.push_back(std::move(r));
}

// Stores the contract under its code in upper case while the record keeps the spelling given:
// cu2601 is filed as CU2601 but still reads cu2601. The tests for the stored spelling depend on
// that difference.
void AddContract(TSharedLists& lists, const char* code, const char* exch, double step) {
  auto c = std::make_unique<TContractInfo>();
  *c = {};
  platform::writeFixed(c->contract_code, code);
  platform::writeFixed(c->futu_exch_type, exch);
  c->futu_price_step = step;
  std::string key = code;
  for (char& ch : key) ch = platform::asciiUpper(ch);
  // The list takes over the record here; c is empty afterwards, so every field has to be written
  // before this line.
  lists.FContractList.emplace(key, std::move(c));
}

// For F4 the hedge flag picks the record by its rights: 0 takes A, 1 takes B, and the record with
// empty rights is passed over. An exchange without any record, F2 here, gives an empty account.
TEST(EntrustFill, TradingCodeByExchangeAndHedge) {
  TSharedLists lists;
  AddTradingCode(lists, "F1", "ZZ1", "");
  AddTradingCode(lists, "F1", "ZZ2", "B");
  AddTradingCode(lists, "F4", "CF_A", "A");
  AddTradingCode(lists, "F4", "CF_B", "B");
  AddTradingCode(lists, "F4", "CF_X", "");
  EXPECT_EQ(GetFuturesAccount(lists, "F1", "0"), "ZZ1");
  EXPECT_EQ(GetFuturesAccount(lists, "F1", "1"), "ZZ1");  // F1..F3 ignore the hedge flag
  EXPECT_EQ(GetFuturesAccount(lists, "F4", "0"), "CF_A");
  EXPECT_EQ(GetFuturesAccount(lists, "F4", "1"), "CF_B");
  EXPECT_EQ(GetFuturesAccount(lists, "F2", "0"), "");

  // With only an A record under F4, a hedge flag of 1 finds nothing. The lookup does not fall back
  // on the account of the other kind, so the caller has to cope with an empty string.
  TSharedLists onlyA;
  AddTradingCode(onlyA, "F4", "CF_A", "A");
  EXPECT_EQ(GetFuturesAccount(onlyA, "F4", "1"), "");

  // FillTradingCode takes the same code GetFuturesAccount picks.
  TROperator op;
  op.BranchNo = "88";
  TEntrustRecord r{};
  platform::writeFixed(r.hedge_type, "1");
  // The hedge flag must already stand in the record, since the choice of the trading code reads it
  // from there. The limit prices are passed as text and trimmed, so " 5000 " is stored as 5000.
  ASSERT_TRUE(FillTradingCode(r, "F4", lists, op, " 5000 ", "4000"));
  EXPECT_EQ(readFixed(r.futures_account), "CF_B");
  EXPECT_EQ(readFixed(r.futures_rights), "B");
  EXPECT_EQ(readFixed(r.seat_no), "S1");
  EXPECT_EQ(readFixed(r.futu_exch_type), "F4");
  EXPECT_EQ(readFixed(r.branch_no), "88");
  EXPECT_EQ(readFixed(r.uplimited_price), "5000");
  // F3 has no trading code in this list, so the filler reports false instead of filling in an
  // account of another exchange.
  EXPECT_FALSE(FillTradingCode(r, "F3", lists, op, "", ""));

  // The upper-case form finds the contract added in lower case. The whole code has to match: cu12
  // is only the beginning of cu1205 and gives an empty exchange, just as an unknown code does.
  AddContract(lists, "cu1205", "F3", 10);
  EXPECT_EQ(GetContractExchType(lists, "CU1205"), "F3");
  EXPECT_EQ(GetContractExchType(lists, "cu12"), "");
  EXPECT_EQ(GetContractExchType(lists, "zz9999"), "");
}

TEST(EntrustFill, HeadersFromTheSession) {
  TSessionRecord s{};
  SetSessionFundAccount(s, "80001234");
  SetSessionPassword(s, "scrPW");
  SetSessionToken(s, "scrTOK");
  TROperator op;
  op.StationPrefix = "10.0.0.1";
  // Makes the station text longer than its field: 8 characters of prefix, the semicolon and 60
  // letters are 69, of which the record keeps the first 40.
  op.MacAddress = std::string(60, 'M');
  op.BranchNo = "7";
  TEntrustRecord r{};
  // Left in the record on purpose: the header filler has to wipe what was there before. An order's
  // own fields must therefore be written after FillEntrustHeader, or they are lost.
  platform::writeFixed(r.contract_code, "junk");
  FillEntrustHeader(r, s, op);
  EXPECT_EQ(readFixed(r.fund_account), "80001234");
  EXPECT_EQ(EntrustPassword(r), "scrPW");
  EXPECT_EQ(EntrustToken(r), "scrTOK");
  EXPECT_EQ(readFixed(r.op_station).size(), 40u);
  EXPECT_EQ(readFixed(r.branch_no), "7");
  EXPECT_EQ(readFixed(r.contract_code), "");
  TRequestHeader h{};
  FillRequestHeader(h, s, op);
  EXPECT_EQ(readFixed(h.fund_account), "80001234");
  EXPECT_EQ(readFixed(h.op_station).substr(0, 9), "10.0.0.1;");
  EXPECT_EQ(readFixed(h.position_str), "");
  // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
  EXPECT_EQ(+h.query_mode, 0);
}

// Runs a real TEntryPanel on two host widgets, pnlEntrust_ for the vertical layout and strip_ for
// the horizontal one. The hooks and the fake main window record what the panel asks for, and
// boxes_ answers its message boxes, so a test scripts the answers first, acts, then reads the
// records.
class EntryPanelTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::ui::setMessageBoxPresenter(&boxes_);
    main_.contractExchType = "F1";
    AddContract(main_.lists, "SR601", "F1", 1);
    AddContract(main_.lists, "cu2601", "F3", 10);
    SetSessionFundAccount(main_.session, "80001234");
    window_.resize(900, 400);
    pnlEntrust_ = new QWidget(&window_);
    pnlEntrust_->setGeometry(0, 100, 181, 300);
    strip_ = new QWidget(&window_);
    strip_->setGeometry(0, 0, 900, 85);
    TEntryHooks hooks;
    // Keeps a copy of each checked record with its function number, in call order. The tests read
    // both the order and the contents after the panel has moved on.
    hooks.SendCheck = [this](std::int32_t fn, const TEntrustRecord& r) { checks_.push_back({fn, r}); };
    // The return value tells the panel whether it may send the order right away. With false,
    // SubmitEntrust also returns false and the order stays with whoever received the record.
    hooks.WithdrawThenEntrust = [this](const TEntrustRecord& r) {
      withdrawn_.push_back(r);
      return withdrawResult_;
    };
    hooks.StartRefreshTimer = [this] { ++refreshStarts_; };
    panel_ = std::make_unique<TEntryPanel>(main_, pnlEntrust_, strip_, std::move(hooks));
    window_.show();
    window_.activateWindow();
    // Qt reports a focus widget only for the active window, and many tests below read it. A failed
    // assertion in SetUp keeps the test body from running, so no focus check runs on an inactive
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }
  // The panel goes first, while the main window fake, the host widgets and the presenter it uses
  // still exist. The presenter pointer is then cleared because boxes_ dies with the fixture, and a
  // later test must not reach it.
  void TearDown() override {
    panel_.reset();
    platform::ui::setMessageBoxPresenter(nullptr);
    TempDirTest::TearDown();
  }
  // Builds the settings anew from the defaults on each call, then applies the change. A test may
  // call it repeatedly to reload the panel; a change wanted after the reload has to be passed
  // again.
  void Settings(const std::function<void(TTradeSettings&)>& change = {}) {
    TTradeSettings s = DefaultTradeSettings(dir_);
    if (change) change(s);
    panel_->ApplySettings(s, dir_);
  }
  // Sets the texts directly, without key events, and leaves side, open/close and the check boxes
  // as they are.
  void Fill(const char* code, const char* price, const char* amount) {
    panel_->Box().SetCodeText(code);
    panel_->edtEntrustPrice->setText(price);
    panel_->edtEntrustAmount->setText(amount);
  }
  // Gives an empty string while nothing has been shown, since back() on an empty list is
  // undefined.
  std::string LastStatus() const { return main_.statusLines.empty() ? "" : main_.statusLines.back().text; }

  platform::ui::ScriptedPresenter boxes_;
  testing::FakeMainWindowServices main_;
  QWidget window_;
  QWidget* pnlEntrust_ = nullptr;
  QWidget* strip_ = nullptr;
  std::unique_ptr<TEntryPanel> panel_;
  std::vector<std::pair<std::int32_t, TEntrustRecord>> checks_;
  std::vector<TEntrustRecord> withdrawn_;
  bool withdrawResult_ = false;
  int refreshStarts_ = 0;
};

TEST_F(EntryPanelTest, ValidationShowsItsTextAndFocusesTheBox) {
  Settings();
  Fill("SR601", "5600", "");
  EXPECT_FALSE(panel_->SubmitEntrust(kSubmitNormal));
  EXPECT_EQ(main_.statusLines.back(),
            (testing::FakeMainWindowServices::Line{kStatusRefusal, "请输入委托手数！"}));
  EXPECT_EQ(QApplication::focusWidget(), panel_->edtEntrustAmount);
  // Price 0 asks for a market order, which is refused for this F3 contract. The next test sends
  // the same price for SR601 under F1 and gets through, so the refusal depends on the exchange and
  // not on the price alone.
  Fill("cu2601", "0", "1");
  panel_->Box().codeHint = "";
  // The fake answers with one exchange type for the whole test, so it has to be switched along
  // with the contract typed.
  main_.contractExchType = "F3";
  EXPECT_FALSE(panel_->SubmitEntrust(kSubmitNormal));
  EXPECT_EQ(LastStatus(), "该市场暂不支持市价委托！");
  EXPECT_EQ(QApplication::focusWidget(), panel_->edtEntrustPrice);
  EXPECT_TRUE(main_.sentEntrusts.empty());
}

TEST_F(EntryPanelTest, SendFillsTheHeadLogsAndClears) {
  Settings([](TTradeSettings& s) { s.ConfirmEntrust = true; });
  SetSessionPassword(main_.session, "scrPW");
  main_.op.StationPrefix = "1.2.3.4";
  main_.op.MacAddress = "MAC";
  Fill("SR601", "0", "2");
  boxes_.answer(MsgResult::Yes);
  EXPECT_TRUE(panel_->SubmitEntrust(kSubmitNormal));
  ASSERT_EQ(main_.sentEntrusts.size(), 1u);
  const TEntrustRecord& r = main_.sentEntrusts[0];
  EXPECT_EQ(readFixed(r.fund_account), "80001234");
  EXPECT_EQ(EntrustPassword(r), "scrPW");
  EXPECT_EQ(readFixed(r.op_station), "1.2.3.4;MAC");
  EXPECT_EQ(+r.futu_entrust_prop, 1);  // price 0: a market order
  EXPECT_EQ(readFixed(r.futures_account), "TCF10");
  EXPECT_EQ(boxes_.last().caption, "下单确认");
  EXPECT_EQ(boxes_.last().text, "合约：SR601\n买入(投机)\n开仓\n价格：0\n数量：2");
  ASSERT_FALSE(main_.logs.empty());
  const std::string log = main_.logs.back().text;
  EXPECT_EQ(main_.logs.back().kind, 1);
  EXPECT_NE(log.find(" ->委托单：合约：SR601|买入(投机)|开仓|价格：0|数量：2|普通委托"), std::string::npos)
      << log;
  // The search above proves that the order text is in the line; the equal length proves that
  // nothing follows it. What stands before the arrow is left open.
  EXPECT_EQ(log.size() - log.find(" ->"),
            std::string(" ->委托单：合约：SR601|买入(投机)|开仓|价格：0|数量：2|普通委托").size());
  // A sent order is also registered as waiting for its answer, under the function number it was
  // sent with.
  EXPECT_EQ(main_.waitingAnswers.back(), FN_SEND_ENTRUST);
  EXPECT_TRUE(panel_->edtEntrustPrice->text().isEmpty());
  EXPECT_TRUE(panel_->edtEntrustAmount->text().isEmpty());

  // The refresh timer starts with the first order only; a declined
  // confirmation sends nothing and keeps the boxes.
  Fill("SR601", "5600", "1");
  boxes_.answer({MsgResult::Yes, MsgResult::No});
  EXPECT_TRUE(panel_->SubmitEntrust(kSubmitNormal));
  EXPECT_FALSE(panel_->SubmitEntrust(kSubmitNormal));
  EXPECT_EQ(main_.sentEntrusts.size(), 2u);
  EXPECT_EQ(refreshStarts_, 1);
}

TEST_F(EntryPanelTest, SourceKindAndOneClickSkipTheConfirmation) {
  Settings([](TTradeSettings& s) { s.ConfirmEntrust = true; });
  QCheckBox quick;
  quick.setChecked(true);
  TOneClickControls oneClick;
  oneClick.chkQuickEntrust = &quick;
  panel_->SetOneClickControls(oneClick);
  panel_->lblEntrustKP->setFocus();
  // Switches to automatic open/close, which shows kAutoItem and locks the combo box; the same call
  // further down switches back and unlocks it.
  panel_->Box().lblEntrustKPDblClick();  // automatic open/close
  EXPECT_EQ(panel_->cbbEntrustKP->currentText(), QString::fromUtf8(kAutoItem));
  EXPECT_FALSE(panel_->cbbEntrustKP->isEnabled());
  Fill("SR601", "5600", "1");
  EXPECT_TRUE(panel_->SubmitEntrust(kSubmitOneClick));
  // No answer was scripted: although ConfirmEntrust is on, the one-click submit must not open a
  // box at all.
  EXPECT_EQ(boxes_.count(), 0u);
  ASSERT_EQ(main_.sentEntrusts.size(), 1u);
  // Automatic open/close outweighs the one-click source: this order is marked as a normal one,
  // while the second, sent with the combo box unlocked, carries the one-click source. The kind is
  // automatic in both.
  EXPECT_EQ(+main_.sentEntrusts[0].entrust_source, kEntrustSourceNormal);
  EXPECT_EQ(+main_.sentEntrusts[0].entrust_kind, kEntrustKindAuto);
  panel_->Box().lblEntrustKPDblClick();
  EXPECT_TRUE(panel_->cbbEntrustKP->isEnabled());
  Fill("SR601", "5600", "1");
  EXPECT_TRUE(panel_->SubmitEntrust(kSubmitOneClick));
  EXPECT_EQ(+main_.sentEntrusts[1].entrust_source, kEntrustSourceOneClick);
  EXPECT_EQ(+main_.sentEntrusts[1].entrust_kind, kEntrustKindAuto);
  EXPECT_NE(main_.logs.back().text.find("|一键下单"), std::string::npos);
}

TEST_F(EntryPanelTest, CancelFirstAsksAndHandsOverTheScope) {
  Settings();
  // A real click and not setChecked, because only a click emits the clicked signal as a user's
  // does.
  panel_->chkCancelBeforEntrust->click();
  panel_->lblCanceBeforEntrustDblClick();  // 只撤开仓
  EXPECT_EQ(panel_->lblCanceBeforEntrust->text(), QStringLiteral("只撤开仓"));
  // Opened after the two clicks, without any save call in between: the panel writes both choices
  // to the file as soon as they are made.
  platform::IniFile ini(dir_ / "ZiZizuv.ini");
  EXPECT_EQ(ini.readString("Param", "CancelBeforEntrust"), "1");
  EXPECT_EQ(ini.readString("Param", "CancelBeforEntrustType"), "1");

  Fill("SR601", "5600", "1");
  boxes_.answer(MsgResult::Yes);
  withdrawResult_ = false;  // working orders to cancel: the order follows later
  EXPECT_FALSE(panel_->SubmitEntrust(kSubmitNormal));
  EXPECT_EQ(boxes_.last().caption, "撤单确认");
  EXPECT_EQ(boxes_.last().text, "真的要撤消合约[SR601]的所有开仓委托单吗？");
  ASSERT_EQ(withdrawn_.size(), 1u);
  EXPECT_EQ(+withdrawn_[0].withdraw_direction, 1);
  EXPECT_EQ(+withdrawn_[0].withdraw_bs, 0);
  // The record handed over carries the session's account already, not just the cancel scope,
  // because the order is to follow from it later.
  EXPECT_EQ(readFixed(withdrawn_[0].fund_account), "80001234");
  EXPECT_TRUE(main_.sentEntrusts.empty());

  Fill("SR601", "5600", "1");
  // No declines only the cancelling. The order itself goes out, and the count of handed-over
  // records stays at the one from before.
  boxes_.answer(MsgResult::No);  // send without cancelling
  EXPECT_TRUE(panel_->SubmitEntrust(kSubmitNormal));
  EXPECT_EQ(withdrawn_.size(), 1u);
  EXPECT_EQ(main_.sentEntrusts.size(), 1u);

  panel_->lblCanceBeforEntrustDblClick();
  panel_->lblCanceBeforEntrustDblClick();
  EXPECT_EQ(panel_->lblCanceBeforEntrust->text(), QStringLiteral("撤销挂单"));
}

TEST_F(EntryPanelTest, ContractChecksCarryTheEntry) {
  Settings();
  panel_->cbbEntrustCode->setFocus();
  QTest::keyClicks(panel_->cbbEntrustCode, "sr601");
  // Every key released with a complete known code checks again.
  ASSERT_GE(checks_.size(), 2u);
  // The last key release adds two checks, the contract first and the price after it. The contract
  // check carries the code as typed, sr601, while the price check carries the stored spelling,
  // SR601.
  const auto& contract = checks_[checks_.size() - 2];
  const auto& price = checks_.back();
  EXPECT_EQ(contract.first, FN_CHECK_CONTRACT);
  EXPECT_EQ(readFixed(contract.second.contract_code), "sr601");
  EXPECT_EQ(readFixed(contract.second.futu_exch_type), "F1");
  EXPECT_EQ(readFixed(contract.second.futures_account), "TCF10");
  EXPECT_EQ(price.first, FN_CHECK_ENTRUST_PRICE);
  EXPECT_EQ(readFixed(price.second.contract_code), "SR601");
  EXPECT_EQ(readFixed(price.second.futu_entrust_price), "0");
  EXPECT_EQ(readFixed(price.second.entrust_bs), "1");

  // Leaving the box after the edit shows the stored spelling and checks both.
  checks_.clear();
  // (the test's key release reaches the code box too and checks again).
  QTest::keyClick(panel_->cbbEntrustCode, Qt::Key_Tab);
  EXPECT_EQ(panel_->cbbEntrustCode->currentText(), QStringLiteral("SR601"));
  ASSERT_GE(checks_.size(), 2u);
  // On leaving the box the price check comes before the contract check, the reverse of the order
  // while typing. Only the first two entries are read, since the key release may add more behind
  // them.
  EXPECT_EQ(checks_[0].first, FN_CHECK_ENTRUST_PRICE);
  EXPECT_EQ(checks_[1].first, FN_CHECK_CONTRACT);

  // The automatic open/close is checked as an opening order; the side
  // change checks again.
  checks_.clear();
  panel_->Box().lblEntrustKPDblClick();
  // The initial side gave entrust_bs 1 in the price check above; the second entry of the box gives
  // 2.
  panel_->cbbEntrustBS->setCurrentIndex(1);
  ASSERT_EQ(checks_.size(), 2u);
  EXPECT_EQ(readFixed(checks_[1].second.futures_direction), "1");
  EXPECT_EQ(readFixed(checks_[1].second.entrust_bs), "2");
}

// Enter on 下单 is refused (the bill waits) and puts the focus into the code
// box: the release of that Enter, which comes there, is no key typed into
// the code box and checks nothing; a key typed there does.
TEST_F(EntryPanelTest, TheReleaseOfAKeyPressedElsewhereChecksNothingInTheCodeBox) {
  Settings();
  // Outside a dialog a Qt push button does not react to Enter by itself, so the key press below
  // would submit nothing without this.
  platform::ui::pressButtonsOnEnter(window_);
  main_.op.TabConfirmFlag = "1";
  Fill("SR601", "5600", "1");
  panel_->btnEntrust->setFocus();
  checks_.clear();
  // Press and release are sent apart because the focus moves between them: the button gets the
  // press, the code box the release.
  QTest::keyPress(panel_->btnEntrust, Qt::Key_Return);
  EXPECT_EQ(main_.statusLines.back(),
            (testing::FakeMainWindowServices::Line{kStatusRefusal, "帐单尚未确认！"}));
  QWidget* code = QApplication::focusWidget();
  ASSERT_TRUE(code == panel_->cbbEntrustCode || code == panel_->cbbEntrustCode->lineEdit());
  QTest::keyRelease(panel_->cbbEntrustCode, Qt::Key_Return);
  EXPECT_TRUE(checks_.empty());
  EXPECT_TRUE(main_.sentEntrusts.empty());
  // End changes no text, yet its press and release both reach the code box. That is enough for one
  // contract check and one price check.
  QTest::keyClick(panel_->cbbEntrustCode, Qt::Key_End);
  EXPECT_EQ(checks_.size(), 2u);
}

TEST_F(EntryPanelTest, EntryOrderSetsTabOrderAndFirstField) {
  // Written before Settings, because the panel takes the order from the file while it applies the
  // settings.
  platform::IniFile(dir_ / "ZiZizuv.ini").writeString("EntrustOrder", "Order", "价格|合约|买卖|开平|数量|");
  Settings();
  EXPECT_EQ(QApplication::focusWidget(), panel_->edtEntrustPrice);
  EXPECT_EQ(panel_->edtEntrustPrice->nextInFocusChain(), panel_->cbbEntrustCode);
  EXPECT_EQ(panel_->lblEntrustPrice->pos(), QPoint(7, 8));
  EXPECT_EQ(panel_->edtEntrustPrice->geometry(), QRect(53, 4, 92, panel_->edtEntrustPrice->height()));
  EXPECT_EQ(panel_->cbbEntrustCode->width(), 110);
  EXPECT_GT(panel_->btnEntrust->y(), panel_->edtEntrustAmount->y());

  // An empty order is written back with the default; the horizontal strip.
  platform::IniFile(dir_ / "ZiZizuv.ini").writeString("EntrustOrder", "Order", "");
  // Style 0 moves the input panel into the strip, where the fields stand side by side: the labels
  // share y 5, the code box shrinks from 110 to 80 and lies left of the side box.
  Settings([](TTradeSettings& s) { s.EntrustStyle = 0; });
  // The file is opened afresh so that the value comes from disk, where the default order has
  // replaced the empty one.
  EXPECT_EQ(platform::IniFile(dir_ / "ZiZizuv.ini").readString("EntrustOrder", "Order"),
            "合约|买卖|开平|价格|数量|");
  EXPECT_TRUE(panel_->Horizontal());
  EXPECT_EQ(panel_->pnlEntrustInput->parentWidget(), strip_);
  EXPECT_EQ(panel_->chkHedge->pos(), QPoint(5, 7));
  EXPECT_EQ(panel_->lblEntrustCode->y(), 5);
  EXPECT_EQ(panel_->cbbEntrustCode->width(), 80);
  EXPECT_EQ(panel_->edtEntrustAmount->width(), 45);
  EXPECT_LT(panel_->cbbEntrustCode->x(), panel_->cbbEntrustBS->x());
  EXPECT_EQ(panel_->lbledtEnableMoney->y(), 5);
  EXPECT_EQ(panel_->lbledtUpLimit->y(), 5);
}

TEST_F(EntryPanelTest, TabCancelCodeTakesTheCodeBoxOutOfTheWayOnceTyped) {
  // A box of the window outside the entry, as the grids of the main window.
  auto* other = new QLineEdit(&window_);
  other->setGeometry(400, 10, 80, 22);
  other->show();
  // Both passes use the same panel, so the second also shows that switching the setting off
  // restores the plain tab order.
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "TabCancelCode on" : "TabCancelCode off");
    Settings([on](TTradeSettings& s) { s.TabCancelCode = on; });
    panel_->cbbEntrustCode->setFocus();
    // Empties the box first; otherwise the second pass would type behind the code left by the
    // first.
    panel_->Box().SetCodeText("");
    QTest::keyClicks(panel_->cbbEntrustCode, "SR601");
    QTest::keyClick(panel_->cbbEntrustCode, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), panel_->cbbEntrustBS);
    panel_->SetCodeTag(0);  // the contract check has answered
    // The typed code box now follows the order button: Shift+Tab from the
    // side leaves the entry instead of going back into the code.
    QTest::keyClick(panel_->cbbEntrustBS, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), on ? other : static_cast<QWidget*>(panel_->cbbEntrustCode));
    panel_->btnEntrust->setFocus();
    QTest::keyClick(panel_->btnEntrust, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), on ? static_cast<QWidget*>(panel_->cbbEntrustCode) : other);
    // Entering the code box makes it the first stop again; Tab moves on
    // through the fields in their order.
    panel_->cbbEntrustCode->setFocus();
    for (QWidget* next : std::initializer_list<QWidget*>{panel_->cbbEntrustBS, panel_->cbbEntrustKP,
                                                         panel_->edtEntrustPrice}) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), next);
    }
    // The code box was entered again just before, so it is back at the front. The order button now
    // leads out of the entry with the setting on as well as off.
    panel_->btnEntrust->setFocus();
    QTest::keyClick(panel_->btnEntrust, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), other);
  }
}

TEST_F(EntryPanelTest, CodeBoxOffersTheQuickCodesOrVarietiesTheSettingsTurnOn) {
  struct Case {
    bool codes, modes;
    QStringList items;
  };
  const Case cases[] = {
      {false, false, {}},
      {true, false, {"IF1109", "cu1110"}},
      {false, true, {"SR", "m"}},
  };
  // Clearing an editable combo box also clears its text, so a reload that refills the list has to
  // put the typed code back.
  panel_->Box().SetCodeText("SR601");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items.join(',').toStdString());
    Settings([&c](TTradeSettings& s) {
      s.UseQuickCode = c.codes;
      s.UseQuickMode = c.modes;
      // Blank entries are dropped and the others trimmed: these three texts leave two items,
      // IF1109 and cu1110.
      s.QuickCodes = {"IF1109", " ", " cu1110 "};
      s.QuickModes = {"", "SR", "m"};
    });
    QStringList items;
    for (int i = 0; i < panel_->cbbEntrustCode->count(); ++i) items << panel_->cbbEntrustCode->itemText(i);
    EXPECT_EQ(items, c.items);
    // A reload keeps what was typed.
    EXPECT_EQ(panel_->cbbEntrustCode->currentText(), QStringLiteral("SR601"));
  }
}

TEST_F(EntryPanelTest, MiniWindowOpensWhereItClosedUnlessThatIsBeyondTheScreen) {
  Settings();
  const QRect area = window_.screen()->availableGeometry();
  platform::ui::ScriptedModalRunner modals;
  platform::ui::setModalRunner(&modals);
  std::vector<QPoint> shownAt;
  QSize size;
  // [Position] MiniX holds the top edge, MiniY the left edge.
  struct Case {
    // A saved 0, 0 counts as no position and centres the window, as does an edge beyond the
    // screen. The first case stays where it was saved: top 120 and left 300 open at x 300, y 120.
    int top, left;
    bool centred;
  } cases[] = {
      {120, 300, false}, {0, 0, true}, {40, area.width() + 50, true}, {area.height() + 50, 40, true}};
  for (const Case& c : cases) {
    platform::IniFile ini(dir_ / "ZiZizuv.ini");
    ini.writeInteger("Position", "MiniX", c.top);
    ini.writeInteger("Position", "MiniY", c.left);
    // Stands in for running the dialog. Position and size are noted here, while the dialog is
    // about to be shown, and the rejection closes it without an order.
    modals.answerWith([&](QDialog& d) {
      shownAt.push_back(d.pos());
      size = d.size();
      return static_cast<int>(QDialog::Rejected);
    });
    panel_->ShowMiniEntrust();
  }
  // Removed before the first assertion, since a failed ASSERT leaves the test at once and the
  // runner is a local object.
  platform::ui::setModalRunner(nullptr);
  ASSERT_EQ(shownAt.size(), std::size(cases));
  for (std::size_t i = 0; i < shownAt.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "top " << cases[i].top << " left " << cases[i].left);
    if (cases[i].centred)
      EXPECT_EQ(shownAt[i], QPoint(area.x() + (area.width() - size.width()) / 2,
                                   area.y() + (area.height() - size.height()) / 2));
    else
      EXPECT_EQ(shownAt[i], QPoint(cases[i].left, cases[i].top));
  }
  EXPECT_TRUE(window_.isVisible());
}

TEST_F(EntryPanelTest, FollowPriceAndQuoteLinks) {
  Settings();
  panel_->Box().SetCodeText("SR601");
  panel_->Box().lblEntrustPriceDblClick();
  EXPECT_EQ(panel_->lblEntrustPrice->text(), QStringLiteral("跟随价"));
  EXPECT_EQ(platform::IniFile(dir_ / "ZiZizuv.ini").readString("Param", "FlashEntrustPrice"), "1");
  TQuoteRecord q{};
  platform::writeFixed(q.ContractCode, "SR601");
  q.SellPrice1 = 5601;
  q.BuyPrice1 = 5599;
  q.CurrentPrice = 5600;
  q.UpLimitPrice = 6160;
  q.DownLimitPrice = 5040;
  panel_->edtEntrustPrice->setText("5500");
  // A selection of part of the text counts as editing, and the quote leaves 5500 alone. With the
  // whole text selected the buying side takes the first sell price, 5601, which is selected as a
  // whole again so that the next quote can follow too.
  panel_->edtEntrustPrice->setSelection(0, 2);  // the user is editing
  panel_->FollowEntrustPrice(q);
  EXPECT_EQ(panel_->edtEntrustPrice->text(), QStringLiteral("5500"));
  panel_->edtEntrustPrice->selectAll();
  panel_->FollowEntrustPrice(q);
  EXPECT_EQ(panel_->edtEntrustPrice->text(), QStringLiteral("5601"));
  EXPECT_EQ(panel_->edtEntrustPrice->selectedText(), QStringLiteral("5601"));

  // A combination in the depth frame needs the order-entry plug-in.
  TDepthFrameValues frame;
  frame.Code = "SR601&SR605";
  panel_->LevelPriceDblClick(frame, 2);
  EXPECT_EQ(boxes_.last().text, "请先打开通用委托界面！");
  EXPECT_EQ(boxes_.last().caption, "操作提示");

  // A double click beside the entry leaves the panels as they are; on a
  // page after 5, which hides the entry, it shows the orders page and lays
  // the entry out again.
  for (const int page : {kTradePageOrders, 6}) {
    SCOPED_TRACE(page);
    // Page -1 stands for no page asked for. Of the layout calls only whether there were any is
    // checked, not how many.
    int shown = -1, extents = 0;
    panel_->Hooks().TradePageIndex = [page] { return page; };
    panel_->Hooks().ShowTradePage = [&](int p) { shown = p; };
    panel_->Hooks().SetPanelExtent = [&](QWidget*, int) { ++extents; };
    panel_->PriceGridDblClick({"SR605", "5599", "5601", "5600", "6160", "5040"}, "SellPrice1");
    EXPECT_EQ(panel_->cbbEntrustCode->currentText(), QStringLiteral("SR605"));
    EXPECT_EQ(shown, page > 5 ? kTradePageOrders : -1);
    EXPECT_EQ(extents > 0, page > 5);
  }
  // The loop left SR605 in the box. Without going back to SR601, the check below could not tell an
  // ignored double click from one that filled in the code again.
  panel_->Box().SetCodeText("SR601");

  // Without the price link nothing happens on a double click.
  panel_->MutableOptions().UsePriceLink = false;
  panel_->PriceGridDblClick({"SR605", "1", "2", "1.5", "3", "1"}, "SellPrice1");
  EXPECT_EQ(panel_->cbbEntrustCode->currentText(), QStringLiteral("SR601"));
}

}  // namespace
}  // namespace fxdesk

namespace fxdesk {
namespace {

// The panel may go before the window that holds its controls: a price box
// that loses its focus afterwards calls into nothing that is gone.
TEST_F(EntryPanelTest, APriceBoxOutlivingItsPanelLeavesItsFocusQuietly) {
  Settings();
  panel_->edtEntrustPrice->setFocus();
  ASSERT_TRUE(fxtest::waitUntil([&] { return panel_->edtEntrustPrice->hasFocus(); }));
  panel_->edtEntrustPrice->setText("1.2.3");  // an exit would report it
  panel_.reset();
  // Lines written while the panel was being destroyed do not count; only the loss of focus after
  // this point is examined.
  main_.statusLines.clear();
  auto* other = new QLineEdit(&window_);
  other->show();
  other->setFocus();
  ASSERT_TRUE(fxtest::waitUntil([&] { return other->hasFocus(); }));
  EXPECT_TRUE(main_.statusLines.empty());
}

// Which plug-in receives a picked quote: the price grids hand it to any
// loaded plug-in; the depth frame to the order-entry plug-in alone (else
// the panel takes it); the combination grid loads the order-entry plug-in
// first.
TEST_F(EntryPanelTest, PickedQuotesGoToThePluginThatTakesThem) {
  Settings();
  struct Case {
    const char* source;  // "price", "depth", "arbit"
    bool anyPlugin, orderPlugin;
    bool sent, loaded, panelFilled;
  };
  const Case cases[] = {
      {"price", true, false, true, false, false}, {"price", false, false, false, false, true},
      {"depth", true, false, false, false, true}, {"depth", true, true, true, false, false},
      {"arbit", false, false, true, true, false}, {"arbit", true, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + (c.anyPlugin ? " plug-in" : "") + (c.orderPlugin ? " order" : ""));
    // Copies of the table's values, because loading the order plug-in changes both during the
    // double click.
    bool anyPlugin = c.anyPlugin, orderPlugin = c.orderPlugin, loaded = false;
    std::vector<std::string> sent;
    // False means that no plug-in took the quote, and the price grid then fills the panel itself.
    panel_->Hooks().SendQuoteToPlugin = [&](const std::string& text) {
      if (!anyPlugin) return false;
      sent.push_back(text);
      return true;
    };
    panel_->Hooks().OrderPluginLoaded = [&] { return orderPlugin; };
    // Imitates a successful load: both flags turn true, so the quote sent after it is accepted. In
    // the first combination case this takes the result from no plug-in to loaded and sent.
    panel_->Hooks().LoadOrderPlugin = [&] {
      loaded = true;
      anyPlugin = orderPlugin = true;
    };
    // Emptied for each case, so that SR601 found there afterwards can only come from this double
    // click.
    panel_->Box().SetCodeText("");
    const std::string source = c.source;
    if (source == "price") {
      panel_->PriceGridDblClick({"SR601", "5599", "5601", "5600", "6160", "5040"}, "SellPrice1");
    } else if (source == "depth") {
      TDepthFrameValues frame;
      frame.Code = "SR601";
      frame.Prices[2] = "5603";
      frame.UpLimit = 6160;
      frame.DownLimit = 5040;
      // The row passed is the index of the price set above. With another plug-in loaded but not
      // the one for order entry, nothing is sent and the panel takes the code.
      panel_->LevelPriceDblClick(frame, 2);
    } else {
      panel_->ArbitGridDblClick({"SR601", "SR605", "-10", "-8", "200", "-200"}, "BuyPrice");
    }
    EXPECT_EQ(!sent.empty(), c.sent);
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_EQ(panel_->cbbEntrustCode->currentText() == QStringLiteral("SR601"), c.panelFilled);
  }
}

}  // namespace
}  // namespace fxdesk
