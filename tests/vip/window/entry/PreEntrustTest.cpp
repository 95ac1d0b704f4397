// VIP pre-orders through the shared pre-order flow: stored with their trading
// code, sent bottom-up with that code's exchange data, marked sent only when
// the request went out, and refused when the trading code is gone.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QWidget>
#include <cstring>
#include <functional>
#include <set>

#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "tradelink/records/uBillWord.h"
#include "vip/toolkit/uBusinessToolKit.h"
#include "vip/window/entry/uPreEntrustTarget.h"

namespace vip {
namespace {

std::unique_ptr<TTradingCodeRecord> tradingCode(const char* exch, const char* seat, const char* code) {
  auto r = std::make_unique<TTradingCodeRecord>();
  std::memset(r.get(), 0, sizeof *r);
  platform::writeFixed(r->futu_exch_type, exch);
  platform::writeFixed(r->seat_no, seat);
  platform::writeFixed(r->futures_account, code);
  platform::writeFixed(r->futures_rights, "OC");
  return r;
}

struct FakeTarget : IPreEntrustTarget {
  std::optional<TEntrustRecord> validated;
  bool bill = false;
  std::vector<std::string> statuses;
  TTradingCodeList codes;
  std::vector<TEntrustRecord> sent;
  std::set<std::string> notSent;  // codes whose request does not go out
  std::function<void()> refill;

  std::optional<TEntrustRecord> ValidateEntrust() override { return validated; }
  std::string BillRefusal() override { return bill ? fxdesk::kBillUnconfirmedText : ""; }
  void ShowStatus(const std::string& text, bool) override { statuses.push_back(text); }
  std::string GetContractExchType(const std::string& code) override { return code == "IF2412" ? "F4" : "F3"; }
  const TTradingCodeList& TradingCodes() override { return codes; }
  std::string BranchNo() override { return "8888"; }
  bool ConfirmAndSendEntrust(TEntrustRecord& r) override {
    if (notSent.count(platform::readFixed(r.contract_code))) return false;
    sent.push_back(r);
    return true;
  }
  void RefillPreEntrustGrid() override { refill(); }
  void ShowPreEntrustPage() override {}
};

std::string field(const std::string& row, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) start = row.find(';', start) + 1;
  return row.substr(start, row.find(';', start) - start);
}

class VipPreEntrust : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    grid_.setColumns({{"ContractCode", 0, "合约", 60},
                      {"PreEntrustNo", 0, "", 0},
                      {"FutuAccount", 0, "编码", 60},
                      {"Selected", 0, "", 30, {}, true}});
    target_.refill = [this] {
      grid_.setRowCount(2);
      grid_.clearCells();
      std::vector<std::string> rows;
      TBusinessToolKit::ListPreEntrusts(pre_.File(), rows, ",0,");
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) grid_.insertRows(grid_.rowCount());
        const int row = static_cast<int>(i) + 1;
        grid_.setCell(1, row, field(rows[i], 0));
        grid_.setCell(0, row, field(rows[i], 1));
        grid_.setCell(2, row, field(rows[i], 8));
      }
    };
    target_.codes.push_back(tradingCode("F3", "S001", "T0001"));
    target_.codes.push_back(tradingCode("F4", "S004", "T0004"));
    pre_.SetUserDir(dir_);
  }
  void Store(const char* code, const char* tradingCode) {
    TEntrustRecord r;
    ClearEntrust(r);
    platform::writeFixed(r.contract_code, code);
    platform::writeFixed(r.entrust_bs, "1");
    platform::writeFixed(r.futures_direction, "1");
    platform::writeFixed(r.futu_entrust_price, "3456");
    platform::writeFixed(r.entrust_amount, "2");
    platform::writeFixed(r.hedge_type, "0");
    platform::writeFixed(r.futures_account, tradingCode);
    target_.validated = r;
    pre_.btnPreEntrustClick();
  }
  std::vector<std::string> Listed() {
    std::vector<std::string> codes;
    for (int row = 1; row < grid_.rowCount(); ++row)
      if (!grid_.cell(0, row).empty()) codes.push_back(grid_.cell(0, row));
    return codes;
  }
  void SendAll() {
    pre_.chkSelectAll->setChecked(true);
    pre_.chkSelectAllClick();
    pre_.btnSendPreEntrustClick();
  }

  FakeTarget target_;
  QWidget page_;
  platform::ui::StringGrid grid_{&page_};
  fxdesk::TPreEntrust pre_{target_, grid_, &page_};
  platform::ui::ScriptedPresenter boxes_;
  platform::ui::ScopedMessageBoxPresenter installBoxes_{boxes_};
};

TEST_F(VipPreEntrust, SentWithTheTradingCodesExchangeDataAndMarkedOnlyWhenSent) {
  Store("cu2501", "T0001");
  Store("IF2412", "T9999");  // a trading code the account no longer has
  Store("rb2501", "T0001");  // its request does not go out
  ASSERT_EQ(Listed(), (std::vector<std::string>{"rb2501", "IF2412", "cu2501"}));
  target_.notSent = {"rb2501"};
  SendAll();
  ASSERT_EQ(target_.sent.size(), 1u);
  const TEntrustRecord& r = target_.sent[0];
  EXPECT_EQ(platform::readFixed(r.contract_code), "cu2501");
  EXPECT_EQ(platform::readFixed(r.futu_exch_type), "F3");
  EXPECT_EQ(platform::readFixed(r.seat_no), "S001");
  EXPECT_EQ(platform::readFixed(r.futures_account), "T0001");
  EXPECT_EQ(platform::readFixed(r.futures_rights), "OC");
  EXPECT_EQ(platform::readFixed(r.branch_no), "8888");
  EXPECT_EQ(platform::readFixed(r.entrust_amount), "2");
  EXPECT_EQ(+r.entrust_source, 1);
  EXPECT_EQ(target_.statuses, (std::vector<std::string>{"预埋单2：找不到交易编码T9999，未发送"}));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"rb2501", "IF2412"}));
  // Once the link takes it, the kept pre-order goes out and leaves the list.
  target_.notSent.clear();
  target_.sent.clear();
  SendAll();
  ASSERT_EQ(target_.sent.size(), 1u);
  EXPECT_EQ(platform::readFixed(target_.sent[0].contract_code), "rb2501");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"IF2412"}));
}

TEST_F(VipPreEntrust, UnconfirmedBillSendsNothing) {
  Store("cu2501", "T0001");
  target_.bill = true;
  SendAll();
  EXPECT_TRUE(target_.sent.empty());
  EXPECT_EQ(target_.statuses, (std::vector<std::string>{"帐单尚未确认！"}));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"cu2501"}));
}

// A pre-order the file cannot take (PreEntrust.xml read-only): the trader
// is told in Chinese in a box, which a late answer on the status line cannot
// hide; the file keeps what it held.
TEST_F(VipPreEntrust, AnOrderTheFileCannotTakeIsSaidInABox) {
  Store("SR701", "T0001");
  const auto file = dir_ / "PreEntrust.xml";
  const std::string before = fxdesk::testing::readBytes(file);
  std::filesystem::permissions(file, std::filesystem::perms::owner_read,
                               std::filesystem::perm_options::replace);
  const std::string text = "预埋单保存失败：PreEntrust.xml: 文件无法写入，原内容未改动";
  boxes_.expect(text, platform::ui::MsgResult::Ok);
  Store("IF2412", "T0004");
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text, text);
  EXPECT_EQ(target_.statuses.back(), text);
  EXPECT_EQ(fxdesk::testing::readBytes(file), before);
  EXPECT_EQ(Listed(), std::vector<std::string>{"SR701"});
}

}  // namespace
}  // namespace vip
