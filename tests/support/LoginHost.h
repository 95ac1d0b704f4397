#pragma once
// The main window's part in the log-in for the log-in dialog tests of either
// edition: the server list and proxy of Client.ini, the relay, the session
// record and operator block, and a real trade link (the edition's
// TFuturesR4Comm with its answer dispatcher) that opens to fxsim and sends
// the back-end log-in whose answer posts WM_LOGIN_RESULT to the dialog.
// Posted messages reach the real windows too. Edition names the edition's
// fake services, log-in services, link, answer dispatcher and site record;
// each edition's host derives and adds what differs.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/login/uClientIni.h"
#include "platform/core/IniFile.h"
#include "support/QtTestApp.h"

namespace fxtest {

template <typename Edition>
class TLoginHost : public Edition::Services, public Edition::LoginServices {
 public:
  explicit TLoginHost(std::filesystem::path clientIni) : ini_(std::move(clientIni)) {}
  ~TLoginHost() override { CloseTradeConnection(); }

  std::vector<fxdesk::TLoginServerRecord> servers;
  fxdesk::TProxyInfo proxy;
  std::unique_ptr<relaygate::TProxyRelay> relay;
  typename Edition::SiteInfo site;
  int opens = 0, closes = 0;

  // --- log-in services
  std::vector<fxdesk::TLoginServerRecord>& LoginServerList() override { return servers; }
  fxdesk::TProxyInfo& Proxy() override { return proxy; }
  std::unique_ptr<relaygate::TProxyRelay>& ProxyRelay() override { return relay; }
  std::string ClientCode() const override { return "C01"; }
  typename Edition::SiteInfo& SiteInfo() override { return site; }
  void OpenTradeConnection() override {
    ++opens;
    if (!SendsLogIn()) return;
    if (!trade_) {
      trade_ = std::make_unique<typename Edition::Comm>(this);
      trade_->SetAnswerDispatcher(&recvData_);
    }
    trade_->ConfigTradeConnection(this->op, proxy);
    trade_->CreateTradeConnection();
    if (trade_->ConnectTrade() != 0) return;
    if (!waitUntil([&] { return trade_->IsTradeConnected(); }, 3000)) return;
    BeforeLogIn();
    trade_->VerifyClient(this->session);
  }
  void CloseTradeConnection() override {
    ++closes;
    if (!trade_) return;
    trade_->DetachCallbacks();
    trade_.reset();
  }

  bool PostToWindow(platform::WindowHandle window, std::uint32_t msg, platform::WParam wParam,
                    platform::LParam lParam) override {
    Edition::Services::PostToWindow(window, msg, wParam, lParam);
    return platform::postMessage(window, msg, wParam, lParam);
  }

 protected:
  // Whether the back end answers: a silent one is played by sending nothing.
  virtual bool SendsLogIn() { return true; }
  // The session record's last touches before the log-in goes out.
  virtual void BeforeLogIn() {}
  const std::filesystem::path& ClientIni() const { return ini_; }

 private:
  std::filesystem::path ini_;
  typename Edition::RecvData recvData_{*this};
  std::unique_ptr<typename Edition::Comm> trade_;
};

}  // namespace fxtest
