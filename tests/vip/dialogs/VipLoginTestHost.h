#pragma once
// The VIP main window's part in the hidden log-in for the dialog tests
// (support/LoginHost.h): the VIP session record and operator block and the
// VIP trade link, which sends the log-in 200. A back end that never answers
// is played by not sending the log-in at all; the passwords of the log-in
// requests sent are recorded.

#include <string>
#include <vector>

#include "platform/core/TextCodec.h"
#include "support/LoginHost.h"
#include "tests/vip/link/ScrambledPassword.h"
#include "vip/dialogs/login/uLoginServices.h"
#include "vip/link/answers/uProcessRecvData.h"
#include "vip/link/links/uFuturesR4Comm.h"
#include "vip/link/seam/FakeMainWindowServices.h"
#include "vip/window/settings/uTradeSettings.h"

namespace viptest {

struct VipLogIn {
  using Services = vip::testing::FakeMainWindowServices;
  using LoginServices = vip::ILoginServices;
  using Comm = vip::TFuturesR4Comm;
  using RecvData = vip::TProcessRecvData;
  using SiteInfo = vip::TLoginSiteInfo;
};

class TVipLoginHost : public fxtest::TLoginHost<VipLogIn> {
 public:
  using TLoginHost::TLoginHost;

  bool backEndSilent = false;
  // The passwords of the log-in requests sent, in order.
  std::vector<std::string> sentPasswords;

  std::string LastError() const override { return state.FLastError; }
  void SetProductTitle(std::string_view title) override { op.Caption = title; }
  vip::TSessionRecord& Session() override { return session; }
  vip::TROperator& Operator() override { return op; }
  void LoadLoginServers() override {
    fxdesk::LoadLoginServers(platform::IniFile(ClientIni()), servers, proxy, vip::kServerNameBytes);
  }

 protected:
  bool SendsLogIn() override { return !backEndSilent; }
  void BeforeLogIn() override { sentPasswords.push_back(viptest::HeldPassword(session.Password)); }
};

}  // namespace viptest
