/*
 * Turns decoded back-end answers into changes of the group window. DispatchAnswer looks up the
 * function number in a fixed table and calls the handler found there, which tests the error
 * number, reads fields by name and acts through ICombinWindow. The handlers keep no state of their
 * own: the client being logged in, the queued bills and the pending checks are reached through the
 * window. Some answers drive a sequence, so their calls must stay in order: the group list starts
 * the client checks, a passed check starts the next one, and a bill confirmation leads to the next
 * queued client.
 */
#include "plugins/group/uProcessRecvData.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "plugins/group/uPreParePack.h"
#include "tradelink/records/ScrambledField.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace basketplug {

namespace {

std::string field(TBizUnpacker& r, std::string_view name) { return r.FieldByName(name)->AsString(); }
std::string trimmed(TBizUnpacker& r, std::string_view name) { return platform::trimBlanks(field(r, name)); }
std::string errorInfo(TBizUnpacker& r) { return field(r, "error_info"); }

// The management answers: failure text, or the follow-up and success text.
void management(ICombinWindow& w, TBizUnpacker& r, std::int32_t e, void (ICombinWindow::*followUp)(),
                const char* success, const char* failure) {
  // Error number 0 means success throughout these handlers. On any other value the follow-up is
  // skipped, so the window does not act on a change the back end refused.
  if (e != 0) {
    w.ShowHostText(0, failure + errorInfo(r));
    return;
  }
  (w.*followUp)();
  w.ShowHostText(1, success);
}

// The query answers: failure text, or the grid filled and the success text.
bool query(ICombinWindow& w, TBizUnpacker& r, std::int32_t e, const char* grid, const char* name) {
  // The result says whether the back end answered, not whether the grid is complete: a fill that
  // stopped midway still returns true, and callers continue as after a full one.
  if (e != 0) {
    w.ShowHostText(0, std::string("『") + name + "』失败：" + errorInfo(r));
    return false;
  }
  if (!w.FillGrid(grid, r)) {
    // The rows filled so far stay; the user learns that some are missing.
    w.ShowHostText(0, std::string("『") + name + "』返回的数据未能全部显示！");
    return true;
  }
  w.ShowHostText(1, std::string("『") + name + "』返回成功！");
  return true;
}

// Bill confirmations: report, then move on to the next queued client.
void billConfirmed(ICombinWindow& w, TBizUnpacker& r, std::int32_t e, const std::string& success,
                   const std::string& failure) {
  // The status line is written even when no batch is queued, so a single confirmation is reported
  // here and ends at the next line.
  w.ShowHostText(e == 0 ? 1 : 0, e == 0 ? success : failure);
  if (!w.HasBatchBills()) return;
  // The account comes from the head of the queue, not from the answer, so answers must arrive in
  // queue order. It is copied before the entry is dropped below.
  const std::string account = platform::trimBlanks(w.FirstBatchBillAccount());
  if (e != 0) {
    w.AddBillReportLine(account + "：确认失败！" + errorInfo(r));
  } else {
    w.AddBillReportLine(account + "：确认成功！");
    // Both accounts are trimmed, since padding blanks would make equal accounts differ. The notice
    // is sent just for the host's own account, not for other clients of the batch.
    if (account == platform::trimBlanks(fxdesk::SessionFundAccount(w.HostSession()))) w.NotifyBillConfirmed();
  }
  // The head is dropped after a failure too, so one refused client does not hold up the rest. It
  // must go before ConfirmNextBill, which would otherwise still find the answered client at the
  // front.
  w.DropFirstBatchBill();
  w.ConfirmNextBill();
}

const std::map<std::int32_t, TProcessRecvData::Handler>& table() {
  using P = TProcessRecvData;
  // Built once, on the first call. If a function number were listed twice, std::map would keep the
  // first entry and silently ignore the second.
  static const std::map<std::int32_t, P::Handler> handlers = {
      {FN_CONFIRM_BILL, &P::ConfirmBillAnswer},
      {FN_QUERY_AGENCY_GROUPS, &P::AgencyGroupsAnswer},
      {FN_ADD_AGENCY_GROUP, &P::AddAgencyGroupAnswer},
      {FN_MODIFY_AGENCY_GROUP, &P::ModifyAgencyGroupAnswer},
      {FN_DELETE_AGENCY_GROUP, &P::DeleteAgencyGroupAnswer},
      {FN_ADD_AGENCY_CLIENT, &P::AddAgencyClientAnswer},
      {FN_MODIFY_AGENCY_CLIENT, &P::ModifyAgencyClientAnswer},
      {FN_DELETE_AGENCY_CLIENT, &P::DeleteAgencyClientAnswer},
      {FN_WITHDRAW_AGENCY_ENTRUST, &P::WithdrawAgencyEntrustAnswer},
      {FN_CHECK_AGENCY_PASSWORD, &P::CheckAgencyPasswordAnswer},
      {FN_QUERY_SETTLEMENT_BILL, &P::SettlementBillAnswer},
      {FN_OPEN_TOKEN_SESSION, &P::OpenTokenSessionAnswer},
      {FN_QRT_CONFIRM_BILL, &P::QRTConfirmBillAnswer},
      {FN_CHECK_CONTRACT, &P::CheckContractAnswer},
      {FN_CHECK_ENTRUST_PRICE, &P::CheckEntrustPriceAnswer},
      {FN_WITHDRAW_ENTRUST, &P::WithdrawEntrustAnswer},
      {FN_SEND_AGENCY_ENTRUST, &P::SendAgencyEntrustAnswer},
      {FN_QUERY_FUND, &P::FundAnswer},
      {FN_QUERY_HOLD, &P::HoldAnswer},
      {FN_QUERY_ENTRUSTS, &P::EntrustsAnswer},
      {FN_QUERY_BUSINESS, &P::BusinessAnswer},
      {FN_QUERY_AGENCY_ENTRUSTS, &P::AgencyEntrustsAnswer},
      {FN_QUERY_AGENCY_ENTRUST_DETAILS, &P::AgencyEntrustDetailsAnswer},
      {FN_PUSH_ENTRUST_REPORT, &P::EntrustReportAnswer},
      {FN_PUSH_BUSINESS_REPORT, &P::BusinessReportAnswer},
      {FN_GET_DB_TOKEN, &P::DbTokenAnswer},
  };
  return handlers;
}

}  // namespace

TProcessRecvData::Handler TProcessRecvData::HandlerOf(std::int32_t functionNo) {
  auto it = table().find(functionNo);
  // Comparing with a second table() call is valid because both calls return the same static map.
  return it == table().end() ? nullptr : it->second;
}

void TProcessRecvData::DispatchAnswer(ICombinWindow& w, std::int32_t functionNo, std::int32_t errorNo,
                                      TBizUnpacker& r, const std::string&) {
  if (Handler h = HandlerOf(functionNo)) h(w, r, errorNo);
}

void TProcessRecvData::AgencyGroupsAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  w.StopSysTimer();
  // Enabled first for every outcome; the failure branch takes it back. An answer without rows
  // therefore leaves the buttons enabled.
  w.SetCheckButtonsEnabled(true);
  if (e != 0) {
    w.WriteLogLine("获取代理小组信息失败:" + errorInfo(r));
    w.SetCheckButtonsEnabled(false);
    return;
  }
  // Without rows there is nothing to verify: neither the success lines are written nor the check
  // timer started.
  if (r.GetRowCount() <= 0) return;
  const std::string hostAccount = platform::trimBlanks(fxdesk::SessionFundAccount(w.HostSession()));
  for (r.First(); !r.IsEOF(); r.Next()) {
    // A fresh zeroed record for each row, so fields that a kind does not set stay zero instead of
    // keeping the previous row's values.
    TAgencyClientRecord rec{};
    // The rows are of mixed kinds, and credited_type decides which fields are read and which part
    // of the record is filled.
    switch (r.FieldByName("credited_type")->AsInteger()) {
      case kCreditedCombination:
        w.SetCombination(trimmed(r, "combine_no"), trimmed(r, "combine_name"));
        // Inside the switch, continue acts on the for loop: the row is finished and
        // AddClientRecord below is skipped.
        continue;
      case kCreditedClient: {
        rec.Kind = kCreditedClient;
        const std::string account = trimmed(r, "fund_account");
        platform::writeFixed(rec.FundAccount, account);
        platform::writeFixed(rec.ClientName, trimmed(r, "client_name"));
        std::string password = trimmed(r, "combine_password");
        // For the host's own account the password of the running session replaces the one in the
        // answer.
        if (account == hostAccount) password = platform::trimBlanks(fxdesk::SessionPassword(w.HostSession()));
        try {
          fxdesk::storeScrambled(rec.Password, fxdesk::FieldEnd::Terminated, password, "password");
        } catch (const fxdesk::ScrambledFieldOverflow&) {
          // Left empty: the check then fails and the user types the password.
        }
        break;
      }
      case kCreditedGroup:
        rec.Kind = kCreditedGroup;
        rec.GroupNo = r.FieldByName("group_no")->AsInteger();
        platform::writeFixed(rec.GroupName, trimmed(r, "group_name"));
        rec.OrderMode = r.FieldByName("futu_base_type")->AsInteger();
        break;
      // A member row ties a fund account to a group by number and carries its ratio and order; it
      // has no name or password of its own.
      case kCreditedMember:
        rec.Kind = kCreditedMember;
        rec.GroupNo = r.FieldByName("group_no")->AsInteger();
        platform::writeFixed(rec.FundAccount, trimmed(r, "fund_account"));
        rec.BaseRatio = r.FieldByName("futu_base_ratio")->AsInteger();
        rec.OrderNo = r.FieldByName("order_no")->AsInteger();
        break;
      default:
        // A row of an unknown kind is skipped rather than added as an empty record.
        continue;
    }
    w.AddClientRecord(rec);
  }
  w.WriteLogLine("获取代理小组信息成功！");
  w.WriteLogLine("开始验证代理客户密码...");
  // Started after the loop because the clients join the pending checks as their records are added.
  w.StartCheckTimer();
}

void TProcessRecvData::CheckAgencyPasswordAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  if (e != 0) {
    w.WriteLogLine(errorInfo(r));
    // After a failure the timer is not restarted, so the run of checks pauses here and the buttons
    // are given back to the user.
    w.SetCheckButtonsEnabled(true);
    return;
  }
  // The current check is closed before the timer starts again, so that the next tick does not meet
  // it as still open.
  w.FinishClientCheck(1);
  w.StartCheckTimer();
  w.ShowHostText(1, "");
}

void TProcessRecvData::DbTokenAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  if (e != 0) {
    w.ShowHostText(0, "『QRT获取数据库令牌』失败：" + errorInfo(r));
    return;
  }
  // The token belongs to the client being logged in; the host's own session
  // record keeps its database token.
  if (TAgencyClientRecord* client = w.LoggingInClient()) {
    platform::writeFixed(client->DbToken, field(r, "db_token"));
  }
}

void TProcessRecvData::OpenTokenSessionAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  // A failed answer changes no client record and shows no text.
  if (e != 0) return;
  // An answer without fund_account belongs to the client being logged in.
  const std::int32_t number = r.FieldByName("fund_account")->AsInteger();
  TAgencyClientRecord* loggingIn = w.LoggingInClient();
  // Account 80012 gives "80012". Account 0 during a log-in gives the trimmed account of the client
  // being logged in; 0 outside a log-in gives "0", and the lookup below decides.
  const std::string account = number != 0 || !loggingIn
                                  ? std::to_string(number)
                                  : platform::trimBlanks(platform::readFixed(loggingIn->FundAccount));
  TAgencyClientRecord* client = w.FindCheckedClient(account);
  if (!client) return;
  const std::string token = field(r, "token");
  try {
    // The token is encrypted first and the result is then scrambled into the fixed field, so a
    // reader of the record has to undo both steps in reverse. The field must hold the encrypted
    // text, not just the plain token.
    std::string scrambled = EncryptText(token);
    fxdesk::storeScrambled(client->Token, fxdesk::FieldEnd::Terminated, scrambled, "token");
  } catch (const std::exception&) {
    // A token too long for the record is refused, never cut: the client
    // stays logged out and the user is told.
    client->SessionFailed = 1;
    w.ShowHostText(0, "客户" + account + "的令牌过长，无法保存");
    return;
  }
  // Set after the token has been stored, so a client marked here has its token in the record.
  // Clearing SessionFailed removes the mark of an earlier failed attempt.
  client->LoggedIn = 1;
  client->SessionFailed = 0;
  client->ClientIndex = r.FieldByName("client_index")->AsInteger();
}

void TProcessRecvData::AddAgencyGroupAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  management(w, r, e, &ICombinWindow::GroupAdded, "增加代理小组成功！", "增加代理小组失败：");
}
void TProcessRecvData::ModifyAgencyGroupAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  management(w, r, e, &ICombinWindow::GroupModified, "修改代理小组成功！", "修改代理小组失败：");
}
void TProcessRecvData::DeleteAgencyGroupAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  management(w, r, e, &ICombinWindow::GroupDeleted, "删除代理小组成功！", "删除代理小组失败：");
}
void TProcessRecvData::AddAgencyClientAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  management(w, r, e, &ICombinWindow::ClientAdded, "增加代理客户成功！", "增加代理客户失败：");
}
void TProcessRecvData::ModifyAgencyClientAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  // During a client order save this answer is one step of a series. The next step is posted after
  // success and failure alike, with the error number passed along, and the usual ClientModified
  // follow-up is left out.
  if (w.SavingClientOrder()) {
    if (e != 0) w.ClientOrderFailed(errorInfo(r));
    w.PostClientOrderNext(e);
    return;
  }
  management(w, r, e, &ICombinWindow::ClientModified, "修改代理客户成功！", "修改代理客户失败：");
}
void TProcessRecvData::DeleteAgencyClientAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  management(w, r, e, &ICombinWindow::ClientDeleted, "删除代理客户成功！", "删除代理客户失败：");
}

void TProcessRecvData::FundAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  query(w, r, e, "AdvGridQueryFund", "查资金");
}
void TProcessRecvData::HoldAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  query(w, r, e, "AdvGridQueryHold", "查持仓");
}
void TProcessRecvData::EntrustsAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  query(w, r, e, "AdvGridQryEntrust", "查委托");
}
void TProcessRecvData::BusinessAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  query(w, r, e, "AdvGridQueryBusin", "查成交");
}
void TProcessRecvData::AgencyEntrustsAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  // Batch details also follow a partly filled grid, since query returns true for it.
  if (query(w, r, e, "AdvGridEntrust", "查代理委托")) w.ShowBatchDetails();
}
void TProcessRecvData::AgencyEntrustDetailsAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  // Just a back-end failure resets the count; a partly filled grid leaves it as it is.
  if (!query(w, r, e, "AdvGridEntrustDetail", "查代理委托明细")) {
    w.SetDetailCount("0");
  }
}

void TProcessRecvData::CheckContractAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  if (e != 0) {
    // A late failure of an earlier code says nothing about the code now
    // typed; the detail window checks prices, never contracts, so no row of
    // it is filled from here.
    if (w.ContractCheckCurrent({})) w.ShowHostText(0, "检查合约代码失败：" + errorInfo(r));
    return;
  }
  const std::string code = trimmed(r, "contract_code");
  // The result is not needed, but the call must come before the return below: it lets the window
  // match this answer to its pending check even when the code box has moved on.
  w.ContractCheckCurrent(code);
  if (!w.CodeBoxHolds(code)) return;
  char step[64];
  // The price step is scaled to thousandths and rounded to a whole number: 0.2 becomes "
  // 200", which trims and parses to 200, and 0.005 becomes 5. The width of 10 pads with blanks,
  // hence the trim; text that does not parse as a 32-bit integer gives 1.
  std::snprintf(step, sizeof step, "%10.0f", r.FieldByName("futu_price_step")->AsFloat() * 1000);
  const std::int32_t tag = platform::parseInt32(platform::trimView(step)).value_or(1);
  w.ApplyCheckedContract(trimmed(r, "futu_exch_type"), code, tag, r);
  w.ShowHostText(1, "检查合约代码成功！");
}

void TProcessRecvData::CheckEntrustPriceAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  // The answer of a check the window no longer waits for (another client's
  // row, another contract) is dropped.
  using Fate = ICombinWindow::TPriceCheckFate;
  // Asked once and kept, because the call is not const and may change the window's list of checks.
  const Fate fate = w.PriceCheckFate();
  if (fate == Fate::Stale) return;
  if (fate == Fate::Ambiguous) {
    // Nothing is shown yet: the amount, or "0" for a failure, is held until the window knows which
    // check it belongs to.
    w.HoldCheckedAmount(e != 0 ? "0" : std::to_string(r.FieldByName("enable_amount")->AsInteger()));
    return;
  }
  if (e != 0) {
    w.ShowHostText(0, "『检查委托价格』失败：" + errorInfo(r));
    // The detail window moves on to its next client.
    if (w.DetailWindowShowing()) w.AddCheckedAmount("0");
    return;
  }
  const std::int32_t amount = r.FieldByName("enable_amount")->AsInteger();
  if (w.DetailWindowShowing()) {
    w.ShowHostText(1, "");
    // AddCheckedAmount is called on success and failure alike while the detail window shows;
    // without it the window would not move on to its next client.
    w.AddCheckedAmount(std::to_string(amount));
    return;
  }
  w.ShowHostText(1, "『检查委托价格』返回成功");
  w.ShowEnableAmount(amount);
}

void TProcessRecvData::SendAgencyEntrustAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  w.SetCodeBoxTag(1);
  // The sender is told of both outcomes. On failure batch_no is not read and 0 is passed; on
  // success the text is empty.
  w.AgencyEntrustAnswered(e, e == 0 ? r.FieldByName("batch_no")->AsInteger() : 0, e == 0 ? "" : errorInfo(r));
  if (e != 0) {
    w.SendOrderLogLine("代理委托下单失败：" + errorInfo(r), -1);
    return;
  }
  const std::int32_t batch = r.FieldByName("batch_no")->AsInteger();
  // A batch number of 0 or less leaves the window's current batch unchanged.
  if (batch > 0) w.SetBatchNo(batch);
}

void TProcessRecvData::WithdrawEntrustAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  if (e != 0) {
    w.SendOrderLogLine("委托撤单失败：" + errorInfo(r), -1);
    return;
  }
  w.SendOrderLogLine("委托撤单返回成功！", 1);
  w.ShowBatchDetails();
  w.RefreshActivePage();
  // Set before RecheckContract, so that the recheck already runs with this tag.
  w.SetCodeBoxTag(1);
  w.RecheckContract();
}

void TProcessRecvData::WithdrawAgencyEntrustAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  if (e != 0) {
    w.SendOrderLogLine("代理委托撤单失败：" + errorInfo(r), -1);
    return;
  }
  w.RefreshActivePage();
  w.SendOrderLogLine("代理委托撤单返回成功！", 1);
  w.ShowBatchDetails();
}

void TProcessRecvData::SettlementBillAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  if (e != 0) {
    w.ShowHostText(0, "『查询帐单』失败：" + platform::trimBlanks(errorInfo(r)));
    return;
  }
  // Two layouts share this function number. With l_customer_id the answer is one part of a bill,
  // passed on with its frame; without it, every row is one line of a whole bill.
  if (r.FieldExists("l_customer_id")) {
    w.BillPartArrived(field(r, "check_tab_data"), trimmed(r, "vc_frame"));
    return;
  }
  std::vector<std::string> lines;
  // Lines are kept untrimmed, so the blanks that align the bill's columns survive.
  for (r.First(); !r.IsEOF(); r.Next()) lines.push_back(field(r, "check_tab_data"));
  w.SetBillLines(lines);
  w.ShowHostText(1, "『查帐单』返回成功！");
}

void TProcessRecvData::QRTConfirmBillAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  // Both texts are built before the call, so error_info is read on success too.
  billConfirmed(w, r, e, "『QRT帐单确认』返回成功！",
                "『QRT帐单确认』失败：" + platform::trimBlanks(errorInfo(r)));
}

void TProcessRecvData::ConfirmBillAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  billConfirmed(w, r, e, "『帐单确认』返回成功！", "『帐单确认』失败：" + errorInfo(r));
}

void TProcessRecvData::EntrustReportAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  if (e != 0) return;  // a failed report is dropped
  w.EntrustReport(r);
}
void TProcessRecvData::BusinessReportAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e) {
  // A failed report ends here without a message, and the window is not called.
  if (e != 0) return;
  w.BusinessReport(r);
}

}  // namespace basketplug
