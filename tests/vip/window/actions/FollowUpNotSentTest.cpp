// A follow-up's second step that the trade link does not take, in both
// editions' follow-up engines: it is said in the order hint, logged as no
// order, and counts for nothing, so that the next fill of the closing order
// opens the hands that did not go out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/TextCodec.h"
#include "platform/core/TickClock.h"
#include "tradelink/records/uReportRecords.h"
#include "tradelink/reports/uFollowUpEngine.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "vip/link/records/uEntrustRecord.h"
#include "vip/link/seam/FakeMainWindowServices.h"
#include "vip/window/actions/uFollowUpEngine.h"

namespace {

platform::LocalTime FixedTime() { return {2026, 12, 14, 9, 30, 15, 250}; }

// A fill report of the closing order: its status and filled total.
template <class Report>
Report FillReport(std::int32_t no, char status, std::int32_t total) {
  Report r{};
  r.entrust_no = no;
  r.entrust_status = status;
  r.business_total_amount = total;
  return r;
}

// The hands of the orders that went out.
template <class Record>
std::vector<std::string> HandsOf(const std::vector<Record>& orders) {
  std::vector<std::string> out;
  for (const auto& r : orders) out.push_back(platform::readFixed(r.entrust_amount));
  return out;
}

// fxdesk: the engine over the main window's services.
class DeskEngine {
 public:
  void SetLinkUp(bool up) { window_.up = up; }
  // A reverse open whose closing order (number no) is known.
  void AddReverseOpen(std::int32_t no, const char* hands) {
    auto a = std::make_unique<fxdesk::TFollowUpAction>();
    a->kind = fxdesk::fkReverseOpen;
    a->start_tick = platform::tickCount();
    a->awaited_no = no;
    platform::writeFixed(a->contract_code, "cu2501");
    platform::writeFixed(a->entrust_bs, "2");
    platform::writeFixed(a->futures_direction, "1");
    platform::writeFixed(a->price, "71230");
    platform::writeFixed(a->amount, hands);
    platform::writeFixed(a->hedge_type, "0");
    platform::writeFixed(a->futures_account, "T0001");
    platform::writeFixed(a->futu_exch_type, "F3");
    window_.lists.FFollowUpList.push_back(std::move(a));
  }
  void Filled(std::int32_t no, char status, std::int32_t total) {
    engine_.SendReverseOpenOrder(FillReport<fxdesk::TBusinessReportRecord>(no, status, total));
  }
  std::vector<std::string> SentHands() const { return HandsOf(window_.out); }
  std::size_t Actions() const { return window_.lists.FFollowUpList.size(); }
  std::string LastHint() const {
    return window_.entrustHints.empty() ? "" : window_.entrustHints.back().text;
  }
  std::vector<std::string> OrderLog() const { return window_.LogTexts(1); }

 private:
  struct Window : fxdesk::testing::FakeMainWindowServices {
    bool up = true;
    std::vector<fxdesk::TEntrustRecord> out;
    bool SendEntrust(const fxdesk::TEntrustRecord& r) override {
      if (up) out.push_back(r);
      return up;
    }
  };
  Window window_;
  fxdesk::TFollowUpEngine engine_{window_, FixedTime};
};

// The VIP edition: the engine over its host.
class VipEngine {
 public:
  void SetLinkUp(bool up) { host_.up = up; }
  void AddReverseOpen(std::int32_t no, const char* hands) {
    vip::TFollowUpOrder o;
    o.contract_code = "cu2501";
    o.entrust_bs = "2";
    o.futures_direction = "1";
    o.price = "71230";
    o.amount = hands;
    o.hedge_type = "0";
    o.futures_account = "T0001";
    engine_.List().push_back(vip::MakeFollowUp(fxdesk::fkReverseOpen, platform::tickCount(), no, o));
  }
  void Filled(std::int32_t no, char status, std::int32_t total) {
    engine_.SendReverseOpenOrder(FillReport<vip::TBusinessReportRecord>(no, status, total));
  }
  std::vector<std::string> SentHands() const { return HandsOf(host_.out); }
  std::size_t Actions() { return engine_.List().size(); }
  std::string LastHint() const { return window_.hints.empty() ? "" : window_.hints.back().second; }
  std::vector<std::string> OrderLog() const {
    std::vector<std::string> out;
    for (const auto& l : window_.logs)
      if (l.kind == vip::kLogEntrust) out.push_back(l.text);
    return out;
  }

 private:
  struct Host : vip::IFollowUpHost {
    bool up = true;
    std::vector<vip::TEntrustRecord> out;
    void FillEntrustHeader(vip::TEntrustRecord&) override {}
    std::string GetContractExchType(std::string_view) override { return "F3"; }
    bool FillTradingCode(vip::TEntrustRecord& r, std::string_view exch) override {
      platform::writeFixed(r.futu_exch_type, exch);
      return true;
    }
    bool SendEntrust(const vip::TEntrustRecord& r) override {
      if (up) out.push_back(r);
      return up;
    }
    void ShowWaitingAnswer(std::int32_t) override {}
    void QueryEntrusts() override {}
  };
  vip::testing::FakeMainWindowServices window_;
  Host host_;
  vip::TFollowUpEngine engine_{window_, host_, FixedTime};
};

template <class Engine>
class FollowUpNotSent : public ::testing::Test {
 protected:
  void SetUp() override { platform::setTickClock(&ticks_); }
  void TearDown() override { platform::setTickClock(nullptr); }

  platform::ManualTickClock ticks_{1000};
  Engine e_;
};

using Engines = ::testing::Types<DeskEngine, VipEngine>;
TYPED_TEST_SUITE(FollowUpNotSent, Engines);

TYPED_TEST(FollowUpNotSent, AnOpeningOrderThatDidNotGoOutCountsForNothing) {
  auto& e = this->e_;
  e.AddReverseOpen(3001, "5");
  e.SetLinkUp(false);
  e.Filled(3001, '7', 2);
  EXPECT_TRUE(e.SentHands().empty());
  EXPECT_EQ(e.LastHint(), "09:30:15 250 ->反向开仓，发送新委托：cu2501 委托发送失败!");
  for (const std::string& line : e.OrderLog())
    EXPECT_EQ(line.find("cu2501|"), std::string::npos) << "logged as sent: " << line;
  ASSERT_EQ(e.Actions(), 1u) << "the reverse open still waits for its fills";

  // The next fill opens what has been filled so far, the two lost hands too.
  e.SetLinkUp(true);
  e.Filled(3001, '7', 3);
  e.Filled(3001, '8', 5);
  EXPECT_EQ(e.SentHands(), (std::vector<std::string>{"3", "2"}));
  EXPECT_EQ(e.Actions(), 0u);
}

}  // namespace
