#include "vip/window/startup/uLoginSteps.h"

#include <QWidget>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "platform/core/FixedConstants.h"
#include "platform/core/Paths.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "vip/link/records/uRequestRecords.h"
#include "vip/link/seam/IMainWindowServices.h"
#include "vip/toolkit/uBusinessToolKit.h"
#include "vip/window/startup/uTradeCore.h"

namespace vip {

namespace {

// The steps that wait for a window the user closes.
bool WaitsForUser(std::int32_t code) { return code == 100 || code == 102; }

std::int32_t DateNumber(std::string_view text, std::int32_t fallback) {
  return platform::parseInt32(platform::trimView(text)).value_or(fallback);
}

std::string StationText(const TROperator& op) {
  return platform::cutToGbkBytes(op.StationPrefix + ";" + op.MacAddress, 40);
}

}  // namespace

std::vector<std::int32_t> LoginStepCodes() {
  return {1060, 622101, 100, 1535, 1500, 1528, 1016, 1532, 1521, 102, 103, 1510, 104};
}

TLoginSteps::TLoginSteps(ILoginStepWindow& window)
    : TLoginStepFlow({LoginStepCodes(), &TBusinessToolKit::FunctionName, WaitsForUser},
                     fxdesk::StepOutletOf(window.Services(), kStatusError, kLogApp)),
      window_(window) {}

TLoginSteps::~TLoginSteps() = default;

// A step that threw: logged, then said on the status line.
void TLoginSteps::StepFailed(const std::exception& e) {
  const std::string text = std::string(kUnknownErrorText) + e.what();
  window_.Services().WriteLog(kLogApp, text);
  window_.Services().ShowStatusMessage(kStatusError, text);
}

void TLoginSteps::RunStep(std::int32_t code) {
  IMainWindowServices& main = window_.Services();
  TFuturesR4Comm* trade = window_.Core().Trade();
  // A step request without a trade link has nothing to wait for.
  auto request = [&](auto&& send) {
    if (trade)
      send(*trade);
    else
      PostNextStep();
  };
  switch (code) {
    case 1060:
      request([](TFuturesR4Comm& t) { t.SendClientInfo('V', 'I', "VIP Login"); });
      break;
    case 622101:
      QueryDictionary();
      break;
    case 100:
      PrepareTradeWindow();
      break;
    case 1535:
      request([&](TFuturesR4Comm& t) { t.QueryIdentityInfo(main.Session()); });
      break;
    case 1500:
      request([&](TFuturesR4Comm& t) { t.QueryTradeAccounts(main.Session()); });
      break;
    case 1528:
      request([&](TFuturesR4Comm& t) { t.GetExchangeTime(main.Session()); });
      break;
    case 1016:
      QuerySystemMessages();
      break;
    case 1532:
      request([&](TFuturesR4Comm& t) { t.GetCfmmcKey(main.Session()); });
      break;
    case 1521:
      QueryBillStep();
      break;
    case 102:
      window_.OpenCfmmcBillSite(false);
      ShowBillStep();
      break;
    case 103:
      MakeWindowVisible();
      break;
    case 1510:
      window_.QueryBailInfo("");
      break;
    case 104:
      window_.CheckClientVersion();
      PostNextStep();
      break;
    default:
      PostNextStep();
      break;
  }
}

void TLoginSteps::QueryDictionary() {
  IMainWindowServices& main = window_.Services();
  const TROperator& op = main.Operator();
  TDictQueryRecord r{};
  platform::writeFixed(r.fund_account, sizeof r.fund_account, SessionFundAccount(main.Session()));
  r.init_date = DateNumber(op.InitDate, fxdesk::kDefaultDictInitDate);
  platform::writeFixed(r.op_station, sizeof r.op_station, StationText(op));
  platform::writeFixed(r.branch_no, sizeof r.branch_no, op.BranchNo);
  if (TFuturesR4Comm* trade = window_.Core().Trade())
    trade->QueryDictionary(r);
  else
    PostNextStep();
}

void TLoginSteps::PrepareTradeWindow() {
  IMainWindowServices& main = window_.Services();
  window_.CreateMsgHint();
  // The user folder is named only by an account of ASCII letters and digits.
  const std::string account = platform::trimBlanks(SessionFundAccount(main.Session()));
  const std::optional<std::filesystem::path> dir = platform::accountFolder(account);
  if (!dir) throw std::runtime_error("资金帐号不能用作目录名：" + account);
  for (const auto& d : {*dir, *dir / "Log", *dir / "style" / "vip"}) {
    std::error_code ec;
    std::filesystem::create_directories(d, ec);
    if (!std::filesystem::is_directory(d)) throw std::runtime_error(d.string());
  }
  userDir_ = *dir;
  window_.Core().OpenAccountLogs(account);
  main.Session().Window = main.Handle();
  // A certificate account unlocks its certificate; no PIN, no trading.
  if (main.Operator().CertRequired != 0 && !window_.AskCertificatePin()) {
    ClearSteps();
    window_.CloseMainWindow();
    return;
  }
  InitTradeWindow();
}

void TLoginSteps::InitTradeWindow() {
  ShowWaitWindow();
  window_.InitTradeWindow();
  PostNextStep();
}

void TLoginSteps::QuerySystemMessages() {
  IMainWindowServices& main = window_.Services();
  const TSessionRecord& s = main.Session();
  TRequestHeader h{};
  platform::writeFixed(h.fund_account, sizeof h.fund_account, SessionFundAccount(s));
  std::memcpy(h.password, s.Password, sizeof h.password);
  platform::writeFixed(h.op_station, sizeof h.op_station, StationText(main.Operator()));
  h.combine_no = 0;
  h.check_type = 1;
  h.valid_date = DateNumber(main.Operator().InitDate, 0);
  if (TFuturesR4Comm* trade = window_.Core().Trade())
    trade->QuerySystemMessages(h);
  else
    PostNextStep();
  WipeRecord(h);
}

void TLoginSteps::QueryBillStep() {
  if (billPending_ || window_.Services().Operator().TabConfirmFlag != "1" || !seams_.QueryBill) {
    PostNextStep();
    return;
  }
  billPending_ = true;
  seams_.QueryBill("-1");
}

void TLoginSteps::ShowBillStep() {
  if (!billPending_) {
    PostNextStep();
    return;
  }
  CloseWaitWindow();
  billPending_ = false;
  if (!seams_.ShowBillWindow) {
    PostNextStep();
    return;
  }
  seams_.ShowBillWindow(userDir_ / "bill.prn");
}

void TLoginSteps::MakeWindowVisible() {
  CloseWaitWindow();
  window_.MakeWindowVisible();
  window_.ApplyMenuShortCuts();
  PostNextStep();
  if (window_.PushLinkUp()) window_.SubscribeAccountPushes();
}

}  // namespace vip
