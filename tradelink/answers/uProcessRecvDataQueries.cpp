// Query answers: orders, fills, fund, positions, fund journal, history, the
// market snapshots and the combination codes.

#include <cstring>
#include <fstream>
#include <map>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/answers/uProcessRecvDataText.h"
#include "tradelink/links/uPluginGate.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/threads/uCommThread.h"
#include "tradelink/threads/uLogWriter.h"

namespace fxdesk {

using answers::Trimmed;

void TProcessRecvData::EntrustsAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『查委托』失败：", u);
    services_.Grids().EntrustsAnswered(std::nullopt);
    return;
  }
  services_.RunFollowUpActions(u);
  u.First();
  std::optional<TTradeGrid> shown;
  switch (services_.ActiveTradePage()) {
    case kTradePageOrders:
      shown = TTradeGrid::AdvGridEntrust;
      services_.Grids().FillGridByFunction(*shown, u, FN_QUERY_ENTRUSTS);
      break;
    case 1:
      shown = TTradeGrid::AdvGridQueryEntrust;
      services_.Grids().FillGridByFunction(*shown, u, 0);
      break;
    default:
      break;
  }
  // A page of a longer list says nothing: the line keeps saying that the
  // orders are awaited until the list is in.
  if (services_.Grids().EntrustsAnswered(shown)) Status(kStatusInfo, "『查委托』返回成功！");
}

void TProcessRecvData::BusinessAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『查成交』失败：", u);
    return;
  }
  Status(kStatusInfo, "『查成交』返回成功！");
  const bool fillsBesideOrders =
      services_.ActiveTradePage() == kTradePageOrders && services_.ShowBusinessChecked();
  services_.Grids().FillGridByFunction(
      fillsBesideOrders ? TTradeGrid::AdvGridQueryBusinF : TTradeGrid::AdvGridQueryBusin, u,
      FN_QUERY_BUSINESS);
}

void TProcessRecvData::HoldAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『查持仓』失败：", u);
    return;
  }
  Status(kStatusInfo, "『查持仓』返回成功！");
  if (auto* lock = services_.LockHoldWindow(); lock && lock->IsShowing())
    services_.Grids().FillGridByFunction(TTradeGrid::AdvGrid_LockHold, u, 150300);
  else
    services_.Grids().FillGridByFunction(TTradeGrid::AdvGridQueryHold, u, FN_QUERY_HOLD);
}

void TProcessRecvData::CurrentsAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『查流水』失败：", u);
    return;
  }
  Status(kStatusInfo, "『查流水』成功！");
  services_.Grids().FillGridByFunction(TTradeGrid::AdvGridQueryCurrent, u, FN_QUERY_CURRENTS);
}

void TProcessRecvData::HistoryEntrustsAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『查历史委托』失败：", u);
    return;
  }
  Status(kStatusError, "");
  if (services_.HistoryWindowShowing())
    services_.Grids().FillGridByFunction(TTradeGrid::AdvGridQueryHisEntrust, u, FN_QUERY_HISTORY_ENTRUSTS);
}

void TProcessRecvData::HistoryBusinessAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『查历史成交』失败：", u);
    return;
  }
  Status(kStatusError, "");
  if (services_.HistoryWindowShowing())
    services_.Grids().FillGridByFunction(TTradeGrid::AdvGridQueryHisBusin, u, FN_QUERY_HISTORY_BUSINESS);
}

void TProcessRecvData::StoreFundSnapshot(TFundValues& fund, TBizUnpacker& u) {
  auto f = [&u](std::string_view name) { return u.FieldByName(name)->AsFloat(); };
  fund.rights_balance = f("rights_balance");
  fund.enable_balance = f("enable_balance");
  fund.fetch_balance = f("fetch_balance");
  fund.real_drop = f("real_drop");
  fund.real_drop_float = f("real_drop_float");
  fund.hold_profit = f("hold_profit");
  fund.hold_profit_float = f("hold_profit_float");
  fund.bail_balance = f("bail_balance");
  fund.real_hold_balanceA = f("real_hold_balanceA");
  fund.pre_rights_balance = f("pre_rights_balance");
  fund.frozen_fare = f("frozen_fare");
  fund.exch_bail_balance = f("exch_bail_balance");
  fund.futu_impawn_balance = f("futu_impawn_balance");
  fund.answered = true;
}

void TProcessRecvData::FundAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『查资金』失败：", u);
    return;
  }
  // While the group plug-in runs, the fund answers of its clients come here
  // too: only the account's own figures are shown.
  if (u.FieldExists("fund_account")) {
    const std::string account = Trimmed(u, "fund_account");
    if (!account.empty() && account != platform::trimBlanks(SessionFundAccount(services_.Session()))) return;
  }
  auto& op = services_.Operator();
  op.FetchBalance = std::string(u.FieldByName("fetch_balance")->AsText());

  if (services_.BankTabVisible()) {
    std::string text = answers::FloatText(answers::NumberOrZero(op.FetchBalance) -
                                          answers::NumberOrZero(op.BkLowerLimitOut));
    // A char: GCC 12 at -O3 reports a false -Wrestrict for text = "0".
    if (answers::NumberOrZero(text) < 0) text = '0';
    services_.SetCanDrawMoney(text);
  }
  if (services_.FrontFundVisible()) {
    services_.ShowFrontFund(u);
    u.First();
  }
  StoreFundSnapshot(services_.Lists().FFundValues, u);
  // The entry panel's 可用金 shows the fund's figure, as the fund bar does,
  // whatever its sign.
  if (IEntryPanel* panel = services_.EntryPanel())
    panel->SetFundMoney(answers::FormatNumber("%.2f", services_.Lists().FFundValues.enable_balance));
  if (services_.ActiveTradePage() == kTradePageFund) {
    Status(kStatusInfo, "『查资金』返回成功！");
    services_.Grids().FillGridByFunction(TTradeGrid::AdvGridQueryFund, u, FN_QUERY_FUND);
  }
}

namespace {

// Each row's futu_hq_raw as one zero-padded record of the given size; rows
// without the field or with an empty one are skipped, a row that fails is
// left out.
template <typename Deliver>
void ForEachMarketRecord(TBizUnpacker& u, std::size_t size, Deliver deliver) {
  std::vector<char> record(size);
  for (; !u.IsEOF(); u.Next()) {
    try {
      if (!u.FieldExists("futu_hq_raw")) continue;
      // A row with an empty record is skipped as the push path skips it: it
      // would show as an all-zero quote.
      const std::string_view raw = u.FieldByName("futu_hq_raw")->GetRaw();
      if (raw.empty()) continue;
      std::memset(record.data(), 0, size);
      std::memcpy(record.data(), raw.data(), std::min(raw.size(), size));
      deliver(record.data(), size);
    } catch (const std::exception&) {
      // the next row follows
    }
  }
}

}  // namespace

void TProcessRecvData::QuoteSnapshotAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) return;
  ::TBaseProessThread* market = services_.MarketPriceQueue();
  TPluginDispatchGate* plugin = services_.PluginGate();
  ForEachMarketRecord(u, kQuoteRecordBytes, [market, plugin](const char* record, std::size_t size) {
    if (market) market->PushKind(record, size, qkQuote);
    if (plugin) plugin->SendQuote(record, static_cast<std::int32_t>(size));
  });
}

void TProcessRecvData::ArbitrageSnapshotAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) return;
  u.First();
  ::TBaseProessThread* market = services_.MarketPriceQueue();
  ForEachMarketRecord(u, kArbitQuoteRecordBytes, [market](const char* record, std::size_t size) {
    if (market) market->PushKind(record, size, qkArbitQuote);
  });
}

void TProcessRecvData::CombinationCodesAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    services_.ShowEntrustHint(kHintError, "『查询组合合约代码』失败：" + AnswerErrorText(u));
    return;
  }
  Status(kStatusError, "");

  // One file per exchange, named after the exchange type: only the four
  // known types may become part of a file name, and an answer that mixes
  // exchanges gives each its own codes.
  std::map<std::string, std::vector<std::string>> byExchange;
  std::vector<std::string> refused;
  for (; !u.IsEOF(); u.Next()) {
    // The one blank row of an empty answer holds no code.
    if (Trimmed(u, "arbicontract_id").empty()) continue;
    std::string exch = Trimmed(u, "futu_exch_type");
    if (!IsKnownExchangeType(exch)) {
      refused.push_back(std::move(exch));
      continue;
    }
    byExchange[exch].push_back(Trimmed(u, "arbicontract_id"));
  }
  if (!refused.empty())
    services_.WriteLog(lkApp,
                       "组合合约代码应答含未知交易所类别，已忽略 " + std::to_string(refused.size()) + " 行");

  const auto& folder = services_.FormState().FUserDir;
  if (!folder.empty()) {
    for (const auto& [exch, codes] : byExchange) {
      std::string text;
      for (const auto& code : codes) text += code + "\r\n";
      const auto file = folder / (exch + "AC.dat");
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      const std::string gbk = platform::utf8ToGbk(text);
      out.write(gbk.data(), static_cast<std::streamsize>(gbk.size()));
      if (!out) services_.WriteLog(lkApp, "写组合合约代码文件失败: " + file.string());
    }
  }
  services_.QueryArbitCodes(-1);
}

}  // namespace fxdesk
