/*
 * Builds a dialog that shows one program's name and version together with two settings from
 * Client.ini. The constructor does the whole job: it cuts the program argument down to a file
 * name, looks for it in the folder, has ReadUpdateSource fetch the settings and fills the labels
 * once. Nothing is refreshed later, so a change on disk shows only in a new window. Empty values
 * become placeholder texts, not errors.
 */
#include "platform/patchwing/UpdaterWindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <system_error>

#include "platform/core/IniFile.h"
#include "platform/core/System.h"

namespace platform::patchwing {

namespace fs = std::filesystem;

UpdateSource ReadUpdateSource(const fs::path& clientIni) {
  const IniFile ini(clientIni);
  return {ini.readString(kUpdateSection, "DownloadType"), ini.readString(kUpdateSection, "URL")};
}

namespace {

constexpr char kNotSet[] = "（未配置）";

// Texts from files and the command line are shown as they are, never read
// as markup.
QLabel* PlainLabel(const std::string& text, QWidget* parent) {
  auto* label = new QLabel(QString::fromStdString(text), parent);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

std::string OrNotSet(const std::string& text) { return text.empty() ? std::string(kNotSet) : text; }

}  // namespace

UpdaterWindow::UpdaterWindow(const fs::path& folder, const std::string& program, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("UpdaterWindow"));
  // The title and the ini section share kUpdateSection, so changing that constant also changes
  // where ReadUpdateSource looks.
  setWindowTitle(QString::fromUtf8(kUpdateSection));
  // Only the file name counts: the program is the one in this folder.
  const std::string name = fs::path(program).filename().string();
  std::error_code ec;
  // An argument ending in a slash leaves name empty and counts as absent. With ec the test gives
  // false on a file system error instead of throwing.
  const bool present = !name.empty() && fs::is_regular_file(folder / name, ec);
  const UpdateSource source = ReadUpdateSource(folder / "Client.ini");

  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  lblProgram = PlainLabel(name.empty() ? std::string("（未指定）") : name, this);
  lblVersion = PlainLabel(present ? fileVersion(folder / name) : std::string("（程序不在本目录）"), this);
  lblDownloadType = PlainLabel(OrNotSet(source.downloadType), this);
  lblURL = PlainLabel(OrNotSet(source.url), this);
  form->addRow(QStringLiteral("程序："), lblProgram);
  form->addRow(QStringLiteral("当前版本："), lblVersion);
  form->addRow(QStringLiteral("下载方式："), lblDownloadType);
  form->addRow(QStringLiteral("升级地址："), lblURL);
  outer->addLayout(form);

  lblNotice = PlainLabel(kUpdaterNotice, this);
  lblNotice->setWordWrap(true);
  lblNotice->setFrameShape(QFrame::StyledPanel);
  lblNotice->setMargin(6);
  outer->addWidget(lblNotice);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnClose = new QPushButton(QStringLiteral("关闭"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setDefault(true);
  buttons->addWidget(btnClose);
  outer->addLayout(buttons);
  // Accepting hides the dialog; as the last window of the program, that ends app.exec in main.
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  setMinimumWidth(420);
}

}  // namespace platform::patchwing
