// The mini order window against a fake main window: its checks on the
// status line, the send with source and kind, the boxes kept when the
// confirmation is refused, the contract-check answer and its place saved.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/orders/uRCSetEntrustOrder.h"
#include "dialogs/orders/ufrmMiniEntrust.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"
#include "sim/SimPack.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "tradelink/packets/BizPacket.h"

namespace fxdesk {
namespace {

class FakeHost : public IMiniEntrustHost {
 public:
  TEntryOptions options;
  std::string billFlag = "0";
  bool billAskedAgain = false;
  bool confirmResult = true;
  std::vector<TEntrustRecord> sent;
  std::vector<std::string> contractChecks;
  std::filesystem::path dir;

  const TEntryOptions& EntryOptions() const override { return options; }
  std::string BillFlag() const override { return billFlag; }
  bool BillAskedAgain() const override { return billAskedAgain; }
  std::string Token() const override { return "tok"; }
  std::string GetContractExchType(std::string_view code) override {
    return code.size() > 4 ? (code[0] == 'c' ? "F3" : "F1") : "";
  }
  std::string GetFuturesAccount(std::string_view exch, std::string_view) override {
    return exch.empty() ? "" : "TC" + std::string(exch);
  }
  void FindContract(std::string_view code, std::string& exchange, std::string& stored) override {
    exchange = GetContractExchType(code);
    stored = std::string(code);
  }
  int GetPriceDecimals(std::string_view) override { return 0; }
  bool ConfirmAndSendEntrust(const TEntrustRecord& record) override {
    if (confirmResult) sent.push_back(record);
    return confirmResult;
  }
  void CheckContract(std::string_view code, std::string_view exch) override {
    contractChecks.push_back(std::string(code) + "|" + std::string(exch));
  }
  void CheckEntrustPrice(std::string_view, std::string_view, std::string_view, std::string_view,
                         std::string_view, std::string_view) override {}
  std::string SubscribedCodes() const override { return {}; }
  void SubscribeVisibleQuotes(std::string_view) override {}
  std::vector<std::string> CodeItems() const override { return {}; }
  std::filesystem::path AccountDir() const override { return dir; }
  void SetMainTopMost(bool) override {}
};

class MiniEntrustTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    host_.dir = dir_;
    mini_ = std::make_unique<TfrmMiniEntrust>(host_);
    mini_->show();
  }
  void Fill(const char* code, const char* price, const char* amount) {
    TEntryBox& e = mini_->Entry();
    e.SetCodeText(code);
    e.edtEntrustPrice->setText(price);
    e.edtEntrustAmount->setText(amount);
  }
  std::string Hint() const { return mini_->lblHint->text().toStdString(); }

  FakeHost host_;
  std::unique_ptr<TfrmMiniEntrust> mini_;
};

TEST_F(MiniEntrustTest, ChecksSendAndKeepTheBoxesWhenRefused) {
  host_.billFlag = "1";
  mini_->Entry().SetAutoOpenClose(true);
  Fill("SR601", "5600", "2");
  mini_->btnEntrustClick();
  EXPECT_EQ(Hint(), "帐单尚未确认！");
  EXPECT_TRUE(mini_->lblHint->styleSheet().contains(QStringLiteral("red")));
  EXPECT_TRUE(host_.sent.empty());
  // Asked again of the back end the link came back to: where it is confirmed.
  host_.billAskedAgain = true;
  mini_->btnEntrustClick();
  EXPECT_EQ(Hint(), "帐单尚未确认！请到结算单页面查询并确认帐单。");
  EXPECT_TRUE(host_.sent.empty());

  host_.billFlag = "0";
  host_.confirmResult = false;
  mini_->btnEntrustClick();
  EXPECT_TRUE(host_.sent.empty());
  EXPECT_EQ(mini_->Entry().edtEntrustPrice->text(), QStringLiteral("5600"));
  EXPECT_EQ(mini_->Entry().edtEntrustAmount->text(), QStringLiteral("2"));

  host_.confirmResult = true;
  mini_->lbledtUpLimit->setText("6160");
  mini_->btnEntrustClick();
  ASSERT_EQ(host_.sent.size(), 1u);
  const TEntrustRecord& r = host_.sent[0];
  EXPECT_EQ(platform::readFixed(r.futures_direction), "7");
  // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
  EXPECT_EQ(+r.entrust_source, 0);
  EXPECT_EQ(+r.entrust_kind, 4);
  EXPECT_EQ(platform::readFixed(r.futu_exch_type), "F1");
  EXPECT_EQ(platform::readFixed(r.uplimited_price), "6160");
  EXPECT_TRUE(mini_->Entry().edtEntrustPrice->text().isEmpty());
  EXPECT_TRUE(mini_->Entry().btnEntrust->isEnabled());

  Fill("cu2601", "0", "1");
  mini_->Entry().codeHint = "";
  mini_->btnEntrustClick();
  EXPECT_EQ(Hint(), "该市场暂不支持市价委托！");
}

// Enter in the price box sends; the price box keeps the keyboard for the
// next order, a kept price selected so that the next one typed replaces it.
TEST_F(MiniEntrustTest, EnterInThePriceBoxSendsAndKeepsTheKeyboardThere) {
  host_.options.EnablePriceEnter = true;
  QApplication::setActiveWindow(mini_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(mini_.get()));
  TEntryBox& e = mini_->Entry();
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    host_.options.DonotClearLastEntrustData = keep;
    Fill("SR601", "5600", "2");
    e.edtEntrustPrice->setFocus();
    QTest::keyClick(e.edtEntrustPrice, Qt::Key_Return);
    EXPECT_TRUE(e.edtEntrustPrice->hasFocus());
    EXPECT_EQ(e.edtEntrustPrice->selectedText().toStdString(), keep ? "5600" : "");
  }
  EXPECT_EQ(host_.sent.size(), 2u);
}

// The keys that place one order in the main entry place one here: Enter
// walks the boxes to 下单 whatever the key settings, only Enter on 下单
// sends, and the focus then leaves 下单 for the price box, where an Enter
// while it is empty stays. No Enter in a box presses 下单 for it, with
// Shift held or not.
TEST_F(MiniEntrustTest, TheMainEntrysKeysPlaceOneOrder) {
  QApplication::setActiveWindow(mini_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(mini_.get()));
  TEntryBox& e = mini_->Entry();
  const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  };
  const auto type = [](const char* text) { QTest::keyClicks(QApplication::focusWidget(), text); };
  const struct {
    bool upDownTab, leftRightTab;
    Qt::Key send;
  } cases[] = {{true, false, Qt::Key_Return}, {false, false, Qt::Key_Return}, {false, true, Qt::Key_Enter}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.upDownTab << c.leftRightTab);
    host_.options.UpDownTab = c.upDownTab;
    host_.options.LeftRightTab = c.leftRightTab;
    host_.sent.clear();
    Fill("SR601", "", "");
    e.edtEntrustPrice->setFocus();
    type("5400");
    press(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), e.edtEntrustAmount);
    type("1");
    press(Qt::Key_Return, Qt::ShiftModifier);
    press(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), e.btnEntrust);
    EXPECT_TRUE(host_.sent.empty()) << "sent before Enter on 下单";
    press(c.send, c.send == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    ASSERT_EQ(host_.sent.size(), 1u);
    EXPECT_EQ(platform::readFixed(host_.sent[0].futu_entrust_price), "5400");
    EXPECT_EQ(QApplication::focusWidget(), e.edtEntrustPrice) << "the price box, for the next order";
    press(Qt::Key_Return);
    EXPECT_EQ(host_.sent.size(), 1u) << "an Enter after the order";
    EXPECT_EQ(QApplication::focusWidget(), e.edtEntrustPrice) << "an Enter in the empty price box";
  }
}

TEST_F(MiniEntrustTest, ContractCheckAnswerSetsCaseCloseTodayAndStep) {
  auto answer = [](const char* exch, const char* code) {
    fxsim::SimTable t({{"futu_price_step", 'F', 20, 4},
                       {"uplimited_price", 'F', 20, 4},
                       {"downlimited_price", 'F', 20, 4},
                       {"futu_exch_type", 'S'},
                       {"contract_code", 'S'},
                       {"enable_balance", 'F', 20, 2},
                       {"buy_amount", 'I'},
                       {"sale_amount", 'I'}});
    t.AddRow({0.2, 3500.0, 3000.0, std::string(exch), std::string(code), 1234.5, 3, 4});
    const std::string body = t.Pack(TBizFormat::Biz2);
    auto u = NewBizUnpacker(TBizFormat::Biz2);
    u->OpenPacket(body.data(), static_cast<std::int32_t>(body.size()));
    return u;
  };
  TEntryBox& e = mini_->Entry();
  e.SetCodeText("CU1205");
  mini_->ApplyContractCheck(true, *answer("F3", "cu1205"));
  EXPECT_EQ(e.cbbEntrustCode->currentText(), QStringLiteral("cu1205"));
  EXPECT_GE(e.cbbEntrustKP->findText(QStringLiteral("4 平今仓")), 0);
  EXPECT_EQ(e.udEntrustPrice->Tag, 200);
  EXPECT_EQ(mini_->lbledtUpLimit->text(), QStringLiteral("3500"));
  EXPECT_EQ(mini_->lbledtEnableMoney->text(), QStringLiteral("1234.50"));
  EXPECT_EQ(mini_->lbledtHoldInfo->text(), QStringLiteral("3/4"));
  e.cbbEntrustKP->setCurrentIndex(e.cbbEntrustKP->findText(QStringLiteral("4 平今仓")));

  e.SetCodeText("if2601");
  mini_->ApplyContractCheck(true, *answer("F4", "IF2601"));
  EXPECT_EQ(e.cbbEntrustCode->currentText(), QStringLiteral("IF2601"));
  EXPECT_LT(e.cbbEntrustKP->findText(QStringLiteral("4 平今仓")), 0);
  EXPECT_EQ(e.cbbEntrustKP->currentIndex(), 0);

  // The price up-down on the checked step.
  e.edtEntrustPrice->clear();
  e.udEntrustPriceClick(true);
  EXPECT_EQ(e.edtEntrustPrice->text(), QStringLiteral("0.2"));

  mini_->ApplyContractCheck(false, *answer("F4", "IF2601"));
  EXPECT_EQ(Hint(), "检查合约代码失败");
}

TEST_F(MiniEntrustTest, ClosingSavesTopAsMiniXAndLeftAsMiniY) {
  mini_->move(300, 120);
  mini_->close();
  platform::IniFile ini(dir_ / "ZiZizuv.ini");
  EXPECT_EQ(ini.readInteger("Position", "MiniX", -1), mini_->y());
  EXPECT_EQ(ini.readInteger("Position", "MiniY", -1), mini_->x());
}

// Before the log-in there is no account folder: the entry takes the default
// row order, and a ZiZizuv.ini in the folder the program was started from is
// neither read nor written.
class EntryOrderBeforeLogIn : public testing::TempDirTest {};

TEST_F(EntryOrderBeforeLogIn, TakesTheDefaultOrderAndLeavesTheWorkingFolderAlone) {
  const auto started = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  platform::IniFile("ZiZizuv.ini").writeString("EntrustOrder", "Order", "价格|数量|合约|买卖|开平|");
  const std::string order = TSetEntrustOrder::ReadEntryOrder({});
  std::filesystem::current_path(started);
  EXPECT_EQ(order, kDefaultEntryOrder);
  EXPECT_EQ(platform::IniFile(dir_ / "ZiZizuv.ini").readString("EntrustOrder", "Order"),
            "价格|数量|合约|买卖|开平|");
}

}  // namespace
}  // namespace fxdesk
