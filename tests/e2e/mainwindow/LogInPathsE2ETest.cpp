// The ways to the broker a log-in may take, through the real main window and
// its log-in dialog against fxsim: through a SOCKS5 proxy that the trader
// sets in the dialog's 通讯配置, over TLS with the certificate the broker
// presents trusted or not, and with the site's communication password right
// or wrong. A refused link keeps the trader at the dialog until its wait for
// the trade server runs out and the box says so. Every box and dialog is
// scripted; any other fails.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/login/ufrmCommConfig.h"
#include "e2e/mainwindow/TraderFixture.h"
#include "mainwindow/prices/uPriceColumns.h"
#include "mainwindow/prices/uPricePages.h"
#include "platform/r4sdk/R4Sdk.h"
#include "sim/answers/Orders.h"
#include "support/ProxyServers.h"
#include "support/TestCertificates.h"
#include "tradelink/links/uProxyInfo.h"

namespace fxdesk {
namespace {

namespace fs = std::filesystem;

// What the dialog says when the trade link did not come up in its wait.
constexpr char kTradeServerUnreachable[] = "由于网络或其他原因导致不能连接交易服务器,请更换其它站点重试！";

class LogInPathsE2E : public TraderE2E {
 protected:
  // A broker with these link settings in place of the default one.
  void UseBroker(const fxsim::FxSimOptions& options) {
    form_.reset();
    sim_ = std::make_unique<fxsim::FxSim>(fxsim::Scenario::BuiltinDefault(), options);
  }

  // The log-in sent from the dialog and refused at the trade link: the
  // trader waits for the dialog's box, then leaves with 退出, and the program
  // ends without a log-in.
  void ExpectLogInRefused() {
    script_.ExpectBox(kTradeServerUnreachable);
    ExpectLogInDialog([this](TfrmLogin& login) {
      FillInLogIn(login);
      QTest::mouseClick(login.btnLogin, Qt::LeftButton);
      // Told once the dialog's wait has run out; a log-in ends the wait too.
      const bool told = fxtest::waitUntil(
          [&] { return login.result() != 0 || (script_.Pending() == 0 && login.btnLogin->isEnabled()); },
          20000);
      EXPECT_TRUE(told && login.result() == 0) << "no box after the dialog's wait";
      if (login.result() == 0) QTest::mouseClick(login.btn2, Qt::LeftButton);
      fxtest::waitUntil([&] { return login.result() != 0; }, 5000);
      login.hide();
      return login.result();
    });
    form_->FormShow();
    EXPECT_TRUE(fxtest::waitUntil([&] { return !form_->isVisible(); }, 5000));
    EXPECT_FALSE(form_->LoggedIn());
    // The site was asked, the broker never: no session, no request.
    EXPECT_EQ(loginServer_->Requests().size(), 1u);
    EXPECT_TRUE(sim_->Sessions(fxsim::Link::Trade).empty());
    EXPECT_TRUE(sim_->Requests().empty());
    const auto boxes = script_.Shown();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, "错误信息");
    EXPECT_EQ(boxes.back().icon, platform::ui::MsgIcon::Error);
  }
  // The trade link fxsim refused with this r4sdk code, seen on its side.
  bool BrokerRefusedTradeLink(int code) const {
    for (const auto& r : sim_->LinkRefusals())
      if (r.link == fxsim::Link::Trade && r.code == code) return true;
    return false;
  }

  // fxsim with these link settings and its site with `site`'s started and
  // the log-in typed in. Accepted: the trader logs in, both links open and
  // fxsim refused nothing. Otherwise the trade link is refused (fxsim tells
  // `refusal`) and the program ends.
  void LogInToBroker(const fxsim::FxSimOptions& options, std::function<void(fxsim::LoginServerOptions&)> site,
                     bool accepted, int refusal) {
    UseBroker(options);
    loginSite = std::move(site);
    StartWith();
    if (!accepted) {
      ExpectLogInRefused();
      EXPECT_TRUE(fxtest::waitUntil([&] { return BrokerRefusedTradeLink(refusal); }, 5000));
      // The application log says why there was no log-in.
      EXPECT_TRUE(fxtest::waitUntil(
          [&] { return AppLog().find(std::string(kTradeConnectFailedText)) != std::string::npos; }, 5000))
          << AppLog();
      return;
    }
    ExpectLogIn();
    form_->FormShow();
    ASSERT_TRUE(form_->LoggedIn());
    ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();
    EXPECT_TRUE(sim_->WaitForSessions(fxsim::Link::Push, 1, std::chrono::seconds(5)));
    EXPECT_TRUE(sim_->LinkRefusals().empty());
  }
};

// The proxy set by hand in 通讯配置 (SOCKS5 with user check) carries the
// log-in server exchange and both links: the proxy dialled the site, the
// trade server and the push server, and an order and quotes then flow.
TEST_F(LogInPathsE2E, ThroughASocks5ProxySetInTheDialogTheLinksAndTradingGoThroughTheProxy) {
  const std::string program = fxtest::FindProgram({"microsocks"});
  if (fxtest::MissingProxyProgram(program, "microsocks")) GTEST_SKIP() << "microsocks not installed";
  fs::create_directories(dir_ / "proxy");
  fxtest::ProxyServer socks;
  ASSERT_TRUE(fxtest::StartMicrosocks(socks, dir_ / "proxy"));
  fxsim::FxSimOptions options;
  options.quoteIntervalMs = 40;
  UseBroker(options);
  StartWith();

  ExpectLogIn([](TfrmLogin& login) { QTest::mouseClick(login.btnCommConfig, Qt::LeftButton); });
  script_.ExpectDialog<TfrmCommConfig>([&socks](TfrmCommConfig& settings) {
    settings.show();
    QTest::mouseClick(settings.chkUseProxy, Qt::LeftButton);
    fxtest::PickItem(settings.cbbServer, kProxySocks5);
    fxtest::TypeInto(settings.edtServerAddr, "127.0.0.1");
    fxtest::TypeInto(settings.edtServerPort, std::to_string(socks.port));
    QTest::mouseClick(settings.chkCheckUser, Qt::LeftButton);
    fxtest::TypeInto(settings.edtUserName, fxtest::kProxyUser);
    fxtest::TypeInto(settings.edtUserPass, fxtest::kProxyPassword);
    QTest::mouseClick(settings.btnOk, Qt::LeftButton);
    settings.hide();
    return settings.result();
  });
  form_->FormShow();
  ASSERT_TRUE(form_->LoggedIn());
  ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();

  // The dialog kept the proxy under the installation's keys.
  const platform::IniFile ini(dir_ / "Client.ini");
  EXPECT_TRUE(ini.readBool("proxy", "UseProxy", false));
  EXPECT_EQ(ini.readString("proxy", "proxy_type"), "socks5");
  EXPECT_EQ(ini.readString("proxy", "port"), std::to_string(socks.port));
  EXPECT_EQ(ini.readString("proxy", "user_name"), fxtest::kProxyUser);
  // The proxy dialled the log-in server, the trade server and the push
  // server for the trader.
  const std::string relayed = socks.process->log();
  for (const std::uint16_t port : {loginServer_->Port(), sim_->TradePort(), sim_->PushPort()})
    EXPECT_NE(relayed.find("connected to 127.0.0.1:" + std::to_string(port)), std::string::npos)
        << port << " not relayed: " << relayed;

  // Quotes reach an exchange page; an order goes out and its fill report
  // comes back.
  TPricePages& pages = form_->PricePages();
  ClickTab(pages.pgcPrice, ppSH);
  EXPECT_TRUE(FirstRowQuoted(pages.Grid(ppSH)));
  TypeOrder("cu2601", "1", "1 开仓", "95000", 1);
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return form_->EntrustHintText().contains(QString::fromUtf8("委托指令已发出")); }, 5000));
  EXPECT_EQ(sim_->Requests(FN_SEND_ENTRUST).size(), 1u);
  EXPECT_GT(fxsim::MatchSimOrders(*sim_), 0);
  EXPECT_TRUE(fxtest::waitUntil(
      [&] { return form_->EntrustHintText().contains(QString::fromUtf8("委托号：[")); }, 5000))
      << form_->EntrustHintText().toStdString();
}

// The broker presents its certificate; the client checks it against the CA
// in the certificate file the site names and logs in only when it chains
// there.
TEST_F(LogInPathsE2E, OverTlsTheTraderLogsInOnlyWhenTheBrokersCertificateIsTrusted) {
  using namespace fxtest;
  const fs::path certs = dir_ / "cert";
  fs::create_directories(certs);
  const auto caKey = NewTestKey(), rogueKey = NewTestKey(), serverKey = NewTestKey(),
             clientKey = NewTestKey();
  const auto ca = NewTestCert(caKey.get(), "Broker CA", nullptr, nullptr, true, 1, 1);
  const auto rogue = NewTestCert(rogueKey.get(), "Broker CA", nullptr, nullptr, true, 2, 1);
  const auto server = NewTestCert(serverKey.get(), "broker", ca.get(), caKey.get(), false, 3, 1,
                                  kLoopbackNames, "serverAuth");
  const auto imposter = NewTestCert(serverKey.get(), "broker", rogue.get(), rogueKey.get(), false, 4, 1,
                                    kLoopbackNames, "serverAuth");
  const auto client = NewTestCert(clientKey.get(), "80001234", ca.get(), caKey.get(), false, 5, 1,
                                  kLoopbackNames, "clientAuth");
  WritePem(certs / "ca.pem", ca.get(), nullptr);
  WritePem(certs / "server.pem", server.get(), nullptr);
  WritePem(certs / "imposter.pem", imposter.get(), nullptr);
  WritePem(certs / "server.key", nullptr, serverKey.get());
  WriteP12(certs / "client.p12", "p12-pass", clientKey.get(), client.get(), ca.get());

  const struct {
    const char* presented;
    bool trusted;
  } cases[] = {{"server.pem", true}, {"imposter.pem", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.presented);
    fxsim::FxSimOptions options;
    options.safeLevel = "ssl";
    options.certFile = (certs / c.presented).string();
    options.keyFile = (certs / "server.key").string();
    options.caFile = (certs / "ca.pem").string();
    LogInToBroker(
        options,
        [&](fxsim::LoginServerOptions& site) {
          site.certFile = (certs / "client.p12").string();
          site.certPwd = "p12-pass";
        },
        c.trusted, r4sdk::kErrTls);
  }
}

// The communication password comes with the site's reply: the one the broker
// knows logs in; any other is refused at the trade link.
TEST_F(LogInPathsE2E, TheSitesCommunicationPasswordLogsInOnlyWhenTheBrokerKnowsIt) {
  const struct {
    const char* sitePassword;
    bool known;
  } cases[] = {{"link-pw-7", true}, {"link-pw-8", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sitePassword);
    fxsim::FxSimOptions options;
    options.safeLevel = "pwd";
    options.commPwd = "link-pw-7";
    LogInToBroker(
        options, [&](fxsim::LoginServerOptions& site) { site.commPwd = c.sitePassword; }, c.known,
        r4sdk::kErrAuthFailed);
  }
}

}  // namespace
}  // namespace fxdesk
