#pragma once
// The certificate engine: a PIN-protected PKCS#12 file plays the USB key. The
// PIN is right when the file opens; the key inside must match its
// certificate. The engine reads the certificate's days of validity, its
// owner (the subject's common name, as GBK) and checks it against the CA
// file and, when one is configured, the revocation list.
//
// Every operation returns 0 for success or one of the result codes below
// (0x820400nn); the certificate library turns the low byte into its text.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::safeengine {

inline constexpr std::uint32_t kOk = 0;
inline constexpr std::uint32_t kDeviceError = 0x82040002;     // key file unreadable
inline constexpr std::uint32_t kWrongPin = 0x82040003;        // the file does not open with the PIN
inline constexpr std::uint32_t kReadCertError = 0x82040006;   // no session or no certificate
inline constexpr std::uint32_t kBufferTooShort = 0x82040009;  // a caller's buffer is too small
inline constexpr std::uint32_t kInitError = 0x8204000A;       // no key file at the configured path
inline constexpr std::uint32_t kCertError = 0x8204000F;    // not a certificate, or key and certificate differ
inline constexpr std::uint32_t kCertExpired = 0x82040012;  // outside its validity
inline constexpr std::uint32_t kChainError = 0x82040014;   // no CA file to check against
inline constexpr std::uint32_t kChainVerifyFailed = 0x82040015;
inline constexpr std::uint32_t kRevoked = 0x82040016;
inline constexpr std::uint32_t kCrlFileError = 0x82040017;     // the configured list cannot be read or used
inline constexpr std::uint32_t kConfigReadError = 0x82040035;  // no key file configured
inline constexpr std::uint32_t kPinLengthError = 0x82040037;   // PIN longer than 8 characters

inline constexpr std::size_t kMaxPinLength = 8;

// Where the key and the trust material are: the engine's settings file
// "SafeEngine.ini", section [UsbKey], keys KeyFile, CAFile, CRLFile. Relative
// paths are taken from the settings file's folder. Without CRLFile revocation
// is not checked (the certificate library's log says so each time).
struct EngineConfig {
  std::filesystem::path keyFile;
  std::filesystem::path caFile;
  std::filesystem::path crlFile;
};
inline constexpr const char* kConfigFileName = "SafeEngine.ini";
EngineConfig LoadEngineConfig(const std::filesystem::path& iniFile);

class UsbKeyEngine {
 public:
  explicit UsbKeyEngine(EngineConfig config);
  ~UsbKeyEngine();
  UsbKeyEngine(const UsbKeyEngine&) = delete;
  UsbKeyEngine& operator=(const UsbKeyEngine&) = delete;

  // Opens the key file with the PIN and keeps its certificate (DER). The PIN
  // is not kept.
  std::uint32_t OpenSession(std::string_view pin);
  void CloseSession();
  bool SessionOpen() const { return !certificate_.empty(); }

  // The session's certificate as DER into buffer (capacity in *length, the
  // length out).
  std::uint32_t SelfCertificate(unsigned char* buffer, std::uint16_t* length) const;

  // Whole days from now until the certificate's end of validity (negative
  // when it has passed).
  static std::uint32_t ValidDays(const unsigned char* der, std::uint16_t length, std::int32_t* days,
                                 std::time_t now);
  // Detail item 17: the subject's common name as GBK, NUL-terminated
  // (capacity in *length, the text's length out).
  static constexpr int kDetailOwnerName = 17;
  static std::uint32_t Detail(const unsigned char* der, std::uint16_t length, int item, char* buffer,
                              std::uint16_t* bufferLength);

  std::uint32_t SetConfiguration(int value);
  // Chain up to the CA file, and the revocation list when one is configured.
  std::uint32_t VerifyCertificate(const unsigned char* der, std::uint16_t length) const;
  // Whether VerifyCertificate checks revocation: false without CRLFile, when
  // a revoked certificate passes.
  bool ChecksRevocation() const { return !config_.crlFile.empty(); }

 private:
  EngineConfig config_;
  std::string certificate_;
  int configuration_ = 0;
};

}  // namespace platform::safeengine
