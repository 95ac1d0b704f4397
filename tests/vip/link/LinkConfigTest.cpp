// The two links: their settings, the one connect attempt and the push link's
// requests.

#include <unistd.h>

#include "LinkFixture.h"
#include "platform/r4sdk/Tags.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "vip/toolkit/uSDK.h"

namespace viptest {
namespace {

// Both links get a value of their own in nearly every field, so a setting that lands on the wrong
// link shows up in the comparison. The four passwords are held as EncryptText output, while the
// tests expect plain text such as "comm-1" in the configuration: the Config calls have to decrypt
// them.
TROperator Operator() {
  TROperator op;
  op.FundAccount = "80001234";
  op.TradeServer = "10.0.0.5";
  op.TradePort = 9100;
  op.PushServer = "10.0.0.6";
  op.PushPort = 9200;
  // The password and the certificate are filled in for both links, whatever the level, so the
  // tests can show which of them a level leaves out.
  op.TradeSafeLevel = "pwd";
  op.TradeCommPassword = EncryptText("comm-1");
  op.TradeCertFile = "trade.p12";
  op.TradeCertPassword = EncryptText("cert-1");
  op.PushSafeLevel = "ssl";
  op.PushCommPassword = EncryptText("comm-2");
  op.PushCertFile = "push.p12";
  op.PushCertPassword = EncryptText("cert-2");
  return op;
}

using Keys = std::vector<std::pair<std::string, std::string>>;

// Lists the settings that are present, in the order of the table, so comparing the result also
// proves that the other keys in the table are absent. A key missing from the table would go
// unnoticed; add new settings here.
Keys Read(const r4sdk::IConfigInterface& config) {
  static const std::pair<const char*, const char*> kKeys[] = {
      {"r4sdk", "servers"},        {"r4sdk", "login_name"},
      {"r4sdk", "lang"},           {"r4sdk", "send_queue_size"},
      {"r4sdk", "heartbeat_time"}, {"r4sdk", "init_recv_buf_size"},
      {"safe", "safe_level"},      {"safe", "comm_pwd"},
      {"safe", "cert_file"},       {"safe", "cert_pwd"},
      {"proxy", "proxy_type"},     {"proxy", "ip"},
      {"proxy", "port"},           {"proxy", "user_name"},
      {"proxy", "password"},
  };
  Keys out;
  // Has decides, not the value: a key written with empty text is still listed, which the cases
  // with an empty safe_level or proxy user rely on.
  for (const auto& [section, key] : kKeys)
    if (config.Has(section, key))
      out.emplace_back(std::string(section) + "/" + key, config.GetString(section, key));
  return out;
}

TEST(VipLinkConfig, EachLinkWritesItsOwnSettings) {
  TFuturesR4Comm comm;
  TROperator op = Operator();
  comm.ConfigTradeConnection(op, TProxyInfo{});
  comm.ConfigPushConnection(op, TProxyInfo{});
  // Built at run time because the name holds the machine's MAC address and the process id, which
  // differ between runs.
  const std::string pushName =
      "80001234_H_" + vip::TToolKit::GetMacAddress("") + "_" + std::to_string(::getpid());
  // Level "pwd" writes the communication password and no certificate, although the operator has
  // one.
  EXPECT_EQ(Read(*comm.TradeConfig()), (Keys{{"r4sdk/servers", "10.0.0.5:9100"},
                                             {"r4sdk/login_name", "80001234"},
                                             {"r4sdk/lang", "2052"},
                                             {"r4sdk/send_queue_size", "1000"},
                                             {"safe/safe_level", "pwd"},
                                             {"safe/comm_pwd", "comm-1"}}));
  const Keys push = Read(*comm.PushConfig());
  // Level "ssl" is the reverse: certificate file and password, but no comm_pwd. Only this link
  // gets a heartbeat time, and its language differs from the trade link's.
  EXPECT_EQ(push, (Keys{{"r4sdk/servers", "10.0.0.6:9200"},
                        {"r4sdk/login_name", pushName},
                        {"r4sdk/lang", "1033"},
                        {"r4sdk/send_queue_size", "1000"},
                        {"r4sdk/heartbeat_time", "30"},
                        {"safe/safe_level", "ssl"},
                        {"safe/cert_file", "push.p12"},
                        {"safe/cert_pwd", "cert-2"}}));
  // The generated name is also written back into the operator record, so the record and the link
  // must agree on it.
  EXPECT_EQ(op.PushLoginName, pushName);
  EXPECT_EQ(comm.PushLoginName(), pushName);
}

TEST(VipLinkConfig, ProxyAndPlainLevels) {
  struct Case {
    std::string name;
    TProxyInfo proxy;
    Keys proxyKeys;
  };
  // The first number switches the proxy on: with 0 nothing is written, even though the other
  // fields are filled. Kind 3 drops only proxy_type; the address, port and empty credentials are
  // still written.
  const std::vector<Case> cases = {
      {"no proxy", TProxyInfo{0, fxdesk::kProxySocks5, "1.2.3.4", 1080, "u", "p"}, {}},
      {"socks5",
       TProxyInfo{1, fxdesk::kProxySocks5, "1.2.3.4", 1080, "u", "p"},
       {{"proxy/proxy_type", "socks5"},
        {"proxy/ip", "1.2.3.4"},
        {"proxy/port", "1080"},
        {"proxy/user_name", "u"},
        {"proxy/password", "p"}}},
      {"kind 3: no type",
       TProxyInfo{1, 3, "1.2.3.4", 8080, "", ""},
       {{"proxy/ip", "1.2.3.4"}, {"proxy/port", "8080"}, {"proxy/user_name", ""}, {"proxy/password", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFuturesR4Comm comm;
    TROperator op = Operator();
    // An empty level is written as it stands, and neither the communication password nor the
    // certificate follows it.
    op.TradeSafeLevel = "";
    comm.ConfigTradeConnection(op, c.proxy);
    Keys keys = Read(*comm.TradeConfig());
    Keys want = {{"r4sdk/servers", "10.0.0.5:9100"},
                 {"r4sdk/login_name", "80001234"},
                 {"r4sdk/lang", "2052"},
                 {"r4sdk/send_queue_size", "1000"},
                 {"safe/safe_level", ""}};
    // Read lists the proxy keys last, so appending them keeps the expected order.
    want.insert(want.end(), c.proxyKeys.begin(), c.proxyKeys.end());
    EXPECT_EQ(keys, want);
  }
}

TEST(VipLinkConnect, OneAttemptOfASecond) {
  EXPECT_EQ(kConnectWaitMs, 1000);
  // The failing case has a success queued behind the error, so a second attempt would return 0
  // instead of the error.
  linktest::ExpectConnectCases(
      {
          {"connected", 0, {0}, 0, 1},
          {"failed: its error", 0, {r4sdk::kErrConnectFailed, 0}, r4sdk::kErrConnectFailed, 1},
          {"callback refused: no attempt", 5, {0}, -1, 0},
      },
      kConnectWaitMs, [](r4sdk::ConnectionPtr fake) {
        TFuturesR4Comm comm;
        // The factory has to be set before CreatePushConnection, or the link would not be built on
        // the fake.
        comm.SetConnectionFactory([&](r4sdk::ConfigPtr) { return fake; });
        comm.CreatePushConnection();
        return comm.ConnectPush();
      });
}

class VipPushRequests : public LinkTest {
 protected:
  // Generates main.op.PushLoginName, which the subscription test compares with each packet.
  void SetUp() override { comm->ConfigPushConnection(main.op, TProxyInfo{}); }
  struct Item {
    std::int32_t functionNo;
    std::string loginName;
    std::int32_t issueType;
    std::string keys;
    std::string body;
  };
  // Parses the recorded packets again to reach the issue type and the keys, which are message
  // items outside the body. For a packet without them the tests expect 0 and empty text.
  std::vector<Item> Sent() {
    std::vector<Item> out;
    for (const auto& s : push->sent()) {
      auto m = r4sdk::NewESBMessage();
      m->SetBuffer(s.message.data(), s.message.size());
      EXPECT_EQ(s.flag, r4sdk::kSendCallback);
      out.push_back({s.functionNo, s.loginName, m->GetItem(r4sdk::TAG_ISSUE_TYPE)->GetInt(),
                     std::string(m->GetItem(r4sdk::TAG_SUBSCRIBE_KEYS)->GetRawData()), s.body});
    }
    return out;
  }
};

// Only empty text counts as no account: "0" is a real key, and the next test expects it to be
// sent.
TEST_F(VipPushRequests, EmptyListsAndAccountsSendNothing) {
  comm->SubscribeQuotes({});
  comm->QueryQuoteSnapshot({});
  comm->SubscribeEntrustReports("", "8");
  comm->SubscribeSystemMessages("", "8");
  EXPECT_TRUE(push->sent().empty());
  EXPECT_TRUE(trade->sent().empty());
}

TEST_F(VipPushRequests, SubscriptionsCarryThePushLoginNameAndTheirKeys) {
  comm->SubscribeEntrustReports("80001234", "8");
  comm->SubscribeSystemMessages("0", "0");
  comm->SubscribeQuotes({"IF2412", "IC2501"});
  comm->CancelSubscription(kCancelOnClose, ISSUE_QUOTE);
  comm->QueryQuoteSnapshot({"IF2412"});
  const auto sent = Sent();
  // Fatal on a mismatch, because the checks below index up to sent[4].
  ASSERT_EQ(sent.size(), 5u);
  const std::int32_t issues[] = {ISSUE_ORDER_REPORT, ISSUE_SYSTEM_MESSAGE, ISSUE_QUOTE, ISSUE_QUOTE};
  const std::int32_t numbers[] = {FN_SUBSCRIBE, FN_SUBSCRIBE, FN_SUBSCRIBE, FN_CANCEL_SUBSCRIPTION};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sent[i].functionNo, numbers[i]);
    EXPECT_EQ(sent[i].loginName, main.op.PushLoginName);
    EXPECT_EQ(sent[i].issueType, issues[i]);
    EXPECT_TRUE(CheckRequestBody(numbers[i], sent[i].keys).Ok);
    EXPECT_TRUE(sent[i].body.empty());
  }
  EXPECT_EQ(fxdesk::DecodeRequestBody(sent[1].keys).Value("fund_account"), "0");
  // Two codes travel as two rows of one packet, not as two packets.
  EXPECT_EQ(fxdesk::DecodeRequestBody(sent[2].keys).Rows.size(), 2u);
  EXPECT_EQ(fxdesk::DecodeRequestBody(sent[3].keys).Value("cancel_type"), "1");
  // The snapshot: its body only, no login name and no issue type.
  EXPECT_EQ(sent[4].functionNo, FN_QUERY_QUOTE_SNAPSHOT);
  EXPECT_EQ(sent[4].loginName, "");
  EXPECT_EQ(sent[4].issueType, 0);
  EXPECT_TRUE(sent[4].keys.empty());
  EXPECT_EQ(fxdesk::DecodeRequestBody(sent[4].body).Value("contract_code"), "IF2412");
}

}  // namespace
}  // namespace viptest
