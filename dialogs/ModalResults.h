#pragma once
// Modal results of the forms in the platform's numbering: what showModal()
// returns after a form ended with done(mrOk) or done(mrCancel).

namespace fxdesk {

inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

}  // namespace fxdesk
