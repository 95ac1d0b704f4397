// The framed log-in exchange against fxsim's log-in server on loopback, with
// a plain blocking client: the request bytes, every field of the normal reply
// as stored, the version refusals, the broken replies, and the exchange
// through the proxy relay and real SOCKS4, SOCKS5 and HTTP proxies.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dialogs/login/uClientIni.h"
#include "dialogs/login/uLoginServerReply.h"
#include "platform/core/FileIo.h"
#include "platform/core/IniFile.h"
#include "platform/relaygate/ProxyRelay.h"
#include "platform/squashlib/Squash.h"
#include "sim/LoginServer.h"
#include "support/ProxyServers.h"
#include "support/TempDir.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "tradelink/toolkit/uLoginFrame.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {
namespace {

using namespace std::chrono_literals;
using TResult = TLoginFrameReader::TResult;

// The text is 29 characters long. RequestIsHeaderAndScrambledTextWithoutPassword derives the frame
// size from it and compares the server's record with it, so a changed text needs no other edit
// there. The password's place holds asterisks.
constexpr char kRequestText[] = "C01|80001234|******|1.0.0.0|U";
constexpr platform::WindowHandle kDialog = 0x51;

// What a client saw of one exchange.
struct TSeen {
  // Kept apart rather than joined, because the split-reply test must feed the reader the same
  // pieces the socket delivered.
  std::vector<std::string> reads;  // every non-empty read
  // Stays false when reading ended by silence, by `enough`, or because no connection was made. The
  // callers that stop at a whole frame therefore learn nothing from it.
  bool closedByServer = false;
  std::string All() const {
    std::string all;
    for (const auto& r : reads) all += r;
    return all;
  }
};

// Sends the request frame to 127.0.0.1:port and reads until the server
// closes, stays silent for `quiet`, or `enough` holds for the bytes read.
TSeen Exchange(std::uint16_t port, const std::string& frame, std::chrono::milliseconds quiet = 1500ms,
               const std::function<bool(const std::string&)>& enough = {}) {
  // On a failed connect this goes back as it stands, with no reads and closedByServer false, and
  // ADD_FAILURE has already marked the test as failed.
  TSeen seen;
  const int fd = fxtest::ConnectLoopback(port);
  if (fd < 0) {
    ADD_FAILURE() << "cannot connect to " << port;
    return seen;
  }
  // MSG_NOSIGNAL turns a write to a closed peer into an error return, where SIGPIPE would end the
  // whole test program. EXPECT is used because ASSERT cannot return from a function that has a
  // result.
  EXPECT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
  char buffer[kLoginBufferSize];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // The silence is measured anew for each read, so a reply that keeps trickling in may take
    // longer than `quiet` in total. A timeout (0) and a poll error (-1) both end the loop without
    // marking a close.
    if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0) break;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // Zero is an orderly close. A negative result, such as a connection reset, is counted as
    // closed by the server too.
    if (n <= 0) {
      seen.closedByServer = true;
      break;
    }
    // Built with an explicit length, since the binary header and the compressed body may contain
    // zero bytes.
    seen.reads.emplace_back(buffer, static_cast<std::size_t>(n));
    // The predicate gets everything read so far, not just the last piece, so a frame spread over
    // several reads is still recognised.
    if (enough && enough(seen.All())) break;
  }
  ::close(fd);
  return seen;
}

// An exchange whose reply is one whole frame: reading ends as soon as the
// frame is in, however slowly it comes (a busy machine, a proxy between);
// only a frame that never comes waits out the long silence.
TSeen ExchangeForFrame(std::uint16_t port, const std::string& frame) {
  // A new reader is made for each call because `bytes` holds the exchange from its start. A reader
  // kept between calls would be fed the first pieces again.
  return Exchange(port, frame, 20s, [](const std::string& bytes) {
    TLoginFrameReader reader;
    return reader.Feed(bytes) == TResult::Frame;
  });
}

// The scrambled reply text of the frame the bytes hold; fails the test when
// they hold none.
std::string ReplyLetters(const std::string& bytes) {
  // Both checks are EXPECT because the function returns a string. After a failure it carries on
  // and returns whatever `letters` holds, so the caller's own checks may fail as well.
  TLoginFrameReader reader;
  EXPECT_EQ(reader.Feed(bytes), TResult::Frame);
  std::string letters;
  EXPECT_EQ(DecodeLoginReplyBody(reader.TakeBody(), letters), TLoginReplyError::None);
  return letters;
}

// Shared set-up for the log-in tests: each gets a temporary directory for its Client.ini and its
// own server options. The server is not started in SetUp, so a test can change `options_` first,
// or do without a server and only build reply texts from the options.
class LoginProtocol : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Trade and push get different ports, so a reply field stored in the wrong place shows up as a
    // wrong number.
    options_.tradePort = 17001;
    options_.pushPort = 17002;
    options_.safeLevel = "pwd";
    options_.commPwd = "comm-pw";
  }
  // Call this after the last change to `options_`, since the server is constructed from them here.
  // The ASSERT leaves only this helper, not the test that called it.
  void StartServer() {
    server_ = std::make_unique<fxsim::LoginServer>(options_);
    ASSERT_EQ(server_->Start(), 0) << server_->LastError();
  }
  // The result is dereferenced without a check, which holds because the fixed text is far below
  // the body limit. BuildLoginFrame gives back an empty result for a body over kLoginMaxBody.
  std::string Request() const { return *BuildLoginRequest(kRequestText); }
  std::filesystem::path Ini() const { return dir_ / kClientIniName; }

  fxsim::LoginServerOptions options_;
  std::unique_ptr<fxsim::LoginServer> server_;
};

TEST_F(LoginProtocol, RequestIsHeaderAndScrambledTextWithoutPassword) {
  StartServer();
  const std::string frame = Request();
  const std::size_t n = std::strlen(kRequestText);
  // The header is 7 bytes of magic, 2 of request code and 2 of body length, and each character of
  // the text becomes two letters. For the 29 characters here that makes 11 + 58 = 69 bytes.
  ASSERT_EQ(frame.size(), 11 + 2 * n);
  EXPECT_EQ(frame.substr(0, 7), "korvane");
  // The code is sent low byte first: 1860 is 0x0744, so byte 7 is 0x44 and byte 8 is 0x07. The
  // casts to unsigned char keep a byte of 0x80 or more from being sign-extended and spoiling the
  // sum.
  EXPECT_EQ(static_cast<unsigned char>(frame[7]) | (static_cast<unsigned char>(frame[8]) << 8), 1860);
  // The length counts the scrambled body alone, without the 11 header bytes, and is also sent low
  // byte first.
  EXPECT_EQ(static_cast<std::size_t>(static_cast<unsigned char>(frame[9]) |
                                     (static_cast<unsigned char>(frame[10]) << 8)),
            2 * n);
  EXPECT_EQ(frame.substr(11), TToolKit::ScrambleText(kRequestText));
  for (char c : frame.substr(11)) EXPECT_TRUE(c >= 'A' && c <= 'Z');

  // What the client saw is ignored here. The exchange only serves to bring the frame to the
  // server, whose record is checked next.
  Exchange(server_->Port(), frame);
  // This has to be an ASSERT, because the next lines take element 0 of the server's lists and at()
  // would throw on an empty one.
  ASSERT_TRUE(server_->WaitForRequests(1, 2s));
  EXPECT_EQ(server_->Requests().at(0), kRequestText);
  EXPECT_EQ(server_->RequestFrames().at(0), frame);
  // A body longer than one buffer can hold is never built.
  EXPECT_FALSE(BuildLoginFrame(kLoginRequestCode, std::string(kLoginMaxBody + 1, 'A')));
}

TEST_F(LoginProtocol, NormalReplyFillsRecordOperatorSiteAndClientIni) {
  StartServer();
  const TSeen seen = Exchange(server_->Port(), Request());
  EXPECT_TRUE(seen.closedByServer);
  const std::string letters = ReplyLetters(seen.All());
  TVersionRefusal refusal;
  // The same letters go first to the version check and then to StoreLoginServerReply. A reply that
  // is not Normal holds refusal fields instead, so storing it would make no sense and the test
  // stops here.
  ASSERT_EQ(CheckVersionReply(letters, refusal), TVersionCheck::Normal);

  TSessionRecord dialogRecord{};
  SetSessionFundAccount(dialogRecord, "80001234");
  // The record holds the password in encrypted form, and the later comparison is between the two
  // stored forms, never with the clear text.
  SetSessionPassword(dialogRecord, ::EncryptText("123456"));
  SetSessionServerAddress(dialogRecord, "127.0.0.1");
  TSessionRecord mainRecord{};
  // Filled beforehand so that the later check for an empty station text proves the store clears
  // it. An untouched new record would be empty anyway.
  SetSessionOpStation(mainRecord, "stale");
  TROperator op;
  TLoginSiteInfo site;
  platform::IniFile ini(Ini());
  StoreLoginServerReply(letters, dialogRecord, kDialog, mainRecord, op, site, ini);

  // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
  EXPECT_EQ(+mainRecord.Window, kDialog);
  EXPECT_EQ(SessionFundAccount(mainRecord), "80001234");
  EXPECT_EQ(SessionPassword(mainRecord), SessionPassword(dialogRecord));
  EXPECT_EQ(SessionOpStation(mainRecord), "");  // cleared
  EXPECT_EQ(SessionServerAddress(mainRecord), "127.0.0.1");
  EXPECT_EQ(+mainRecord.ServerPort, 17001);
  // Everything is compared as text, numbers through std::to_string, so that one table and one loop
  // can cover the records, the site data and the ini file. The values are read when the table is
  // built, which must therefore come after the store.
  struct Field {
    const char* what;
    std::string got, want;
  };
  const Field fields[] = {
      {"trade site", site.FTradeSiteName, "模拟交易站点"},
      {"trade server", op.TradeServer, "127.0.0.1"},
      {"trade port", std::to_string(op.TradePort), "17001"},
      {"safe level", op.SafeLevel, "pwd"},
      {"comm password (held scrambled)", DecryptText(op.CommPassword), "comm-pw"},
      {"comm password not in the clear", std::to_string(op.CommPassword != "comm-pw"), "1"},
      {"push site", site.FPushSiteName, "模拟主推站点"},
      {"push server", op.PushServer, "127.0.0.1"},
      {"push port", std::to_string(op.PushPort) + "/" + std::to_string(site.FPushPort), "17002/17002"},
      {"push link texts",
       op.LinkText14 + "|" + DecryptText(op.LinkText15) + "|" + op.LinkText16 + "|" + op.LinkText17,
       "pwd|comm-pw||"},
      {"station prefix", op.StationPrefix, "127.0.0.1"},
      {"version notice", site.FVersionNotice + "|" + site.FUpgradeMode, "0;1.0.0.0|0"},
      {"services and their menus",
       std::to_string(site.FPreServiceEnabled) + std::to_string(site.FHistoryQueryEnabled) +
           std::to_string(op.PreServiceMenu) + std::to_string(op.HisQueryMenu),
       "1111"},
      {"reuse token", op.ReuseToken, "1"},
      {"vip", std::to_string(site.FVipAsk) + site.FVipOfferText, "0是否转到VIP版？"},
      {"CFMMC URL", ini.readString("CFMMC", "URL"), "http://127.0.0.1/cfmmc"},
      {"CFMMC AutoLogin", ini.readString("CFMMC", "AutoLogin"), "0"},
      {"MonthBill", ini.readString("MonthBill", "QueryType"), "1"},
      {"CommFiled", TToolKit::UnscrambleText(ini.readString("Param", "CommFiled")), "commfield-1"},
      {"MoveHint", ini.readString("Param", "MoveHint"), "欢迎使用模拟期货交易"},
      {"DownloadType", ini.readString("在线升级", "DownloadType"), "1"},
      {"URL", ini.readString("在线升级", "URL"), "http://127.0.0.1/fxdesk/update"},
      {"UseConfirmCode", ini.readString("Param", "UseConfirmCode"), "1"},
      {"ConfirmCodeType", ini.readString("Param", "ConfirmCodeType"), "0"},
  };
  // EXPECT rather than ASSERT lets one run report every field that differs, each under its name.
  for (const Field& f : fields) EXPECT_EQ(f.got, f.want) << f.what;
  EXPECT_NE(ini.readString("Param", "CommFiled"), "commfield-1");  // kept scrambled
}

// Replies with fields that differ from the normal ones, stored the same way.
TEST_F(LoginProtocol, ReplyFieldRulesForPortsTokenReuseUpdateAddressAndVipQuestion) {
  // `fields` maps a reply field's position, counted from 0, to the text that replaces the normal
  // one. `dialogAddress` is the server address of the dialog's record, which download kind 3 uses
  // to build the update URL.
  struct Case {
    const char* what;
    std::map<int, std::string> fields;
    std::string dialogAddress;
    std::function<void(const TROperator&, const TLoginSiteInfo&, const platform::IniFile&)> check;
  };
  const Case cases[] = {
      {"port not a number",
       {{0, "T;10.1.1.1;abc;;;;;;;;P;10.1.1.2;70000"}},
       "10.0.0.5",
       [](const TROperator& op, const TLoginSiteInfo&, const platform::IniFile&) {
         // Text that is not a number gives 0. For the push port, 70000 is above 65535; cut to 16
         // bits it would have become 4464, a believable but wrong port.
         EXPECT_EQ(op.TradePort, 0);
         EXPECT_EQ(op.PushPort, 0);  // 70000 is no port: refused, not wrapped
         EXPECT_EQ(op.TradeServer, "10.1.1.1");
       }},
      {"a trade host longer than the record's field",
       {{0, "T;trade-gateway.broker.example;17001"}},
       "10.0.0.5",
       [](const TROperator& op, const TLoginSiteInfo&, const platform::IniFile&) {
         // The name has 28 characters and must arrive whole in the operator data, which is not
         // bound by the width of the record's field.
         EXPECT_EQ(op.TradeServer, "trade-gateway.broker.example");
       }},
      {"only history queries offered",
       {{13, "0"}, {14, "1"}},
       "10.0.0.5",
       [](const TROperator& op, const TLoginSiteInfo&, const platform::IniFile&) {
         // Field 13 governs the pre-service menu and field 14 the history query menu, each
         // independently of the other. The normal reply switches both on, so only a case like this
         // one can tell them apart.
         EXPECT_EQ(op.PreServiceMenu, 0);
         EXPECT_EQ(op.HisQueryMenu, 1);
       }},
      {"token reuse other than 1",
       {{15, "2"}},
       "10.0.0.5",
       [](const TROperator& op, const TLoginSiteInfo&, const platform::IniFile&) {
         // Only the exact text "1" turns reuse on. The "2" sent here is stored as "0", not passed
         // through.
         EXPECT_EQ(op.ReuseToken, "0");
       }},
      {"download kind 3",
       {{8, "3"}, {9, "/patch"}},
       "10.0.0.5",
       [](const TROperator&, const TLoginSiteInfo&, const platform::IniFile& ini) {
         // For kind 3 field 9 is just a path. The stored value is the dialog's server address, one
         // space and that path, where the normal reply of kind 1 stores its URL unchanged.
         EXPECT_EQ(ini.readString("在线升级", "URL"), "10.0.0.5 /patch");
       }},
      {"download kind 3 through the relay",
       {{8, "3"}, {9, "/patch"}},
       "127.0.0.1",
       [](const TROperator&, const TLoginSiteInfo&, const platform::IniFile& ini) {
         EXPECT_EQ(ini.readString("在线升级", "URL"), "127.0.0.1 /patch");
       }},
      {"VIP question asked",
       {{20, "1"}, {21, "去VIP版吗？"}},
       "10.0.0.5",
       [](const TROperator&, const TLoginSiteInfo& site, const platform::IniFile&) {
         EXPECT_TRUE(site.FVipAsk);
         EXPECT_EQ(site.FVipOfferText, "去VIP版吗？");
       }},
  };
  // No server runs in this test. The reply text is built, encoded and decoded again in memory,
  // which gives the store the same scrambled letters that a received frame would.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    options_.fields = c.fields;
    std::vector<std::string> f = fxsim::LoginServer::NormalReplyFields(options_);
    std::string text;
    // Each field is followed by "#", the last one included, so the text ends with a separator.
    for (const auto& s : f) text += s + "#";
    std::string letters;
    ASSERT_EQ(DecodeLoginReplyBody(EncodeLoginReplyBody(text), letters), TLoginReplyError::None);
    TSessionRecord dialogRecord{}, mainRecord{};
    SetSessionServerAddress(dialogRecord, c.dialogAddress);
    TROperator op;
    TLoginSiteInfo site;
    site.FVipAsk = true;
    // Every case opens the same Client.ini in the test's directory, so a case writes over the
    // settings left by the one before it.
    platform::IniFile ini(Ini());
    StoreLoginServerReply(letters, dialogRecord, kDialog, mainRecord, op, site, ini);
    c.check(op, site, ini);
  }
  // Sixteen fields: no VIP question, whatever was there before.
  std::string letters;
  // The text has fields 0 to 15 and so ends before the VIP fields 20 and 21. Field 15, the token
  // reuse, holds "15", which is not "1" and must therefore be stored as "0".
  ASSERT_EQ(
      DecodeLoginReplyBody(EncodeLoginReplyBody("L;1.2.3.4;5#1#2#3#4#5#6#7#8#9#10#11#12#13#14#15"), letters),
      TLoginReplyError::None);
  TSessionRecord dialogRecord{}, mainRecord{};
  TROperator op;
  TLoginSiteInfo site;
  // Set to true so that a store which merely skips the missing field, leaving the old value, fails
  // the check below.
  site.FVipAsk = true;
  platform::IniFile ini(Ini());
  StoreLoginServerReply(letters, dialogRecord, kDialog, mainRecord, op, site, ini);
  EXPECT_FALSE(site.FVipAsk);
  EXPECT_EQ(op.ReuseToken, "0");
}

// Every rewrite of Client.ini waits for the disk: the reply's settings land
// in one, a log-in that brings nothing new rewrites nothing, and a value
// the file holds otherwise is set again without touching the rest.
TEST_F(LoginProtocol, TheReplysSettingsTakeOneRewriteAndNoneWhenNothingChanged) {
  // Builds the decoded letters of a normal reply with the given fields replaced. The whole map in
  // `options_` is exchanged on each call, so replacements from an earlier call do not linger.
  const auto letters = [this](std::map<int, std::string> fields) {
    options_.fields = std::move(fields);
    std::string text;
    for (const auto& f : fxsim::LoginServer::NormalReplyFields(options_)) text += f + "#";
    std::string out;
    EXPECT_EQ(DecodeLoginReplyBody(EncodeLoginReplyBody(text), out), TLoginReplyError::None);
    return out;
  };
  platform::IniFile ini(Ini());
  // A key the log-in knows nothing about, read again at the end to show that the rewrites keep
  // foreign sections. It is written before the first count is taken.
  ASSERT_TRUE(ini.writeString("Other", "Kept", "yes"));
  // Stores one reply and returns how many file rewrites that took, as the difference of a running
  // counter. Records, operator and site data are new on each call, so only the ini file carries
  // anything over to the next.
  const auto store = [&](const std::string& reply) {
    TSessionRecord dialogRecord{}, mainRecord{};
    SetSessionServerAddress(dialogRecord, "10.0.0.5");
    TROperator op;
    TLoginSiteInfo site;
    const std::uint64_t before = platform::atomicWriteCount();
    StoreLoginServerReply(reply, dialogRecord, kDialog, mainRecord, op, site, ini);
    return platform::atomicWriteCount() - before;
  };
  const std::string normal = letters({});
  EXPECT_EQ(store(normal), 1u) << "the first log-in";
  EXPECT_EQ(ini.readString("Param", "MoveHint"), "欢迎使用模拟期货交易");
  EXPECT_EQ(store(normal), 0u) << "the same reply again";
  // This write falls between two calls of `store`, so it does not count towards the single rewrite
  // expected next.
  ASSERT_TRUE(ini.writeString("Param", "MoveHint", "edited"));
  EXPECT_EQ(store(normal), 1u) << "a value the file holds otherwise";
  EXPECT_EQ(ini.readString("Param", "MoveHint"), "欢迎使用模拟期货交易");
  EXPECT_EQ(store(letters({{8, "3"}, {9, "/patch"}})), 1u) << "another reply";
  EXPECT_EQ(ini.readString("在线升级", "URL"), "10.0.0.5 /patch");
  EXPECT_EQ(ini.readString("Other", "Kept"), "yes");
}

TEST_F(LoginProtocol, VersionRefusalsByMode) {
  // The refusal settings must be in place before StartServer, whereas the reply mode can be
  // switched on the running server, as the loop does.
  options_.minVersion = "3.2.1.0";
  options_.downloadType = "2";
  options_.updateUrl = "http://10.9.9.9/up";
  StartServer();
  const struct {
    fxsim::LoginReplyMode mode;
    TVersionCheck check;
    const char* modeText;
  } cases[] = {
      {fxsim::LoginReplyMode::RefuseMode0, TVersionCheck::Refused, "0"},
      {fxsim::LoginReplyMode::RefuseMode1, TVersionCheck::OfferUpdate, "1"},
      {fxsim::LoginReplyMode::RefuseOtherMode, TVersionCheck::UnknownMode, "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.modeText);
    server_->SetMode(c.mode);
    const std::string letters = ReplyLetters(ExchangeForFrame(server_->Port(), Request()).All());
    TVersionRefusal refusal;
    // A mode of "0" refuses outright, "1" offers the update, and any other, here "2", is reported
    // as unknown. The refusal's fields are filled in all three cases, so even an unknown mode
    // leaves its text and the URL available.
    EXPECT_EQ(CheckVersionReply(letters, refusal), c.check);
    EXPECT_EQ(refusal.MinVersion, "3.2.1.0");
    EXPECT_EQ(refusal.Mode, c.modeText);
    EXPECT_EQ(refusal.DownloadType, "2");
    EXPECT_EQ(refusal.Url, "http://10.9.9.9/up");
  }
  platform::IniFile ini(Ini());
  // The blanks around the address are trimmed before it is joined to the path, which leaves
  // exactly one space between them in the stored value.
  WriteUpdateSettings(ini, "3", "/up", " 10.0.0.5 ");
  EXPECT_EQ(ini.readString("在线升级", "DownloadType"), "3");
  EXPECT_EQ(ini.readString("在线升级", "URL"), "10.0.0.5 /up");
}

TEST_F(LoginProtocol, BrokenRepliesAreToldApartAndNeverReadPastTheirBytes) {
  StartServer();
  {
    SCOPED_TRACE("wrong magic: dropped, the connection stays open");
    server_->SetMode(fxsim::LoginReplyMode::WrongMagic);
    // The server keeps this connection open, so the client can end only by silence. The 300 ms
    // replace the default 1.5 s to keep that wait short.
    const TSeen seen = Exchange(server_->Port(), Request(), 300ms);
    EXPECT_FALSE(seen.closedByServer);
    TLoginFrameReader reader;
    EXPECT_EQ(reader.Feed(seen.All()), TResult::BadMagic);
    // A reader that kept the rejected bytes would go on finding the wrong magic in front of
    // whatever arrives next.
    EXPECT_EQ(reader.Held(), 0u);
  }
  {
    SCOPED_TRACE("garbage body");
    server_->SetMode(fxsim::LoginReplyMode::GarbageBody);
    TLoginFrameReader reader;
    // The header is in order, so the reader hands over a frame as usual. The fault comes to light
    // only when the body is decoded.
    ASSERT_EQ(reader.Feed(ExchangeForFrame(server_->Port(), Request()).All()), TResult::Frame);
    std::string letters;
    EXPECT_EQ(DecodeLoginReplyBody(reader.TakeBody(), letters), TLoginReplyError::NotCompressed);
  }
  {
    SCOPED_TRACE("split over two writes: reassembled");
    server_->SetMode(fxsim::LoginReplyMode::SplitReply);
    const TSeen seen = Exchange(server_->Port(), Request());
    // At least two reads, not exactly two, since TCP may cut the stream into more pieces than the
    // server wrote. With fewer, the indexing below would run past the list.
    ASSERT_GE(seen.reads.size(), 2u);
    TLoginFrameReader reader;
    EXPECT_EQ(reader.Feed(seen.reads[0]), TResult::NeedMore);
    // Only the result after the last piece matters, as any piece before it may still give
    // NeedMore.
    TResult last = TResult::NeedMore;
    for (std::size_t i = 1; i < seen.reads.size(); ++i) last = reader.Feed(seen.reads[i]);
    ASSERT_EQ(last, TResult::Frame);
    std::string letters;
    EXPECT_EQ(DecodeLoginReplyBody(reader.TakeBody(), letters), TLoginReplyError::None);
  }
  {
    SCOPED_TRACE("closed without a reply");
    server_->SetMode(fxsim::LoginReplyMode::CloseWithoutReply);
    const TSeen seen = Exchange(server_->Port(), Request());
    EXPECT_TRUE(seen.closedByServer);
    EXPECT_TRUE(seen.reads.empty());
  }
  // Frames no server of this protocol can send.
  TLoginFrameReader reader;
  std::string tooLong = "korvane";
  // The explicit length 4 is needed because the string begins with zero bytes. They are the code 0
  // and the length F6 3F, low byte first, which is 0x3FF6 or 16374. No body follows, so the reader
  // must refuse on the header alone.
  tooLong += std::string("\x00\x00\xF6\x3F", 4);  // 16374 bytes announced
  EXPECT_EQ(reader.Feed(tooLong), TResult::TooLong);
  // The frame is 11 + 6 = 17 bytes and 16 of them are fed. The same reader is used again, so
  // NeedMore also shows that the refused header before it is no longer held.
  const std::string shortFrame = *BuildLoginFrame(0, "abcdef");
  EXPECT_EQ(reader.Feed(shortFrame.substr(0, shortFrame.size() - 1)), TResult::NeedMore);
  std::string letters;
  // The limit applies to the unpacked text: 2000 equal letters pack into little, yet are refused
  // once unpacked.
  EXPECT_EQ(DecodeLoginReplyBody(squashlib::Compress(std::string(2000, 'A')), letters),
            TLoginReplyError::TooLong);
  // The text counts only up to its zero byte, and the single blank before it is not content, so
  // the reply is Empty although letters follow. The length 5 keeps the zero and those letters in
  // the string.
  EXPECT_EQ(DecodeLoginReplyBody(squashlib::Compress(std::string(" \0ABC", 5)), letters),
            TLoginReplyError::Empty);
  // Four bytes of a genuine compressed body are too few to unpack, and are reported in the same
  // way as garbage.
  EXPECT_EQ(DecodeLoginReplyBody(squashlib::Compress("AB").substr(0, 4), letters),
            TLoginReplyError::NotCompressed);
}

// The relay listens on a loopback port of its own and pipes the exchange
// through each kind of proxy.
TEST_F(LoginProtocol, ExchangeThroughTheRelayAndRealProxies) {
  StartServer();
  // `start` launches the proxy, `kind` is the protocol the relay speaks to it, and `withUser`
  // decides both whether the relay gets a name and password and which SOCKS5 program is looked
  // for.
  struct Case {
    const char* what;
    const char* package;
    std::function<bool(fxtest::ProxyServer&)> start;
    std::uint16_t kind;
    bool withUser;
  };
  const Case cases[] = {
      {"socks4 (dante)", "dante-server",
       [&](fxtest::ProxyServer& p) { return fxtest::StartDante(p, "socks4", dir_); }, relaygate::kRelaySocks4,
       false},
      {"socks5 (dante)", "dante-server",
       [&](fxtest::ProxyServer& p) { return fxtest::StartDante(p, "socks5", dir_); }, relaygate::kRelaySocks5,
       false},
      {"socks5 with user (microsocks)", "microsocks",
       [&](fxtest::ProxyServer& p) { return fxtest::StartMicrosocks(p, dir_); }, relaygate::kRelaySocks5,
       true},
      {"http with basic auth (tinyproxy)", "tinyproxy",
       [&](fxtest::ProxyServer& p) { return fxtest::StartTinyproxy(p, dir_); }, relaygate::kRelayHttp, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string program = c.kind == relaygate::kRelayHttp ? fxtest::FindProgram({"tinyproxy"})
                                : c.withUser                    ? fxtest::FindProgram({"microsocks"})
                                                                : fxtest::FindProgram({"danted", "sockd"});
    // A proxy program that is not installed leaves out its own case only, and the remaining kinds
    // still run.
    if (fxtest::MissingProxyProgram(program, c.package)) continue;
    fxtest::ProxyServer proxy;
    ASSERT_TRUE(c.start(proxy)) << proxy.process->log();
    auto relay = relaygate::RegProxy();
    // Named strings are needed because StartRelay takes C pointers, which must stay valid
    // throughout the call. Null pointers, not empty texts, are passed for a proxy without a
    // log-in.
    const std::string user = c.withUser ? fxtest::kProxyUser : "";
    const std::string pass = c.withUser ? fxtest::kProxyPassword : "";
    const int port =
        relay->StartRelay("127.0.0.1", proxy.port, "127.0.0.1", server_->Port(),
                          c.withUser ? user.c_str() : nullptr, c.withUser ? pass.c_str() : nullptr, c.kind);
    // StartRelay returns its error codes through the same int as the port, so the sign is checked
    // before the value is narrowed to 16 bits.
    ASSERT_GT(port, 0);
    EXPECT_NE(port, proxy.port);
    const std::string letters =
        ReplyLetters(ExchangeForFrame(static_cast<std::uint16_t>(port), Request()).All());
    TVersionRefusal refusal;
    EXPECT_EQ(CheckVersionReply(letters, refusal), TVersionCheck::Normal);
    // The one exchange above must count as one accepted client.
    EXPECT_EQ(relay->AcceptedCount(), 1);
    relay->StopRelay();
    EXPECT_EQ(relay->LocalPort(), 0);
  }
  // Nobody at the proxy's address, and arguments that name no proxy.
  auto relay = relaygate::RegProxy();
  // The port was free a moment ago, so nothing should be listening there and the relay's
  // connection to the proxy fails.
  EXPECT_EQ(relay->StartRelay("127.0.0.1", fxtest::FreeLoopbackPort(), "127.0.0.1", server_->Port(), nullptr,
                              nullptr, relaygate::kRelaySocks5),
            relaygate::kRelayProxyDown);
  // Here the address is well formed but 3 is not a known relay kind. The next call fails on its
  // empty proxy host instead.
  EXPECT_EQ(relay->StartRelay("127.0.0.1", 1080, "127.0.0.1", server_->Port(), nullptr, nullptr, 3),
            relaygate::kRelayBadArgument);
  EXPECT_EQ(relay->StartRelay("", 1080, "127.0.0.1", server_->Port(), nullptr, nullptr, 0),
            relaygate::kRelayBadArgument);
}

}  // namespace
}  // namespace fxdesk
