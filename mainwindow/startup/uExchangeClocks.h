#pragma once
// The four exchange clocks (the local clock plus each exchange's offset) and
// the market open and close alarms.
//
// Alarms: every configured "HH:MM" sounds once a day, when its minute is
// first seen on any exchange's clock, whatever the second (a late timer tick
// must not lose it). The first alarm of a round ends the round; the other
// exchanges and the close times are looked at on the next tick. A new day
// arms every time again.

#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Sound.h"

namespace fxdesk {

struct TTradeSettings;

inline constexpr std::int64_t kMsPerDay = 24LL * 3600 * 1000;

// A time of day in milliseconds as "HH:MM:SS" (wrapped into one day).
std::string ClockTimeText(std::int64_t msOfDay);
// The clock bar's text: with any offset set, the four exchanges' times after
// ten blanks; otherwise fifteen blanks and the local time.
std::string ExchangeClockText(const std::array<std::int32_t, 4>& offsets, std::int64_t localMsOfDay);

// Sound of an alarm: the speaker's beep or a WAV file.
inline constexpr char kSpeakerSound[] = "PC喇叭发声";
// The beeps: kind 1 (open) one 600 ms tone, kind 2 (close) three 200 ms tones
// 150 ms apart, all at 1000 Hz; any other kind nothing.
std::vector<platform::ui::Tone> AlarmBeepTones(int kind);
// Plays the beeps of a kind on the sound service (which never waits).
void AlarmBeepThread(int kind);

enum class TAlarmKind : std::uint8_t { None = 0, Open = 1, Close = 2 };

class TMarketAlarms {
 public:
  // Replaces both lists (empty and repeated times dropped) and arms them.
  void SetTimes(std::vector<std::string> openTimes, std::vector<std::string> closeTimes);
  // One check: the exchanges' clocks for `day` (any number that changes at
  // midnight) and the local time of day with the offsets.
  TAlarmKind Check(std::int64_t day, std::int64_t localMsOfDay, const std::array<std::int32_t, 4>& offsets);
  const std::vector<std::string>& PendingOpen() const { return pendingOpen_; }
  const std::vector<std::string>& PendingClose() const { return pendingClose_; }

 private:
  std::vector<std::string> open_, close_;
  std::vector<std::string> pendingOpen_, pendingClose_;
  std::int64_t day_ = -1;
};

// tmrQuatation and the alarm sounds of the main window.
class TExchangeClocks : public QObject {
  Q_OBJECT

 public:
  static constexpr int kAlarmIntervalMs = 500;

  explicit TExchangeClocks(QObject* parent = nullptr);

  // The [Quotation] settings: times, sounds, and the timer on or off.
  void ApplySettings(const TTradeSettings& settings);
  // Local time source (tests fix it): day number and milliseconds of the day.
  struct TNow {
    std::int64_t Day = 0;
    std::int64_t MsOfDay = 0;
  };
  std::function<TNow()> Now;
  // The offsets of the exchanges (FExchTimeDiff).
  std::function<std::array<std::int32_t, 4>()> Offsets;
  // Posts WM_ALARM_BEEP with the kind to the main window.
  std::function<void(int kind)> PostAlarmBeep;

  std::string ShowExchangeClocks() const;
  void tmrQuatationTimer();
  // Handler of WM_ALARM_BEEP.
  void WMAlarmBeep(int kind) { AlarmBeepThread(kind); }

  QTimer& AlarmTimer() { return tmrQuatation_; }
  TMarketAlarms& Alarms() { return alarms_; }
  bool Enabled() const { return useQuoSound_; }

 private:
  void Sound(const std::string& sound, int kind);

  QTimer tmrQuatation_;
  TMarketAlarms alarms_;
  bool useQuoSound_ = false;
  std::string openSound_ = kSpeakerSound;
  std::string closeSound_ = kSpeakerSound;
};

}  // namespace fxdesk
