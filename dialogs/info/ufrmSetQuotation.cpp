#include "dialogs/info/ufrmSetQuotation.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/ModalResults.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/MessageBoxes.h"

namespace fxdesk {

bool IsValidClockTime(std::string_view text) {
  if (text.size() != 5 || text[2] != ':') return false;
  const auto hour = platform::parseInt32(text.substr(0, 2));
  const auto minute = platform::parseInt32(text.substr(3, 2));
  return hour && minute && *hour >= 0 && *hour <= 23 && *minute >= 0 && *minute <= 59;
}

TfrmSetQuotation::TfrmSetQuotation(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSetQuotation"));
  setFont(platform::ui::defaultUiFont());
  setWindowTitle(QStringLiteral("设置"));
  setFixedSize(178, 83);
  auto* lblTime = new QLabel(QStringLiteral("时间:"), this);
  lblTime->setGeometry(8, 6, 36, 20);
  edtTime = new QLineEdit(this);
  edtTime->setObjectName(QStringLiteral("edtTime"));
  edtTime->setGeometry(44, 6, 126, 20);
  auto* lblPS = new QLabel(QStringLiteral("备注:"), this);
  lblPS->setGeometry(8, 30, 36, 20);
  edtPS = new QLineEdit(this);
  edtPS->setObjectName(QStringLiteral("edtPS"));
  edtPS->setGeometry(44, 30, 126, 20);
  edtPS->installEventFilter(this);
  btn1 = new QPushButton(QStringLiteral("确定"), this);
  btn1->setObjectName(QStringLiteral("btn1"));
  btn1->setGeometry(20, 56, 64, 22);
  btn1->setDefault(true);
  btn2 = new QPushButton(QStringLiteral("取消"), this);
  btn2->setObjectName(QStringLiteral("btn2"));
  btn2->setGeometry(96, 56, 64, 22);
  connect(btn1, &QPushButton::clicked, this, &TfrmSetQuotation::btn1Click);
  connect(btn2, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TfrmSetQuotation::btn1Click() {
  const QString time = QString::fromStdString(platform::trimBlanks(edtTime->text().toStdString()));
  edtTime->setText(time);
  if (IsValidClockTime(time.toStdString())) {
    done(mrOk);
    return;
  }
  platform::ui::showMessage("请输入合法的时间");
}

void TfrmSetQuotation::edtPSExit() {
  const std::string text = edtPS->text().toStdString();
  // Cut at a character boundary: a half character would not survive GBK.
  if (platform::gbkWidth(text) > kMaxRemarkBytes)
    edtPS->setText(QString::fromStdString(platform::cutToGbkBytes(text, kMaxRemarkBytes)));
}

bool TfrmSetQuotation::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtPS && event->type() == QEvent::FocusOut) edtPSExit();
  return QDialog::eventFilter(watched, event);
}

}  // namespace fxdesk
