// Builders of the order, check and cancel requests and of the trading
// queries (format 2).

#include <string>

#include "tradelink/requests/uRCTradeProc.h"
#include "tradelink/requests/uRCTradeProcWriter.h"

namespace fxdesk {

using packdetail::Scrambled;
using packdetail::Text;
using packdetail::TRequestWriter;

namespace {

std::string AsciiUpper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

void TPreParePack::PackCheckContract(TBizPacker& packer, const TEntrustRecord& record) {
  TRequestWriter w(packer, TBuilderId::CheckContract);
  w.Set("fund_account", Text(record.fund_account));
  w.SetSecret("token", Scrambled(record.token));
  w.Set("futu_exch_type", Text(record.futu_exch_type));
  w.Set("contract_code", AsciiUpper(Text(record.contract_code)));
  w.Set("futures_account", Text(record.futures_account));
  w.Set("hedge_type", Text(record.hedge_type));
  w.End();
}

void TPreParePack::PackCheckEntrustPrice(TBizPacker& packer, const TEntrustRecord& record) {
  TRequestWriter w(packer, TBuilderId::CheckEntrustPrice);
  w.Set("fund_account", Text(record.fund_account));
  w.SetSecret("token", Scrambled(record.token));
  w.Set("op_entrust_way", "L");
  w.Set("futu_exch_type", Text(record.futu_exch_type));
  w.Set("contract_code", Text(record.contract_code));
  w.Set("futures_account", Text(record.futures_account));
  w.Set("hedge_type", Text(record.hedge_type));
  w.Set("entrust_bs", Text(record.entrust_bs));
  w.Set("futures_direction", Text(record.futures_direction));
  w.Set("futu_entrust_price", Text(record.futu_entrust_price));
  w.End();
}

void TPreParePack::PackSendEntrust(TBizPacker& packer, const TEntrustRecord& record) {
  TRequestWriter w(packer, TBuilderId::SendEntrust);
  w.Set("fund_account", Text(record.fund_account));
  w.SetSecret("token", Scrambled(record.token));
  w.Set("op_station", Text(record.op_station));
  w.Set("op_entrust_way", "L");
  w.Set("futu_exch_type", Text(record.futu_exch_type));
  w.Set("futures_account", Text(record.futures_account));
  w.Set("contract_code", Text(record.contract_code));
  w.Set("entrust_bs", Text(record.entrust_bs));
  w.Set("hedge_type", Text(record.hedge_type));
  w.Set("futures_direction", packdetail::Trimmed(record.futures_direction));
  w.Set("futu_entrust_prop", std::to_string(record.futu_entrust_prop));
  w.Set("futu_entrust_price", Text(record.futu_entrust_price));
  w.Set("entrust_amount", Text(record.entrust_amount));
  w.Set("entrust_kind", std::to_string(record.entrust_kind));
  w.End();
}

void TPreParePack::PackWithdrawEntrust(TBizPacker& packer, const TEntrustRecord& record) {
  TRequestWriter w(packer, TBuilderId::WithdrawEntrust);
  w.Set("fund_account", Text(record.fund_account));
  w.SetSecret("token", Scrambled(record.token));
  w.Set("op_entrust_way", "L");
  w.Set("op_station", Text(record.op_station));
  w.Set("entrust_no", record.entrust_no);
  w.End();
}

void TPreParePack::PackWithdrawByContract(TBizPacker& packer, const TEntrustRecord& record) {
  TRequestWriter w(packer, TBuilderId::WithdrawByContract);
  w.Set("fund_account", Text(record.fund_account));
  w.SetSecret("token", Scrambled(record.token));
  w.Set("op_entrust_way", "L");
  w.Set("op_station", Text(record.op_station));
  w.Set("futu_exch_type", Text(record.futu_exch_type));
  w.Set("contract_code", Text(record.contract_code));
  w.Set("withdraw_direction", record.withdraw_direction);
  w.Set("withdraw_bs", record.withdraw_bs);
  w.End();
}

void TPreParePack::PackQueryTradeAccounts(TBizPacker& packer, const TSessionRecord& session) {
  TRequestWriter w(packer, TBuilderId::QueryTradeAccounts);
  w.Set("fund_account", Text(session.FundAccount));
  w.SetSecret("token", Scrambled(session.Token));
  w.End();
}

void TPreParePack::PackQueryFund(TBizPacker& packer, const TRequestHeader& header) {
  TRequestWriter w(packer, TBuilderId::QueryFund);
  w.Set("fund_account", Text(header.fund_account));
  w.SetSecret("token", Scrambled(header.token));
  w.Set("money_type", "0");
  w.End();
}

namespace {

void PackHoldQuery(TBizPacker& packer, const TRequestHeader& header, TBuilderId id, std::int32_t pageSize) {
  TRequestWriter w(packer, id);
  w.Set("fund_account", Text(header.fund_account));
  w.SetSecret("token", Scrambled(header.token));
  w.Set("futu_exch_type", Text(header.futu_exch_type));
  w.Set("contract_code", Text(header.contract_code));
  w.Set("query_direction", "1");
  w.Set("query_mode", "0");
  w.Set("request_num", pageSize);
  w.Set("position_str", Text(header.position_str));
  w.Set("action_in", header.action_in);
  w.End();
}

}  // namespace

void TPreParePack::PackQueryHold(TBizPacker& packer, const TRequestHeader& header) {
  PackHoldQuery(packer, header, TBuilderId::QueryHold, 50);
}

void TPreParePack::PackQueryHoldPage(TBizPacker& packer, const TRequestHeader& header) {
  PackHoldQuery(packer, header, TBuilderId::QueryHoldPage, header.request_num);
}

void TPreParePack::PackHoldsListPage(TBizPacker& packer, const TSessionRecord& session,
                                     std::string_view positionStr) {
  TRequestWriter w(packer, TBuilderId::HoldsListPage);
  w.Set("fund_account", Text(session.FundAccount));
  w.SetSecret("token", Scrambled(session.Token));
  w.Set("request_num", "50");
  w.Set("position_str", positionStr);
  w.End();
}

void TPreParePack::PackQueryEntrusts(TBizPacker& packer, const TRequestHeader& header) {
  TRequestWriter w(packer, TBuilderId::QueryEntrusts);
  w.Set("fund_account", Text(header.fund_account));
  w.SetSecret("token", Scrambled(header.token));
  w.Set("en_entrust_status", Text(header.en_entrust_status));
  w.Set("query_direction", "1");
  w.Set("request_num", 50);
  w.Set("position_str", Text(header.position_str));
  w.End();
}

void TPreParePack::PackQueryBusinessByMode(TBizPacker& packer, const TRequestHeader& header) {
  TRequestWriter w(packer, TBuilderId::QueryBusinessByMode);
  w.Set("fund_account", Text(header.fund_account));
  w.SetSecret("token", Scrambled(header.token));
  w.Set("query_direction", "1");
  w.Set("request_num", 50);
  w.Set("position_str", Text(header.position_str));
  w.Set("query_mode", header.query_mode);
  w.End();
}

}  // namespace fxdesk
