// The answer dispatcher of the VIP edition and its log-in and log-in-step
// answers.

#include "vip/link/answers/uProcessRecvData.h"

#include <fstream>

#include "platform/cfmmc/CfmmcEncrypt.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/answers/uCfmmcKey.h"
#include "tradelink/answers/uProcessRecvDataText.h"
#include "tradelink/records/uBillWord.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/threads/uCommThread.h"
#include "vip/link/records/uSessionRecord.h"
#include "vip/toolkit/uSDK.h"

namespace vip {

using fxdesk::answers::FloatText;
using fxdesk::answers::FormatNumber;
using fxdesk::answers::Trimmed;

// The field order is the file format. The numbers are formatted to a width of ten and then
// trimmed, so a price step of 0.2 is written as "0.200" and a hold unit of 1 as "1". A margin
// ratio of 0.25 ends the line as "25%".
std::string BailInfoLine(TBizUnpacker& u) {
  std::string line = Trimmed(u, "futu_exch_type");
  for (const char* field : {"contract_code", "contract_name", "amount_per_hand"}) {
    line += ",";
    line += u.FieldByName(field)->AsText();
  }
  line += ",";
  line += platform::trimBlanks(FormatNumber("%10.3f", u.FieldByName("futu_price_step")->AsFloat()));
  line += ",";
  line += platform::trimBlanks(FormatNumber("%10.0f", u.FieldByName("hold_unit")->AsFloat()));
  line += ",";
  line += platform::trimBlanks(FormatNumber("%10.0f", u.FieldByName("limited_amount")->AsFloat()));
  line += ",";
  line += FloatText(u.FieldByName("open_bail_ratio")->AsFloat() * 100);
  line += "%";
  return line;
}

// Opening the file already empties it, so a failure further on does not leave the former content
// in place. An empty list of lines gives an empty file and true.
bool SaveBailInfo(const std::filesystem::path& file, std::span<const std::string> lines) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  for (const std::string& line : lines) {
    out << platform::utf8ToGbk(line) << "\r\n";
  }
  // Closing flushes the buffered text, so a write error that shows up only then, such as a full
  // disk, still turns the result into false.
  out.close();
  return static_cast<bool>(out);
}

// A row has a plain handler, a stamped handler or neither. Rows with neither are the ones
// SetHandler accepts. The table is static, so the span and the row pointers handed out by
// FindRoute stay valid while the program runs.
std::span<const TProcessRecvData::TRoute> TProcessRecvData::RoutingTable() {
  using T = TProcessRecvData;
  // Sorted by function number; a route without a handler of its own is
  // installed by its owner.
  static const TRoute table[] = {
      {FN_VERIFY_CLIENT, "TProcessRecvData.VerifyClientAnswer", &T::VerifyClientAnswer},
      {FN_CHANGE_PASSWORD, "TProcessRecvData.ChangePasswordAnswer", nullptr},
      {FN_QUERY_CURRENTS, "TProcessRecvData.CurrentsAnswer", &T::CurrentsAnswer},
      {FN_QUERY_TRANSFER_ACCOUNTS, "TProcessRecvData.TransferAccountsAnswer", nullptr},
      {FN_CONFIRM_BILL, "TProcessRecvData.ConfirmBillAnswer", &T::ConfirmBillAnswer},
      {FN_REQUEST_TRANSFER, "TProcessRecvData.RequestTransferAnswer", nullptr},
      {FN_QUERY_TRANSFER_REQUESTS, "TProcessRecvData.TransferRequestsAnswer", nullptr},
      {FN_QUERY_BANK_BALANCE, "TProcessRecvData.BankBalanceAnswer", nullptr},
      {FN_QUERY_SYSTEM_MESSAGES, "TProcessRecvData.SystemMessagesAnswer", nullptr},
      {FN_REGISTER_APPOINTMENT, "TProcessRecvData.RegisterAppointmentAnswer", nullptr},
      {FN_APPOINT_WITHDRAWAL, "TProcessRecvData.AppointWithdrawalAnswer", nullptr},
      {FN_CANCEL_APPOINTMENT, "TProcessRecvData.CancelAppointmentAnswer", nullptr},
      {FN_CHECK_FUND_PASSWORD, "TProcessRecvData.CheckFundPasswordAnswer", nullptr},
      {FN_WITHDRAW_ALL, "TProcessRecvData.WithdrawAllAnswer", &T::WithdrawAllAnswer},
      {FN_REPORT_CLIENT_INFO, "TProcessRecvData.ClientInfoAnswer", &T::ClientInfoAnswer},
      {FN_QUERY_TRADE_ACCOUNTS, "TProcessRecvData.TradeAccountsAnswer", &T::TradeAccountsAnswer},
      {FN_QUERY_HOLD, "TProcessRecvData.HoldAnswer", &T::HoldAnswer},
      {FN_QUERY_HISTORY_ENTRUSTS, "TProcessRecvData.HistoryEntrustsAnswer", nullptr},
      {FN_QUERY_HISTORY_BUSINESS, "TProcessRecvData.HistoryBusinessAnswer", nullptr},
      {FN_QUERY_FUND, "TProcessRecvData.FundAnswer", &T::FundAnswer},
      {FN_QUERY_CONTRACT_MARGINS, "TProcessRecvData.ContractMarginsAnswer", &T::ContractMarginsAnswer},
      {FN_QUERY_SETTLEMENT_BILL, "TProcessRecvData.SettlementBillAnswer", nullptr},
      {FN_QUERY_APPOINTMENTS, "TProcessRecvData.AppointmentsAnswer", nullptr},
      {FN_QUERY_FUTURES_BANK_ACCOUNTS, "TProcessRecvData.FuturesBankAccountsAnswer", nullptr},
      {FN_GET_EXCHANGE_TIME, "TProcessRecvData.ExchangeTimeAnswer", nullptr},
      {FN_GET_CFMMC_KEY, "TProcessRecvData.CfmmcKeyAnswer", &T::CfmmcKeyAnswer},
      {FN_QUERY_GUARANTEED_FUNDS, "TProcessRecvData.GuaranteedFundsAnswer", nullptr},
      {FN_QUERY_QUOTE_SNAPSHOT, "TProcessRecvData.QuoteSnapshotAnswer", &T::QuoteSnapshotAnswer},
      {FN_QUERY_DICTIONARY, "TProcessRecvData.DictionaryAnswer", nullptr},
      {FN_CHECK_CONTRACT, "TProcessRecvData.CheckContractAnswer", nullptr, &T::CheckContractAnswer},
      {FN_CHECK_ENTRUST_PRICE, "TProcessRecvData.CheckEntrustPriceAnswer", &T::CheckEntrustPriceAnswer},
      {FN_SEND_ENTRUST, "TProcessRecvData.SendEntrustAnswer", nullptr, &T::SendEntrustAnswer},
      {FN_WITHDRAW_ENTRUST, "TProcessRecvData.WithdrawEntrustAnswer", nullptr, &T::WithdrawEntrustAnswer},
      {FN_SET_IDENTITY_INFO, "TProcessRecvData.SetIdentityInfoAnswer", nullptr},
      {FN_QUERY_ENTRUSTS, "TProcessRecvData.EntrustsAnswer", &T::EntrustsAnswer},
      {FN_QUERY_BUSINESS_BY_MODE, "TProcessRecvData.BusinessAnswer", &T::BusinessAnswer},
      {FN_QUERY_IDENTITY_INFO, "TProcessRecvData.IdentityInfoAnswer", nullptr},
  };
  return table;
}

// Scans the table from the top and returns null for a number that is not in it. Both callers test
// for null.
const TProcessRecvData::TRoute* TProcessRecvData::FindRoute(std::int32_t functionNo) {
  for (const auto& r : RoutingTable())
    if (r.functionNo == functionNo) return &r;
  return nullptr;
}

TProcessRecvData::TProcessRecvData(IMainWindowServices& services) : services_(services) {}

TProcessRecvData::~TProcessRecvData() = default;

// Installing a handler again for the same number replaces the earlier one.
bool TProcessRecvData::SetHandler(std::int32_t functionNo, OutsideHandler handler) {
  const TRoute* r = FindRoute(functionNo);
  // The table's own handlers cannot be overridden from outside. DispatchAnswer would prefer them
  // anyway, so the installed one would never run.
  if (!r || r->handler || r->stamped) return false;
  outsiders_[functionNo] = std::move(handler);
  return true;
}

// Tries the table's plain handler, then its stamped one, then the handler installed from outside.
// At most one of them runs for an answer.
void TProcessRecvData::DispatchAnswer(std::int32_t functionNo, std::int32_t errorNo, TBizUnpacker& unpacker,
                                      const std::string& stamp) {
  // This comes before the route lookup, so the wait is marked as answered even when the number is
  // unknown or the handler throws.
  services_.FormState().FAnswerWaits.Answered(functionNo);
  const TRoute* r = FindRoute(functionNo);
  if (!r) return;
  if (r->handler) {
    (this->*(r->handler))(unpacker, errorNo);
    return;
  }
  if (r->stamped) {
    (this->*(r->stamped))(unpacker, errorNo, stamp);
    return;
  }
  // A number whose owner has installed nothing, or an empty function, is passed over without a
  // message.
  auto it = outsiders_.find(functionNo);
  if (it != outsiders_.end() && it->second) it->second(unpacker, errorNo, stamp);
}

// The callers here pass 1 for a step that succeeded and -1 for one that failed. The function
// number tells the wait window which step it was.
void TProcessRecvData::StepProgress(int result, std::int32_t functionNo) {
  services_.PostToWindow(services_.WaitWindow(), fxdesk::WM_STEP_PROGRESS, result, functionNo);
}

void TProcessRecvData::Failure(std::string_view prefix, TBizUnpacker& u) {
  services_.ShowStatusMessage(kStatusError, std::string(prefix) + Trimmed(u, "error_info"));
}

// A library set with SetCfmmcLibrary is borrowed through its pointer and must outlive its use
// here. Otherwise one shared static object serves all instances.
const platform::cfmmc::CfmmcLibrary& TProcessRecvData::Cfmmc() const {
  static const platform::cfmmc::CfmmcLibrary programFolderLibrary;
  return cfmmc_ ? *cfmmc_ : programFolderLibrary;
}

// ---------------------------------------------------------------------------
// Log-in, 200

void TProcessRecvData::VerifyClientAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  TMainFormState& state = services_.FormState();
  // When this returns true the answer has been used up: the caption, the operator record and the
  // log-in window are left alone. The confirmation flag is handed over as a function, so it is
  // read from the packet only if it is asked for.
  if (fxdesk::TakeBillWordAskedAgain(state, services_.Operator(), errorNo,
                                     [&] { return Trimmed(u, "tabconfirm_flag"); }))
    return;
  const platform::WindowHandle dialog = services_.Session().Window;
  if (errorNo != 0) {
    // The posted message carries only -1. The text is stored first, so it is in place when the
    // message is handled.
    state.FLastError = std::string(u.FieldByName("error_info")->AsText());
    services_.PostToWindow(dialog, fxdesk::WM_LOGIN_RESULT, kFixedTagValue, -1);
    return;
  }
  services_.SetMainCaption(u.FieldByName("client_name")->AsText());
  state.FLoggedIn = true;

  TROperator& op = services_.Operator();
  op.FundAccount = Trimmed(u, "fund_account");
  op.ClientName = Trimmed(u, "client_name");
  op.TabConfirmFlag = Trimmed(u, "tabconfirm_flag");
  op.BranchNo = Trimmed(u, "branch_no");
  op.InitDate = Trimmed(u, "init_date");
  // Derived from the trimmed InitDate, so it has to follow that assignment.
  state.FCheckField = fxdesk::answers::CheckFieldOf(op.InitDate);

  // One text holds all the client's rights, and each flag below looks up one character in it.
  const std::string rights = Trimmed(u, "client_rights");
  op.BankTransferAllowed = fxdesk::answers::HasRight(rights, '7');
  op.PriceViewAllowed = fxdesk::answers::HasRight(rights, '8');
  op.CertRequired = fxdesk::answers::HasRight(rights, 'M');

  // Posted last, so the operator record and FLoggedIn are complete before the log-in window can
  // act on the success.
  services_.PostToWindow(dialog, fxdesk::WM_LOGIN_RESULT, kFixedTagValue, 0);
}

// ---------------------------------------------------------------------------
// Trading codes, 1500

void TProcessRecvData::TradeAccountsAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    StepProgress(-1, FN_QUERY_TRADE_ACCOUNTS);
    return;
  }
  StepProgress(1, FN_QUERY_TRADE_ACCOUNTS);
  TSharedLists& lists = services_.Lists();
  for (u.First(); !u.IsEOF(); u.Next()) {
    const std::string exch = Trimmed(u, "futu_exch_type");
    const bool f4 = exch == "F4";
    // Rows of "F4" are taken whatever their main_flag is. Rows of other exchanges need main_flag
    // "1".
    if (!f4 && Trimmed(u, "main_flag") != "1") continue;
    lists.FTradingCodeList.push_back(fxdesk::answers::TradingCodeRecordOf(u));
    if (!f4) continue;
    const std::string code = Trimmed(u, "futures_account");
    const std::string rights = Trimmed(u, "futures_rights");
    // Empty rights count like "A". Any value other than these and "B" gives null: the row stays in
    // FTradingCodeList but gets no entry in FF4AccountList.
    const char* hedge = rights.empty() || rights == "A" ? "|投机" : rights == "B" ? "|套保" : nullptr;
    // The name is the bare code and the value the text to show. Code 00012345 with rights "B"
    // gives "00012345=00012345|套保".
    if (hedge) lists.FF4AccountList.push_back(code + "=" + code + hedge);
  }
  TROperator& op = services_.Operator();
  // A default that is already set is kept. Otherwise the first "F4" code that was listed becomes
  // the default.
  if (op.DefaultFutuAccount.empty() && !lists.FF4AccountList.empty()) {
    const std::string& first = lists.FF4AccountList.front();
    // Keeps what follows the equals sign, so the default is the shown text such as "00012345|套保",
    // not the bare code.
    op.DefaultFutuAccount = first.substr(first.find('=') + 1);
  }
}

// ---------------------------------------------------------------------------
// Contract margins, 1510

namespace {

// The VIP main window: one BailInfo.csv line per contract.
class TMarginWindow final : public fxdesk::IMarginWindow {
 public:
  // Holds nothing but a reference to the main window services. It can therefore be built anew for
  // each answer while the paging state stays in margins_.
  explicit TMarginWindow(IMainWindowServices& main) : main_(main) {}
  void AddContract(TBizUnpacker& row) override { main_.Lists().FContractList.push_back(BailInfoLine(row)); }
  void QueryBailInfo(std::string_view positionStr) override { main_.QueryBailInfo(positionStr); }
  bool BailQueryByDialog() const override { return main_.FormState().FBailQueryByDialog; }
  // The status line shows the text in either case; the log flag only adds the entry in the
  // application log.
  void ShowError(std::string_view text, bool log) override {
    if (log) main_.WriteLog(kLogApp, text);
    main_.ShowStatusMessage(kStatusError, text);
  }
  // Two windows are told: the main window gets WM_NEXT_STEP although this step failed, and the
  // wait window gets -1 with the function number.
  void StepFailed() override {
    main_.PostMainMessage(fxdesk::WM_NEXT_STEP, kFixedTagValue, 0);
    main_.PostToWindow(main_.WaitWindow(), fxdesk::WM_STEP_PROGRESS, -1, FN_QUERY_CONTRACT_MARGINS);
  }

 private:
  IMainWindowServices& main_;
};

}  // namespace

// The pager is a member because an answer may be one page of several and its state must last
// between calls. ResetMarginPaging drops that state before a query from the first page.
void TProcessRecvData::ContractMarginsAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  TMarginWindow window(services_);
  margins_.Answer(window, u, errorNo);
}

// ---------------------------------------------------------------------------
// Bill confirmation, 1008

void TProcessRecvData::ConfirmBillAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  // A refusal whose error_info contains the already-confirmed code is handled like a success. Any
  // other error leaves TabConfirmFlag as it was.
  if (errorNo != 0 && Trimmed(u, "error_info").find(kBillConfirmedCode) == std::string::npos) {
    Failure(kConfirmBillFailText, u);
    return;
  }
  // Confirmed now, or before (the back end's code 251033).
  services_.ShowStatusMessage(kStatusError, "");
  services_.Operator().TabConfirmFlag = '0';  // a char: GCC 12 at -O3 reports a false -Wrestrict for "0"
  services_.ShowStatusMessage(kStatusInfo, kConfirmBillDoneText);
}

// ---------------------------------------------------------------------------
// The margin-monitoring centre's key, 1532

void TProcessRecvData::CfmmcKeyAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  if (errorNo != 0) {
    // The user sees the reason on the status line, and the wait window learns separately that the
    // step failed.
    Failure(kCfmmcKeyFailText, u);
    StepProgress(-1, FN_GET_CFMMC_KEY);
    return;
  }
  const std::optional<fxdesk::TCfmmcLogin> login =
      fxdesk::CfmmcLoginOfAnswer(Cfmmc(), u, SessionFundAccount(services_.Session()));
  if (!login) return;
  // The login data is stored before the step is reported as done.
  fxdesk::StoreCfmmcLogin(*login, services_.Operator());
  StepProgress(1, FN_GET_CFMMC_KEY);
}

// ---------------------------------------------------------------------------
// Client information, 1060

void TProcessRecvData::ClientInfoAnswer(TBizUnpacker& u, std::int32_t) {
  // The error number is not looked at. What counts is the text: when it is empty, the last log-in
  // data already held stays.
  const std::string info = Trimmed(u, "last_login_info");
  if (info.empty()) return;
  TROperator& op = services_.Operator();
  // The text is split at semicolons: "a;b;c" gives address a, date b and time c.
  op.LastLoginIp = TToolKit::GetField(info, 0, ';');
  op.LastLoginDate = TToolKit::GetField(info, 1, ';');
  op.LastLoginTime = TToolKit::GetField(info, 2, ';');
}

// ---------------------------------------------------------------------------
// Quote snapshot, 620200

void TProcessRecvData::QuoteSnapshotAnswer(TBizUnpacker& u, std::int32_t errorNo) {
  // A failed snapshot, or one without the raw field, is dropped without a message.
  if (errorNo != 0 || !u.FieldExists(kQuoteRawField)) return;
  ::TBaseProessThread* market = services_.MarketPriceQueue();
  // Without a market queue there is nowhere to put the records.
  if (!market) return;
  // The queue gets records of exactly this size whatever the row's length. The buffer is filled
  // again for each row, so a record has to be taken over during the PushKind call.
  char record[kQuoteRecordSize];
  for (u.First(); !u.IsEOF(); u.Next()) {
    const std::string_view raw = u.FieldByName(kQuoteRawField)->GetRaw();
    if (raw.empty()) continue;  // a row without a record
    // A short row is padded with zeros, a long one cut: never read past it.
    CopyRawRecord(raw.data(), raw.size(), record, sizeof record);
    market->PushKind(record, sizeof record, qkQuote);
  }
}

}  // namespace vip
