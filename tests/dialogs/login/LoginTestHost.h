#pragma once
// The main window's part in the log-in, for the dialog tests: the server
// list and proxy of Client.ini, the relay, the session record and operator
// block, and a real trade link (TFuturesR4Comm with the answer dispatcher)
// that opens to fxsim and sends the back-end log-in whose answer posts
// WM_LOGIN_RESULT to the dialog. Everything else records what it was asked.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/login/uClientIni.h"
#include "dialogs/login/uLoginServices.h"
#include "platform/core/IniFile.h"
#include "support/QtTestApp.h"
#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxtest {

class TLoginTestHost : public fxdesk::testing::FakeMainWindowServices, public fxdesk::ILoginServices {
 public:
  explicit TLoginTestHost(std::filesystem::path clientIni) : ini_(std::move(clientIni)) {}
  ~TLoginTestHost() override { CloseTradeConnection(); }

  std::vector<fxdesk::TLoginServerRecord> servers;
  fxdesk::TProxyInfo proxy;
  std::unique_ptr<relaygate::TProxyRelay> relay;
  fxdesk::TLoginSiteInfo site;
  std::string productTitle;
  int opens = 0, closes = 0, updates = 0, terminations = 0, reloads = 0;

  // --- ILoginServices
  std::vector<fxdesk::TLoginServerRecord>& LoginServerList() override { return servers; }
  fxdesk::TProxyInfo& Proxy() override { return proxy; }
  std::unique_ptr<relaygate::TProxyRelay>& ProxyRelay() override { return relay; }
  std::string ClientCode() const override { return "C01"; }
  std::string LastError() const override { return lastError_(); }
  fxdesk::TSessionRecord& Session() override { return session; }
  fxdesk::TROperator& Operator() override { return op; }
  fxdesk::TLoginSiteInfo& SiteInfo() override { return site; }
  void SetProductTitle(std::string_view title) override { productTitle = title; }
  void OpenTradeConnection() override {
    ++opens;
    if (!trade_) {
      trade_ = std::make_unique<fxdesk::TFuturesR4Comm>(this);
      trade_->SetAnswerDispatcher(&recvData_);
    }
    trade_->ConfigTradeConnection(op, proxy);
    trade_->CreateTradeConnection();
    if (trade_->ConnectTrade() != 0) return;
    if (!waitUntil([&] { return trade_->IsTradeConnected(); }, 3000)) return;
    // TfrmMain.SendLogin
    fxdesk::SetSessionOpStation(session, op.StationPrefix + ";" + TToolKit::GetMacAddress(""));
    trade_->VerifyClient(session);
  }
  void CloseTradeConnection() override {
    ++closes;
    if (!trade_) return;
    trade_->DetachCallbacks();
    trade_.reset();
  }
  void LoadLoginServers() override {
    ++reloads;
    fxdesk::LoadLoginServers(platform::IniFile(ini_), servers, proxy);
  }
  void NUpdateClick() override { ++updates; }
  void TerminateProgram() override { ++terminations; }

  // Posted messages reach the real windows too.
  bool PostToWindow(platform::WindowHandle window, std::uint32_t msg, platform::WParam wParam,
                    platform::LParam lParam) override {
    FakeMainWindowServices::PostToWindow(window, msg, wParam, lParam);
    return platform::postMessage(window, msg, wParam, lParam);
  }

 private:
  std::string lastError_() const { return const_cast<TLoginTestHost*>(this)->FormState().FLastError; }

  std::filesystem::path ini_;
  fxdesk::TProcessRecvData recvData_{*this};
  std::unique_ptr<fxdesk::TFuturesR4Comm> trade_;
};

}  // namespace fxtest
