#pragma once
// TRCDoneForSHECA: one verification through the engine. It loads the engine,
// looks each entry up by name just before its step and runs the steps in
// order (session with the PIN, certificate, days left, owner name,
// configuration, revocation list), stopping at the first that fails. Progress
// goes to the caller's status control, the wrong-PIN and expiry notices to
// its owner, every result to the account's daily certificate log.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "certlink/uICertlink.h"
#include "platform/core/LocalTime.h"

namespace certlink {

// How the worker reaches the engine: loaded once per verification, entries
// looked up by name.
class IEngineLibrary {
 public:
  virtual ~IEngineLibrary() = default;
  virtual bool Load() = 0;
  virtual void* Lookup(const char* name) = 0;
  virtual void Unload() = 0;
};

// The engine module at a full path (dlopen searches nowhere).
std::unique_ptr<IEngineLibrary> NewEngineLibrary(std::filesystem::path modulePath);

struct TCAParam {
  std::string pin;
  std::uint8_t deviceKind = 9;
  std::string clientName;  // UTF-8
  std::string fundAccount;
  void* owner = nullptr;
  TCertlinkNotify notify = nullptr;
  void* statusControl = nullptr;
  TCertlinkProgress progress = nullptr;
};

// The CA's web address named in the expiry text.
inline constexpr const char* kCAWebAddress = "https://www.ca.example.cn";
inline constexpr const char* kNameMismatchText = "数字证书持有人与客户名称不一致！";
inline constexpr std::uintmax_t kCALogLimit = 0xA00000;
// Logged after a passed check when the engine has no revocation list.
inline constexpr const char* kNoRevocationListText =
    "未配置证书吊销列表(SafeEngine.ini [UsbKey] CRLFile)，未检查证书是否已废除！";

class TRCDoneForSHECA {
 public:
  TRCDoneForSHECA(std::filesystem::path programFolder, std::unique_ptr<IEngineLibrary> engine,
                  platform::LocalClock clock = platform::localNow);
  // Closes the engine's session (when its entry was looked up) and unloads it.
  ~TRCDoneForSHECA();
  TRCDoneForSHECA(const TRCDoneForSHECA&) = delete;
  TRCDoneForSHECA& operator=(const TRCDoneForSHECA&) = delete;

  // True when every step passed; otherwise message may hold the reason (UTF-8).
  bool RunCertificateChecks(const TCAParam& param, std::string& message);

  // Appends a line to the day's certificate log, creating the account's log
  // folder when it is missing; nothing is logged when that fails.
  void WriteCALog(const std::string& text);
  // <program folder>/<account>/Log/<YYYYMMDD>CA.log, beside the account's
  // order and message logs; nothing for an account text that is no fund
  // account (it must not steer the path).
  std::optional<std::filesystem::path> CALogFile() const;

 private:
  void ShowProgress(const char* text);
  bool LoadEngine(std::string& message);
  bool InitSession(std::string& message);
  bool ReadCertificate(std::string& message);
  bool CheckValidDays(std::string& message);
  bool CheckUserName(std::string& message);
  bool SetEngineConfiguration(std::string& message);
  bool CheckBlacklist(std::string& message);

  std::filesystem::path programFolder_;
  std::unique_ptr<IEngineLibrary> engine_;
  platform::LocalClock clock_;
  bool loaded_ = false;
  bool sessionLookedUp_ = false;
  const TCAParam* param_ = nullptr;
  unsigned char certificate_[2049] = {};
  std::uint16_t certificateLength_ = 2048;
  std::int32_t daysLeft_ = 0;
  char detail_[101] = {};
  std::uint16_t detailLength_ = 100;
};

}  // namespace certlink
