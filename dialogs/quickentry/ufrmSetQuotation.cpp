/*
 * Lets the user enter one time and a remark. The owner presets both with Fill and reads them back
 * through Time and Remark once the dialog is accepted; nothing is stored here.
 */
#include "dialogs/quickentry/ufrmSetQuotation.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "platform/ui/MessageBoxes.h"

namespace fxdesk {

TfrmSetQuotation::TfrmSetQuotation(TfrmEntrustConfig& config, QWidget* parent)
    : QDialog(parent), config_(config) {
  setWindowTitle("设置");
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("时间：", this), 0, 0);
  edtTime = new QLineEdit(this);
  // Five characters are just enough for "HH:MM".
  edtTime->setMaxLength(5);
  edtTime->setPlaceholderText("HH:MM");
  grid->addWidget(edtTime, 0, 1);
  grid->addWidget(new QLabel("备注：", this), 1, 0);
  edtPS = new QLineEdit(this);
  grid->addWidget(edtPS, 1, 1, 1, 2);
  btnOK = new QPushButton("确定", this);
  btnCancel = new QPushButton("取消", this);
  grid->addWidget(btnOK, 2, 1);
  grid->addWidget(btnCancel, 2, 2);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSetQuotation::Fill(const std::string& time, const std::string& remark) {
  edtTime->setText(QString::fromStdString(time));
  edtPS->setText(QString::fromStdString(remark));
}

std::string TfrmSetQuotation::Time() const { return edtTime->text().toStdString(); }
std::string TfrmSetQuotation::Remark() const { return edtPS->text().toStdString(); }

// Closes the dialog only when the settings dialog's own time check passes, so an accepted result
// has a time that met it. After a refusal the text stays for correction. The remark is not checked
// and may be empty.
void TfrmSetQuotation::btnOKClick() {
  if (!config_.IsValidClockTime(Time())) {
    platform::ui::messageBox(this, "请输入正确的时间(HH:MM)！", "操作提示", platform::ui::MsgIcon::Warning,
                             platform::ui::MsgButtons::Ok);
    edtTime->setFocus();
    return;
  }
  accept();
}

}  // namespace fxdesk
