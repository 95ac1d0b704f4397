// Feeds arbitrary bytes as one of the certificate engine's files: the key
// file (PKCS#12 under the PIN), the CA file, the revocation list or the
// engine's SafeEngine.ini; the first byte says which, the other files stay
// good ones made at start-up. The engine then does what the certificate
// library asks of it before a transfer: open the key with the PIN, hand out
// the certificate, its days of validity and owner, and check it against the
// CA and the list. With the first byte 4 the bytes are the certificate
// itself (DER) for those three checks.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "fuzz/ScratchFolder.h"
#include "platform/safeengine/UsbKeyEngine.h"
#include "tests/support/UsbKeyFiles.h"

namespace {

using namespace platform::safeengine;

constexpr char kPin[] = "1234";

struct GoodFiles {
  explicit GoodFiles(const std::filesystem::path& dir) : folder(dir / "good") {
    std::filesystem::create_directories(folder);
    fxtest::UsbKeyFiles files(folder);
    key = files.MakeKey("key", "持有人", 3600L * 24 * 365, kPin);
    UsbKeyEngine engine(LoadEngineConfig(WriteIni(folder)));
    unsigned char buffer[8192];
    std::uint16_t length = sizeof buffer;
    if (engine.OpenSession(kPin) != kOk || engine.SelfCertificate(buffer, &length) != kOk) std::abort();
    certificate.assign(reinterpret_cast<const char*>(buffer), length);
  }
  // SafeEngine.ini naming the files by relative paths, as an installation does.
  static std::filesystem::path WriteIni(const std::filesystem::path& dir) {
    const auto ini = dir / kConfigFileName;
    fuzzsupport::writeBytes(ini, "[UsbKey]\r\nKeyFile=key.p12\r\nCAFile=ca.pem\r\nCRLFile=crl.pem\r\n");
    return ini;
  }
  std::filesystem::path folder;
  std::filesystem::path key;
  std::string certificate;  // DER of the good key's certificate
};

void Examine(const UsbKeyEngine& engine, std::string_view der) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  const auto length = static_cast<std::uint16_t>(der.size());
  std::int32_t days = 0;
  (void)UsbKeyEngine::ValidDays(bytes, length, &days, std::time(nullptr));
  char owner[256];
  std::uint16_t ownerLength = sizeof owner;
  if (UsbKeyEngine::Detail(bytes, length, UsbKeyEngine::kDetailOwnerName, owner, &ownerLength) == kOk &&
      (ownerLength >= sizeof owner || owner[ownerLength] != '\0'))
    std::abort();
  (void)engine.VerifyCertificate(bytes, length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 64 * 1024) return 0;
  static const fuzzsupport::ScratchFolder scratch("certfiles");
  static const GoodFiles good(scratch.dir);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const int which = data[0] % 5;

  // A fresh installation: the good files, one of them replaced.
  const auto dir = scratch.dir / "install";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(good.key, dir / "key.p12");
  std::filesystem::copy_file(good.folder / "ca.pem", dir / "ca.pem");
  std::filesystem::copy_file(good.folder / "crl.pem", dir / "crl.pem");
  const auto ini = GoodFiles::WriteIni(dir);
  static const char* const kReplaced[] = {"key.p12", "ca.pem", "crl.pem", kConfigFileName};
  if (which < 4) fuzzsupport::writeBytes(dir / kReplaced[which], bytes);

  UsbKeyEngine engine(LoadEngineConfig(ini));
  if (which == 4) {
    Examine(engine, bytes);
    return 0;
  }
  if (engine.OpenSession(kPin) == kOk) {
    unsigned char buffer[65535];
    std::uint16_t length = sizeof buffer;
    if (engine.SelfCertificate(buffer, &length) == kOk) {
      Examine(engine, std::string_view(reinterpret_cast<const char*>(buffer), length));
    }
  } else {
    Examine(engine, good.certificate);
  }
  return 0;
}
