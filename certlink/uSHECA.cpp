/*
 * Checks one certificate by calling an engine module through entries looked up by name.
 * RunCertificateChecks publishes the caller's parameters through param_ and chains the steps;
 * ReadCertificate fills the certificate buffer that the days, name and revocation steps then pass
 * back to the engine. The steps take an engine result of 0 as success and turn other codes into
 * text for the log, the caller's message or both. The session stays open across the steps until
 * the destructor clears it and unloads the module.
 */
#include "certlink/uSHECA.h"

#include <dlfcn.h>

#include <fstream>
#include <system_error>
#include <utility>

#include "certlink/uSHECADefine.h"
#include "platform/core/Paths.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"

namespace certlink {

namespace {

using SessionFn = std::uint32_t (*)(int, const char*, const char*, int, int, const char*, const char*);
using ReadCertFn = std::uint32_t (*)(int, const char*, const char*, unsigned char*, std::uint16_t*);
using ValidDateFn = std::uint32_t (*)(const unsigned char*, std::uint16_t, std::int32_t*);
using DetailFn = std::uint32_t (*)(const unsigned char*, std::uint16_t, int, char*, std::uint16_t*);
using ConfigFn = std::uint32_t (*)(int);
using VerifyFn = std::uint32_t (*)(const unsigned char*, std::uint16_t);
using CloseFn = std::uint32_t (*)();
using ChecksFn = std::uint32_t (*)();

constexpr const char* kDevice = "usb1";

class DlEngineLibrary final : public IEngineLibrary {
 public:
  explicit DlEngineLibrary(std::filesystem::path path) : path_(std::move(path)) {}
  ~DlEngineLibrary() override { Unload(); }
  bool Load() override {
    // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a check; RTLD_LOCAL
    // keeps the engine's symbols from resolving those of libraries loaded later.
    handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle_ != nullptr;
  }
  void* Lookup(const char* name) override { return handle_ ? ::dlsym(handle_, name) : nullptr; }
  void Unload() override {
    if (handle_) ::dlclose(handle_);
    // Clearing the handle lets the destructor call Unload again after the worker already has,
    // without a second dlclose.
    handle_ = nullptr;
  }

 private:
  std::filesystem::path path_;
  void* handle_ = nullptr;
};

// The cast checks nothing: Fn must match the engine's real signature. A missing entry stays null,
// so test the result before calling it.
template <class Fn>
Fn entry(IEngineLibrary& engine, const char* name) {
  return reinterpret_cast<Fn>(engine.Lookup(name));
}

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

std::unique_ptr<IEngineLibrary> NewEngineLibrary(std::filesystem::path modulePath) {
  return std::make_unique<DlEngineLibrary>(std::move(modulePath));
}

TRCDoneForSHECA::TRCDoneForSHECA(std::filesystem::path programFolder, std::unique_ptr<IEngineLibrary> engine,
                                 platform::LocalClock clock)
    : programFolder_(std::move(programFolder)), engine_(std::move(engine)), clock_(std::move(clock)) {}

// The session has to be cleared before Unload, because the closing function lives in the module.
// It is also called when the engine refused the session, since the flag records only that the
// entry was found.
TRCDoneForSHECA::~TRCDoneForSHECA() {
  if (!engine_ || !loaded_) return;
  if (sessionLookedUp_) {
    if (auto close = entry<CloseFn>(*engine_, "SE_ClearSession")) close();
  }
  engine_->Unload();
}

void TRCDoneForSHECA::ShowProgress(const char* text) {
  // The converted text is a temporary that dies when the callback returns, so a callback that
  // keeps it must copy it.
  if (param_ && param_->progress) param_->progress(param_->statusControl, platform::utf8ToGbk(text).c_str());
}

std::optional<std::filesystem::path> TRCDoneForSHECA::CALogFile() const {
  // Outside RunCertificateChecks param_ is null and the account text is empty.
  const std::string account = param_ ? platform::trimBlanks(param_->fundAccount) : std::string();
  if (!platform::isFundAccountText(account)) return std::nullopt;
  return programFolder_ / account / "Log" / (platform::formatDate(clock_()) + "CA.log");
}

// File system errors go into ec or end the function early, so a log that can't be written doesn't
// change the outcome of a check.
void TRCDoneForSHECA::WriteCALog(const std::string& text) {
  const auto file = CALogFile();
  if (!file) return;
  const std::filesystem::path& path = *file;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (!std::filesystem::is_directory(path.parent_path(), ec)) return;
  const auto now = clock_();
  const std::string entry = platform::utf8ToGbk(platform::formatTimeMs(now) + " " + text);
  const std::uintmax_t before = std::filesystem::exists(path, ec) ? std::filesystem::file_size(path, ec) : 0;
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) return;
    // The line break goes in front of each later entry, so the file never ends with one.
    if (before > 0) out << "\r\n";
    out << entry;
  }
  // The stream is closed by now, so the rename sees the complete file. The limit is 10485760
  // bytes: 10485700 already there plus an entry of 61 gives 10485761 and triggers it. A file
  // 20250102CA.log then becomes 20250102CA, the time stamp and ".log", and the next write starts a
  // new file under the plain name.
  if (before + entry.size() > kCALogLimit) {
    auto renamed = path;
    renamed.replace_extension();
    renamed += platform::formatDateTimeCompact(now) + ".log";
    std::filesystem::rename(path, renamed, ec);
  }
}

bool TRCDoneForSHECA::LoadEngine(std::string& message) {
  ShowProgress("正在加载动态链接库...");
  // A null engine fails here too, which is why the later steps may dereference engine_ unchecked.
  loaded_ = engine_ && engine_->Load();
  if (!loaded_) message = "加载SafeEngine.dll失败";
  return loaded_;
}

bool TRCDoneForSHECA::InitSession(std::string& message) {
  ShowProgress("正在初始化环境...");
  auto session = entry<SessionFn>(*engine_, "SE_InitialSession");
  sessionLookedUp_ = session != nullptr;
  if (!session) {
    message = "定位初始化入口地址失败！";
    return false;
  }
  const std::uint32_t result =
      session(param_->deviceKind, kDevice, param_->pin.c_str(), 0, param_->deviceKind, kDevice, "");
  if (result == 0) {
    WriteCALog("初始化成功！");
    return true;
  }
  std::string text = EngineErrorText(result);
  if (text.empty()) text = "初始化失败！请检查USB KEY是否正常！";
  WriteCALog(text);
  // A wrong PIN is recognised only by the end of the error text, so this depends on how
  // EngineErrorText formats codes. The owner is told through the posted notice and message stays
  // unset; other failures go into message instead.
  if (endsWith(text, "82040003")) {
    if (param_->notify) param_->notify(param_->owner, WM_CERT_PASSWORD_ERROR, kCertPasswordErrorTag, 1, 1);
  } else {
    message = text;
  }
  return false;
}

bool TRCDoneForSHECA::ReadCertificate(std::string& message) {
  ShowProgress("正在读取证书...");
  auto read = entry<ReadCertFn>(*engine_, "SE_GetSelfCertificate");
  if (!read) {
    message = "定位读取证书入口地址失败！";
    return false;
  }
  // Reset before the call to the space on offer, one byte less than the array. The value the
  // engine leaves here is the length the later steps pass on.
  certificateLength_ = 2048;
  const std::uint32_t result =
      read(param_->deviceKind, kDevice, param_->pin.c_str(), certificate_, &certificateLength_);
  if (result == 0) {
    WriteCALog("读取证书成功！");
    return true;
  }
  message = EngineErrorText(result);
  WriteCALog("读取证书失败！" + message);
  return false;
}

bool TRCDoneForSHECA::CheckValidDays(std::string& message) {
  ShowProgress("正在查询有效天数...");
  auto valid = entry<ValidDateFn>(*engine_, "SE_GetCertValidDate");
  if (!valid) {
    message = "定位获取有效期入口地址失败！";
    return false;
  }
  const std::uint32_t result = valid(certificate_, certificateLength_, &daysLeft_);
  if (result != 0) {
    message = EngineErrorText(result);
    WriteCALog("读取证书有效期失败" + message);
    return false;
  }
  const std::string days = std::to_string(daysLeft_);
  // 31 days or more pass quietly, 0 or fewer are refused, and 1 to 30 pass with a notice: 30
  // notifies the owner, 31 does not.
  if (daysLeft_ >= 31) {
    WriteCALog("数字证书剩余有效天数：" + days + "天！");
    return true;
  }
  if (daysLeft_ <= 0) {
    message =
        std::string("您的数字证书已过期！\r\n请及时到上海市数字证书认证中心更新证书！\r\nCA中心网址：") +
        kCAWebAddress;
    WriteCALog(message);
    return false;
  }
  // The last argument 0 means the owner handles the notice before this call returns, so the
  // remaining steps wait for it.
  if (param_->notify) param_->notify(param_->owner, WM_CERT_EXPIRY, kCertExpiryTag, daysLeft_, 0);
  WriteCALog("数字证书剩余有效天数:" + days + "天！");
  return true;
}

bool TRCDoneForSHECA::CheckUserName(std::string& message) {
  ShowProgress("正在验证用户名...");
  detailLength_ = 100;
  auto detail = entry<DetailFn>(*engine_, "SE_GetCertDetail");
  if (!detail) {
    message = "定位获取详细信息入口地址失败！";
    return false;
  }
  const std::uint32_t result = detail(certificate_, certificateLength_, 17, detail_, &detailLength_);
  const std::string owner =
      result == 0 ? platform::trimBlanks(platform::gbkToUtf8(platform::readFixedGbk(detail_, sizeof detail_)))
                  : std::string();
  const std::string wanted = platform::trimBlanks(ReplaceAllText(param_->clientName, " ", ""));
  // The result is tested again because a failed call leaves owner empty, which would otherwise
  // equal a blank client name.
  if (result == 0 && owner == wanted) {
    WriteCALog("用户名校验成功！");
    return true;
  }
  WriteCALog("用户名校验失败！");
  // The PIN dialog shows why the certificate was refused.
  message = kNameMismatchText;
  return false;
}

// Shows no progress text of its own, so the status control keeps the one from the name check.
bool TRCDoneForSHECA::SetEngineConfiguration(std::string& message) {
  auto config = entry<ConfigFn>(*engine_, "SE_SetConfiguration");
  if (!config) {
    message = "定位配置参数入口地址失败！";
    return false;
  }
  const std::uint32_t result = config(1);
  if (result == 0) {
    WriteCALog("配置参数设置成功！");
    return true;
  }
  message = EngineErrorText(result);
  WriteCALog("配置参数设置失败！" + message);
  return false;
}

bool TRCDoneForSHECA::CheckBlacklist(std::string& message) {
  ShowProgress("正在验证黑名单...");
  auto verify = entry<VerifyFn>(*engine_, "SE_VerifyCertificate");
  if (!verify) {
    message = "定位黑名单校验入口地址失败！";
    return false;
  }
  const std::uint32_t result = verify(certificate_, certificateLength_);
  if (result == 0) {
    WriteCALog("黑名单验证成功！");
    // An engine without a revocation list passes revoked certificates too.
    auto checksRevocation = entry<ChecksFn>(*engine_, "SE_ChecksRevocation");
    // Here 0 means that no list is checked, not success. The entry is optional, and neither its
    // absence nor its answer changes the passed result; only this log line depends on it.
    if (checksRevocation && checksRevocation() == 0) WriteCALog(kNoRevocationListText);
    return true;
  }
  message = EngineErrorText(result);
  WriteCALog("黑名单验证失败！" + message);
  return false;
}

bool TRCDoneForSHECA::RunCertificateChecks(const TCAParam& param, std::string& message) {
  param_ = &param;
  // The && chain fixes the order and stops at the first failure. Reading needs the session, and
  // the three steps that take the certificate need the bytes it read.
  const bool ok = LoadEngine(message) && InitSession(message) && ReadCertificate(message) &&
                  CheckValidDays(message) && CheckUserName(message) && SetEngineConfiguration(message) &&
                  CheckBlacklist(message);
  // The parameters belong to the caller and may be gone after this call, so the pointer is
  // dropped.
  param_ = nullptr;
  return ok;
}

}  // namespace certlink
