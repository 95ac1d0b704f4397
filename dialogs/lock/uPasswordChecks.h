#pragma once
// Rules of the lock screen and the password change that need no widget: how
// a typed password is checked against the stored one, the lock screen's
// attempt count, and the password change's checks in their order. Both
// editions share them; each main window hands the dialogs its verifier.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dialogs/orders/uPreServiceRules.h"

namespace fxdesk {

// True when the typed password (as typed) is the stored one. The stored
// password itself stays with the main window.
using TPasswordVerifier = std::function<bool(const std::string& typed)>;

// Compares the lower-case hex MD5 digest (RFC 1321) of the typed text with
// the digest given; an empty digest matches nothing.
TPasswordVerifier Md5Verifier(std::string digest);

// ---- Lock screen

class TLockAttempts {
 public:
  static constexpr int kMaxWrongEntries = 3;
  enum class TOutcome : std::uint8_t {
    Empty,     // blanks only: "请输入密码！", not counted
    Unlocked,  // the right password
    Wrong,     // "密码错误！"
    Exhausted  // the third wrong entry: "尝试次数超过3次,系统即将退出！"
  };

  // typed as typed; blanks alone count as no entry.
  TOutcome Enter(const std::string& typed, const TPasswordVerifier& verify);
  int WrongEntries() const { return wrong_; }

 private:
  int wrong_ = 0;
};

// The box text of an outcome ("" for Unlocked).
const char* LockOutcomeText(TLockAttempts::TOutcome outcome);

// ---- Password change

enum class TPasswordFocus : std::uint8_t { None, Old, New, Confirm };

struct TPasswordChangeInput {
  bool tradePassword = true;  // "交易密码" (else "资金密码")
  std::string oldPassword;    // the edits' kept values, as typed
  std::string newPassword;
  std::string confirm;
  std::string account;  // the fund account
};

// The checks of "确定" in their order; the message and the edit to focus
// (TPasswordFocus) of the first that fails. The old trade password is given
// to the verifier as typed; the fund password is left to the back end.
TCheckResult CheckPasswordChange(const TPasswordChangeInput& input, const TPasswordVerifier& verifyOld);

}  // namespace fxdesk
