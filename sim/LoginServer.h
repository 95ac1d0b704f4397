#pragma once
// fxsim's log-in server: one request and one reply per connection in the
// framed log-in protocol (tradelink/toolkit/uLoginFrame.h). The normal reply
// points the client at the simulator's own trade and push ports; the other
// modes answer with a version refusal or, for tests, with what a broken
// server sends.
//
// Every connection runs on its own thread; a request must arrive whole within
// kLoginRequestWait and fit one 16,384-byte buffer, else the connection is
// closed unanswered. Requests are kept for Requests()/WaitForRequests().
//
// Settings from the scenario file's [LoginServer] section (all optional):
//   Mode=normal|refuse0|refuse1|refuse2|bad-magic|garbage|split|close|silent
//   MinVersion=  DownloadType=  UpdateUrl=  Field<n>=<text of reply field n>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <list>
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
  // frames.
  std::vector<std::string> Requests() const;
  std::vector<std::string> RequestFrames() const;
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
  // Connections accepted so far.
  std::size_t Connections() const;

  // The fields ("#"-separated) of the normal reply and of the refusal.
  static std::vector<std::string> NormalReplyFields(const LoginServerOptions& options);
  static std::vector<std::string> RefusalFields(const LoginServerOptions& options, std::string_view mode);

 private:
  void AcceptLoop();
  void Serve(int fd);

  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  LoginServerOptions options_;
  std::string lastError_;
  int listenFd_ = -1;
  int wakeFd_ = -1;
  std::uint16_t port_ = 0;
  std::thread acceptThread_;
  std::list<std::thread> sessions_;
  std::vector<int> openFds_;
  std::vector<std::string> requests_;
  std::vector<std::string> frames_;
  std::size_t connections_ = 0;
};

}  // namespace fxsim
