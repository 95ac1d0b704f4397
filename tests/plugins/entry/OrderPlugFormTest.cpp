// The order panel offscreen with a recording host: the answer table, quotes
// picked in the host, settings, up-downs and the order it sends.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <map>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "plugins/entry/ufrmOrderPlug.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uContractRecords.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace orderplug {
namespace {

// One message the panel handed to its host. The callback in Form() appends them in sending order,
// and the tests read them back by index or through TextsOf. A negative code marks a command and a
// positive one a packet. The flag is the send mode for packets, but for PLUGIN_CMD_ENTRUST_LOG it
// tells success from failure.
struct Sent {
  std::int32_t code;
  std::int32_t flag;
  std::string data;  // commands as UTF-8, packets as bytes
};

// The host's lists as a plug-in sees them.
std::map<std::string, fxdesk::TContractInfo> gContracts;
// The lists are globals because the panel reaches them through plain function pointers, which
// cannot capture the fixture. CodeItem hands out addresses inside this vector, so a later
// push_back may leave the panel with a dangling record: fill it before Form() is first called.
std::vector<fxdesk::TTradingCodeRecord> gTradingCodes;
std::int32_t CodeCount(void*) { return static_cast<std::int32_t>(gTradingCodes.size()); }
// at() makes an index outside the list throw, a negative one too, since the cast turns it into a
// huge number.
const void* CodeItem(void*, std::int32_t i) { return &gTradingCodes.at(static_cast<std::size_t>(i)); }
std::int32_t ContractCount(void*) { return static_cast<std::int32_t>(gContracts.size()); }
// With this in the contract list, the count is true but every index yields null, so the panel can
// get a contract only by its key.
const void* NoItem(void*, std::int32_t) { return nullptr; }
const void* NoKey(void*, const char*) { return nullptr; }
// The match is exact and case-sensitive. AddContract stores upper-case keys, so "A2505" is found
// and "a2505" is not. The address stays good while other contracts are added, because map nodes do
// not move.
const void* ContractFind(void*, const char* key) {
  const auto it = gContracts.find(key);
  return it == gContracts.end() ? nullptr : &it->second;
}
// Returns the length without the closing zero, or -1 when the text cannot be decrypted or does not
// fit. The >= keeps room for the zero: "tok123" has 6 characters, so a size of 7 works and a size
// of 6 gives -1.
std::int32_t Unscramble(const char* scrambled, char* plain, std::int32_t size) {
  const auto clear = ::TryDecryptText(scrambled);
  if (!clear || clear->size() >= static_cast<std::size_t>(size)) return -1;
  std::snprintf(plain, static_cast<std::size_t>(size), "%s", clear->c_str());
  return static_cast<std::int32_t>(clear->size());
}

// Builds a one-row answer in which each column is a string, prices included, so the panel has to
// convert them itself. All columns are declared in a first pass and filled in a second, both in
// the order of the list.
std::string Answer(const std::vector<std::pair<std::string, std::string>>& fields) {
  auto packer = NewBizPacker(TBizFormat::Biz2);
  packer->BeginPack();
  for (const auto& f : fields) packer->AddStrField(f.first, 64);
  for (const auto& f : fields) packer->FieldByName(f.first)->SetText(f.second);
  packer->EndPack();
  return std::string(packer->GetPack());
}

class OrderPlugForm : public fxdesk::testing::TempDirTest {
 protected:
  // The base class goes first because dir_ is needed at the end. The panel is not built here: a
  // test that needs a settings file writes it under dir_ / "80001" and only then calls Form().
  void SetUp() override {
    TempDirTest::SetUp();
    presenter_.setDefaultAnswer(platform::ui::MsgResult::Ok);
    gContracts.clear();
    gTradingCodes.clear();
    // One contract in lower case on F2 and one in upper case on F1, so both spellings the panel
    // must produce are covered. Each exchange also gets a trading code of its own, which shows in
    // the order packet: an a2505 order must carry TC01.
    AddContract("F2", "a2505");
    AddContract("F1", "SR505");
    AddTradingCode("F2", "TC01");
    AddTradingCode("F1", "TC02");
    fxdesk::ClearSession(session_);
    fxdesk::SetSessionFundAccount(session_, "80001");
    fxdesk::SetSessionOpStation(session_, "IP:127.0.0.1");
    // The session keeps the token encrypted, while the golden packet expects it as "tok123".
    // Unscramble is lent through the context for that step.
    fxdesk::SetSessionToken(session_, ::EncryptText("tok123"));
    std::memset(&context_, 0, sizeof context_);
    context_.TradingDate = 20261214;
    context_.TradingCodes = &codes_;
    context_.Contracts = &contracts_;
    context_.UnscrambleText = &Unscramble;
    std::filesystem::create_directories(dir_ / "80001");
  }
  // The panel holds dir_ and pointers to the session and context, so it is destroyed before the
  // base class cleans up.
  void TearDown() override {
    form_.reset();
    TempDirTest::TearDown();
  }
  // The key is upper-cased but the record keeps the code as given: "a2505" is filed under "A2505"
  // and still reads "a2505". Adding the same code twice replaces the first record.
  static void AddContract(const char* exchange, const char* code) {
    fxdesk::TContractInfo info{};
    platform::writeFixed(info.futu_exch_type, exchange);
    platform::writeFixed(info.contract_code, code);
    std::string key = code;
    for (char& c : key) c = platform::asciiUpper(c);
    gContracts[key] = info;
  }
  static void AddTradingCode(const char* exchange, const char* code) {
    fxdesk::TTradingCodeRecord rec{};
    platform::writeFixed(rec.futu_exch_type, exchange);
    platform::writeFixed(rec.futures_account, code);
    gTradingCodes.push_back(rec);
  }
  // Builds the panel on the first call and returns the same one afterwards. Whatever it reads
  // while starting, such as the files below dir_, must be in place before that call, and Deal
  // counts as such a call too.
  TfrmOrderPlug& Form() {
    if (!form_) {
      form_ = std::make_unique<TfrmOrderPlug>(
          nullptr,
          [this](const void* data, std::int32_t len, std::int32_t code, std::int32_t flag) {
            std::string bytes = data ? std::string(static_cast<const char*>(data), len) : "";
            // Commands travel as GBK and become UTF-8 here so that they compare with the literals
            // in the tests. Packets keep their bytes, since a conversion would damage them.
            sent_.push_back({code, flag, code < 0 ? platform::gbkToUtf8(bytes) : bytes});
            // Lets a test answer a synchronous request from inside the send call, which is when
            // the panel waits for it. With reply_ left empty nothing is answered.
            if (reply_ && code > 0 && flag == 0) reply_(code);
          },
          &session_, &context_, dir_);
      form_->InitPlugin();
      form_->show();
    }
    return *form_;
  }
  // The body is lent only for the length of the call. Callers pass temporaries, so an answer the
  // panel queues for later has to be copied before Deal returns.
  void Deal(std::int32_t code, std::int32_t ret, const std::string& body) {
    Form().Deal(body.data(), static_cast<std::int32_t>(body.size()), code, ret);
  }
  // The commands sent with a code, as texts.
  std::vector<std::string> TextsOf(std::int32_t code) const {
    // Collects copies in sending order, so back() is the latest text with that code. Calling
    // back() or [0] on the result needs at least one such message.
    std::vector<std::string> out;
    for (const Sent& s : sent_)
      if (s.code == code) out.push_back(s.data);
    return out;
  }

  // Declared before install_, which refers to it: members die in reverse order, so the presenter
  // is uninstalled while it still exists.
  platform::ui::ScriptedPresenter presenter_;
  platform::ui::ScopedMessageBoxPresenter install_{presenter_};
  fxdesk::TSessionRecord session_{};
  TPluginHostContext context_{};
  // The functions ignore their first argument, so the lists need no owner and pass null. Trading
  // codes can be read by index only, as NoKey finds nothing, and contracts_ below is the reverse.
  TPluginRecordList codes_{nullptr, &CodeCount, &CodeItem, &NoKey};
  TPluginRecordList contracts_{nullptr, &ContractCount, &NoItem, &ContractFind};
  std::vector<Sent> sent_;
  std::function<void(std::int32_t)> reply_;
  // Last member, so that even without TearDown it would go before the records and lists it points
  // to.
  std::unique_ptr<TfrmOrderPlug> form_;
};

// Follows the panel through a good answer, a stale one and a failed one in a single form, because
// each step also checks what the one before left behind.
TEST_F(OrderPlugForm, ContractCheckAnswerTable) {
  TfrmOrderPlug& f = Form();
  f.cbbEntrustCode->setEditText("A2505");
  Deal(FN_CHECK_CONTRACT, 0,
       Answer({{"futu_exch_type", "F2"},
               {"contract_code", "a2505"},
               {"futu_price_step", "0.2"},
               {"uplimited_price", "3100"},
               {"downlimited_price", "2900"},
               {"enable_balance", "1000"}}));
  EXPECT_EQ(f.cbbEntrustCode->currentText(), "a2505");  // F2 codes in lower case
  // The Tag holds the price step in thousandths: 0.2 becomes 200, and the step of 5 further down
  // becomes 5000. The price format follows from it, one decimal for 200 and none for 5000, which
  // is why the hint shows 3100.0.
  EXPECT_EQ(f.udEntrustPrice->Tag, 200);
  EXPECT_EQ(f.PriceFormat(), "%.1f");
  EXPECT_EQ(f.ContractCheck().contract_code, "a2505");
  EXPECT_EQ(f.ContractCheck().up_limit, 3100);
  EXPECT_EQ(f.CodeHint(), "F2");
  EXPECT_EQ(f.cbbEntrustCondition->count(), 3);
  EXPECT_EQ(TextsOf(PLUGIN_CMD_INFO_TEXT).back(), "检查合约代码成功！");
  EXPECT_NE(f.HintText().find("涨停价:3100.0"), std::string::npos);

  // An answer for another code than the box's is stale: nothing is kept.
  f.cbbEntrustCode->setEditText("m2509");
  Deal(FN_CHECK_CONTRACT, 0,
       Answer({{"futu_exch_type", "F2"}, {"contract_code", "a2505"}, {"futu_price_step", "5"}}));
  EXPECT_EQ(f.ContractCheck().contract_code, "");
  // The stale answer carried a step of 5, which would have made this 5000. The code is compared
  // before anything is taken over.
  EXPECT_EQ(f.udEntrustPrice->Tag, 200);

  // A step of 5 on F1: upper case, "%.0f"; a failure reports the back end's text.
  f.cbbEntrustCode->setEditText("sr505");
  Deal(FN_CHECK_CONTRACT, 0,
       Answer({{"futu_exch_type", "F1"}, {"contract_code", "SR505"}, {"futu_price_step", "5"}}));
  EXPECT_EQ(f.cbbEntrustCode->currentText(), "SR505");
  EXPECT_EQ(f.udEntrustPrice->Tag, 5000);
  EXPECT_EQ(f.PriceFormat(), "%.0f");
  Deal(FN_CHECK_CONTRACT, -1, Answer({{"error_info", "合约不存在"}}));
  EXPECT_EQ(TextsOf(PLUGIN_CMD_ERROR_TEXT).back(), "检查合约代码失败：合约不存在");
  // A failed check also drops the contract kept from the success before it, so its limits cannot
  // be applied to a later order.
  EXPECT_EQ(f.ContractCheck().contract_code, "");
}

// Deal only queues an answer, and the event loop works the queue off later. Of the seven calls
// four are queued: three order answers and 620001. The count is therefore read before waitUntil
// lets the loop run.
TEST_F(OrderPlugForm, QueuedAnswersReachTheHostAndNeverVanish) {
  TfrmOrderPlug& f = Form();
  Deal(FN_SEND_COMMON_ENTRUST, 0, Answer({{"entrust_no", "12345"}}));
  Deal(FN_SEND_COMMON_ENTRUST, -1, Answer({{"error_info", "资金不足"}}));
  // The return code says success but the body is no packet. It must end as a failure line in the
  // log, since no entrust number can be read from it.
  Deal(FN_SEND_COMMON_ENTRUST, 0, "\x21garbage");
  Deal(620001, 0, Answer({{"entrust_no", "1"}}));  // the host's own traffic
  const std::string quote(PLUGIN_QUOTE_RECORD_BYTES, 'q');
  Deal(PLUGIN_CMD_MARKET_DATA, 0, quote);  // dropped at the door
  Form().Deal(nullptr, 0, 634099, 0);      // nothing to queue
  Form().Deal(nullptr, 0, -2098, 0);       // unknown command
  EXPECT_EQ(f.PendingAnswers(), 4u);
  ASSERT_TRUE(fxtest::waitUntil([&] { return f.PendingAnswers() == 0; }));

  std::vector<std::pair<std::int32_t, std::string>> logs;
  // Cuts the first 15 bytes of each line and compares the rest. A line shorter than that would
  // make substr throw.
  for (const Sent& s : sent_)
    if (s.code == PLUGIN_CMD_ENTRUST_LOG) logs.emplace_back(s.flag, s.data.substr(15));
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_EQ(logs[0],
            (std::pair<std::int32_t, std::string>{PLUGIN_LOG_SUCCESS, "通用委托下单成功！委托号：12345"}));
  EXPECT_EQ(logs[1], (std::pair<std::int32_t, std::string>{PLUGIN_LOG_FAILED, "通用委托下单失败：资金不足"}));
  EXPECT_EQ(logs[2].first, PLUGIN_LOG_FAILED);
  // rfind with position 0 is a prefix test, so the detail after the fixed wording may vary.
  EXPECT_EQ(logs[2].second.rfind("通用委托下单失败：应答无法解析", 0), 0u);
  EXPECT_EQ(TextsOf(PLUGIN_CMD_REFRESH).size(), 1u);
}

// The failure arrives before the codes are typed, and its text has to last until the order button
// is pressed. The click is then refused inside the panel: the same text goes to the host, no
// packet is sent and the button stays usable.
TEST_F(OrderPlugForm, CombinationCheckFailureKeepsItsTextForTheSpreadOrder) {
  TfrmOrderPlug& f = Form();
  f.ApplyOrderType(otArbitrage);
  Deal(FN_CHECK_COMBINATION_CONTRACT, -1, Answer({{"error_info", "无此组合"}}));
  EXPECT_EQ(f.HintText(), "检查组合合约失败！无此组合");
  EXPECT_EQ(f.CombinationCheck().arbitrage_code, "");
  f.cbbEntrustCode->setEditText("a2505");
  f.cbbEntrustCode2->setEditText("a2509");
  f.edtEntrustPrice->setText("12");
  f.edtEntrustAmount->setText("1");
  sent_.clear();
  f.btnEntrustClick();
  EXPECT_EQ(TextsOf(PLUGIN_CMD_ERROR_TEXT).back(), "检查组合合约失败！无此组合");
  EXPECT_TRUE(TextsOf(FN_SEND_COMMON_ENTRUST).empty());
  EXPECT_TRUE(f.btnEntrust->isEnabled());

  Deal(FN_CHECK_COMBINATION_CONTRACT, 0,
       Answer({{"arbitrage_code", "SP a2505&a2509"},
               {"futu_exch_type", "F2"},
               {"arbi_status", "N"},
               {"uplimited_price", "50"},
               {"downlimited_price", "-50"}}));
  EXPECT_EQ(f.Code2Hint(), "F2");
  EXPECT_EQ(f.HintText(), "代码：SP a2505&a2509\n状态：正常\n跌停价：-50\n涨停价：50");
}

// The picked text is split at semicolons. For a2505 the file gives 5 as buy quantity, 6 as sell
// quantity and 2 as price link. A buy takes 3000 + 2 = 3002, cut to 3001 when that is the upper
// limit. A sell takes 2990 - 2 = 2988, raised to the lower limit 2989.
TEST_F(OrderPlugForm, QuotePickedFillsTheEntryWithThePriceLink) {
  fxdesk::testing::writeBytes(dir_ / "80001" / "DefaultAmount.csv", "a2505,5,6,2\r\n");
  TfrmOrderPlug& f = Form();
  auto pick = [&](const std::string& text) {
    const std::string gbk = platform::utf8ToGbk(text);
    Form().Deal(gbk.c_str(), static_cast<std::int32_t>(gbk.size()), PLUGIN_CMD_QUOTE_PICKED, 0);
  };
  pick("a2505;1;3000;2990;3100;2900;");
  EXPECT_EQ(f.cbbEntrustCode->currentText(), "a2505");
  EXPECT_EQ(f.edtEntrustAmount->text(), "5");
  EXPECT_EQ(f.edtEntrustPrice->text(), "3002");
  EXPECT_EQ(sent_.back().code == FN_CHECK_CONTRACT || !TextsOf(FN_CHECK_CONTRACT).empty(), true);
  pick("a2505;1;3000;2990;3001;2900;");
  EXPECT_EQ(f.edtEntrustPrice->text(), "3001");
  // An empty upper limit never empties the price.
  pick("a2505;1;3000;2990;;;");
  EXPECT_EQ(f.edtEntrustPrice->text(), "3002");
  pick("a2505;2;-;2990;3100;2989;");
  EXPECT_EQ(f.cbbEntrustBS->currentIndex(), 1);
  EXPECT_EQ(f.edtEntrustAmount->text(), "6");
  EXPECT_EQ(f.edtEntrustPrice->text(), "2989");

  // Two codes joined by "&": the spread type, no price link.
  pick("SP a2505&a2509;2;3000;;;;");
  // The spread takes 3000 unchanged and leaves the quantity empty, so neither the price link nor
  // the default amounts of a2505 reach it.
  EXPECT_EQ(f.OrderType(), otArbitrage);
  EXPECT_EQ(f.cbbEntrustCode->currentText(), "a2505");
  EXPECT_EQ(f.cbbEntrustCode2->currentText(), "a2509");
  EXPECT_EQ(f.cbbEntrustBS->currentIndex(), 1);
  EXPECT_EQ(f.edtEntrustPrice->text(), "3000");
  EXPECT_EQ(f.edtEntrustAmount->text(), "");
  // A single code again: back to the limit type.
  pick("a2505;1;3000;;;;");
  EXPECT_EQ(f.OrderType(), otLimit);
  EXPECT_EQ(f.cbbEntrustCode2->currentText(), "");
}

TEST_F(OrderPlugForm, SettingsDigitsAndUpDowns) {
  fxdesk::testing::writeBytes(dir_ / "80001" / "ZiZizuv.ini",
                              "[Param]\r\nUseQuickCode=1\r\nUseQuickMode=1\r\n[QuickCode]\r\n3=a2505\r\n");
  TfrmOrderPlug& f = Form();
  // The panel writes to the file while it starts: UseQuickMode is back to 0 although the file
  // asked for 1. UseQuickCode stays in force, so typing 3 puts a2505 in the box.
  EXPECT_NE(fxdesk::testing::readBytes(dir_ / "80001" / "ZiZizuv.ini").find("UseQuickMode=0"),
            std::string::npos);
  f.cbbEntrustCode->setEditText("3");
  EXPECT_EQ(f.cbbEntrustCode->currentText(), "a2505");

  f.udEntrustPrice->Tag = 5;
  f.udEntrustPriceClick(true);
  EXPECT_EQ(f.edtEntrustPrice->text(), "0.05");
  // A Tag of 10 is a step of 0.01, so one click down from 0.005 gives -0.005. The limit type stops
  // at 0, while the spread type keeps the negative price.
  f.udEntrustPrice->Tag = 10;
  f.edtEntrustPrice->setText("0.005");
  f.udEntrustPriceClick(false);
  EXPECT_EQ(f.edtEntrustPrice->text(), "0");
  f.ApplyOrderType(otArbitrage);
  f.edtEntrustPrice->setText("0.005");
  f.udEntrustPriceClick(false);
  EXPECT_EQ(f.edtEntrustPrice->text(), "-0.005");
  f.edtEntrustPrice->setText("1.2.3");
  f.udEntrustPriceClick(true);
  EXPECT_EQ(presenter_.last().text, "委托价格输入非法！");
  EXPECT_EQ(f.edtEntrustPrice->text(), "1.2.3");
  f.edtEntrustPriceExit();  // leaving it: an error on the host's line, the text kept
  EXPECT_EQ(TextsOf(PLUGIN_CMD_ERROR_TEXT).back(), "委托价格输入非法！");
  EXPECT_EQ(f.edtEntrustPrice->text(), "1.2.3");
  // An empty quantity counts as 0, so the first click gives 1. Downwards it stops at 1: the second
  // click down changes nothing.
  f.udEntrustAmountClick(true);
  EXPECT_EQ(f.edtEntrustAmount->text(), "1");
  f.udEntrustAmountClick(true);
  EXPECT_EQ(f.edtEntrustAmount->text(), "2");
  f.udEntrustAmountClick(false);
  f.udEntrustAmountClick(false);
  EXPECT_EQ(f.edtEntrustAmount->text(), "1");
}

TEST_F(OrderPlugForm, AnOrderGoesAsTheGoldenPacketAndLogsItsLine) {
  TfrmOrderPlug& f = Form();
  f.cbbEntrustCode->setEditText("a2505");
  f.edtEntrustPrice->setText("3000");
  f.edtEntrustAmount->setText("2");
  // Drops what typing the code sent, so that sent_[0] is the first message of the click itself,
  // and that must be the packet.
  sent_.clear();
  f.btnEntrustClick();
  ASSERT_EQ(TextsOf(FN_SEND_COMMON_ENTRUST).size(), 1u);
  EXPECT_EQ(sent_[0].flag, PLUGIN_SEND_ASYNC);
  const std::string packet = TextsOf(FN_SEND_COMMON_ENTRUST)[0];
  auto reader = NewBizUnpacker(BizFormatOf(packet));
  reader->OpenPacket(packet);
  // Column order, names and types are all part of the contract, so the fields are read by position
  // and the name is compared as well.
  const std::vector<std::tuple<std::string, char, std::string>> golden = {
      {"fund_account", 'I', "80001"},
      {"token", 'S', "tok123"},
      {"op_station", 'S', "IP:127.0.0.1"},
      {"op_entrust_way", 'S', "L"},
      {"futu_exch_type", 'S', "F2"},
      {"futures_account", 'S', "TC01"},
      {"contract_code", 'S', "a2505"},
      {"entrust_bs", 'S', "1"},
      {"futures_direction", 'S', "1"},
      {"hedge_type", 'S', "0"},
      {"futu_entrust_price", 'F', "3000.000"},
      {"entrust_amount", 'I', "2"},
      {"spring_price", 'F', "0.000"},
      {"time_condition", 'S', "0"},
      {"valid_date", 'I', "0"},
      {"volume_condition", 'S', "0"},
      {"weave_type", 'S', ""},
      {"second_code", 'S', ""},
      {"futu_entrust_prop", 'S', "0"},
      {"arbitrage_code", 'S', ""}};
  // Has to stop the test on a mismatch, because the loop below reads as many columns as the golden
  // list has.
  ASSERT_EQ(reader->GetColCount(), static_cast<std::int32_t>(golden.size()));
  ASSERT_EQ(reader->GetRowCount(), 1);
  for (std::size_t i = 0; i < golden.size(); ++i) {
    const auto& [name, type, value] = golden[i];
    TBizField* field = reader->FieldByName(static_cast<std::int32_t>(i));
    EXPECT_EQ(field->GetName(), name);
    EXPECT_EQ(field->GetFieldType(), type) << name;
    // Float fields are compared as numbers, so the digits the packer writes after the point do not
    // matter.
    if (type == 'F')
      EXPECT_DOUBLE_EQ(field->AsFloat(), std::stod(value)) << name;
    else
      EXPECT_EQ(field->AsString(), value) << name;
  }
  ASSERT_EQ(TextsOf(PLUGIN_CMD_ENTRUST_LOG).size(), 1u);
  EXPECT_EQ(TextsOf(PLUGIN_CMD_ENTRUST_LOG)[0].substr(15),
            "委托单：合约：a2505|买入(投机)|开仓|价格：3000|数量：2|成交属性：0|通用委托(限价单)");
  EXPECT_EQ(f.edtEntrustPrice->text(), "");  // cleared for the next order
  EXPECT_TRUE(f.btnEntrust->isEnabled());
}

TEST_F(OrderPlugForm, EachOrderTypeHasItsLayout) {
  TfrmOrderPlug& f = Form();
  struct Case {
    int type;
    std::vector<QWidget*> shown, hidden;
    const char* caption;
    bool hedge;
    QWidget* buttonBelow;
  };
  // buttonBelow is the last visible row of a layout: the order button sits 30 pixels under it, the
  // entry panel ends 30 under the button's top, and the info panel starts 5 below that. A new row
  // therefore moves everything beneath it.
  const std::vector<Case> cases = {
      {otLimit,
       {f.cbbEntrustCondition},
       {f.cbbEntrustCode2, f.edtSpringPrice, f.dtpValidDate},
       "合约代码",
       true,
       f.cbbEntrustCondition},
      {otMarket,
       {f.cbbEntrustCondition},
       {f.cbbEntrustCode2, f.edtSpringPrice},
       "合约代码",
       true,
       f.cbbEntrustCondition},
      {otStopLoss,
       {f.edtSpringPrice, f.udSpringPrice, f.cbbEntrustCondition},
       {f.cbbEntrustCode2},
       "合约代码",
       true,
       f.cbbEntrustCondition},
      {otSwap,
       {f.cbbEntrustCode2},
       {f.edtSpringPrice, f.cbbEntrustCondition, f.dtpValidDate},
       "合约1",
       false,
       f.edtEntrustAmount},
  };
  for (const Case& c : cases) {
    // Filled before each switch, otherwise the check for an emptied quantity would pass without
    // the panel doing anything.
    f.edtEntrustAmount->setText("3");
    f.ApplyOrderType(c.type);
    for (QWidget* w : c.shown)
      EXPECT_TRUE(w->isVisibleTo(&f)) << c.type << " " << w->objectName().toStdString();
    for (QWidget* w : c.hidden)
      EXPECT_FALSE(w->isVisibleTo(&f)) << c.type << " " << w->objectName().toStdString();
    EXPECT_EQ(f.lblEntrustCode->text().toStdString(), c.caption) << c.type;
    EXPECT_EQ(f.chkHedge->isEnabled(), c.hedge) << c.type;
    EXPECT_EQ(f.edtEntrustAmount->text(), "") << c.type;  // a new type starts a new entry
    EXPECT_EQ(f.btnEntrust->y(), c.buttonBelow->y() + 30) << c.type;
    EXPECT_EQ(f.pnlEntrustInput->height(), f.btnEntrust->y() + 30) << c.type;
    EXPECT_EQ(f.pnlEntrustInfo->y(), f.pnlEntrustInput->y() + f.pnlEntrustInput->height() + 5) << c.type;
    // Rows every 26 pixels; the side box 5 above its label in the single
    // code layouts, the second code box 5 above its label in the spread one.
    EXPECT_EQ(f.lblEntrustKP->y() - f.lblEntrustBS->y(), 26) << c.type;
    EXPECT_EQ(f.lblEntrustBS->y() - f.cbbEntrustBS->y(), c.type == otSwap ? 6 : 5) << c.type;
    EXPECT_EQ(f.edtEntrustPrice->isEnabled(), c.type != otMarket) << c.type;
  }
  // A GTD condition shows the valid-date row and puts the button below it.
  f.ApplyOrderType(otLimit);
  // F1 is set first because index 3 does not exist in the three-entry list of F2.
  f.RefillConditions(std::string_view("F1"));
  f.cbbEntrustCondition->setCurrentIndex(3);
  EXPECT_TRUE(f.dtpValidDate->isVisibleTo(&f));
  EXPECT_EQ(f.btnEntrust->y(), f.dtpValidDate->y() + 30);
}

// Each exchange's time conditions show whole in their box, the longest
// ("5 GTD指定日期前有效") too, and the box stays inside the entry panel.
TEST_F(OrderPlugForm, EveryTimeConditionShowsWholeInItsBox) {
  TfrmOrderPlug& f = Form();
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.ApplyOrderType(otLimit);
  QComboBox* box = f.cbbEntrustCondition;
  for (const char* exchange : {"F1", "F2", "F3", "F4"}) {
    f.RefillConditions(std::string_view(exchange));
    // Without this an empty list would skip the inner loop and pass unseen.
    ASSERT_GT(box->count(), 1) << exchange;
    // right() is the last pixel inside the box, hence the - 1: in a parent 200 wide it may be at
    // most 199.
    EXPECT_LE(box->geometry().right(), box->parentWidget()->width() - 1) << exchange;
    for (int i = 0; i < box->count(); ++i) {
      box->setCurrentIndex(i);
      // Asks the style for the text area alone, without frame and arrow, since the full width of
      // the box would let a clipped text pass.
      QStyleOptionComboBox option;
      option.initFrom(box);
      option.editable = box->isEditable();
      option.currentText = box->currentText();
      const QRect room =
          box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
      EXPECT_LE(box->fontMetrics().horizontalAdvance(box->currentText()), room.width())
          << exchange << " " << box->currentText().toStdString();
    }
  }
}

TEST_F(OrderPlugForm, HiddenMenuKeysAndKeyFilters) {
  TfrmOrderPlug& f = Form();
  ASSERT_NE(f.pmMenu, nullptr);
  std::vector<std::string> keys;
  for (QAction* a : f.pmMenu->actions()) {
    EXPECT_FALSE(a->isVisible()) << a->text().toStdString();
    // The two named actions do work of their own instead of reporting a key. Each of the others
    // must send its shortcut's text to the host, in menu order.
    if (a != f.mniNClearData && a != f.QuickWithDrawAll) {
      a->trigger();
      keys.push_back(a->shortcut().toString().toStdString());
    }
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"F3", "F4", "F6", "F7", "F8", "F9", "F10"}));
  EXPECT_EQ(TextsOf(PLUGIN_CMD_HOTKEY), keys);
  f.cbbEntrustCode->setEditText("a2505");
  f.mniNClearData->trigger();
  EXPECT_EQ(f.cbbEntrustCode->currentText(), "");

  // Typed keys: the price takes one "-", the quantity digits only.
  f.edtEntrustPrice->setFocus();
  QTest::keyClicks(f.edtEntrustPrice, "-12a-.5");
  EXPECT_EQ(f.edtEntrustPrice->text(), "-12.5");
  QTest::keyClicks(f.edtEntrustAmount, "3x-4");
  EXPECT_EQ(f.edtEntrustAmount->text(), "34");
}

}  // namespace
}  // namespace orderplug
