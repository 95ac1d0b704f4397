/*
 * Carries out the edition's steps: RunStep maps a code to a request on the trade link, a call on
 * the main window or a dialog. A step either posts the next one itself or leaves that to the
 * answer or dialog it started. The session and operator records are shared with the main window's
 * services, so registration must come first, and step 100 before whatever needs the user folder.
 */
#include "mainwindow/startup/uLoginSteps.h"

#include <QWidget>

#include "dialogs/info/uKvFuMsgHint.h"
#include "dialogs/info/ufrmQueryBill.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "mainwindow/settings/uTradeSettings.h"
#include "mainwindow/startup/uStepRequests.h"
#include "mainwindow/startup/uTradeCore.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/IniFile.h"
#include "platform/core/LocalTime.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/records/uRequestRecords.h"
#include "tradelink/threads/uLogWriter.h"

namespace fxdesk {

namespace {

// A zeroed request header with the session's fund account and scrambled
// password and the given operator station.
TRequestHeader SessionHeader(const TSessionRecord& s, std::string_view station) {
  TRequestHeader h{};
  platform::writeFixed(h.fund_account, sizeof h.fund_account, SessionFundAccount(s));
  SetScrambledPassword(h, SessionPassword(s));
  platform::writeFixed(h.op_station, sizeof h.op_station, station);
  return h;
}

}  // namespace

// The order carries dependencies: 634001 opens the session, 100 makes the folder where 102 looks
// for bill.prn, and 1521 asks for the bill that 102 shows. 103 comes after 102 and 101, so the
// main window's show follows both dialogs.
std::vector<std::int32_t> LoginStepCodes() {
  return {634001, 622101, 100, 1535, 634100, 1528, 1016,   1532,  1521,
          102,    101,    103, 105,  1510,   104,  255503, 150302};
}

TLoginStepFlow::TStepTable LoginStepTable() {
  return {LoginStepCodes(), [](std::int32_t code) -> std::string {
            switch (code) {
              case 634001:
                return "客户注册";
              case 255503:
                return "查询用户所属子系统";
              case 150302:
                return "持仓";
              default:
                return TBusinessToolKit::FunctionName(code);
            }
          }};
}

// The base is built before window_ and main_, so it takes the outlet from the parameter; the bill
// seams use main_ and are therefore set in the body.
TLoginSteps::TLoginSteps(ILoginStepWindow& window)
    : TLoginStepFlow(LoginStepTable(), StepWindowOutletOf(window, kStatusError, lkApp)),
      window_(window),
      main_(window.Services()) {
  BillSeams().QueryBill = [this](std::string_view key) { main_.QueryBill(key); };
  BillSeams().ShowBillWindow = [this](const std::filesystem::path& billFile) {
    // Made on first use and then reused; its parent, the main window, deletes it.
    if (!bill_) bill_ = new TfrmQueryBill(main_, window_.Window());
    bill_->LoadBillFile(billFile);
    bill_->show();
  };
}

TLoginSteps::~TLoginSteps() = default;

void TLoginSteps::RunStep(std::int32_t code) {
  // May be null: a request step such as 1528 then sends and posts nothing, and the queue's step
  // wait moves the sequence on.
  TFuturesR4Comm* trade = window_.Core().Trade();
  TSessionRecord& session = main_.Session();
  switch (code) {
    case 634001:
      RegisterSession();
      break;
    case 622101:
      QueryDictionary();
      break;
    case 100:
      PrepareTradeWindow();
      break;
    case 1535:
      if (trade) trade->QueryIdentityInfo(session);
      break;
    case 634100:
      if (trade) trade->QueryTradeAccounts(session);
      break;
    case 1528:
      if (trade) trade->GetExchangeTime(session);
      break;
    case 1016:
      QuerySystemMessages();
      break;
    case 1532:
      if (trade) trade->GetCfmmcKey(session);
      break;
    case 1521:
      QueryBillStep(main_.Operator().TabConfirmFlag);
      break;
    case 102:
      window_.OpenCfmmcBillSite();
      ShowBillStep();
      break;
    case 101:
      ShowSysMsgStep();
      break;
    case 103:
      window_.RestoreTradeViewOptions();
      MakeWindowVisible();
      break;
    case 105:
      window_.CountFundBarRefresh();
      PostNextStep();
      break;
    case 1510:
      main_.QueryBailInfo("");
      break;
    case 104:
      window_.CheckClientVersion();
      PostNextStep();
      break;
    case 255503:
      // The next step is posted without waiting for this answer.
      if (trade) trade->QueryUserSubsystem(platform::trimBlanks(SessionFundAccount(session)));
      PostNextStep();
      break;
    case 150302:
      LoadHolds();
      break;
    // An unknown code posts nothing, so its step wait has to run out.
    default:
      break;
  }
}

void TLoginSteps::RegisterSession() {
  TFuturesR4Comm* trade = window_.Core().Trade();
  TSessionRecord& session = main_.Session();
  // At most two tries; without a trade link the loop is skipped and the failure path below ends
  // the steps.
  for (int attempt = 0; attempt < 2 && trade; ++attempt) {
    trade->OpenTokenSession(&session);
    if (session.ReturnCode == 0) {
      PostNextStep();
      return;
    }
  }
  ClearSteps();
  CloseWaitWindow();
  // After two failed tries, a code of -1 or 1 leads to a subsystem check and leaves the window
  // open; a code of 5, or no link, goes on to the box and closes the window.
  if (trade && (session.ReturnCode == -1 || session.ReturnCode == 1)) {
    main_.SetUserSubsystem("");
    trade->CheckUserSubsystem(platform::trimBlanks(SessionFundAccount(session)));
    return;
  }
  // Said in a box of its own: the window is still transparent.
  const std::string text = std::string(kRegistrationFailedText) + SessionErrorText(session);
  main_.WriteLog(lkApp, text);
  platform::ui::messageBox(nullptr, text, "系统信息", platform::ui::MsgIcon::Warning);
  window_.Window()->close();
}

void TLoginSteps::QueryDictionary() {
  if (TFuturesR4Comm* trade = window_.Core().Trade())
    trade->QueryDictionary(DictionaryQuery(SessionFundAccount(main_.Session()), main_.Operator()));
}

void TLoginSteps::PrepareTradeWindow() {
  const TROperator& op = main_.Operator();
  window_.SetApplicationTitle("『" + op.FundAccount + "』--" + op.ClientName);
  // False means the steps are ended and the window is closing, so the view must not be built.
  const bool ready = PrepareAccount(window_, {"Log", "style"});
  // The answers that keep files there (the combination codes) write to it.
  main_.FormState().FUserDir = UserDir();
  if (ready) InitTradeWindow();
}

void TLoginSteps::InitTradeWindow() {
  // The build runs after the wait window has drawn, and the next step is posted at its end, so no
  // later step starts on a half-built view.
  ShowWaitWindow([this] {
    const std::optional<std::filesystem::path> ini =
        TradeIniPath(platform::trimBlanks(SessionFundAccount(main_.Session())));
    // Defaults come first and the account's file goes over them; with no ini path, or after a
    // reported read error, the start goes on with the settings as they stand.
    TTradeSettings settings = DefaultTradeSettings(window_.ProgramFolder());
    if (ini) {
      platform::IniFile file(*ini);
      const std::string error = ReadTradeSettings(file, window_.ProgramFolder(), settings);
      if (!error.empty()) {
        main_.ShowStatusMessage(kStatusError, error);
        main_.WriteLog(lkApp, error);
      }
    }
    ApplyTradeSettings(settings, main_.Operator());
    window_.InitTradeView(settings);
    PostNextStep();
  });
}

void TLoginSteps::QuerySystemMessages() {
  const TSessionRecord& s = main_.Session();
  TRequestHeader h = SessionHeader(s, SessionOpStation(s));
  FillSystemMessagesQuery(h, main_.Operator());
  if (TFuturesR4Comm* trade = window_.Core().Trade()) trade->QuerySystemMessages(h);
}

void TLoginSteps::ShowSysMsgStep() {
  const TROperator& op = main_.Operator();
  // Text of blanks counts as empty. When either has text, no next step is posted here: 101 has no
  // step wait, so the sequence rests while the window shows.
  if (platform::trimBlanks(op.SysMessage).empty() && platform::trimBlanks(op.IdentityInfo).empty()) {
    PostNextStep();
    return;
  }
  CloseWaitWindow();
  if (!sysMsg_) sysMsg_ = new TfrmSysMsg(main_, window_.Window());
  if (auto file =
          MessageLogFileName(platform::trimBlanks(SessionFundAccount(main_.Session())), platform::localNow()))
    sysMsg_->SetMessageLogFile(*file);
  window_.StopMessageFlash();
  sysMsg_->SetPage(0);
  sysMsg_->show();
}

void TLoginSteps::MakeWindowVisible() {
  CloseWaitWindow();
  window_.Window()->show();
  PostNextStep();
  if (window_.Core().PushLinkUp()) SubscribeSystemMessages();
}

void TLoginSteps::SubscribeSystemMessages() {
  TFuturesR4Comm* push = window_.Core().Push();
  if (!push) return;
  const std::string account = platform::trimBlanks(SessionFundAccount(main_.Session()));
  const std::string& branch = main_.Operator().BranchNo;
  // For account 8001 at branch 12 the three calls subscribe 8001/12, 0/12 and 0/0.
  push->SubscribeSystemMessages(account, branch);
  push->SubscribeSystemMessages("0", branch);
  push->SubscribeSystemMessages("0", "0");
}

void TLoginSteps::LoadHolds() {
  std::string error;
  // A failed load is reported but does not stop the sequence; with no link the load is skipped
  // without an error, and the grids are filled either way.
  if (TFuturesR4Comm* trade = window_.Core().Trade(); trade && !trade->LoadHoldsList(&error)) {
    main_.ShowStatusMessage(kStatusError, error);
    main_.WriteLog(lkApp, error);
  }
  main_.FillHoldGrids();
  main_.SubscribeHoldQuotes();
  PostNextStep();
}

}  // namespace fxdesk
