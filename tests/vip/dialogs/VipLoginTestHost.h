#pragma once
// The VIP main window's part in the hidden log-in, for the dialog tests: the
// server list and proxy of Client.ini, the relay, the VIP session record and
// operator block, and a real VIP trade link (TFuturesR4Comm with the answer
// dispatcher) that opens to fxsim and sends the log-in 200, whose answer
// posts WM_LOGIN_RESULT to the dialog. A back end that never answers is
// played by not sending the log-in at all.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/login/uClientIni.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"
#include "support/QtTestApp.h"
#include "vip/dialogs/login/uLoginServices.h"
#include "vip/link/answers/uProcessRecvData.h"
#include "vip/link/links/uFuturesR4Comm.h"
#include "vip/link/seam/FakeMainWindowServices.h"
#include "vip/window/settings/uTradeSettings.h"

namespace viptest {

class TVipLoginHost : public vip::testing::FakeMainWindowServices, public vip::ILoginServices {
 public:
  explicit TVipLoginHost(std::filesystem::path clientIni) : ini_(std::move(clientIni)) {}
  ~TVipLoginHost() override { CloseTradeConnection(); }

  std::vector<vip::TLoginServerRecord> servers;
  fxdesk::TProxyInfo proxy;
  std::unique_ptr<relaygate::TProxyRelay> relay;
  vip::TLoginSiteInfo site;
  bool backEndSilent = false;
  int opens = 0, closes = 0;
  // The passwords of the log-in requests sent, in order.
  std::vector<std::string> sentPasswords;

  // --- ILoginServices
  std::vector<vip::TLoginServerRecord>& LoginServerList() override { return servers; }
  fxdesk::TProxyInfo& Proxy() override { return proxy; }
  std::unique_ptr<relaygate::TProxyRelay>& ProxyRelay() override { return relay; }
  std::string LastError() const override { return state.FLastError; }
  void SetProductTitle(std::string_view title) override { op.Caption = title; }
  vip::TSessionRecord& Session() override { return session; }
  vip::TROperator& Operator() override { return op; }
  vip::TLoginSiteInfo& SiteInfo() override { return site; }
  std::string ClientCode() const override { return "C01"; }
  void OpenTradeConnection() override {
    ++opens;
    if (backEndSilent) return;
    if (!trade_) {
      trade_ = std::make_unique<vip::TFuturesR4Comm>(this);
      trade_->SetAnswerDispatcher(&recvData_);
    }
    trade_->ConfigTradeConnection(op, proxy);
    trade_->CreateTradeConnection();
    if (trade_->ConnectTrade() != 0) return;
    if (!fxtest::waitUntil([&] { return trade_->IsTradeConnected(); }, 3000)) return;
    sentPasswords.push_back(platform::readFixed(session.Password));
    trade_->VerifyClient(session);
  }
  void CloseTradeConnection() override {
    ++closes;
    if (!trade_) return;
    trade_->DetachCallbacks();
    trade_.reset();
  }
  void LoadLoginServers() override {
    fxdesk::LoadLoginServers(platform::IniFile(ini_), servers, proxy, vip::kServerNameBytes);
  }

  // Posted messages reach the real windows too.
  bool PostToWindow(platform::WindowHandle window, std::uint32_t msg, platform::WParam wParam,
                    platform::LParam lParam) override {
    FakeMainWindowServices::PostToWindow(window, msg, wParam, lParam);
    return platform::postMessage(window, msg, wParam, lParam);
  }

 private:
  std::filesystem::path ini_;
  vip::TProcessRecvData recvData_{*this};
  std::unique_ptr<vip::TFuturesR4Comm> trade_;
};

}  // namespace viptest
