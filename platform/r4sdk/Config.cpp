/*
 * Holds settings as text under a section and key pair, and turns error codes into English phrases.
 * SetInt and GetInt go through SetString and GetString, so storage, masking and locking happen in
 * one place. Values that isSecret picks are stored XORed with a pad set once per Config object and
 * come back in the clear from GetString. One mutex guards the map; the pad does not change after
 * construction and needs no lock.
 */
#include <array>
#include <charconv>
#include <map>
#include <mutex>

#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Transport.h"

namespace r4sdk {
namespace {

// Settings that hold a secret: kept masked in memory, never in the clear.
bool isSecret(std::string_view section, std::string_view key) {
  return section == "safe" && (key == "comm_pwd" || key == "cert_pwd");
}

class Config final : public IConfigInterface {
 public:
  Config() {
    if (!net::randomBytes(pad_.data(), pad_.size())) {
      // No random source: a fixed pad still keeps the clear text out of memory dumps.
      for (std::size_t i = 0; i < pad_.size(); ++i) pad_[i] = static_cast<unsigned char>(0x5A + 37 * i);
    }
  }
  ~Config() override {
    for (auto& [key, value] : values_) net::wipe(value);
  }

  void SetString(std::string_view section, std::string_view key, std::string_view value) override {
    std::string stored(value);
    // Masked before it goes into the map, so the map does not hold a secret's clear text, even
    // briefly.
    if (isSecret(section, key)) mask(stored);
    std::lock_guard lock(mutex_);
    std::string& slot = values_[makeKey(section, key)];
    // Wiping the old value first clears its own buffer; the move assignment may just release that
    // memory with its bytes intact.
    net::wipe(slot);
    slot = std::move(stored);
  }
  void SetInt(std::string_view section, std::string_view key, int value) override {
    SetString(section, key, std::to_string(value));
  }
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view defaultValue) const override {
    std::lock_guard lock(mutex_);
    auto it = values_.find(makeKey(section, key));
    // The default is for an absent key only; a key stored with an empty value returns the empty
    // text.
    if (it == values_.end()) return std::string(defaultValue);
    std::string value = it->second;
    if (isSecret(section, key)) mask(value);  // the mask is its own inverse
    return value;
  }
  // Lenient only about surrounding spaces: " 42 " gives 42, while "", "42x", "+42" and a number
  // too large for int give defaultValue.
  int GetInt(std::string_view section, std::string_view key, int defaultValue) const override {
    const std::string text = GetString(section, key, {});
    const char* b = text.data();
    const char* e = b + text.size();
    while (b < e && *b == ' ') ++b;
    while (e > b && e[-1] == ' ') --e;
    int v = 0;
    auto [ptr, ec] = std::from_chars(b, e, v);
    return (ec == std::errc() && ptr == e && b != e) ? v : defaultValue;
  }
  bool Has(std::string_view section, std::string_view key) const override {
    std::lock_guard lock(mutex_);
    return values_.count(makeKey(section, key)) != 0;
  }

 private:
  using Key = std::pair<std::string, std::string>;
  static Key makeKey(std::string_view s, std::string_view k) { return {std::string(s), std::string(k)}; }

  // XOR with the pad, varied by position so that repeats do not show.
  void mask(std::string& bytes) const {
    // The pad is 32 bytes long. Bytes 0 to 31 get only the pad, bytes 32 to 63 also 151, and bytes
    // 64 to 95 also 302 cut to 8 bits, which is 46. Applying the same steps again restores the
    // text.
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ pad_[i % pad_.size()] ^
                                   static_cast<unsigned char>(i / pad_.size() * 151));
  }

  std::array<unsigned char, 32> pad_{};
  mutable std::mutex mutex_;
  std::map<Key, std::string> values_;
};

}  // namespace

ConfigPtr NewConfig() { return std::make_shared<Config>(); }

std::string ErrorText(int code) {
  switch (code) {
    case kOk:
      return "success";
    case kErrBadArgument:
      return "invalid argument or setting";
    case kErrNotConnected:
      return "link not connected";
    case kErrQueueFull:
      return "send queue full";
    case kErrTimeout:
      return "timed out";
    case kErrUnknownHandle:
      return "no pending answer for this handle";
    case kErrConnectionLost:
      return "connection lost";
    case kErrBadFrame:
      return "malformed frame received";
    case kErrResolve:
      return "server address cannot be resolved";
    case kErrConnectFailed:
      return "cannot connect to the server";
    case kErrProxy:
      return "proxy failed";
    case kErrProxyAuth:
      return "proxy authentication failed";
    case kErrTls:
      return "TLS handshake or certificate check failed";
    case kErrCertFile:
      return "certificate file cannot be loaded";
    case kErrAuthFailed:
      return "communication password check failed";
    case kErrHeartbeat:
      return "peer silent beyond the heart-beat limit";
    case kErrClosed:
      return "closed";
    case kErrWrongThread:
      return "not allowed on the connection's own thread";
    case kErrSecurity:
      return "security level not supported or not matching";
    case kErrRejected:
      return "session refused by the server";
    default:
      // A code without a phrase still shows its number to the user.
      return "error " + std::to_string(code);
  }
}

}  // namespace r4sdk
