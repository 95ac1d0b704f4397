/*
 * Turns a moment of the system clock into local calendar fields and prints such fields as
 * fixed-width text. The formatters work from the fields alone and read no clock, so a fixed
 * LocalTime gives a fixed text.
 */
#include "platform/core/LocalTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace platform {

LocalTime localNow() { return localTimeAt(std::chrono::system_clock::now()); }

LocalTime localTimeAt(std::chrono::system_clock::time_point now) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  // Stamps are taken for every queued item; the broken-down second is
  // reused until the second changes.
  thread_local std::time_t cachedSecs = -1;
  // Each thread has its own cache, so no lock is needed.
  thread_local std::tm tm{};
  if (secs != cachedSecs) {
    localtime_r(&secs, &tm);
    cachedSecs = secs;
  }
  LocalTime t;
  // tm counts years from 1900 and months from 0: 125 and 0 become 2025 and 1.
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  // Before 1970 the remainder is negative; -250 becomes 750, which keeps the field in 0..999.
  t.millisecond = static_cast<int>(ms < 0 ? ms + 1000 : ms);
  return t;
}

std::string formatTimeMs(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d %03d", t.hour, t.minute, t.second, t.millisecond);
  return buf;
}

std::string formatDate(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year, t.month, t.day);
  return buf;
}

std::string formatDateTimeCompact(const LocalTime& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buf;
}

}  // namespace platform
