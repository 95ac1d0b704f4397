// Account and information answers: log-in (200), trading codes (634100), the
// margin centre's key (1532), exchange clocks (1528), system messages (1016),
// identity text (1535, 1057), passwords (201, 1056), bill confirmations (1008,
// 634003) and the settlement bill (1521).

#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/cfmmc/CfmmcEncrypt.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/answers/uAccountAnswerRows.h"
#include "tradelink/answers/uCfmmcKey.h"
#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/answers/uProcessRecvDataText.h"
#include "tradelink/records/uBillWord.h"
#include "tradelink/threads/uSharedLists.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

using answers::Trimmed;

// A log-in answer has three ways out: TakeBillWordAskedAgain claims it, it failed, or it fills the
// operator record. A claimed answer ends here, so caption, rights and log-in state stay as they
// are and the dialog gets no result message. The flag is handed over as a lambda, so the field is
// read only if that function asks for it.
void TProcessRecvData::VerifyClientAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  auto& state = services_.FormState();
  if (fxdesk::TakeBillWordAskedAgain(state, services_.Operator(), errorNo,
                                     [&] { return Trimmed(u, "tabconfirm_flag"); }))
    return;
  const platform::WindowHandle dialog = services_.Session().Window;
  if (errorNo != 0) {
    // The text is stored before the message is posted, so that it is in place when the dialog
    // handles the -1.
    state.FLastError = std::string(u.FieldByName("error_info")->AsText());
    services_.PostToWindow(dialog, WM_LOGIN_RESULT, kFixedTagValue, -1);
    return;
  }
  const std::string clientName(u.FieldByName("client_name")->AsText());
  services_.SetMainCaption(clientName);
  state.FLoggedIn = true;

  auto& op = services_.Operator();
  op.FundAccount = std::string(u.FieldByName("fund_account")->AsText());
  op.ClientName = clientName;
  op.TabConfirmFlag = std::string(u.FieldByName("tabconfirm_flag")->AsText());
  op.BranchNo = std::string(u.FieldByName("branch_no")->AsText());
  op.InitDate = std::string(u.FieldByName("init_date")->AsText());
  // Derived from InitDate, so it has to follow that assignment.
  state.FCheckField = answers::CheckFieldOf(op.InitDate);

  // Each right is one character looked up in client_rights. The flags are assigned whatever the
  // outcome, so a later log-in with fewer rights also takes away what an earlier one had granted.
  const std::string rights = Trimmed(u, "client_rights");
  op.BankTransferAllowed = answers::HasRight(rights, '7');
  op.PriceViewAllowed = answers::HasRight(rights, '8');
  op.CertRequired = answers::HasRight(rights, 'M');
  op.BasketPlugAllowed = answers::HasRight(rights, '1');
  op.CommPlugAllowed = answers::HasRight(rights, '5');

  // Posted last, so that the dialog finds the operator record and the rights complete when it
  // handles the success.
  services_.PostToWindow(dialog, WM_LOGIN_RESULT, kFixedTagValue, 0);
}

void TProcessRecvData::TradeAccountsAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    StepProgress(-1, FN_QUERY_TRADE_ACCOUNTS);
    return;
  }
  StepProgress(1, FN_QUERY_TRADE_ACCOUNTS);
  auto& list = services_.Lists().FTradingCodeList;
  for (u.First(); !u.IsEOF(); u.Next()) {
    const std::string exch = Trimmed(u, "futu_exch_type");
    // An F4 row is taken whatever its main_flag says; on the other exchanges only the main code
    // counts. An F1 row with flag "0" is passed over, an F4 row with "0" is kept.
    if (exch != "F4" && Trimmed(u, "main_flag") != "1") continue;
    list.push_back(answers::TradingCodeRecordOf(u));
  }
}

void TProcessRecvData::CfmmcKeyAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    StepProgress(-1, FN_GET_CFMMC_KEY);
    return;
  }
  const std::optional<TCfmmcLogin> login =
      CfmmcLoginOfAnswer(Cfmmc(), u, SessionFundAccount(services_.Session()));
  if (!login) return;
  // The login is stored before the step is reported as done, so whatever the report sets going can
  // already use it.
  StoreCfmmcLogin(*login, services_.Operator());
  StepProgress(1, FN_GET_CFMMC_KEY);
}

namespace answers {

// Fills, per exchange, the milliseconds to add to the local clock to get the exchange's time.
// Exchanges without a row, and rows with an unknown type, leave the old offset standing.
void ReadExchangeClockOffsets(TBizUnpacker& u, const platform::LocalClock& clock,
                              std::array<std::int32_t, 4>& offsets) {
  for (u.First(); !u.IsEOF(); u.Next()) {
    const platform::LocalTime now = clock();
    // Milliseconds since local midnight, the same scale as the server value below.
    const std::int64_t local =
        now.hour * 3600000LL + now.minute * 60000LL + now.second * 1000LL + now.millisecond;
    const std::int64_t diff = u.FieldByName("futu_diff_time")->AsInteger();
    const std::uint32_t t = static_cast<std::uint32_t>(u.FieldByName("curr_time")->AsInteger());
    // curr_time packs hours, minutes, seconds and milliseconds into one decimal number. 93015250
    // gives 9 hours, 30 minutes and 15250 ms, together 34215250. With a local time of
    // 09:30:14.000, which is 34214000, and a futu_diff_time of 0 the offset is 1250.
    const std::int64_t server = static_cast<std::int64_t>(t / 10000000) * 3600000 +
                                static_cast<std::int64_t>((t % 10000000) / 100000) * 60000 + (t % 100000);
    const auto offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(server - local + diff));
    const std::string exch = Trimmed(u, "futu_exch_type");
    // The type test guards the index: only after it is exch[1] known to exist and to lie between
    // '1' and '4'. "F3" writes offsets[2].
    if (IsKnownExchangeType(exch)) offsets[static_cast<std::size_t>(exch[1] - '1')] = offset;
  }
}

// Returns what the answer holds and leaves Message or BillDate unset where there is nothing to
// take over. LastDate is filled even when it is no date.
TSystemMessagesRow ReadSystemMessages(TBizUnpacker& u) {
  TSystemMessagesRow row;
  row.LastDate = Trimmed(u, "last_date");
  const std::string remark = Trimmed(u, "remark");
  if (remark != kNoSystemMessageText) row.Message = remark;
  // yyyymmdd; anything that is no real date leaves the picker alone.
  const std::string& d = row.LastDate;
  // At most nine digits and nothing else: the largest value, 999999999, still fits 32 bits, so
  // std::stoi cannot throw on what gets past this line.
  if (d == "0" || d.empty() || d.size() > 9 || d.find_first_not_of("0123456789") != std::string::npos)
    return row;
  const std::int32_t n = std::stoi(d);
  const std::chrono::year_month_day ymd{std::chrono::year(n / 10000),
                                        std::chrono::month(static_cast<unsigned>(n / 100 % 100)),
                                        std::chrono::day(static_cast<unsigned>(n % 100))};
  // ok() rejects dates the calendar does not have: 20240230 splits into 2024, 2 and 30 and leaves
  // BillDate unset, while 20240229 passes.
  if (ymd.ok()) row.BillDate = ::TToolKit::FormatDateNumber(n);
  return row;
}

}  // namespace answers

void TProcessRecvData::ExchangeTimeAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    StepProgress(-1, FN_GET_EXCHANGE_TIME);
    return;
  }
  StepProgress(1, FN_GET_EXCHANGE_TIME);
  answers::ReadExchangeClockOffsets(u, clock_, services_.FormState().FExchTimeDiff);
}

void TProcessRecvData::SystemMessagesAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    StepProgress(-1, FN_QUERY_SYSTEM_MESSAGES);
    return;
  }
  StepProgress(1, FN_QUERY_SYSTEM_MESSAGES);
  auto& op = services_.Operator();
  const answers::TSystemMessagesRow row = answers::ReadSystemMessages(u);
  op.LastDate = row.LastDate;
  // An unset message keeps the operator's earlier text; an unset date likewise leaves the bill day
  // alone.
  if (row.Message) op.SysMessage = *row.Message;
  if (row.BillDate) services_.SetBillDayDate(*row.BillDate);
}

void TProcessRecvData::IdentityInfoAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    StepProgress(-1, FN_QUERY_IDENTITY_INFO);
    return;
  }
  services_.Operator().IdentityInfo = Trimmed(u, "remark");
  StepProgress(1, FN_QUERY_IDENTITY_INFO);
}

void TProcessRecvData::SetIdentityInfoAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『设置预留验证信息』失败：", u);
    return;
  }
  // The answer is not read for the new text. It is taken from FNewIdentityInfo, which must
  // therefore still hold what was sent when the answer arrives. A failure leaves the operator's
  // text unchanged.
  services_.Operator().IdentityInfo = services_.FormState().FNewIdentityInfo;
  Status(kStatusInfo, "『设置预留验证信息』成功");
}

// The result code runs opposite to errorNo: 1 means changed, 0 means failed and comes with the
// back end's text.
void TProcessRecvData::ChangePasswordAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0)
    services_.ShowChangePassResult(0, AnswerErrorText(u));
  else
    services_.ShowChangePassResult(1, "");
}

void TProcessRecvData::CheckFundPasswordAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    Failure("『资金密码校验』失败：", u);
    return;
  }
  services_.ShowFundPassCheck(0);
  services_.btnRefreshClick();
}

void TProcessRecvData::ConfirmBillAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  auto& op = services_.Operator();
  if (errorNo == 0) {
    Status(kStatusError, "");
    // One character assigned as a char: GCC 12 at -O3 reports a false -Wrestrict for = "0".
    op.TabConfirmFlag = '0';
    Status(kStatusInfo, "『帐单确认』成功！");
    return;
  }
  const std::string raw(u.FieldByName("error_info")->AsText());
  // The code is searched for in the message text, at any position, because errorNo is not what
  // tells this case apart. Any other failure leaves the flag as it was.
  if (raw.find("251033") != std::string::npos) {
    // The back end's word that the bill is confirmed already: the bill no
    // longer waits, but the line shows the back end's text, not a success.
    op.TabConfirmFlag = '0';
    Status(kStatusInfo, "『帐单确认』" + AnswerErrorText(u));
    return;
  }
  Failure("『帐单确认』失败：", u);
}

void TProcessRecvData::QRTConfirmBillAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  // A failed confirmation leaves the flag as it was: it must not mark an
  // already confirmed bill as waiting again.
  if (errorNo != 0) {
    Failure("『QRT帐单确认』失败：", u);
    return;
  }
  Status(kStatusError, "");
  services_.Operator().TabConfirmFlag = '0';  // a char: see ConfirmBillAnswer
  Status(kStatusInfo, "『QRT帐单确认』成功！");
}

void TProcessRecvData::SettlementBillAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    // The window drops what was collected and, when the post-login steps
    // wait for the bill, moves them on.
    Failure("『查询帐单』失败：", u);
    services_.BillQueryFailed(AnswerErrorText(u));
    return;
  }
  // A bill comes in pieces. The text is appended before QueryBill is called with the position to
  // go on from, so the pieces keep their order. QueryBill also receives the end mark "e" and has
  // to cope with it; success is reported only then, not for each piece.
  const answers::TBillAnswer bill = answers::ReadBillAnswer(u);
  services_.AppendBillText(bill.text);
  services_.QueryBill(bill.next);
  if (bill.next == "e") Status(kStatusInfo, "『查帐单』返回成功！");
}

}  // namespace fxdesk
