/*
 * Turns a trimmed text of one to nine digits into a number, few enough that std::stoi cannot
 * overflow.
 */
#include "mainwindow/startup/uStepRequests.h"

#include "platform/core/TextUtil.h"

namespace fxdesk {

std::int32_t StepDateNumber(std::string_view text, std::int32_t fallback) {
  const std::string t = platform::trimBlanks(text);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos || t.size() > 9) return fallback;
  return std::stoi(t);
}

}  // namespace fxdesk
