#pragma once
// The VIP main window's timers: fxdesk's shared tmrSys and tmrReconn
// (mainwindow/startup/uShellTimers.h) with this edition's clock display and
// link waits, and the client-version check of post-login step 104. No
// heart-beat and no alarm timer.
//
// Reconnection: a queued link is connected with one call, which waits the
// link's connect time-out, and is then looked at for as long again; the
// trade link back sets FTradeLinkState to 1 (no new log-in request), the
// push link back subscribes the visible quotes and the account's pushes
// again.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/startup/uShellTimers.h"

namespace vip {

// The clock panel's text per tmrSys tick: with all four offsets 0 the local
// time "HH:MM:SS" every tick; otherwise a counter goes up by one per tick and
// at 5, 10, 15 and 20 the panel shows "郑州时间：", "大连时间：", "上海时间："
// and "中金时间：" with that exchange's time (back to 0 at 20), so each
// exchange's time stays for one second in a four-second rotation. nullopt:
// the panel keeps its text.
class TExchangeClockRotation {
 public:
  std::optional<std::string> Tick(const std::array<std::int32_t, 4>& offsets, std::int64_t localMsOfDay);
  int Counter() const { return counter_; }

 private:
  int counter_ = 0;
};

// What the version check asks for.
enum class TVersionAction : std::uint8_t { None, Notice, AskUpdate, ForcedUpdate };
// versionText: the log-in server's version information, ";"-separated: item
// 0 the upgrade mode (0 when not a number), item 2 the newest version. Only
// the third and fourth numbers are compared with the program's own.
TVersionAction ClientVersionAction(std::string_view versionText, std::string_view clientVersion);

inline constexpr std::string_view kVersionCaption = "系统提示";
inline constexpr std::string_view kVersionNoticeText = "客户端程序已有最新版本发布，请及时升级程序！";
inline constexpr std::string_view kVersionAskText = "客户端程序已有最新版本发布，是否现在进行在线升级？";
inline constexpr std::string_view kVersionForcedText =
    "您当前使用的客户端版本太低，已不能正常使用，现将退出程序进行自动升级！\r\n"
    "如果自动升级失败，请联系期货经纪公司或至期货公司网站手工下载安装最新版本程序！";

class TMainTimers : public fxdesk::TShellTimers {
  Q_OBJECT

 public:
  struct THooks : fxdesk::TShellTimers::THooks {
    std::function<void()> StartUpdate;  // NUpdateClick
    std::function<void()> CloseMainWindow;
  };

  // waitMs: the links' connect time-out.
  TMainTimers(fxdesk::IShellTimerHost& host, std::vector<std::string>& messageList,
              std::vector<std::string>& reconnectQueue, int waitMs, QObject* parent = nullptr);

  THooks& Hooks() { return hooks_; }

  // Post-login step 104.
  void CheckClientVersion(std::string_view versionText, std::string_view clientVersion);

 protected:
  fxdesk::TShellTimers::THooks& ShellHooks() override { return hooks_; }

 private:
  THooks hooks_;
};

}  // namespace vip
