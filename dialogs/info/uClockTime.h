#pragma once
// Clock times typed by the user for market reminders.

#include <string_view>

namespace fxdesk {

// Exactly "HH:MM": two parts around ":", hour 0 to 23, minute 0 to 59.
bool IsValidClockTime(std::string_view text);

}  // namespace fxdesk
