/*
 * Runs both ends of the session start-up over a Transport, as messages packed in frames with id 0.
 * The client sends Hello and gets Welcome or Reject, or at level "pwd" first a Challenge that it
 * answers with Auth. There each side proves the password with an HMAC over both nonces, so the
 * password itself is not sent. The client side runs straight through under a deadline, while the
 * server side is a resumable state machine that serverHandshake() drives by waiting on the socket
 * between steps. passInHello() works apart from both, on raw bytes.
 */
#include "platform/r4sdk/Handshake.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <poll.h>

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
constexpr int kItemTakesPass = 9;
constexpr int kItemPass = 10;

constexpr std::size_t kNonceSize = 32;

std::string nonce() {
  std::string n(kNonceSize, '\0');
  randomBytes(n.data(), n.size());
  return n;
}

// HMAC-SHA256 keyed with the password in GBK. Both ends must feed the same parts in the same
// order, or equal passwords give different proofs.
std::string proof(const std::string& commPwd, std::string_view role, std::string_view first,
                  std::string_view second, std::string_view extra) {
  std::string key = platform::utf8ToGbk(commPwd);
  std::string data;
  // The role keeps one side's proof from passing as the other's, and the zero byte ends it. The
  // nonces have a fixed length and the variable part comes last, so the parts cannot shift into
  // each other.
  data.append(role).append(1, '\0').append(first).append(second).append(extra);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &len);
  wipe(key);
  return std::string(reinterpret_cast<const char*>(mac), len);
}

// CRYPTO_memcmp takes the same time wherever the bytes differ, so the timing does not tell how
// much of a proof was right.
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

}  // namespace

// Empty text and "0" count as "none". Unknown text returns false and leaves out untouched.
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
  if (hello.takesPass) {
    msg->GetItem(kItemTakesPass)->SetInt(1);
    // A pass of any other size is left out, but the Hello still asks for a new one.
    if (hello.pass.size() == kPassSize)
      msg->GetItem(kItemPass)->SetRawData(hello.pass.data(), hello.pass.size());
  }
  if (Status s = send(t, wire::FrameKind::Hello, *msg, deadline); !s.ok()) return s;

  wire::Frame frame;
  auto in = NewESBMessage();
  if (Status s = receive(t, reader, frame, *in, deadline); !s.ok()) return s;
  std::string serverNonce;
  if (frame.kind == wire::FrameKind::Challenge) {
    // A Challenge at another level means the two sides are configured differently, so no proof is
    // computed.
    if (hello.level != Level::Pwd)
      return Status::fail(kErrSecurity, "the server asks for a communication password (safe_level \"pwd\")");
    // Copied because the next receive() fills the same message again, while the nonce is still
    // needed to check the server's proof.
    serverNonce = std::string(in->GetItem(kItemNonce)->GetRawData());
    if (serverNonce.size() != kNonceSize) return Status::fail(kErrBadFrame, "malformed password challenge");
    // The server rebuilds this from the login name in the Hello, so the proof holds for that name
    // and these two nonces.
    const std::string mine =
        proof(hello.commPwd, "r4sdk client", serverNonce, clientNonce, platform::utf8ToGbk(hello.loginName));
    auto auth = NewESBMessage();
    auth->GetItem(kItemProof)->SetRawData(mine.data(), mine.size());
    if (Status s = send(t, wire::FrameKind::Auth, *auth, deadline); !s.ok()) return s;
    if (Status s = receive(t, reader, frame, *in, deadline); !s.ok()) return s;
  }
  if (frame.kind == wire::FrameKind::Reject) {
    const int code = in->GetItem(kItemCode)->GetInt();
    // Negative codes are passed on as they are; a Reject with code 0 or 5 is reported as
    // kErrRejected.
    return Status::fail(code < 0 ? code : kErrRejected, in->GetItem(kItemText)->GetString());
  }
  // This also catches a second Challenge sent in reply to Auth.
  if (frame.kind != wire::FrameKind::Welcome)
    return Status::fail(kErrBadFrame, "unexpected start-up message");
  if (hello.level == Level::Pwd) {
    // The server must prove that it knows the password too.
    if (serverNonce.empty())
      return Status::fail(kErrAuthFailed, "the server did not check the communication password");
    // Role and nonce order differ from the client's proof, so echoing the client's own bytes does
    // not satisfy this check.
    const std::string expected = proof(hello.commPwd, "r4sdk server", clientNonce, serverNonce, {});
    if (!sameBytes(in->GetItem(kItemProof)->GetRawData(), expected))
      return Status::fail(kErrAuthFailed, "the server does not know the communication password");
  }
  return {};
}

ServerHandshake::State ServerHandshake::fail(Status st) {
  status_ = std::move(st);
  return State::Failed;
}

// Nothing is written here: the Writing phase of step() sends the frame. Then Failed or Done in
// after ends the start-up, and Working goes on to phase next, which is otherwise not used.
void ServerHandshake::queue(wire::FrameKind kind, IESBMessage& msg, Phase next, State after) {
  out_ = wire::makeFrame(kind, 0, msg.GetBuffer());
  outPos_ = 0;
  phase_ = Phase::Writing;
  next_ = next;
  after_ = after;
}

void ServerHandshake::reject(int code, std::string text) {
  auto msg = NewESBMessage();
  msg->GetItem(kItemCode)->SetInt(code);
  msg->GetItem(kItemText)->SetString(text);
  // The text is moved away here, so the message must have taken it before. The status waits in
  // rejected_ until the Reject is written or its write fails.
  rejected_ = Status::fail(code, std::move(text));
  queue(wire::FrameKind::Reject, *msg, Phase::Writing, State::Failed);
}

// Goes as far as the transport allows. On Working the caller waits for events and calls again with
// the same reader; outPos_ and phase_ keep the place, so a half-written frame continues where it
// stopped.
ServerHandshake::State ServerHandshake::step(Transport& t, wire::FrameReader& reader, short& events) {
  if (!started_) {
    started_ = true;
    reader.setAccepted(wire::kindBit(wire::FrameKind::Hello));
  }
  for (;;) {
    if (phase_ == Phase::Writing) {
      while (outPos_ < out_.size()) {
        IoResult r = t.write(out_.data() + outPos_, out_.size() - outPos_);
        if (r.status == Io::Ok) {
          outPos_ += r.n;
        } else if (r.status == Io::WouldBlock) {
          // A write may have to wait for input and a read for output, as under TLS, so the result
          // decides what to poll for, not the phase.
          events = r.wantWrite ? POLLOUT : POLLIN;
          return State::Working;
        } else {
          // A Reject that cannot be sent still ends the start-up for its reason.
          if (after_ == State::Failed) return fail(rejected_);
          return fail(Status::fail(r.tlsAlert ? kErrTls : kErrConnectionLost, r.detail));
        }
      }
      out_.clear();
      if (after_ == State::Failed) return fail(rejected_);
      if (after_ == State::Done) {
        status_ = {};
        return State::Done;
      }
      phase_ = next_;
      continue;
    }

    // Hello or Auth: the next whole frame.
    wire::Frame frame;
    // Buffered bytes are tried before the socket, since one read may have brought more than one
    // frame and waiting for input could then stall.
    const auto res = reader.next(frame);
    if (res == wire::FrameReader::Result::Error) return fail(Status::fail(kErrBadFrame, reader.error()));
    if (res == wire::FrameReader::Result::NeedMore) {
      // The read may take in bytes beyond this frame; they stay in the reader for whoever uses it
      // next.
      char* p = reader.prepare(4096);
      IoResult r = t.read(p, 4096);
      if (r.status == Io::Ok) {
        reader.commit(r.n);
        continue;
      }
      if (r.status == Io::WouldBlock) {
        events = r.wantWrite ? POLLOUT : POLLIN;
        return State::Working;
      }
      return fail(Status::fail(r.tlsAlert ? kErrTls : kErrConnectionLost, r.detail));
    }
    auto in = NewESBMessage();
    if (!in->SetBuffer(frame.payload.data(), frame.payload.size()))
      return fail(Status::fail(kErrBadFrame, "malformed session start-up message"));

    if (phase_ == Phase::Hello) {
      peer_.loginName = in->GetItem(kItemLoginName)->GetString();
      peer_.lang = in->GetItem(kItemLang)->GetInt();
      peer_.heartbeatSeconds = in->GetItem(kItemHeartbeat)->GetInt();
      peer_.takesPass = in->GetItem(kItemTakesPass)->GetInt() == 1;
      clientNonce_ = std::string(in->GetItem(kItemNonce)->GetRawData());
      Level clientLevel;
      // Levels must match exactly: a client at "ssl" is refused by a server at "pwd", and so is an
      // unknown level name.
      if (!parseLevel(in->GetItem(kItemLevel)->GetString(), clientLevel) || clientLevel != auth_.level) {
        reject(kErrSecurity,
               std::string("security level differs: the server uses \"") + levelName(auth_.level) + "\"");
        continue;
      }
      // Without a password there is nothing to prove, so the Welcome is empty and the client's
      // nonce goes unchecked.
      if (auth_.level != Level::Pwd) {
        auto welcome = NewESBMessage();
        queue(wire::FrameKind::Welcome, *welcome, Phase::Writing, State::Done);
        continue;
      }
      if (clientNonce_.size() != kNonceSize) {
        reject(kErrBadFrame, "malformed session start");
        continue;
      }
      serverNonce_ = nonce();
      auto challenge = NewESBMessage();
      challenge->GetItem(kItemNonce)->SetRawData(serverNonce_.data(), serverNonce_.size());
      // From here a second Hello is an unexpected kind and ends the start-up.
      reader.setAccepted(wire::kindBit(wire::FrameKind::Auth));
      queue(wire::FrameKind::Challenge, *challenge, Phase::Auth, State::Working);
      continue;
    }

    // Auth, at level "pwd".
    const std::string expected = proof(auth_.commPwd, "r4sdk client", serverNonce_, clientNonce_,
                                       platform::utf8ToGbk(peer_.loginName));
    if (!sameBytes(in->GetItem(kItemProof)->GetRawData(), expected)) {
      reject(kErrAuthFailed, "wrong communication password");
      continue;
    }
    // Computed after the client's proof has matched, so a peer without the password does not
    // receive the server's proof.
    const std::string mine = proof(auth_.commPwd, "r4sdk server", clientNonce_, serverNonce_, {});
    auto welcome = NewESBMessage();
    welcome->GetItem(kItemProof)->SetRawData(mine.data(), mine.size());
    queue(wire::FrameKind::Welcome, *welcome, Phase::Writing, State::Done);
  }
}

// whole = false means more bytes are needed. whole = true with an empty result means there is no
// usable pass, be it absent, of the wrong size or in a malformed frame.
std::string passInHello(std::string_view bytes, bool& whole) {
  whole = false;
  // The capacity covers all the bytes given, so feed() does not have to grow the buffer.
  wire::FrameReader reader(wire::kMaxHandshakeFrame, wire::kindBit(wire::FrameKind::Hello), bytes.size() + 1);
  reader.feed(bytes.data(), bytes.size());
  wire::Frame frame;
  const auto res = reader.next(frame);
  if (res == wire::FrameReader::Result::NeedMore) return {};
  whole = true;
  if (res != wire::FrameReader::Result::Frame) return {};
  auto in = NewESBMessage();
  if (!in->SetBuffer(frame.payload.data(), frame.payload.size())) return {};
  const std::string_view pass = in->GetItem(kItemPass)->GetRawData();
  return pass.size() == kPassSize ? std::string(pass) : std::string();
}

// Blocking form of ServerHandshake. peer is written on success only, and a timeout while waiting
// ends the start-up with kErrTimeout.
Status serverHandshake(Transport& t, wire::FrameReader& reader, const ServerAuth& auth, Deadline deadline,
                       PeerInfo& peer) {
  ServerHandshake h(auth);
  for (;;) {
    short events = 0;
    const ServerHandshake::State state = h.step(t, reader, events);
    if (state == ServerHandshake::State::Done) {
      peer = h.peer();
      return {};
    }
    if (state == ServerHandshake::State::Failed) return h.status();
    if (!waitFd(t.fd(), events, deadline)) return Status::fail(kErrTimeout, "session start-up timed out");
  }
}

}  // namespace r4sdk::net
