// The VIP edition's orders in fxdesk's engine: the order (622104) and the
// cancel of every working order (1059), the raw order and fill reports pushed
// under issue 17, and the snapshot of 308-byte quotes (620200).

#include <cstddef>
#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/core/TextCodec.h"
#include "sim/FxSim.h"
#include "sim/QuoteGenerator.h"
#include "sim/SimPack.h"
#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Orders.h"
#include "sim/vip/VipAnswers.h"
#include "sim/vip/VipEdition.h"
#include "sim/vip/VipSupport.h"
#include "tradelink/reports/uReportAnswers.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/link/records/uPushRecords.h"

namespace fxsim {

namespace {

constexpr auto B1 = TBizFormat::Biz1;

// The fields of the VIP edition's raw report records: offset and width.
struct VipRecordField {
  std::size_t offset;
  std::size_t size;
};

// An order report: order number, local order number, cancelled amount and
// status.
constexpr VipRecordField kVipOrderReportFields[] = {{0, 4}, {80, 21}, {132, 4}, {144, 1}};

// A fill report: order number, trading code, fill number, contract, buy/sell
// and open/close texts, fill price and amount, fund account, local order
// number, the order's filled total and status, fill time and fee; the hedge
// text (104, 9 bytes) is written apart.
constexpr VipRecordField kVipFillReportFields[] = {{0, 4},   {4, 21},  {36, 21}, {57, 13}, {70, 9},
                                                   {79, 9},  {88, 8},  {96, 8},  {116, 4}, {120, 21},
                                                   {168, 4}, {184, 1}, {212, 4}, {240, 8}};

// Pushes the event's record to the sessions that subscribed the reports of
// the order's account.
void WriteVipReport(FxSim& sim, const SimOrderEvent& e) {
  std::string key;
  std::string record;
  {
    std::lock_guard lock(sim.StateMutex());
    const Scenario& s = sim.GetScenario();
    const SimAccount* account = s.FindAccount(e.order.account);
    key = FxSim::AccountKey(std::to_string(account ? account->branch : 0), e.order.account);
    record = VipReportRecord(s, e);
  }
  sim.PushIssue(kIssueOrderReport, key, PackVipReportRows({{record, e.isFill}}));
}

void SendEntrust(FxSim& sim, const SimRequest& r, SimAnswer& a) {
  SimAccount account;
  if (!AdmitVipRequest(sim, r, a, &account)) return;
  SimRefusal why;
  {
    std::lock_guard lock(sim.StateMutex());
    why = CheckVipTradingCode(sim.GetScenario(), account, r);
  }
  if (why) return RefuseVip(a, why.errorNo, why.text);
  const std::int32_t no = PlaceSimOrder(sim, SimTicketOf(r), r.session.id, kSimChannelVip, &why);
  if (no == 0) return RefuseVip(a, why.errorNo, why.text);
  std::lock_guard lock(sim.StateMutex());
  const LedgerOrder& o = *sim.Books().Order(no);
  const double available = sim.Books().Fund(o.account, sim.Prices()).available;
  SimTable t({{"entrust_no"},
              {"entrust_status"},
              {"entrust_time"},
              {"contract_code"},
              {"entrust_bs"},
              {"futures_direction"},
              {"futu_entrust_price", kBizTypeFloat, 20, 3},
              {"entrust_amount"},
              {"hedge_type"},
              {"futures_account"},
              {"futu_exch_type"},
              {"enable_balance", kBizTypeFloat, 20, 2},
              {"hold_balance", kBizTypeFloat, 20, 2}});
  t.AddRow({o.no, std::string(1, o.status), SimOrderTime(o), o.contract, o.bs, o.direction, o.price, o.amount,
            o.hedge, o.futuresAccount, o.exchange, available, SimOrderFrozen(sim.GetScenario(), o)});
  a.Ok(t.Pack(B1));
}

// Asks to cancel every order of the account that may still be cancelled;
// the reports of the cancels follow.
void WithdrawAll(FxSim& sim, const SimRequest& r, SimAnswer& a) {
  SimAccount account;
  if (!AdmitVipRequest(sim, r, a, &account)) return;
  std::vector<std::int32_t> working;
  {
    std::lock_guard lock(sim.StateMutex());
    for (const auto& [no, o] : sim.Books().Orders())
      if (o.account == account.fundAccount && o.Matchable()) working.push_back(no);
  }
  for (std::int32_t no : working) CancelSimOrder(sim, account.fundAccount, no);
  a.Ok(PackReturn(B1, 0, ""));
}

// The generator's record of every asked code the scenario knows, as the VIP
// edition's record.
void QuoteSnapshot(FxSim& sim, const SimRequest& r, SimAnswer& a) {
  std::vector<std::string> rows;
  {
    std::lock_guard lock(sim.StateMutex());
    for (std::size_t i = 0; i < r.RowCount(); ++i) {
      if (auto q = sim.Quotes().Quote(r.ValueOr("contract_code", {}, i))) rows.push_back(VipQuoteRecord(*q));
    }
  }
  if (rows.empty())
    FailAnswer(a, TBizFormat::Biz2, kRefused, "没有所查合约的行情");
  else
    a.Ok(PackQuoteRows(rows));
}

}  // namespace

std::string VipReportRecord(const Scenario& scenario, const SimOrderEvent& event) {
  const std::string body = event.isFill ? SimFillReportBody(event) : SimOrderReportBody(scenario, event);
  TBizPacketReader reader;
  TBizUnpacker& row = reader.Open(body);
  std::string record(vip::kReportRecordSize, '\0');
  // fxdesk's record of the event lays each field out at the VIP edition's
  // offset; only the fields of the VIP record are copied, so that every other
  // byte stays zero.
  auto copy = [&record](const auto& from, std::span<const VipRecordField> fields) {
    const char* bytes = reinterpret_cast<const char*>(&from);
    for (const VipRecordField& f : fields) std::memcpy(record.data() + f.offset, bytes + f.offset, f.size);
  };
  if (event.isFill) {
    fxdesk::TBusinessReportRecord fill;
    fxdesk::BuildBusinessReportRecord(row, fill);
    copy(fill, kVipFillReportFields);
    // The hedge text is narrower than fxdesk's: written again, cut whole.
    platform::writeFixed(record.data() + offsetof(fxdesk::TBusinessReportRecord, hedge_name),
                         vip::kFillHedgeWidth, platform::readFixed(fill.hedge_name));
  } else {
    fxdesk::TEntrustReportRecord order;
    fxdesk::BuildEntrustReportRecord(row, order);
    copy(order, kVipOrderReportFields);
  }
  return record;
}

std::string PackVipReportRows(const std::vector<VipReportRow>& rows) {
  SimTable t({{"business_type", kBizTypeString, 1, 0},
              {std::string(vip::kReportRawField), kBizTypeRaw,
               static_cast<std::int32_t>(vip::kReportRecordSize), 0}});
  for (const VipReportRow& row : rows) t.AddRow({row.fill ? "B" : "E", TBizValue::FromBytes(row.record)});
  return t.Pack(TBizFormat::Biz2);
}

void RegisterVipOrderAnswers(FxSim& sim) {
  SetSimReportWriter(sim, kSimChannelVip, WriteVipReport);
  sim.SetHandler(Edition::Vip, vip::FN_SEND_ENTRUST,
                 [&sim](const SimRequest& r, SimAnswer& a) { SendEntrust(sim, r, a); });
  sim.SetHandler(Edition::Vip, vip::FN_WITHDRAW_ALL,
                 [&sim](const SimRequest& r, SimAnswer& a) { WithdrawAll(sim, r, a); });
  sim.SetHandler(Edition::Vip, vip::FN_QUERY_QUOTE_SNAPSHOT,
                 [&sim](const SimRequest& r, SimAnswer& a) { QuoteSnapshot(sim, r, a); });
}

}  // namespace fxsim
