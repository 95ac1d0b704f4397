#pragma once
// What both main windows keep for their log-in dialog and give it through
// its services: the log-in servers of Client.ini, the proxy settings, the
// proxy relay the dialog made, and the sites of the log-in server's reply.
// TServices is the edition's log-in services interface, TSiteInfo its sites.

#include <memory>
#include <vector>

#include "dialogs/login/uLoginServices.h"

namespace fxdesk {

template <class TServices, class TSiteInfo>
class TLoginState : public TServices {
 public:
  std::vector<TLoginServerRecord>& LoginServerList() override { return loginServers_; }
  TProxyInfo& Proxy() override { return proxy_; }
  std::unique_ptr<relaygate::TProxyRelay>& ProxyRelay() override { return proxyRelay_; }
  TSiteInfo& SiteInfo() override { return siteInfo_; }

 protected:
  std::vector<TLoginServerRecord> loginServers_;
  TProxyInfo proxy_;
  std::unique_ptr<relaygate::TProxyRelay> proxyRelay_;
  TSiteInfo siteInfo_;
};

}  // namespace fxdesk
