/*
 * Decides without widgets whether an entry unlocks the screen and whether a password change may
 * proceed. The stored password is reached only through a verifier callback, which Md5Verifier can
 * build from a digest. Lock entries pass through Enter, which keeps the wrong count, while
 * CheckPasswordChange is stateless and stops at the first rule that fails.
 */
#include "dialogs/lock/uPasswordChecks.h"

#include "platform/core/TextUtil.h"
#include "platform/ui/Md5.h"

namespace fxdesk {

TPasswordVerifier Md5Verifier(std::string digest) {
  return [digest = std::move(digest)](const std::string& typed) {
    return !digest.empty() && platform::ui::md5Hex(typed) == digest;
  };
}

TLockAttempts::TOutcome TLockAttempts::Enter(const std::string& typed, const TPasswordVerifier& verify) {
  if (platform::trimView(typed).empty()) return TOutcome::Empty;
  // An unset verifier unlocks nothing: the entry counts as wrong.
  if (verify && verify(typed)) return TOutcome::Unlocked;
  // Counted before comparing, so with a limit of 3 the first two misses give Wrong and the third
  // Exhausted.
  return ++wrong_ >= kMaxWrongEntries ? TOutcome::Exhausted : TOutcome::Wrong;
}

const char* LockOutcomeText(TLockAttempts::TOutcome outcome) {
  switch (outcome) {
    case TLockAttempts::TOutcome::Empty:
      return "请输入密码！";
    case TLockAttempts::TOutcome::Wrong:
      return "密码错误！";
    case TLockAttempts::TOutcome::Exhausted:
      return "尝试次数超过3次,系统即将退出！";
    case TLockAttempts::TOutcome::Unlocked:
      break;
  }
  return "";
}

TCheckResult CheckPasswordChange(const TPasswordChangeInput& in, const TPasswordVerifier& verifyOld) {
  auto refuse = [](const char* text, TPasswordFocus focus) {
    // The focus travels as a plain int, which the dialog uses as an index into its list of edits.
    return TCheckResult{false, text, static_cast<int>(focus)};
  };
  const std::string oldValue = platform::trimBlanks(in.oldPassword);
  const std::string newValue = platform::trimBlanks(in.newPassword);
  const std::string confirm = platform::trimBlanks(in.confirm);
  if (oldValue.empty()) return refuse("请输入原密码！", TPasswordFocus::Old);
  if (in.tradePassword && !(verifyOld && verifyOld(in.oldPassword)))
    return refuse("原密码输入错误！", TPasswordFocus::Old);
  if (newValue.empty()) return refuse("请输入新密码！", TPasswordFocus::New);
  if (newValue == platform::trimBlanks(in.account))
    return refuse("新密码不能使用交易帐号！", TPasswordFocus::New);
  if (confirm.empty()) return refuse("请输入确认密码！", TPasswordFocus::Confirm);
  if (confirm != newValue) return refuse("新密码两次输入不一致！", TPasswordFocus::Confirm);
  // By now confirm equals newValue, so this compares the new password with the old one, both
  // trimmed.
  if (confirm == oldValue) return refuse("新密码和旧密码相同！", TPasswordFocus::Confirm);
  return {true, {}, 0};
}

}  // namespace fxdesk
