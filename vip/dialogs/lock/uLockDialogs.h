#pragma once
// The VIP edition's lock screen and password change: fxdesk's dialogs with
// this edition's masked edits (the lock screen's takes 12 characters and
// offers the on-screen keyboard) and focus keys, checking a typed password
// against the MD5 digest of the session's trimmed password; the password
// itself never enters the dialogs.

#include <QWidget>
#include <memory>
#include <string>

#include "dialogs/lock/ufrmChangePass.h"
#include "dialogs/lock/ufrmLock.h"

namespace vip {

struct TSessionRecord;

fxdesk::TLockOptions LockOptions();
// The lower-case hex MD5 digest of the session's trimmed trade password.
std::string SessionPasswordDigest(const TSessionRecord& session);
std::unique_ptr<fxdesk::TfrmLock> NewLockDialog(QWidget* owner, const TSessionRecord& session);
// The fund account and the digest given; "交易密码" ticked.
std::unique_ptr<fxdesk::TfrmChangePass> NewChangePassDialog(QWidget* owner, const TSessionRecord& session);

}  // namespace vip
