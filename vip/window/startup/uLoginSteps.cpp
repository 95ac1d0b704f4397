// Differs from fxdesk: this edition's step numbers and requests; a step without a trade link moves on.
#include "vip/window/startup/uLoginSteps.h"

#include <QWidget>

#include "mainwindow/startup/uStepRequests.h"
#include "platform/core/FixedConstants.h"
#include "vip/link/records/uRequestRecords.h"
#include "vip/link/seam/IMainWindowServices.h"
#include "vip/toolkit/uBusinessToolKit.h"
#include "vip/window/startup/uTradeCore.h"

namespace vip {

// RunStep has a case for each of these codes; one added here without a case would fall to its
// default and be passed over.
std::vector<std::int32_t> LoginStepCodes() {
  return {1060, 622101, 100, 1535, 1500, 1528, 1016, 1532, 1521, 102, 103, 1510, 104};
}

fxdesk::TLoginStepFlow::TStepTable LoginStepTable() {
  return {LoginStepCodes(), [](std::int32_t code) -> std::string {
            // This step is named here; the other codes get their names from FunctionName.
            if (code == 1060) return "客户端信息";
            return TBusinessToolKit::FunctionName(code);
          }};
}

TLoginSteps::TLoginSteps(ILoginStepWindow& window)
    : TLoginStepFlow(LoginStepTable(), fxdesk::StepWindowOutletOf(window, kStatusError, kLogApp)),
      window_(window) {}

TLoginSteps::~TLoginSteps() = default;

// Each step has to lead to the next one: either a request goes out whose answer moves the flow on,
// or PostNextStep is called. A branch that does neither leaves the log-in standing at that step.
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
      // Here, as in steps 102 and 1510, no PostNextStep follows; moving on is left to the
      // functions called.
      QueryBillStep(main.Operator().TabConfirmFlag);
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
      // The version check is not waited for: the next step is posted as soon as the call returns.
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
  // The same rule as request in RunStep, written out: no link, no answer to wait for, so the step
  // is passed over.
  if (TFuturesR4Comm* trade = window_.Core().Trade())
    trade->QueryDictionary(fxdesk::DictionaryQuery(SessionFundAccount(main.Session()), main.Operator()));
  else
    PostNextStep();
}

void TLoginSteps::PrepareTradeWindow() {
  window_.CreateMsgHint();
  // If PrepareAccount returns false, neither the window is set up nor the next step posted, so the
  // flow does not go on from here.
  if (PrepareAccount(window_, {"Log", "style/vip"})) InitTradeWindow();
}

void TLoginSteps::InitTradeWindow() {
  // The set-up runs as a callback given to the wait window, and the next step is posted only after
  // InitTradeWindow returns, so later steps find the trade window prepared.
  ShowWaitWindow([this] {
    window_.InitTradeWindow();
    PostNextStep();
  });
}

void TLoginSteps::QuerySystemMessages() {
  TRequestHeader h = window_.FillRequestHeader();
  fxdesk::FillSystemMessagesQuery(h, window_.Services().Operator());
  if (TFuturesR4Comm* trade = window_.Core().Trade())
    trade->QuerySystemMessages(h);
  else
    PostNextStep();
  // The header is filled before the link is tested, so it is wiped after both branches, whether or
  // not it was sent.
  WipeRecord(h);
}

void TLoginSteps::MakeWindowVisible() {
  // The wait window goes before the main window appears.
  CloseWaitWindow();
  window_.MakeWindowVisible();
  window_.ApplyMenuShortCuts();
  PostNextStep();
  // Subscribing is not a step of its own: it comes after the next step is posted, and with the
  // push link down it is left out without holding up the log-in.
  if (window_.PushLinkUp()) window_.SubscribeAccountPushes();
}

}  // namespace vip
