// The link settings each half writes, the login names, and connecting with
// two tries.

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>

#include "LinkTestSupport.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/threads/uLogWriter.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "tradelink/toolkit/uSDK.h"

using namespace fxdesk;
using linktest::ConnectCase;
using linktest::ExpectConnectCases;
using linktest::FakeConnection;

namespace {

// The two halves get different servers and ports, so settings written to the wrong half are
// noticed. The caller chooses only the security level. Both secrets are filled in every time,
// which lets the tests show that the level alone decides what is written.
TROperator Operator(std::string safeLevel) {
  TROperator op;
  op.FundAccount = "880001";
  op.TradeServer = "10.1.2.3";
  op.TradePort = 9001;
  op.PushServer = "10.1.2.4";
  op.PushPort = 65535;
  op.SafeLevel = std::move(safeLevel);
  op.CommPassword = EncryptText("comm-secret");  // the operator block holds them scrambled
  op.CertFile = "/certs/client.p12";
  op.CertPassword = EncryptText("p12-pw");
  return op;
}

// A key that was never written gives nullopt and a key written empty gives "". The tests depend on
// telling the two apart.
std::optional<std::string> Value(const r4sdk::IConfigInterface& c, const char* section, const char* key) {
  if (!c.Has(section, key)) return std::nullopt;
  return c.GetString(section, key);
}

// The infix is passed in by the test and the name is put together here, so the expectation does
// not lean on LinkLoginName itself.
std::string ExpectedLoginName(const char* infix) {
  return "880001" + std::string(infix) + TToolKit::GetMacAddress("") + "_" + std::to_string(::getpid());
}

}  // namespace

TEST(LinkConfig, TradeAndPushHalvesWriteTheirOwnSettings) {
  TFuturesR4Comm comm;
  // The block cannot be const, because configuring the push half writes the login name back into
  // it.
  TROperator op = Operator("");
  TProxyInfo proxy;  // not in use
  comm.ConfigTradeConnection(op, proxy);
  comm.ConfigPushConnection(op, proxy);

  const auto& trade = *comm.TradeConfig();
  EXPECT_EQ(Value(trade, "r4sdk", "servers"), "10.1.2.3:9001");
  EXPECT_EQ(Value(trade, "r4sdk", "login_name"), ExpectedLoginName("_T_"));
  EXPECT_EQ(trade.GetInt("r4sdk", "lang"), 2052);
  EXPECT_EQ(trade.GetInt("r4sdk", "send_queue_size"), 1000);
  // The receive buffer size and the heart-beat time belong to the push half alone, so the trade
  // half must not carry these keys.
  EXPECT_FALSE(trade.Has("r4sdk", "init_recv_buf_size"));
  EXPECT_FALSE(trade.Has("r4sdk", "heartbeat_time"));
  EXPECT_EQ(Value(trade, "safe", "safe_level"), "");  // written even when empty

  const auto& push = *comm.PushConfig();
  EXPECT_EQ(Value(push, "r4sdk", "servers"), "10.1.2.4:65535");
  EXPECT_EQ(Value(push, "r4sdk", "login_name"), ExpectedLoginName("_H_"));
  EXPECT_EQ(push.GetInt("r4sdk", "lang"), 1033);
  EXPECT_EQ(push.GetInt("r4sdk", "send_queue_size"), 1000);
  EXPECT_EQ(push.GetInt("r4sdk", "init_recv_buf_size"), 2048);
  EXPECT_EQ(Value(push, "r4sdk", "heartbeat_time"), "30");

  // The push login name is kept in the operator block and by the link object.
  EXPECT_EQ(op.PushLoginName, ExpectedLoginName("_H_"));
  EXPECT_EQ(comm.PushLoginName(), op.PushLoginName);
  // With the proxy not in use the section gets no type key in either half.
  for (const auto* c : {&trade, &push}) EXPECT_FALSE(c->Has("proxy", "proxy_type"));
}

TEST(LinkConfig, SecurityLevelDecidesWhichSecretsAreWritten) {
  struct Case {
    const char* level;
    bool commPwd;
    bool cert;
  };
  // An unknown level is written as it stands but brings no secret with it, just like the empty
  // one. The scrambled texts of the operator block must arrive here in plain form.
  for (const Case& c : {Case{"pwd", true, false}, Case{"ssl", false, true}, Case{"", false, false},
                        Case{"other", false, false}}) {
    SCOPED_TRACE(c.level);
    for (TLinkSide side : {TLinkSide::Trade, TLinkSide::Push}) {
      auto config = r4sdk::NewConfig();
      WriteLinkConfig(*config, Operator(c.level), TProxyInfo{}, side, "name");
      EXPECT_EQ(Value(*config, "safe", "safe_level"), c.level);
      EXPECT_EQ(Value(*config, "safe", "comm_pwd"),
                c.commPwd ? std::optional<std::string>("comm-secret") : std::nullopt);
      EXPECT_EQ(Value(*config, "safe", "cert_file"),
                c.cert ? std::optional<std::string>("/certs/client.p12") : std::nullopt);
      EXPECT_EQ(Value(*config, "safe", "cert_pwd"),
                c.cert ? std::optional<std::string>("p12-pw") : std::nullopt);
      // The host check is written only along with the certificate, and it is "1" although the
      // operator block here does not set it.
      EXPECT_EQ(Value(*config, "safe", "check_host"),
                c.cert ? std::optional<std::string>("1") : std::nullopt);
    }
  }
}

TEST(LinkConfig, ADamagedScrambledSecretIsWrittenEmptySoTheConnectRefusesIt) {
  TROperator op = Operator("pwd");
  op.CommPassword = "12";  // not a scrambled text
  auto config = r4sdk::NewConfig();
  WriteLinkConfig(*config, op, TProxyInfo{}, TLinkSide::Trade, "name");
  // The key must be present and empty. Had it been left out, Value would return nullopt and the
  // comparison would fail.
  EXPECT_EQ(Value(*config, "safe", "comm_pwd"), "");
  // This is a connection made by the SDK and not the fake, so the refusal comes from its own
  // reading of the settings.
  auto connection = r4sdk::NewConnection(config);
  EXPECT_EQ(connection->Connect(1000), r4sdk::kErrSecurity);
}

TEST(LinkConfig, TheHostNameCheckIsOnUnlessTheSiteTurnsItOffWhichIsLogged) {
  for (std::uint8_t check : {1, 0}) {
    fxdesk::testing::FakeMainWindowServices services;
    TFuturesR4Comm comm(&services);
    TROperator op = Operator("ssl");
    op.CheckServerHost = check;
    comm.ConfigTradeConnection(op, TProxyInfo{});
    comm.ConfigPushConnection(op, TProxyInfo{});
    for (const auto* c : {comm.TradeConfig().get(), comm.PushConfig().get()})
      EXPECT_EQ(c->GetInt("safe", "check_host", -1), check);
    const auto logs = services.LogTexts(lkApp);
    // Each half logs a line of its own when the check is off, which makes two. With the check on
    // nothing is logged. The read above falls back to -1, which matches neither setting, so a
    // missing key fails as well.
    EXPECT_EQ(logs.size(), check ? 0u : 2u);
    for (const auto& line : logs) EXPECT_NE(line.find("check_host=0"), std::string::npos) << line;
  }
}

TEST(LinkConfig, ProxyKindsAndTheProxyInUseFlag) {
  struct Case {
    std::uint8_t enabled;
    std::int32_t kind;
    std::optional<std::string> type;  // nullopt: no proxy_type key
    bool rest;                        // ip, port, user_name, password written
  };
  // Kinds 0, 1 and 2 map to a type name. Any other kind tried here, 3 or -1, leaves the type out
  // but still writes address, port, user and password. With the flag at 0 the kind no longer
  // matters and nothing is written.
  for (const Case& c :
       {Case{1, 0, "socks4", true}, Case{1, 1, "socks5", true}, Case{1, 2, "http", true},
        Case{1, 3, std::nullopt, true}, Case{1, -1, std::nullopt, true}, Case{0, 1, std::nullopt, false}}) {
    SCOPED_TRACE(::testing::Message() << "enabled " << int(c.enabled) << " kind " << c.kind);
    TProxyInfo proxy{c.enabled, c.kind, "127.0.0.9", 1080, "puser", "ppass"};
    auto config = r4sdk::NewConfig();
    WriteLinkConfig(*config, Operator(""), proxy, TLinkSide::Trade, "name");
    EXPECT_EQ(Value(*config, "proxy", "proxy_type"), c.type);
    EXPECT_EQ(config->Has("proxy", "ip"), c.rest);
    if (c.rest) {
      EXPECT_EQ(Value(*config, "proxy", "ip"), "127.0.0.9");
      EXPECT_EQ(config->GetInt("proxy", "port"), 1080);
      EXPECT_EQ(Value(*config, "proxy", "user_name"), "puser");
      EXPECT_EQ(Value(*config, "proxy", "password"), "ppass");
    }
  }
}

TEST(LinkConfig, LoginNameKeepsItsPartsWhenTheAddressIsMissing) {
  // Fund account, link infix, address, "_", process id: with no card address
  // the two underscores meet.
  const std::string name = LinkLoginName("880001", TLinkSide::Trade);
  const std::string mac = TToolKit::GetMacAddress("");
  EXPECT_EQ(name, "880001_T_" + mac + "_" + std::to_string(::getpid()));
  if (mac.empty()) {
    EXPECT_NE(name.find("_T__"), std::string::npos);
  }
}

TEST(LinkConnect, TwoTriesAndTheResultOfTheSecond) {
  // The columns are the name, the result of creating the connection, the result of each try, the
  // expected return and the number of tries. If both tries fail, the second error is returned and
  // the first is lost. A refused callback gives -1, not the 5 from the connection, and no try is
  // made.
  ExpectConnectCases(
      {
          {"first try", 0, {0}, 0, 1},
          {"second try", 0, {r4sdk::kErrConnectFailed, 0}, 0, 2},
          {"both fail: the second error", 0, {r4sdk::kErrConnectFailed, r4sdk::kErrTls}, r4sdk::kErrTls, 2},
          {"callback refused", 5, {0}, -1, 0},
      },
      kConnectWaitMs,
      [](r4sdk::ConnectionPtr fake) {
        TFuturesR4Comm comm;
        comm.SetConnectionFactory([&](r4sdk::ConfigPtr) { return fake; });
        comm.CreateTradeConnection();
        return comm.ConnectTrade();
      },
      [](const ConnectCase& c, const FakeConnection& fake) {
        // The callback is checked only where the connection accepted it, since the refused case
        // never gets as far as connecting.
        if (c.create == 0) {
          EXPECT_NE(fake.callback, nullptr);
        }
      });
}

TEST(LinkConnect, StatusBitTellsWhetherTheLinkIsUsable) {
  auto trade = std::make_shared<FakeConnection>();
  auto push = std::make_shared<FakeConnection>();
  TFuturesR4Comm comm;
  EXPECT_FALSE(comm.IsTradeConnected());  // no connection yet
  // Connecting before a connection has been created is reported as an error code.
  EXPECT_EQ(comm.ConnectTrade(), r4sdk::kErrNotConnected);
  int made = 0;
  comm.SetConnectionFactory(
      [&](r4sdk::ConfigPtr) -> r4sdk::ConnectionPtr { return made++ == 0 ? trade : push; });
  comm.CreateTradeConnection();
  comm.CreatePushConnection();
  EXPECT_EQ(comm.GetTradeConnection(), trade);
  EXPECT_EQ(comm.GetPushConnection(), push);
  // The created bit alone does not count as connected. Only the trade link has the usable bit as
  // well, so the two queries must differ.
  trade->status = r4sdk::kStatusCreated | r4sdk::kStatusUsable;
  push->status = r4sdk::kStatusCreated;
  EXPECT_TRUE(comm.IsTradeConnected());
  EXPECT_FALSE(comm.IsPushConnected());
  // The fake clears its status on Close, and the link reads the status anew at each query, so the
  // change shows at once.
  comm.CloseTradeConnection();
  EXPECT_FALSE(comm.IsTradeConnected());
  EXPECT_EQ(comm.GetTradeConnection(), trade);  // the connection object stays
}
