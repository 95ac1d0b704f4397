#pragma once
// fxsim's log-in server: one request and one reply per connection in the
// framed log-in protocol (tradelink/toolkit/uLoginFrame.h). The normal reply
// points the client at the simulator's own trade and push ports; the other
// modes answer with a version refusal or, for tests, with what a broken
// server sends.
//
// One thread, an event loop, serves every connection: whatever peers do,
// the server holds that thread, at most maxConnections connections and a
// small buffer each. A request must arrive whole within requestWait and fit
// one 16,384-byte buffer, else the connection is closed unanswered; a reply
// the peer does not take within requestWait closes it too; a connection the
// mode holds open after its reply is closed after kLoginHoldLimit. A new
// connection beyond maxConnections makes room: the oldest held after its
// reply goes first, then the oldest that has sent nothing, then the oldest
// still sending its request, so that a crowd of idle or slow connections
// cannot keep a client's log-in from its answer. The latest
// kLoginRequestsKept requests are kept for Requests()/WaitForRequests().
//
// Settings from the scenario file's [LoginServer] section (all optional):
//   Mode=normal|refuse0|refuse1|refuse2|bad-magic|garbage|split|close|silent
//   MinVersion=  DownloadType=  UpdateUrl=  Field<n>=<text of reply field n>
//   MaxConnections=<connections served at once, default 64>
//   RequestWaitMs=<ms a request may take to arrive whole, default 5000>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fxsim {

enum class LoginReplyMode {
  Normal,             // the site's settings and servers
  RefuseMode0,        // version refused, no update offered
  RefuseMode1,        // version refused, update offered
  RefuseOtherMode,    // version refusal with a mode the client does not know ("2")
  WrongMagic,         // a normal reply whose frame starts with other bytes
  GarbageBody,        // a frame whose body is not compressed data
  SplitReply,         // a normal reply sent in two writes
  CloseWithoutReply,  // the connection is closed after the request
  NoReply,            // the connection is held open, nothing is sent
};

inline constexpr std::chrono::milliseconds kLoginRequestWait{5000};
inline constexpr std::chrono::milliseconds kLoginHoldLimit{60000};
inline constexpr std::size_t kLoginRequestsKept = 1024;

struct LoginServerOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;  // 0: an ephemeral port (Port() tells which)
  LoginReplyMode mode = LoginReplyMode::Normal;
  // Where the normal reply sends the client.
  std::string tradeHost = "127.0.0.1";
  std::uint16_t tradePort = 0;
  std::uint16_t pushPort = 0;
  std::string safeLevel;  // link item 4: "", "pwd" or "ssl"
  std::string commPwd;    // link item 5 (level "pwd")
  std::string certFile;   // link item 6 (level "ssl"): the client's PKCS#12 file
  std::string certPwd;    // link item 7: its password
  // The version refusal.
  std::string minVersion = "9.0.0.0";
  std::string downloadType = "1";
  std::string updateUrl = "http://127.0.0.1/fxdesk/update";
  // Reply fields replaced by index (normal reply).
  std::map<int, std::string> fields;
  // The server's own bounds against hostile peers.
  std::size_t maxConnections = 64;
  std::chrono::milliseconds requestWait = kLoginRequestWait;
};

class FxSim;
// Options of a log-in server that sends its clients to this simulator: its
// trade and push ports and its link security.
LoginServerOptions LoginServerOptionsFor(const FxSim& sim);

// Reads [LoginServer] of a scenario file over the given options; false and a
// reason when a value is not understood.
bool LoadLoginServerSettings(const std::filesystem::path& scenarioFile, LoginServerOptions& options,
                             std::string* error);
bool ParseLoginReplyMode(std::string_view text, LoginReplyMode& mode);

class LoginServer {
 public:
  explicit LoginServer(LoginServerOptions options);
  ~LoginServer();  // Stop()
  LoginServer(const LoginServer&) = delete;
  LoginServer& operator=(const LoginServer&) = delete;

  // 0 when listening; -1 with LastError() otherwise.
  int Start();
  void Stop();
  std::uint16_t Port() const { return port_; }
  std::string LastError() const;
  void SetMode(LoginReplyMode mode);
  LoginServerOptions Options() const;

  // The unscrambled request texts in arrival order, and the raw request
  // frames (the latest kLoginRequestsKept of each).
  std::vector<std::string> Requests() const;
  std::vector<std::string> RequestFrames() const;
  // Waits until `count` requests have arrived since the start.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
  // Connections accepted so far, and those open now.
  std::size_t Connections() const;
  std::size_t OpenConnections() const;

  // The fields ("#"-separated) of the normal reply and of the refusal.
  static std::vector<std::string> NormalReplyFields(const LoginServerOptions& options);
  static std::vector<std::string> RefusalFields(const LoginServerOptions& options, std::string_view mode);

 private:
  struct Connection;
  void Loop();
  void Accept(std::vector<Connection>& open);
  // Reads what the peer sent; false when the connection is done.
  bool Read(Connection& c);
  // Starts the reply of the mode once the request is whole.
  void Reply(Connection& c);
  // Sends what waits; false when the connection is done.
  bool Flush(Connection& c);

  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  LoginServerOptions options_;
  std::string lastError_;
  int listenFd_ = -1;
  int wakeFd_ = -1;
  std::uint16_t port_ = 0;
  std::thread loop_;
  std::deque<std::string> requests_;
  std::deque<std::string> frames_;
  std::size_t requestCount_ = 0;
  std::size_t connections_ = 0;
  std::size_t open_ = 0;
};

}  // namespace fxsim
