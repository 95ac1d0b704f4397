/*
 * Lets the user enter a new reserved identity text and holds it to a limit measured in GBK bytes,
 * not characters. The limit is applied in two places: the event filter refuses typed characters
 * that would overrun it, and the OK button measures the whole text again for input that did not
 * come key by key. Each text change also refreshes the count of bytes left. An accepted text goes
 * to OnSend, after which the form is reset and closed.
 */
#include "dialogs/lock/ufrmSetIdentityInfo.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/MessageBoxes.h"

namespace fxdesk {

namespace {
// Counts two for a Chinese character and one for an ASCII one, so "ab中" gives 4 and 25 Chinese
// characters fill the limit of 50.
int GbkBytes(const QString& text) { return static_cast<int>(platform::gbkWidth(text.toStdString())); }
}  // namespace

TfrmSetIdentityInfo::TfrmSetIdentityInfo(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSetIdentityInfo"));
  setFont(platform::ui::defaultUiFont());
  setWindowTitle(QStringLiteral("设置预留验证信息"));
  setFixedSize(410, 187);
  auto* l1 = new QLabel(QStringLiteral("原预留验证信息："), this);
  l1->setGeometry(16, 18, 110, 22);
  edtOldIdentityInfo = new QLineEdit(this);
  edtOldIdentityInfo->setObjectName(QStringLiteral("edtOldIdentityInfo"));
  edtOldIdentityInfo->setReadOnly(true);
  edtOldIdentityInfo->setStyleSheet(QStringLiteral("background: #d4d0c8;"));
  edtOldIdentityInfo->setGeometry(126, 18, 268, 22);
  auto* l2 = new QLabel(QStringLiteral("新预留验证信息："), this);
  l2->setGeometry(16, 50, 110, 22);
  edtNewIdentityInfo = new QLineEdit(this);
  edtNewIdentityInfo->setObjectName(QStringLiteral("edtNewIdentityInfo"));
  edtNewIdentityInfo->setGeometry(126, 50, 268, 22);
  // The filter sees a key press before the edit does, so a refused character never appears in the
  // text.
  edtNewIdentityInfo->installEventFilter(this);
  auto* l3 = new QLabel(QStringLiteral("可编辑信息剩余长度："), this);
  l3->setGeometry(126, 78, 130, 20);
  lblLeftLength = new QLabel(QStringLiteral("50"), this);
  lblLeftLength->setObjectName(QStringLiteral("lblLeftLength"));
  lblLeftLength->setGeometry(256, 78, 40, 20);
  auto* note = new QLabel(QStringLiteral("注：预留验证信息设置长度请控制在25个汉字以内。"), this);
  note->setStyleSheet(QStringLiteral("color: maroon;"));
  note->setGeometry(16, 104, 380, 20);
  btnOK = new QPushButton(QStringLiteral("确定"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setGeometry(220, 144, 80, 26);
  btnCancel = new QPushButton(QStringLiteral("取消"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setGeometry(312, 144, 80, 26);
  connect(btnOK, &QPushButton::clicked, this, &TfrmSetIdentityInfo::btnOKClick);
  // Cancelling leaves the typed text in the edit; only an accepted text clears it.
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(edtNewIdentityInfo, &QLineEdit::textChanged, this, &TfrmSetIdentityInfo::UpdateLeftLength);
}

void TfrmSetIdentityInfo::UpdateLeftLength() {
  // Pasted text can exceed the limit: 60 bytes give -10, which is shown as 0.
  const int left = kMaxBytes - GbkBytes(edtNewIdentityInfo->text());
  lblLeftLength->setText(QString::number(left > 0 ? left : 0));
}

bool TfrmSetIdentityInfo::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtNewIdentityInfo && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // These keys pass even when the text is full. Return carries a text of its own, so without the
    // exemption it would be measured as a further character and swallowed at 50 bytes. Control
    // combinations pass too, which lets a paste through unmeasured until OK is pressed.
    const bool editing = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return ||
                         key->key() == Qt::Key_Enter || key->text().isEmpty() ||
                         (key->modifiers() & Qt::ControlModifier);
    // A character that would not fit is refused (a Chinese one needs two bytes).
    if (!editing && GbkBytes(edtNewIdentityInfo->text() + key->text()) > kMaxBytes) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmSetIdentityInfo::btnOKClick() {
  const std::string text = edtNewIdentityInfo->text().toStdString();
  // Blanks at either end do not count here, though the remaining-length label does count them. An
  // overlong text keeps the dialog open with the entry intact for shortening.
  if (static_cast<int>(platform::gbkWidth(platform::trimBlanks(text))) > kMaxBytes) {
    platform::ui::messageBox(this, "预留验证信息超长！", "操作提示", platform::ui::MsgIcon::Warning);
    edtNewIdentityInfo->setFocus();
    return;
  }
  // Runs before the edit is cleared and the dialog accepted. Without a handler the dialog still
  // resets and closes.
  if (OnSend) OnSend(text);
  edtNewIdentityInfo->clear();
  // This literal and the label's initial text have to agree with kMaxBytes.
  lblLeftLength->setText(QStringLiteral("50"));
  accept();
}

}  // namespace fxdesk
