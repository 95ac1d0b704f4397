/*
 * Builds the lock and password-change dialogs and gives both the means to check a typed password
 * by its MD5 digest. The digest is worked out while a dialog is being built, so a password changed
 * in the session later does not reach a dialog that already exists.
 */
#include "vip/dialogs/lock/uLockDialogs.h"

#include <optional>

#include "platform/core/Secret.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/Md5.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "vip/link/records/uSessionRecord.h"
#include "vip/toolkit/uSDK.h"

namespace vip {

fxdesk::TLockOptions LockOptions() { return {true, 12, &TToolKit::NextControlOnUpDown}; }

std::string SessionPasswordDigest(const TSessionRecord& session) {
  // Unscrambled only to be hashed. An unreadable text gives the empty
  // digest, which no typed password matches.
  std::optional<std::string> plain = TryDecryptText(SessionPassword(session));
  if (!plain) return {};
  // The trimmed text is a second clear copy beside plain. Each is wiped right after its last use,
  // and only the digest leaves the function.
  std::string password = platform::trimBlanks(*plain);
  platform::wipeString(*plain);
  std::string digest = platform::ui::md5Hex(password);
  platform::wipeString(password);
  return digest;
}

std::unique_ptr<fxdesk::TfrmLock> NewLockDialog(QWidget* owner, const TSessionRecord& session) {
  auto lock = std::make_unique<fxdesk::TfrmLock>(owner, LockOptions());
  lock->SetExpectedDigest(SessionPasswordDigest(session));
  return lock;
}

std::unique_ptr<fxdesk::TfrmChangePass> NewChangePassDialog(QWidget* owner, const TSessionRecord& session) {
  auto dialog = std::make_unique<fxdesk::TfrmChangePass>(owner, &TToolKit::NextControlOnUpDown);
  dialog->Account = platform::readFixed(session.FundAccount);
  // This dialog takes the check as a callback built around the digest.
  dialog->VerifyOldPassword = fxdesk::Md5Verifier(SessionPasswordDigest(session));
  return dialog;
}

}  // namespace vip
