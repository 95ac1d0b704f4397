// The certificate library over its engine, loaded as the callers load them:
// certlink.so and SafeEngine.so copied into a folder of their own beside the
// engine's settings, keys made at test time.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "certlink/uSHECA.h"
#include "certlink/uSHECADefine.h"
#include "dialogs/info/uCertlinkLibrary.h"
#include "platform/core/Paths.h"
#include "platform/core/TextCodec.h"
#include "platform/safeengine/UsbKeyEngine.h"
#include "tests/support/TempDir.h"
#include "tests/support/UsbKeyFiles.h"
#include "tradelink/threads/uLogWriter.h"

namespace fxdesk {
namespace {

namespace fs = std::filesystem;

// One call of the library's notice callback, kept by value so that a test can compare it after the
// library is gone.
struct Notice {
  std::uint32_t msg;
  std::intptr_t wParam;
  std::intptr_t lParam;
  int posted;
};

// The receiver behind both callbacks: Verify hands its address over twice, once for notices and
// once for progress. The texts are kept in UTF-8.
struct Owner {
  std::vector<Notice> notices;
  std::vector<std::string> progress;
};

// The cast holds only while Load is given an Owner as the notice owner; the compiler cannot check
// it through the void pointer.
void onNotify(void* owner, std::uint32_t msg, std::intptr_t w, std::intptr_t l, int posted) {
  static_cast<Owner*>(owner)->notices.push_back({msg, w, l, posted});
}
// The library reports in GBK, so the text is converted here to compare equal with the UTF-8
// literals of the tests.
void onProgress(void* owner, const char* gbk) {
  static_cast<Owner*>(owner)->progress.push_back(platform::gbkToUtf8(gbk));
}

constexpr long kDay = 24 * 3600;

class CertlinkTest : public testing::TempDirTest {
 protected:
  // The base SetUp runs first because the paths below are built on dir_. copy_file throws when a
  // module is absent, so a missing build product shows up here and not as a puzzling verdict
  // later.
  void SetUp() override {
    TempDirTest::SetUp();
    modules_ = dir_ / "program";
    fs::create_directories(modules_);
    fs::copy_file(fs::path(FXTEST_MODULE_DIR) / kCertlinkFileName, modules_ / kCertlinkFileName);
    fs::copy_file(fs::path(FXTEST_MODULE_DIR) / kSafeEngineFileName, modules_ / kSafeEngineFileName);
    keys_ = std::make_unique<fxtest::UsbKeyFiles>(dir_);
  }

  // Runs the whole path through certlink.so, with a library object loaded afresh for each call.
  // The engine's settings must already be written to modules_. The load is checked with EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  bool Verify(const std::string& clientName, const std::string& pin, std::string& message,
              std::uint16_t index = 0) {
    TCertlinkLibrary lib(modules_);
    EXPECT_EQ(lib.Load(&owner_, &onNotify, &owner_, &onProgress), TCertlinkLibrary::TLoadResult::Ok);
    return lib.Verify(index, "80001234", clientName, pin, message);
  }
  // The certificate checks of 张三's key (PIN 1234) for the account, run by
  // the engine of the program folder on `day`.
  bool RunChecks(const platform::LocalTime& day, std::string& message) {
    // Goes to the worker directly, past TCertlinkLibrary, so that the test can supply the clock.
    // The account's log folder is made under dir_, the worker's first argument.
    certlink::TRCDoneForSHECA worker(dir_, certlink::NewEngineLibrary(modules_ / kSafeEngineFileName),
                                     [&] { return day; });
    certlink::TCAParam param;
    param.pin = "1234";
    param.clientName = "张三";
    param.fundAccount = "80001234";
    return worker.RunCertificateChecks(param, message);
  }

  fs::path modules_;
  std::unique_ptr<fxtest::UsbKeyFiles> keys_;
  // Collects over all Verify calls of one test; a test that calls it repeatedly must clear it to
  // tell the runs apart.
  Owner owner_;
};

TEST_F(CertlinkTest, ListsItsOneCertificateType) {
  TCertlinkLibrary lib(modules_);
  ASSERT_EQ(lib.Load(nullptr, nullptr, nullptr, nullptr), TCertlinkLibrary::TLoadResult::Ok);
  EXPECT_EQ(lib.CATypes(), std::vector<std::string>{"上海CA[明华EKEY]"});
}

// After a failed Load, Verify must return false and not call into a library that is not there.
TEST_F(CertlinkTest, MissingLibraryIsReportedAsNotLoaded) {
  TCertlinkLibrary lib(dir_ / "nowhere");
  EXPECT_EQ(lib.Load(nullptr, nullptr, nullptr, nullptr), TCertlinkLibrary::TLoadResult::NotLoaded);
  std::string message;
  EXPECT_FALSE(lib.Verify(0, "1", "2", "3", message));
}

// Each certificate case: the result, the reason the caller receives and the
// notices its owner gets.
TEST_F(CertlinkTest, EachCertificateCaseGivesItsResult) {
  // The first fields shape the certificate, typedPin and clientName are what the user enters, and
  // the rest is expected. An empty messageStart demands an empty message, and noticeL is compared
  // only when a notice came.
  struct Case {
    const char* what;
    long validSeconds;
    long serial;
    bool strangerCa;
    bool otherKey;
    const char* typedPin;
    const char* clientName;
    bool ok;
    std::string messageStart;
    std::vector<std::uint32_t> notices;
    std::intptr_t noticeL;
  };
  // The spare hour keeps the count of whole days from slipping while the test runs: 30 days and an
  // hour still counts as 30. The pair at 31 and 30 days pins the edge where the expiry notice
  // starts. The first case passes with "张 三" against a key made for "张三", so blanks inside the
  // name do not count.
  const std::vector<Case> cases{
      {"good, name with inner blanks", 400 * kDay, 2, false, false, "1234", "张 三", true, "", {}, 0},
      {"31 days left", 31 * kDay + 3600, 2, false, false, "1234", "张三", true, "", {}, 0},
      {"30 days left", 30 * kDay + 3600, 2, false, false, "1234", "张三", true, "", {WM_CERT_EXPIRY}, 30},
      {"expired", -kDay, 2, false, false, "1234", "张三", false, "您的数字证书已过期！\r\n", {}, 0},
      {"revoked",
       400 * kDay,
       fxtest::UsbKeyFiles::kRevokedSerial,
       false,
       false,
       "1234",
       "张三",
       false,
       "证书已废除！！！错误编号：82040016",
       {},
       0},
      {"wrong PIN", 400 * kDay, 2, false, false, "9999", "张三", false, "", {WM_CERT_PASSWORD_ERROR}, 1},
      {"PIN too long",
       400 * kDay,
       2,
       false,
       false,
       "123456789",
       "张三",
       false,
       "私钥密码密码长度错误",
       {},
       0},
      {"name differs",
       400 * kDay,
       2,
       false,
       false,
       "1234",
       "李四",
       false,
       "数字证书持有人与客户名称不一致！",
       {},
       0},
      {"stranger's CA",
       400 * kDay,
       2,
       true,
       false,
       "1234",
       "张三",
       false,
       "证书链错误！！！错误编号：82040014",
       {},
       0},
      {"key of another certificate",
       400 * kDay,
       2,
       false,
       true,
       "1234",
       "张三",
       false,
       "证书错误！！！错误编号：8204000F",
       {},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    owner_ = {};
    // The key always carries the name 张三 and PIN 1234; the wrong PIN and wrong name cases differ
    // only in what is typed.
    const auto key =
        keys_->MakeKey("key", "张三", c.validSeconds, "1234", c.serial, c.strangerCa, c.otherKey);
    keys_->WriteEngineIni(modules_, key);
    std::string message;
    EXPECT_EQ(Verify(c.clientName, c.typedPin, message), c.ok);
    EXPECT_EQ(message.substr(0, c.messageStart.size()), c.messageStart) << message;
    // An empty start matches every message in the comparison above, so silence needs a check of
    // its own.
    if (c.messageStart.empty()) {
      EXPECT_EQ(message, "");
    }
    std::vector<std::uint32_t> got;
    for (const auto& n : owner_.notices) got.push_back(n.msg);
    EXPECT_EQ(got, c.notices);
    if (!owner_.notices.empty()) {
      const Notice& n = owner_.notices.front();
      EXPECT_EQ(n.lParam, c.noticeL);
      EXPECT_EQ(n.wParam, n.msg == WM_CERT_EXPIRY ? kCertExpiryTag : kCertPasswordErrorTag);
      // The expiry notice arrives with posted 0 and the password error with 1.
      EXPECT_EQ(n.posted, n.msg == WM_CERT_EXPIRY ? 0 : 1);
    }
    fs::remove(key);
  }
}

// Without CRLFile a revoked certificate passes: the certificate log says
// that revocation was not checked; with the list it is refused. The log lies
// in the account's log folder beside the order log, made when missing.
TEST_F(CertlinkTest, WithoutARevocationListTheLogSaysRevocationWasNotChecked) {
  const platform::LocalTime day{2026, 12, 14, 9, 30, 5, 7};
  // The program folder is global, so it is set only while the order log's name is worked out. It
  // is put back before the ASSERT, which would otherwise leave the test early with the folder
  // still changed.
  platform::setProgramFolder(dir_);
  const auto orderLog = EntrustLogFileName("80001234", day);
  platform::setProgramFolder({});
  ASSERT_TRUE(orderLog);
  const fs::path log = orderLog->parent_path() / "20261214CA.log";
  const auto key = keys_->MakeKey("key", "张三", 400 * kDay, "1234", fxtest::UsbKeyFiles::kRevokedSerial);
  for (const bool withCrl : {false, true}) {
    SCOPED_TRACE(withCrl);
    // Clears the previous pass's log; otherwise the pass with the list would find the text written
    // by the pass without it.
    fs::remove_all(dir_ / "80001234");
    keys_->WriteEngineIni(modules_, key, withCrl);
    std::string message;
    EXPECT_EQ(RunChecks(day, message), !withCrl) << message;
    const std::string text = platform::gbkToUtf8(testing::readBytes(log));
    EXPECT_EQ(text.find(certlink::kNoRevocationListText) != std::string::npos, !withCrl) << text;
  }
}

// A day's certificate log that has grown past 10 MiB is put aside under a
// name with the time of the line that took it there; the lines after it
// begin a new log of the day.
TEST_F(CertlinkTest, ACertificateLogPastItsLimitIsPutAsideAndANewOneBegins) {
  const platform::LocalTime day{2026, 12, 14, 9, 30, 5, 7};
  const fs::path folder = dir_ / "80001234" / "Log";
  fs::create_directories(folder);
  const fs::path log = folder / "20261214CA.log";
  { std::ofstream(log, std::ios::binary) << "earlier"; }
  // Pads the file with zero bytes to one byte below the limit, so that the first line the worker
  // writes crosses it.
  fs::resize_file(log, certlink::kCALogLimit - 1);
  keys_->WriteEngineIni(modules_, keys_->MakeKey("key", "张三", 400 * kDay, "1234"));
  std::string message;
  EXPECT_TRUE(RunChecks(day, message)) << message;

  // The day's log name followed by the supplied clock's date and time: 2026-12-14 09:30:05 becomes
  // 20261214_093005.
  const fs::path aside = folder / "20261214CA20261214_093005.log";
  ASSERT_TRUE(fs::exists(aside));
  const std::string old = testing::readBytes(aside);
  EXPECT_GT(old.size(), certlink::kCALogLimit);
  EXPECT_TRUE(old.starts_with("earlier"));
  // Cutting at limit - 1 drops the padding and leaves only what this run wrote. It must end with
  // the line that crossed the limit, which stays whole in the old file.
  EXPECT_TRUE(platform::gbkToUtf8(old.substr(certlink::kCALogLimit - 1)).ends_with("初始化成功！"));
  ASSERT_TRUE(fs::exists(log));
  const std::string fresh = platform::gbkToUtf8(testing::readBytes(log));
  EXPECT_LT(fresh.size(), 4096u);
  EXPECT_TRUE(fresh.starts_with("09:30:05")) << fresh;
  EXPECT_NE(fresh.find("读取证书成功！"), std::string::npos) << fresh;
}

TEST_F(CertlinkTest, ProgressReachesTheStatusControlInStepOrder) {
  keys_->WriteEngineIni(modules_, keys_->MakeKey("key", "张三", 400 * kDay, "1234"));
  std::string message;
  ASSERT_TRUE(Verify("张三", "1234", message));
  EXPECT_EQ(owner_.progress,
            (std::vector<std::string>{"正在加载动态链接库...", "正在初始化环境...", "正在读取证书...",
                                      "正在查询有效天数...", "正在验证用户名...", "正在验证黑名单..."}));
}

TEST_F(CertlinkTest, OtherTypeIndexAndMissingKeyFileAreRefused) {
  std::string message;
  EXPECT_FALSE(Verify("张三", "1234", message, 1));
  // A type index other than 0 is refused before the first step reports progress.
  EXPECT_TRUE(owner_.progress.empty());
  keys_->WriteEngineIni(modules_, dir_ / "absent.p12");
  EXPECT_FALSE(Verify("张三", "1234", message));
  EXPECT_EQ(message.substr(0, std::string("初始化错误！！！错误编号：8204000A").size()),
            "初始化错误！！！错误编号：8204000A");
}

// The worker against a scripted engine: results the real engine does not
// give, and the daily log.
struct ScriptedEngine final : certlink::IEngineLibrary {
  // Static because Session is called through a plain function pointer and has no object to read
  // from. The value outlasts each engine, so it must be set before every run.
  static inline std::uint32_t sessionResult = 0;
  bool loads = true;
  bool Load() override { return loads; }
  // Only the session entry is found. A run whose session succeeds therefore fails at the next
  // lookup, which is what the last scripted case relies on.
  void* Lookup(const char* name) override {
    if (std::string(name) == "SE_InitialSession") return reinterpret_cast<void*>(&Session);
    return nullptr;
  }
  void Unload() override {}
  static std::uint32_t Session(int, const char*, const char*, int, int, const char*, const char*) {
    return sessionResult;
  }
};

TEST_F(CertlinkTest, WorkerReportsLoadAndSessionFailures) {
  struct Case {
    bool loads;
    std::uint32_t session;
    std::string message;
  };
  // A failed load ends the run before any session. Code 0x82040040 has a text of its own,
  // 0x8204002A falls to the general text with the number in hex, and 0 lets the run go on to the
  // missing entry.
  const std::vector<Case> cases{
      {false, 0, "加载SafeEngine.dll失败"},
      {true, 0x82040040, "初始化失败！请检查USB KEY是否正常！"},
      {true, 0x8204002A, "系统错误,错误编号：8204002A"},
      {true, 0, "定位读取证书入口地址失败！"},
  };
  for (const Case& c : cases) {
    auto engine = std::make_unique<ScriptedEngine>();
    engine->loads = c.loads;
    ScriptedEngine::sessionResult = c.session;
    certlink::TRCDoneForSHECA worker(dir_, std::move(engine),
                                     [] { return platform::LocalTime{2026, 12, 14, 9, 30, 5, 7}; });
    certlink::TCAParam param;
    param.fundAccount = "80001234";
    std::string message;
    EXPECT_FALSE(worker.RunCertificateChecks(param, message));
    EXPECT_EQ(message, c.message);
  }
  const std::string log =
      platform::gbkToUtf8(testing::readBytes(dir_ / "80001234" / "Log" / "20261214CA.log"));
  // Four runs leave three lines: neither the failed load nor the missing entry is logged. The line
  // break comes between lines, not after the last, and 007 is the clock's milliseconds.
  EXPECT_EQ(log,
            "09:30:05 007 初始化失败！请检查USB KEY是否正常！\r\n09:30:05 007 系统错误,错误编号：8204002A\r\n"
            "09:30:05 007 初始化成功！");

  // An account text that is no fund account steers no path: nothing is logged.
  ScriptedEngine::sessionResult = 0x82040040;
  // The root is modules_ here, so that "../outside" would land in dir_ / "outside", where the
  // check below looks.
  certlink::TRCDoneForSHECA stray(modules_, std::make_unique<ScriptedEngine>(),
                                  [] { return platform::LocalTime{2026, 12, 14, 9, 30, 5, 7}; });
  certlink::TCAParam param;
  param.fundAccount = "../outside";
  std::string message;
  EXPECT_FALSE(stray.RunCertificateChecks(param, message));
  EXPECT_FALSE(fs::exists(dir_ / "outside"));
}

// The high bytes stay the same while the low byte picks the text: 03 names the PIN, FF falls to
// the general text, and 40 gives an empty one.
TEST(EngineErrorText, LowByteChoosesTheText) {
  EXPECT_EQ(certlink::EngineErrorText(0x82040003), "私钥密码错误！！！错误编号：82040003");
  EXPECT_EQ(certlink::EngineErrorText(0x82040000), "装载动态库出错！！！错误编号:82040000");
  EXPECT_EQ(certlink::EngineErrorText(0x820400FF), "系统错误,错误编号：820400FF");
  EXPECT_EQ(certlink::EngineErrorText(0x82040040), "");
  EXPECT_EQ(certlink::ReplaceAllText("a  b c", " ", ""), "abc");
  // Replaced text is not searched again: three letters become six, where a rescan would never end.
  EXPECT_EQ(certlink::ReplaceAllText("aaa", "a", "aa"), "aaaaaa");
}

}  // namespace
}  // namespace fxdesk
