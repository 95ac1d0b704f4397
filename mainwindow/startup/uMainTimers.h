#pragma once
// The main window's own timers: tmrSys (200 ms housekeeping), tmrReconn
// (5000 ms, brings a lost link back) and tmrQRTHeart (30000 ms, keeps the
// back-end token session alive and asks for the account's subsystem when
// beats go unanswered), the client-version check of the post-login steps and
// the hand-over to the VIP edition.
//
// Every interval is measured on the monotonic tick clock (platform/core
// TickClock), never on the time of day, so nothing misfires across midnight
// and tests move time by hand. The handlers keep their established names and
// can be called directly; the Qt timers only call them.
//
// Main thread only. The pending-message list and the reconnect queue belong to
// the main window; both are filled on the main thread (the link callback
// posts its lines there first).

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/startup/uShellTimers.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/session/uTokenSession.h"

namespace fxdesk {

// The two links as fxdesk's timers drive them: reconnection and the token
// session's heart-beat.
class IReconnectLinks : public ILinkReconnect {
 public:
  // 634004 with the session record, asynchronous.
  virtual void SendTokenHeartbeat() = 0;
  // 250503 for the subsystem, asynchronous.
  virtual void QuerySubsystemStatus(std::string_view systemNo) = 0;
};

// fxdesk's time-out text of a request by its function number.
std::string RequestTimeoutText(std::int32_t functionNo);

// What the version check asks for.
enum class TVersionAction : std::uint8_t { None, Notice, AskUpdate, ForcedUpdate };
// True when `client` is older than `announced`: the four dotted numbers are
// compared in order (a missing or non-numeric one counts as 0).
bool ClientVersionOutOfDate(std::string_view client, std::string_view announced);
// versionNotice: upgrade mode ";" announced version (the log-in server's
// field). None when the announced version is empty or the client is current.
TVersionAction ClientVersionAction(std::string_view versionNotice, std::string_view upgradeMode,
                                   std::string_view clientVersion);

inline constexpr std::string_view kVipStartFailedText =
    "该帐号须使用VIP版本交易，但VIP版本程序fxdeskvip无法启动，请重新安装客户端程序或联系服务提供商！";
inline constexpr std::string_view kVersionCaption = "系统提示";
inline constexpr std::string_view kVersionNoticeText = "客户端程序已有最新版本发布，请及时升级程序！";
inline constexpr std::string_view kVersionAskText = "客户端程序已有最新版本发布，是否现在进行在线升级？";
inline constexpr std::string_view kVersionForcedText =
    "您当前使用的客户端版本太低，已不能正常使用，现将退出程序进行自动升级！\r\n"
    "如果自动升级失败，请联系期货经纪公司或至期货公司网站手工下载安装最新版本程序！";

class TMainTimers : public TShellTimers {
  Q_OBJECT

 public:
  static constexpr int kHeartIntervalMs = 30000;
  static constexpr std::uint32_t kFundRefreshMs = 51 * 200;  // every 51st tick
  // The reconnect polls: each lets messages run and waits up to 10 ms, so a
  // link has two seconds to become usable after its connect call.
  static constexpr int kReconnectPolls = 200;
  static constexpr int kReconnectPollMs = 10;

  // What the timers do beyond the services: the main window's widgets and
  // the work of other components. Unset hooks do nothing.
  struct THooks : TShellTimers::THooks {
    std::function<bool()> FundBarVisible;
    std::function<void()> StartUpdate;  // NUpdateClick
    std::function<void()> CloseMainWindow;
    std::function<void()> EndApplication;
    // Yes/no question of the hand-over; true for yes.
    std::function<bool(const std::string& text)> AskVipHandOver;
    // The VIP edition could not be started: tell the trader and lead back
    // to a log-in.
    std::function<void()> VipStartFailed;
  };

  TMainTimers(IMainWindowServices& main, std::vector<std::string>& messageList,
              std::vector<std::string>& reconnectQueue, QObject* parent = nullptr);
  ~TMainTimers() override;

  THooks& Hooks() { return hooks_; }
  void SetLinks(IReconnectLinks* links) {
    links_ = links;
    TShellTimers::SetLinks(links);
  }
  void SetLauncher(IVipLauncher* launcher) { launcher_ = launcher; }
  void SetProgramFolder(std::filesystem::path folder) { programFolder_ = std::move(folder); }
  void SetVipOffer(bool ask, std::string text) {
    vipAsk_ = ask;
    vipOfferText_ = std::move(text);
  }

  // Post-login step 100: tmrSys on, tmrQRTHeart on with its count at 2.
  void Start() override;
  // Shutdown: every timer off.
  void Stop() override;

  void tmrQRTHeartTimer();

  // A heart-beat answer with return code 0.
  void HeartbeatAnswered() { heart_.Answered(); }
  int HeartbeatCount() const { return heart_.Count(); }

  // The account lives on the other subsystem: ask when told to, start the
  // VIP edition on yes (a start that fails is said), end this program in
  // every case.
  void HandOverToVip();
  // Post-login step 104.
  void CheckClientVersion(std::string_view versionNotice, std::string_view upgradeMode,
                          std::string_view clientVersion);

  QTimer& HeartTimer() { return tmrQRTHeart_; }

 protected:
  TShellTimers::THooks& ShellHooks() override { return hooks_; }
  void AfterSysJobs() override;

 private:
  class THost;

  IMainWindowServices& main_;
  std::unique_ptr<THost> host_;
  IReconnectLinks* links_ = nullptr;
  IVipLauncher* launcher_ = nullptr;
  std::filesystem::path programFolder_;
  bool vipAsk_ = false;
  std::string vipOfferText_;
  THooks hooks_;

  QTimer tmrQRTHeart_;
  THeartbeatCounter heart_;
  std::uint32_t fundStart_ = 0;
  bool fundCounting_ = false;
};

}  // namespace fxdesk
