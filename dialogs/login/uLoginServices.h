#pragma once
// What the log-in dialog and its settings dialogs use of the main window: the
// server list and proxy settings read from Client.ini, the relay object, the
// session record and operator block, the fields the log-in server reply
// fills, the last log-in error, and the operations that open and close the
// trade link (which also sends the back-end log-in), reread Client.ini,
// start the updater and end the program. The main window implements it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/relaygate/ProxyRelay.h"
#include "tradelink/links/uProxyInfo.h"
#include "tradelink/records/uSessionRecord.h"

namespace fxdesk {

// One log-in server of Client.ini: name and address of at most 16
// characters, port.
struct TLoginServerRecord {
  std::string Name;
  std::string Address;
  std::uint16_t Port = 0;
};

// Fields of the main window that the log-in server reply fills.
struct TLoginSiteInfo {
  std::string FTradeSiteName;
  std::string FPushSiteName;
  std::string FPushServer;
  std::uint16_t FPushPort = 0;
  std::string FVersionNotice;  // upgrade mode ";" latest version
  std::string FUpgradeMode;    // 0 notice, 1 ask, 2 forced
  bool FPreServiceEnabled = false;
  bool FHistoryQueryEnabled = false;
  bool FVipAsk = false;
  std::string FVipOfferText;
};

// What the log-in form of either edition uses of its main window: the server
// list and proxy of Client.ini, the relay object, the last log-in error, the
// product title, and the trade link's opening (which also sends the
// back-end log-in) and closing.
class ILoginFormServices {
 public:
  virtual ~ILoginFormServices() = default;

  virtual std::vector<TLoginServerRecord>& LoginServerList() = 0;  // FLoginServerList
  virtual TProxyInfo& Proxy() = 0;                                 // FProxy
  // FProxyIntf: the relay object, created by the log-in dialog, kept by the
  // main window.
  virtual std::unique_ptr<relaygate::TProxyRelay>& ProxyRelay() = 0;
  // FLastError: the back end's error text of the last failed log-in.
  virtual std::string LastError() const = 0;
  virtual void SetProductTitle(std::string_view title) = 0;  // FProductTitle

  // Creates, configures and connects the trade link when needed and sends
  // the back-end log-in with the session record; reports nothing itself (the
  // answer posts WM_LOGIN_RESULT to the session record's window).
  virtual void OpenTradeConnection() = 0;
  virtual void CloseTradeConnection() = 0;
  // Rereads the server list and the proxy settings from Client.ini.
  virtual void LoadLoginServers() = 0;
};

class ILoginServices : public ILoginFormServices {
 public:
  // The text that leads the log-in request.
  virtual std::string ClientCode() const = 0;
  virtual TSessionRecord& Session() = 0;  // FSession
  virtual TROperator& Operator() = 0;     // FOperator
  virtual TLoginSiteInfo& SiteInfo() = 0;

  // Starts the online updater (NUpdateClick).
  virtual void NUpdateClick() = 0;
  // Ends the program (the log-in server refused the client's version).
  virtual void TerminateProgram() = 0;
};

}  // namespace fxdesk
