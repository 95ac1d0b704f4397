/*
 * Turns a local time of day plus four millisecond offsets into the clock bar's text and into
 * market alarms. ApplySettings loads the alarm times and sounds and starts or stops the timer;
 * each tick passes the current time and offsets to TMarketAlarms::Check, and its answer picks the
 * sound to play. Check uses up the pending lists as times match, so a time stays silent until a
 * new day or new settings arm it again.
 */
#include "mainwindow/startup/uExchangeClocks.h"

#include <QDateTime>
#include <algorithm>
#include <cstdio>

#include "mainwindow/settings/uTradeSettings.h"

namespace fxdesk {

namespace {

void AddOnce(std::vector<std::string>& list, const std::string& time) {
  if (!time.empty() && std::find(list.begin(), list.end(), time) == list.end()) list.push_back(time);
}

bool TakeTime(std::vector<std::string>& list, const std::string& hm) {
  auto it = std::find(list.begin(), list.end(), hm);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

std::string ClockTimeText(std::int64_t msOfDay) {
  // The remainder keeps the sign of a negative time, hence the added day: -1800000 becomes
  // 84600000, shown as 23:30:00.
  std::int64_t t = msOfDay % kMsPerDay;
  if (t < 0) t += kMsPerDay;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(t / 3600000),
                static_cast<int>(t / 60000 % 60), static_cast<int>(t / 1000 % 60));
  return text;
}

std::string ExchangeClockText(const std::array<std::int32_t, 4>& offsets, std::int64_t localMsOfDay) {
  // Four zero offsets count as none set, so the local time is shown once instead of four equal
  // clocks.
  const bool any = std::any_of(offsets.begin(), offsets.end(), [](std::int32_t o) { return o != 0; });
  if (!any) return std::string(15, ' ') + ClockTimeText(localMsOfDay);
  static const char* const names[] = {"          郑州: ", "  大连: ", "  上海: ", "  中金: "};
  std::string text;
  for (std::size_t k = 0; k < offsets.size(); ++k)
    text += names[k] + ClockTimeText(localMsOfDay + offsets[k]);
  return text;
}

std::vector<platform::ui::Tone> AlarmBeepTones(int kind) {
  if (kind == 1) return {{1000, 600, 0}};
  if (kind == 2) return {{1000, 200, 150}, {1000, 200, 150}, {1000, 200, 150}};
  return {};
}

void AlarmBeepThread(int kind) {
  const auto tones = AlarmBeepTones(kind);
  if (!tones.empty()) platform::ui::soundService().playTones(tones);
}

void TMarketAlarms::SetTimes(std::vector<std::string> openTimes, std::vector<std::string> closeTimes) {
  open_.clear();
  close_.clear();
  for (const auto& t : openTimes) AddOnce(open_, t);
  for (const auto& t : closeTimes) AddOnce(close_, t);
  pendingOpen_ = open_;
  pendingClose_ = close_;
  // No day counted yet: the next Check only records its day. Times that already sounded today are
  // armed again by this call.
  day_ = -1;
}

TAlarmKind TMarketAlarms::Check(std::int64_t day, std::int64_t localMsOfDay,
                                const std::array<std::int32_t, 4>& offsets) {
  if (day != day_) {
    // A new day arms every time again (the first check keeps the lists
    // SetTimes armed).
    const bool first = day_ < 0;
    day_ = day;
    if (!first) {
      pendingOpen_ = open_;
      pendingClose_ = close_;
    }
  }
  for (std::int32_t offset : offsets) {
    // The match is on text, so a stored time needs its leading zero: "09:00" matches from 09:00:00
    // to 09:00:59, "9:00" never does.
    const std::string hm = ClockTimeText(localMsOfDay + offset).substr(0, 5);
    // Taking the time out of the list stops the later ticks of the same minute from repeating the
    // alarm.
    if (TakeTime(pendingOpen_, hm)) return TAlarmKind::Open;
    if (TakeTime(pendingClose_, hm)) return TAlarmKind::Close;
  }
  return TAlarmKind::None;
}

TExchangeClocks::TExchangeClocks(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("ExchangeClocks"));
  tmrQuatation_.setObjectName(QStringLiteral("tmrQuatation"));
  tmrQuatation_.setInterval(kAlarmIntervalMs);
  connect(&tmrQuatation_, &QTimer::timeout, this, &TExchangeClocks::tmrQuatationTimer);
  Now = [] {
    // Day and time come from one reading, so they cannot fall on different sides of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    return TNow{now.date().toJulianDay(), now.time().msecsSinceStartOfDay()};
  };
}

void TExchangeClocks::ApplySettings(const TTradeSettings& settings) {
  useQuoSound_ = settings.UseQuoSound;
  openSound_ = settings.OSIndex == 1 ? settings.OpenSound : std::string(kSpeakerSound);
  closeSound_ = settings.CSIndex == 1 ? settings.CloseSound : std::string(kSpeakerSound);
  alarms_.SetTimes(UsedAlarmTimes(settings.OpenTimes), UsedAlarmTimes(settings.CloseTimes));
  // A running timer is left alone, since start would begin its interval anew.
  if (useQuoSound_ && !tmrQuatation_.isActive()) tmrQuatation_.start();
  if (!useQuoSound_) tmrQuatation_.stop();
}

std::string TExchangeClocks::ShowExchangeClocks() const {
  const std::array<std::int32_t, 4> offsets = Offsets ? Offsets() : std::array<std::int32_t, 4>{};
  return ExchangeClockText(offsets, Now().MsOfDay);
}

void TExchangeClocks::tmrQuatationTimer() {
  // Stopped while the round runs and started again at its end, so the 500 ms count from there, and
  // only if the alarms are still on.
  tmrQuatation_.stop();
  const TNow now = Now();
  const std::array<std::int32_t, 4> offsets = Offsets ? Offsets() : std::array<std::int32_t, 4>{};
  switch (alarms_.Check(now.Day, now.MsOfDay, offsets)) {
    case TAlarmKind::Open:
      Sound(openSound_, 1);
      break;
    case TAlarmKind::Close:
      Sound(closeSound_, 2);
      break;
    case TAlarmKind::None:
      break;
  }
  if (useQuoSound_) tmrQuatation_.start();
}

void TExchangeClocks::Sound(const std::string& sound, int kind) {
  if (sound == kSpeakerSound) {
    if (PostAlarmBeep)
      PostAlarmBeep(kind);
    else
      WMAlarmBeep(kind);
    return;
  }
  // With the error code exists does not throw; a file that is missing or cannot be checked leaves
  // the alarm silent, with no beep in its place.
  std::error_code ec;
  if (std::filesystem::exists(sound, ec)) platform::ui::soundService().playFile(sound);
}

}  // namespace fxdesk
