#pragma once
// fxdesk's part in the log-in for the dialog tests (support/LoginHost.h):
// the log-in carries the station text as TfrmMain.SendLogin sets it; the
// product title, updates, terminations and server-list reloads are recorded.

#include <string>

#include "dialogs/login/uLoginServices.h"
#include "support/LoginHost.h"
#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxtest {

struct DeskLogIn {
  using Services = fxdesk::testing::FakeMainWindowServices;
  using LoginServices = fxdesk::ILoginServices;
  using Comm = fxdesk::TFuturesR4Comm;
  using RecvData = fxdesk::TProcessRecvData;
  using SiteInfo = fxdesk::TLoginSiteInfo;
};

class TLoginTestHost : public TLoginHost<DeskLogIn> {
 public:
  using TLoginHost::TLoginHost;

  std::string productTitle;
  int updates = 0, terminations = 0, reloads = 0;

  std::string LastError() const override { return const_cast<TLoginTestHost*>(this)->FormState().FLastError; }
  fxdesk::TSessionRecord& Session() override { return session; }
  fxdesk::TROperator& Operator() override { return op; }
  void SetProductTitle(std::string_view title) override { productTitle = title; }
  void LoadLoginServers() override {
    ++reloads;
    fxdesk::LoadLoginServers(platform::IniFile(ClientIni()), servers, proxy);
  }
  void NUpdateClick() override { ++updates; }
  void TerminateProgram() override { ++terminations; }

 protected:
  void BeforeLogIn() override {
    fxdesk::SetSessionOpStation(session, op.StationPrefix + ";" + TToolKit::GetMacAddress(""));
  }
};

}  // namespace fxtest
