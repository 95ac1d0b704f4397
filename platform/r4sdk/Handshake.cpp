#include "platform/r4sdk/Handshake.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "platform/core/TextCodec.h"
#include "platform/r4sdk/R4Sdk.h"

namespace r4sdk::net {
namespace {

// Items of the start-up messages.
constexpr int kItemLoginName = 1;
constexpr int kItemLang = 2;
constexpr int kItemHeartbeat = 3;
constexpr int kItemNonce = 4;
constexpr int kItemLevel = 5;
constexpr int kItemProof = 6;
constexpr int kItemCode = 7;
constexpr int kItemText = 8;

constexpr std::size_t kNonceSize = 32;

std::string nonce() {
  std::string n(kNonceSize, '\0');
  randomBytes(n.data(), n.size());
  return n;
}

std::string proof(const std::string& commPwd, std::string_view role, std::string_view first,
                  std::string_view second, std::string_view extra) {
  std::string key = platform::utf8ToGbk(commPwd);
  std::string data;
  data.append(role).append(1, '\0').append(first).append(second).append(extra);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &len);
  wipe(key);
  return std::string(reinterpret_cast<const char*>(mac), len);
}

bool sameBytes(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

Status send(Transport& t, wire::FrameKind kind, IESBMessage& msg, Deadline deadline) {
  return writeAll(t, wire::makeFrame(kind, 0, msg.GetBuffer()), deadline);
}

Status receive(Transport& t, wire::FrameReader& reader, wire::Frame& frame, IESBMessage& msg,
               Deadline deadline) {
  if (Status s = readFrame(t, reader, frame, deadline); !s.ok()) return s;
  if (!msg.SetBuffer(frame.payload.data(), frame.payload.size()))
    return Status::fail(kErrBadFrame, "malformed session start-up message");
  return {};
}

Status reject(Transport& t, int code, std::string text, Deadline deadline) {
  auto msg = NewESBMessage();
  msg->GetItem(kItemCode)->SetInt(code);
  msg->GetItem(kItemText)->SetString(text);
  send(t, wire::FrameKind::Reject, *msg, deadline);
  return Status::fail(code, std::move(text));
}

}  // namespace

bool parseLevel(std::string_view text, Level& out) {
  if (text.empty() || text == "none" || text == "0") {
    out = Level::Plain;
  } else if (text == "pwd") {
    out = Level::Pwd;
  } else if (text == "ssl") {
    out = Level::Ssl;
  } else {
    return false;
  }
  return true;
}

const char* levelName(Level level) {
  switch (level) {
    case Level::Pwd:
      return "pwd";
    case Level::Ssl:
      return "ssl";
    default:
      return "none";
  }
}

Status clientHandshake(Transport& t, wire::FrameReader& reader, const ClientHello& hello, Deadline deadline) {
  reader.setAccepted(wire::kClientHandshakeKinds);
  const std::string clientNonce = nonce();
  auto msg = NewESBMessage();
  msg->GetItem(kItemLoginName)->SetString(hello.loginName);
  msg->GetItem(kItemLang)->SetInt(hello.lang);
  msg->GetItem(kItemHeartbeat)->SetInt(hello.heartbeatSeconds);
  msg->GetItem(kItemLevel)->SetString(levelName(hello.level));
  msg->GetItem(kItemNonce)->SetRawData(clientNonce.data(), clientNonce.size());
  if (Status s = send(t, wire::FrameKind::Hello, *msg, deadline); !s.ok()) return s;

  wire::Frame frame;
  auto in = NewESBMessage();
  if (Status s = receive(t, reader, frame, *in, deadline); !s.ok()) return s;
  std::string serverNonce;
  if (frame.kind == wire::FrameKind::Challenge) {
    if (hello.level != Level::Pwd)
      return Status::fail(kErrSecurity, "the server asks for a communication password (safe_level \"pwd\")");
    serverNonce = std::string(in->GetItem(kItemNonce)->GetRawData());
    if (serverNonce.size() != kNonceSize) return Status::fail(kErrBadFrame, "malformed password challenge");
    const std::string mine =
        proof(hello.commPwd, "r4sdk client", serverNonce, clientNonce, platform::utf8ToGbk(hello.loginName));
    auto auth = NewESBMessage();
    auth->GetItem(kItemProof)->SetRawData(mine.data(), mine.size());
    if (Status s = send(t, wire::FrameKind::Auth, *auth, deadline); !s.ok()) return s;
    if (Status s = receive(t, reader, frame, *in, deadline); !s.ok()) return s;
  }
  if (frame.kind == wire::FrameKind::Reject) {
    const int code = in->GetItem(kItemCode)->GetInt();
    return Status::fail(code < 0 ? code : kErrRejected, in->GetItem(kItemText)->GetString());
  }
  if (frame.kind != wire::FrameKind::Welcome)
    return Status::fail(kErrBadFrame, "unexpected start-up message");
  if (hello.level == Level::Pwd) {
    // The server must prove that it knows the password too.
    if (serverNonce.empty())
      return Status::fail(kErrAuthFailed, "the server did not check the communication password");
    const std::string expected = proof(hello.commPwd, "r4sdk server", clientNonce, serverNonce, {});
    if (!sameBytes(in->GetItem(kItemProof)->GetRawData(), expected))
      return Status::fail(kErrAuthFailed, "the server does not know the communication password");
  }
  return {};
}

Status serverHandshake(Transport& t, wire::FrameReader& reader, const ServerAuth& auth, Deadline deadline,
                       PeerInfo& peer) {
  reader.setAccepted(wire::kindBit(wire::FrameKind::Hello));
  wire::Frame frame;
  auto in = NewESBMessage();
  if (Status s = receive(t, reader, frame, *in, deadline); !s.ok()) return s;
  peer.loginName = in->GetItem(kItemLoginName)->GetString();
  peer.lang = in->GetItem(kItemLang)->GetInt();
  peer.heartbeatSeconds = in->GetItem(kItemHeartbeat)->GetInt();
  const std::string clientNonce(in->GetItem(kItemNonce)->GetRawData());
  Level clientLevel;
  if (!parseLevel(in->GetItem(kItemLevel)->GetString(), clientLevel) || clientLevel != auth.level)
    return reject(t, kErrSecurity,
                  std::string("security level differs: the server uses \"") + levelName(auth.level) + "\"",
                  deadline);
  auto welcome = NewESBMessage();
  if (auth.level == Level::Pwd) {
    if (clientNonce.size() != kNonceSize) return reject(t, kErrBadFrame, "malformed session start", deadline);
    const std::string serverNonce = nonce();
    auto challenge = NewESBMessage();
    challenge->GetItem(kItemNonce)->SetRawData(serverNonce.data(), serverNonce.size());
    if (Status s = send(t, wire::FrameKind::Challenge, *challenge, deadline); !s.ok()) return s;
    reader.setAccepted(wire::kindBit(wire::FrameKind::Auth));
    if (Status s = receive(t, reader, frame, *in, deadline); !s.ok()) return s;
    const std::string expected =
        proof(auth.commPwd, "r4sdk client", serverNonce, clientNonce, platform::utf8ToGbk(peer.loginName));
    if (!sameBytes(in->GetItem(kItemProof)->GetRawData(), expected))
      return reject(t, kErrAuthFailed, "wrong communication password", deadline);
    const std::string mine = proof(auth.commPwd, "r4sdk server", clientNonce, serverNonce, {});
    welcome->GetItem(kItemProof)->SetRawData(mine.data(), mine.size());
  }
  return send(t, wire::FrameKind::Welcome, *welcome, deadline);
}

}  // namespace r4sdk::net
