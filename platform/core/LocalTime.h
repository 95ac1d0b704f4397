#pragma once
// The local wall-clock time broken down to milliseconds, as time stamps in
// logs and queue items show it. Code that stamps things takes a LocalClock so
// that tests can fix the time.

#include <chrono>
#include <functional>
#include <string>

namespace platform {

struct LocalTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The current local time.
LocalTime localNow();
// The local time of a moment of the system clock.
LocalTime localTimeAt(std::chrono::system_clock::time_point when);

using LocalClock = std::function<LocalTime()>;

// "HH:MM:SS ZZZ" (24-hour clock, three-digit milliseconds).
std::string formatTimeMs(const LocalTime& t);
// "YYYYMMDD".
std::string formatDate(const LocalTime& t);
// "YYYYMMDD_hhmmss".
std::string formatDateTimeCompact(const LocalTime& t);

}  // namespace platform
