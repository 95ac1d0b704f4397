// The request senders of the VIP edition's trade link: one algorithm for
// every sender, with the failure reaction of the sender's group.

#include <unistd.h>

#include <climits>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "platform/core/FixedConstants.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/threads/uTradeAnswerThread.h"
#include "vip/link/links/uFuturesR4Comm.h"
#include "vip/link/requests/uRequestLog.h"
#include "vip/toolkit/uSDK.h"

namespace vip {

namespace {

// Wipes the sender's copy of a record that held a password, whatever way the
// sender leaves.
template <typename Record>
class TWipeOnExit {
 public:
  // Keeps a reference, not a copy: the bytes to wipe are those of the sender's own by-value
  // parameter. That parameter must outlive the guard, which holds when the guard is a local of the
  // sender or of a function the sender calls.
  explicit TWipeOnExit(Record& record) : record_(record) {}
  // Runs on early returns and also while an exception unwinds, so no sender needs a wipe call of
  // its own.
  ~TWipeOnExit() { WipeRecord(record_); }
  TWipeOnExit(const TWipeOnExit&) = delete;
  TWipeOnExit& operator=(const TWipeOnExit&) = delete;

 private:
  Record& record_;
};

}  // namespace

// Returned by value, so the builder packs a copy that a later change to the form state cannot
// touch. Without a main window the check field is empty.
std::string TFuturesR4Comm::CheckField() const {
  return services_ ? services_->FormState().FCheckField : std::string();
}

void TFuturesR4Comm::PostNextStep() {
  if (services_) services_->PostMainMessage(fxdesk::WM_NEXT_STEP, kFixedTagValue, 0);
}

// Turns a refused request into the reaction of its group. It does not post the next step for group
// S, because RunSender does that on leaving; posting here as well would advance the step queue
// twice.
void TFuturesR4Comm::Fail(TFailGroup group, std::string_view text) {
  if (!services_) return;
  switch (group) {
    case TFailGroup::L:
      // Stored before the message is posted: WM_LOGIN_RESULT carries only the result -1, so the
      // text has to travel through the form state.
      services_->FormState().FLastError = std::string(text);
      services_->PostToWindow(services_->Session().Window, fxdesk::WM_LOGIN_RESULT, kFixedTagValue, -1);
      break;
    case TFailGroup::S:
    case TFailGroup::D:
      services_->ShowStatusMessage(kStatusError, text);
      break;
    case TFailGroup::None:
      break;
  }
}

// Reports a failure on the answer side in both places, with the function number at the end; for a
// funds query the text ends in ",iFuncID:1508".
void TFuturesR4Comm::AnswerFailed(std::int32_t functionNo, std::string_view what) {
  if (!services_) return;
  const std::string text = std::string(fxdesk::kTradeAnswerKindText) + std::string(what) +
                           ",iFuncID:" + std::to_string(functionNo);
  services_->WriteLog(kLogApp, text);
  services_->ShowStatusMessage(kStatusError, text);
}

// Looks the sender up in the catalogue, sends its request and, for a synchronous one, sorts the
// outcome: not sent or unanswered, refused by its builder, return code -1 or 1, or an answer to
// dispatch. The result tells only what became of the request on the link, so an answer with an
// error code, or one whose handler threw, still returns the result of the send.
TFuturesR4Comm::TSendResult TFuturesR4Comm::RunSender(std::string_view method, const TBodyBuilder& build) {
  const TSenderInfo* info = FindSender(method);
  // The method name is the catalogue key. An unknown one throws before the guard below exists, so
  // no next step is posted.
  if (!info) throw std::logic_error("no sender " + std::string(method));
  // Declared ahead of the other work so that it fires last: the step is posted after the answer
  // has been dispatched or its failure reported, whichever return is taken.
  const fxdesk::TOnScopeExit step([this, post = info->Group == TFailGroup::S] {
    if (post) PostNextStep();
  });

  // A synchronous request is described, passwords masked, for the
  // application log in case no answer comes.
  std::string described;
  // The body has to be packed before it can be described. If the builder throws, the description
  // stays empty.
  const TBodyBuilder describe = [&](TBizPacker& p) {
    build(p);
    if (info->Sync) described = MaskedRequestText(info->FunctionNo, p.GetPack());
  };
  TAnswer answer;
  try {
    answer = SendRequest(TLinkSide::Trade, info->FunctionNo, TBizFormat::Biz1, describe, info->Sync,
                         info->Sync ? kSyncWaitMs : 0);
  } catch (const std::exception& e) {
    // An answer the format 1 reader cannot open: no handler runs.
    AnswerFailed(info->FunctionNo, e.what());
    // Reported as unanswered rather than unsent, so CheckContract does not take it for a check
    // that never went out.
    return TSendResult::NoAnswer;
  }
  const TSendResult sent = answer.Result;
  // An asynchronous answer arrives later through LinkMessage and the trade-answer queue. Here only
  // the send result is known, and it goes back to the caller.
  if (!info->Sync) return sent;
  if (answer.Result == TSendResult::SendFailed || answer.Result == TSendResult::NoAnswer) {
    // No text on the status line: the log-in window's time-out, the step
    // queue or the user carry on. The log says why.
    if (services_) {
      const std::string what = answer.Result == TSendResult::SendFailed ? "请求发送失败" : "请求未收到应答";
      services_->WriteLog(kLogApp, what + "(" + GetTradeErrorText(answer.SdkCode) + ")：" + described);
    }
    return sent;
  }
  if (!answer.Answered()) return sent;  // refused by its builder: the status line says why
  if (answer.ReturnCode == -1) {
    Fail(info->Group, answer.ErrorInfo);
    return sent;
  }
  // Code 1 gets the fixed text instead of the answer's own, as in LinkMessage. Codes other than -1
  // and 1 go on to the dispatcher, which receives the code too.
  if (answer.ReturnCode == 1) {
    Fail(info->Group, fxdesk::kNotForwardedText);
    return sent;
  }
  if (!dispatcher_ || !answer.Unpacker) return sent;
  try {
    dispatcher_->DispatchAnswer(info->FunctionNo, answer.ReturnCode, *answer.Unpacker, std::string());
  } catch (const std::exception& e) {
    // A throwing handler is reported and goes no further; the caller still learns that the request
    // itself was sent.
    AnswerFailed(info->FunctionNo, e.what());
  }
  return sent;
}

// ---------------------------------------------------------------------------
// The senders

void TFuturesR4Comm::VerifyClient(TSessionRecord session) {
  const TWipeOnExit wipe(session);
  if (!FundAccountNumber(SessionFundAccount(session))) {
    Fail(TFailGroup::L, kAccountNotNumberText);
    return;
  }
  // This builder takes no check field, so the sender calls RunSender directly and sets its own
  // wipe guard above.
  RunSender("VerifyClient", [&](TBizPacker& p) { TPreParePack::PackVerifyClient(p, session); });
}

// Common path of the senders whose builder takes a record and the check field. The record comes by
// reference and is wiped on return, so pass only a copy that is no longer needed. Record is
// deduced from both arguments, so a builder for another record type does not compile.
template <typename Record>
TFuturesR4Comm::TSendResult TFuturesR4Comm::RunRecordSender(std::string_view method, Record& record,
                                                            void (*pack)(TBizPacker&, const Record&,
                                                                         std::string_view)) {
  const TWipeOnExit wipe(record);
  const std::string check = CheckField();
  return RunSender(method, [&](TBizPacker& p) { pack(p, record, check); });
}

// #Method makes the method's name the catalogue key: renaming a sender without its catalogue entry
// still compiles, but RunSender then throws. The send result is dropped; senders that need it are
// written out by hand.
#define VIP_SENDER(Method, Input, Builder) \
  void TFuturesR4Comm::Method(Input input) { RunRecordSender(#Method, input, &TPreParePack::Builder); }

// The builder need not be named after the method: QueryBusiness packs with
// PackQueryBusinessByMode, and QueryTransferRequests shares the builder of QueryTransferAccounts.
VIP_SENDER(QueryTradeAccounts, TSessionRecord, PackQueryTradeAccounts)
VIP_SENDER(QueryContractMargins, TRequestHeader, PackQueryContractMargins)
VIP_SENDER(GetCfmmcKey, TSessionRecord, PackGetCfmmcKey)
VIP_SENDER(GetExchangeTime, TSessionRecord, PackGetExchangeTime)
VIP_SENDER(QuerySystemMessages, TRequestHeader, PackQuerySystemMessages)
VIP_SENDER(QuerySettlementBill, TRequestHeader, PackQuerySettlementBill)
VIP_SENDER(ConfirmBill, TBillConfirmRecord, PackConfirmBill)
VIP_SENDER(QueryEntrusts, TRequestHeader, PackQueryEntrusts)
VIP_SENDER(QueryBusiness, TRequestHeader, PackQueryBusinessByMode)
VIP_SENDER(QueryFund, TRequestHeader, PackQueryFund)
VIP_SENDER(QueryHold, TRequestHeader, PackQueryHold)
VIP_SENDER(QueryCurrents, TRequestHeader, PackQueryCurrents)
bool TFuturesR4Comm::CheckContract(TEntrustRecord record) {
  const TSendResult sent = RunRecordSender("CheckContract", record, &TPreParePack::PackCheckContract);
  // NoAnswer counts as sent, since the request may have left. Only a refusal by the builder or a
  // failed send gives false.
  return sent != TSendResult::Refused && sent != TSendResult::SendFailed;
}

// Same body as CheckContract; whether the call waits for its answer is decided by the catalogue
// entry under each name.
VIP_SENDER(CheckContractSync, TEntrustRecord, PackCheckContract)
VIP_SENDER(CheckEntrustPrice, TEntrustRecord, PackCheckEntrustPrice)
VIP_SENDER(WithdrawEntrust, TEntrustRecord, PackWithdrawEntrust)
VIP_SENDER(ChangeTradePassword, TChangePasswordRecord, PackChangeTradePassword)
VIP_SENDER(ChangeFundPassword, TChangePasswordRecord, PackChangeFundPassword)
VIP_SENDER(CheckFundPassword, TFundPasswordRecord, PackCheckFundPassword)
VIP_SENDER(QueryTransferAccounts, TSessionRecord, PackQueryTransferAccounts)
VIP_SENDER(QueryTransferRequests, TSessionRecord, PackQueryTransferAccounts)
VIP_SENDER(RequestTransfer, TBankReqParam, PackRequestTransfer)
VIP_SENDER(QueryBankBalance, TBankReqParam, PackQueryBankBalance)
VIP_SENDER(QueryIdentityInfo, TSessionRecord, PackQueryIdentityInfo)
VIP_SENDER(SetIdentityInfo, TIdentityInfoRecord, PackSetIdentityInfo)
VIP_SENDER(QueryDictionary, TDictQueryRecord, PackQueryDictionary)
VIP_SENDER(QueryAppointments, TPreServiceRecord, PackQueryAppointments)
VIP_SENDER(QueryFuturesBankAccounts, TSessionRecord, PackQueryFuturesBankAccounts)
VIP_SENDER(RegisterAppointment, TPreServiceRecord, PackRegisterAppointment)
VIP_SENDER(CancelAppointment, TPreServiceRecord, PackCancelAppointment)
VIP_SENDER(AppointWithdrawal, TPreServiceRecord, PackAppointWithdrawal)
VIP_SENDER(QueryHistoryEntrusts, TRequestHeader, PackQueryHistoryEntrusts)
VIP_SENDER(QueryHistoryBusiness, TRequestHeader, PackQueryHistoryBusiness)

#undef VIP_SENDER

fxdesk::TOrderSent TFuturesR4Comm::SendEntrust(TEntrustRecord record) {
  // Keeps the send result that the macro's senders drop, so the caller can tell a refused order
  // from one stopped by a dead link.
  return fxdesk::OrderSentOf(RunRecordSender("SendEntrust", record, &TPreParePack::PackSendEntrust));
}

void TFuturesR4Comm::WithdrawAllEntrusts(TEntrustRecord record) {
  const TWipeOnExit wipe(record);
  RunSender("WithdrawAllEntrusts", [&](TBizPacker& p) { TPreParePack::PackWithdrawAll(p, record); });
}

void TFuturesR4Comm::SendClientInfo(char clientType, char direction, std::string_view remark) {
  // Collected before the request is built. Without a main window there is no operator block, and a
  // default-constructed report is sent.
  const TClientInfo info =
      services_ ? ClientInfoOf(services_->Operator(), clientType, direction, remark) : TClientInfo{};
  RunSender("SendClientInfo", [&](TBizPacker& p) { TPreParePack::PackReportClientInfo(p, info); });
}

// ---------------------------------------------------------------------------
// The client report's values

namespace {

// The limit counts bytes, not characters: a 130-byte name keeps its first 128.
std::string Cut(std::string text, std::size_t max) {
  if (text.size() > max) text.resize(max);
  return text;
}

std::string ComputerName() {
  // The array is zeroed and the call gets one byte less than its size, so the name stays
  // terminated even if gethostname truncates it without a terminator.
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return Cut(name, 128);
}

std::string UserName() {
  char name[LOGIN_NAME_MAX + 1] = {};
  // getlogin_r can fail, for instance in a process without a controlling terminal. The USER
  // variable then stands in, and an empty name if that is unset.
  if (::getlogin_r(name, sizeof name - 1) == 0) return Cut(name, 128);
  const char* env = std::getenv("USER");
  return env ? Cut(env, 128) : std::string();
}

std::string ProgramVersion() {
  std::error_code ec;
  // The link names the running executable whatever the working directory. The error_code overload
  // does not throw on failure, and the version is then left empty.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : TToolKit::GetFileVersion(self);
}

}  // namespace

TClientInfo ClientInfoOf(const TROperator& op, char clientType, char direction, std::string_view remark) {
  TClientInfo info;
  info.TradeServer = op.TradeServer;
  info.FundAccount = op.FundAccount;
  info.BranchNo = op.BranchNo;
  // A one-character string from the code, so 'V' becomes "V"; the direction below is turned into
  // LoginMark the same way.
  info.ClientType = std::string(1, clientType);
  info.FileVersion = ProgramVersion();
  info.OsName = TToolKit::WindowsVersionName();
  info.ComputerName = ComputerName();
  info.UserName = UserName();
  info.ClientIp = op.StationPrefix;
  info.MacAddress = op.MacAddress;
  info.LoginMark = std::string(1, direction);
  info.Remark = std::string(remark);
  return info;
}

}  // namespace vip
