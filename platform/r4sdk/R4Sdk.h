#pragma once
// Our back-end SDK: configuration, messages made of tagged items, and
// connections to the trading back end over TCP (optionally TLS, a
// communication password, and a SOCKS4/SOCKS5/HTTP proxy).
//
// Objects are handed out as std::shared_ptr handles: a handle is one
// reference, copying it adds one, dropping it releases it.
//
// Texts: every text that crosses this API is UTF-8. Message texts travel as
// GBK on the wire; the message serialiser converts in both directions.
//
// Threads: each connected IConnectionInterface runs one receive thread of its
// own. The callback is called on that thread, never with an SDK lock held, so
// the callback may call Send (for example to answer a heart-beat) and Close.
// Connect, Close and the release of the last reference wait for the receive
// thread to finish its current callback: a callback must therefore hand work
// to other threads without waiting for the thread that does those calls.
//
// The SDK ignores SIGPIPE (when the program left it at its default) so that a
// write to a closed socket returns an error instead of ending the process.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace r4sdk {

// ---------------------------------------------------------------------------
// Result codes. Operations return 0 (or a handle > 0) on success and one of
// these negative numbers on failure; GetErrorMsg turns them into text.
enum ErrorCode : int {
  kOk = 0,
  kErrBadArgument = -1001,     // an argument or a setting is not valid
  kErrNotConnected = -1002,    // the link is not usable
  kErrQueueFull = -1003,       // "send_queue_size" sends are already waiting
  kErrTimeout = -1004,         // the wait passed without a result
  kErrUnknownHandle = -1005,   // Receive: not a pending flag-0 handle
  kErrConnectionLost = -1006,  // the peer closed the link or the socket failed
  kErrBadFrame = -1007,        // the peer sent a malformed frame
  kErrResolve = -1008,         // "servers" is empty or a host cannot be resolved
  kErrConnectFailed = -1009,   // no TCP connection to any server
  kErrProxy = -1010,           // the proxy refused or answered nonsense
  kErrProxyAuth = -1011,       // the proxy refused the user name / password
  kErrTls = -1012,             // TLS handshake or certificate verification failed
  kErrCertFile = -1013,        // "cert_file" cannot be read with "cert_pwd"
  kErrAuthFailed = -1014,      // the communication password check failed
  kErrHeartbeat = -1015,       // the peer stayed silent past the heart-beat limit
  kErrClosed = -1016,          // closed by this side
  kErrWrongThread = -1017,     // Connect called on the connection's own thread
  kErrSecurity = -1018,        // unknown "safe_level" or levels of the two sides differ
  kErrRejected = -1019,        // the server refused the session
};

// Status word of IConnectionInterface::GetStatus.
enum StatusBits : int {
  kStatusCreated = 0x01,     // Create accepted a callback
  kStatusConnecting = 0x02,  // Connect is in progress
  kStatusUsable = 0x20,      // the link is up: Send may be called
};

// Send flag: who collects the answer.
enum SendFlag : int {
  kSendReceive = 0,   // the caller collects the answer with Receive
  kSendCallback = 1,  // the answer goes to ICallbackInterface::OnReceiveMessage
};

// ---------------------------------------------------------------------------
// Settings by section and key, e.g. ("r4sdk", "servers"). Values are stored as
// text; SetInt stores the decimal text and GetInt parses the text, so
// SetString("r4sdk", "heartbeat_time", "30") and SetInt(..., 30) are the same.
// Thread-safe. Keys a connection reads (read at each Connect):
//   r4sdk/servers          "host:port", several separated by ';' or ',' (tried in order)
//   r4sdk/login_name       sent to the server at session start
//   r4sdk/lang             sent to the server at session start
//   r4sdk/heartbeat_time   seconds between link pings when idle (default 30; 0 = off);
//                          the link counts as dead after three intervals of silence
//   r4sdk/send_queue_size  sends that may wait for the socket (default 1000)
//   r4sdk/init_recv_buf_size  initial receive buffer in bytes
//   r4sdk/max_frame_size   largest frame accepted, bytes (default 16 MiB)
//   safe/safe_level        "" or "none": plain; "pwd": communication password;
//                          "ssl": TLS; anything else is refused (kErrSecurity)
//   safe/comm_pwd          the communication password (level "pwd"; an empty one is
//                          refused with kErrSecurity); never sent: both sides prove
//                          it with HMAC-SHA256 over nonces
//   safe/cert_file         level "ssl": a PKCS#12 file holding the client certificate,
//                          its private key and the CA certificate(s) that the
//                          server's certificate must chain to
//   safe/cert_pwd          password of that PKCS#12 file
//   safe/check_host        1 (default) = the server certificate must name the host
//                          (name or IP address) that is dialled; 0 turns that check
//                          off for a site whose certificates do not name their hosts
// The two secrets (comm_pwd, cert_pwd) are kept masked inside the config and
// only unmasked while a connection reads them; GetString returns them in the
// clear, so a caller that reads one should wipe its copy.
//
// What each security level protects:
//   "none"  nothing: anyone on the path reads and changes the traffic.
//   "pwd"   both sides prove the communication password when the session
//           starts; the frames that follow travel unprotected (readable and,
//           by someone on the path, changeable).
//   "ssl"   TLS 1.2 or later; the server's certificate must chain to the CA of
//           cert_file, be made for server use and (unless check_host is 0)
//           name the dialled host, and the client presents its certificate.
//           The only level that protects a session.
//   proxy/proxy_type       "socks4", "socks5" or "http"; absent or empty = no proxy
//   proxy/ip, proxy/port   the proxy's address
//   proxy/user_name, proxy/password  SOCKS4 user id; SOCKS5 user/password (RFC 1929);
//                          HTTP CONNECT basic authorisation (sent when user_name is set)
class IConfigInterface {
 public:
  virtual ~IConfigInterface() = default;
  virtual void SetString(std::string_view section, std::string_view key, std::string_view value) = 0;
  virtual void SetInt(std::string_view section, std::string_view key, int value) = 0;
  virtual std::string GetString(std::string_view section, std::string_view key,
                                std::string_view defaultValue = {}) const = 0;
  // The value as an integer; defaultValue when absent or not a number.
  virtual int GetInt(std::string_view section, std::string_view key, int defaultValue = 0) const = 0;
  virtual bool Has(std::string_view section, std::string_view key) const = 0;
};
using ConfigPtr = std::shared_ptr<IConfigInterface>;

// ---------------------------------------------------------------------------
// One item of a message: empty, an integer, a text or raw bytes. Reading an
// item of another kind converts: an integer reads as its decimal text, a text
// reads as an integer when it is one (else 0), raw bytes read back what was
// set. An empty item reads as 0 / "" / no bytes.
class IESBMessageItem {
 public:
  enum class Kind { Empty, Int, String, Raw };
  virtual ~IESBMessageItem() = default;
  virtual Kind GetKind() const = 0;
  virtual std::string GetString() const = 0;
  virtual int GetInt() const = 0;
  // The item's bytes, valid until the item is changed or the message is
  // cleared, reloaded or destroyed.
  virtual std::string_view GetRawData() const = 0;
  virtual void SetString(std::string_view utf8) = 0;
  virtual void SetInt(int value) = 0;
  virtual void SetRawData(const void* data, std::size_t length) = 0;  // takes a copy
};
using ItemPtr = std::shared_ptr<IESBMessageItem>;

// A message: items addressed by integer tag (see Tags.h for the tags that the
// program uses).
class IESBMessage {
 public:
  virtual ~IESBMessage() = default;
  // The item of that tag, created empty when the message has none. Empty
  // items are not serialised.
  virtual ItemPtr GetItem(int tag) = 0;
  // True when the message holds a non-empty item of that tag.
  virtual bool HasItem(int tag) const = 0;
  // Replaces the content with a serialised message. false (and an empty
  // message) when the bytes are not a valid message.
  virtual bool SetBuffer(const void* data, std::size_t length) = 0;
  // Serialises the message. The view stays valid until the message changes
  // or GetBuffer is called again.
  virtual std::string_view GetBuffer() = 0;
  // Clears every item and sets the packet type (0 = request) and function number.
  virtual void Prepare(int packetType, int functionNo) = 0;
  // Turns a received request into its answer (packet type 1), keeping the
  // other items.
  virtual void ChangeReqToAns() = 0;
  // Empties the item of that tag.
  virtual void ClearItem(int tag) = 0;
  // Overwrites every item's bytes and the serialised form, then empties the
  // message: for a request that carried a secret, once it has been sent.
  virtual void Wipe() = 0;
};
using MessagePtr = std::shared_ptr<IESBMessage>;

class IConnectionInterface;
using ConnectionPtr = std::shared_ptr<IConnectionInterface>;

// What the connection reports. Every call comes on the connection's receive
// thread with a reference to the connection held for the call. Keep no strong
// reference to the connection inside the callback object (that would keep
// both alive for ever); use a weak_ptr when one is needed.
class ICallbackInterface {
 public:
  virtual ~ICallbackInterface() = default;
  // The link came up (after a successful Connect).
  virtual void OnConnectionReady(const ConnectionPtr& connection) = 0;
  // The link went down on its own (peer closed, socket error, malformed
  // frame, heart-beat silence); GetLastError / GetErrorMsg tell why. Not
  // called for Close or destruction by the owner.
  virtual void OnConnectionClosed(const ConnectionPtr& connection) = 0;
  // A serialised message: an answer to a flag-1 send, a report or a push.
  // The buffer belongs to the SDK and is valid only during the call.
  // reserved is always 0.
  virtual void OnReceiveMessage(const ConnectionPtr& connection, int reserved, const char* buffer,
                                std::size_t length) = 0;
};
using CallbackPtr = std::shared_ptr<ICallbackInterface>;

// A connection to one back-end link. Reconnect in place by calling Connect
// again after the link went down.
class IConnectionInterface {
 public:
  virtual ~IConnectionInterface() = default;
  // Installs the callback (may be null: then received messages are dropped).
  // The connection holds a reference to it until it is replaced or the
  // connection is destroyed. Returns 0.
  virtual int Create(CallbackPtr callback) = 0;
  // Opens the link with the settings of the config, waiting at most waitMs
  // (<= 0 means 5000). 0 = connected and usable; otherwise an error code,
  // also kept for GetLastError. Returns 0 at once when the link is already up.
  // Called from the callback it refuses with kErrWrongThread.
  virtual int Connect(int waitMs) = 0;
  // Closes the link; waiting Receive calls end with kErrClosed. No callback.
  virtual void Close() = 0;
  // Sends a serialised message. Returns the handle (> 0) or an error code
  // (kErrBadArgument for a message above "max_frame_size").
  // flag kSendReceive: the answer is kept for Receive and never reaches the
  // callback; kSendCallback (any non-zero flag): the answer goes to the
  // callback. Thread-safe; never blocks on the socket: at most
  // "send_queue_size" sends wait for it, then kErrQueueFull.
  virtual int Send(const void* buffer, std::size_t length, int flag) = 0;
  // Waits at most waitMs for the answer of a flag-0 handle. 0 and the answer
  // in out; kErrTimeout (the handle stays valid and may be waited for again;
  // an answer nobody collects is dropped); kErrUnknownHandle; or the link's
  // error when it went down while waiting.
  virtual int Receive(int handle, std::string& out, int waitMs) = 0;
  // Status word: kStatusUsable (0x20) set while the link is usable.
  virtual int GetStatus() const = 0;
  // Text for an error code; for the last error it carries the detail.
  virtual std::string GetErrorMsg(int code) const = 0;
  // The last error: of the last failed Connect, or why the link went down.
  virtual int GetLastError() const = 0;
};

// Factories.
ConfigPtr NewConfig();
// A connection reading its settings from config (kept by reference: later
// changes are seen at the next Connect).
ConnectionPtr NewConnection(ConfigPtr config);
// A new, empty message. reserved is ignored.
MessagePtr NewESBMessage(int reserved = 0);

// Text for an error code without connection detail.
std::string ErrorText(int code);

}  // namespace r4sdk
