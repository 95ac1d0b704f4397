#pragma once
// Window message ids of the main window and of the post-login wait window.
// Receivers act on WM_LOGIN_RESULT and WM_NEXT_STEP only when wParam carries
// kFixedTagValue (tradelink/FixedConstants.h).

#include <cstdint>

namespace fxdesk {

inline constexpr std::uint32_t WM_LOGIN_RESULT = 0x407;  // lParam 0: logged in
// The log-in dialog's socket events of the log-in server connection (lParam's
// low word: kLoginSocketRead or kLoginSocketClose) and the note it posts to
// itself once a log-in server reply was stored.
inline constexpr std::uint32_t WM_LOGIN_SOCKET = 0x405;
inline constexpr std::uint32_t WM_LOGIN_SERVER_DONE = 0x406;
inline constexpr std::uint16_t kLoginSocketRead = 1;
inline constexpr std::uint16_t kLoginSocketClose = 32;
inline constexpr std::uint32_t WM_NEXT_STEP = 0x720;   // runs the next post-login step
inline constexpr std::uint32_t WM_ALARM_BEEP = 0x724;  // a market alarm's beep
// Sent to the post-login wait window; the same id as WM_NEXT_STEP, told apart
// by the receiving window.
inline constexpr std::uint32_t WM_STEP_PROGRESS = 0x720;
// Result of a booking action to the booked-transfer window (lParam 1 to 6).
inline constexpr std::uint32_t WM_PRESERVICE_RESULT = 0x721;

}  // namespace fxdesk
