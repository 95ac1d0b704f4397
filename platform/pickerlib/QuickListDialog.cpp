/*
 * Lets the user edit ten short texts in a two-column grid and saves them together. The constructor
 * reads the file once and fills the edits; Values collects their current texts, and btnOKClick
 * hands those to WriteQuickList. The texts are not read again before saving, so a change made to
 * these ten keys meanwhile is overwritten. The OK button accepts the dialog only after a
 * successful write.
 */
#include "platform/pickerlib/QuickListDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/MessageBoxes.h"

namespace platform::pickerlib {

namespace {
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
}  // namespace

QuickListDialog::QuickListDialog(const PickerRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
  const bool codes = request.kind == QuickListKind::Code;
  setObjectName(QStringLiteral("QuickListDialog"));
  setWindowTitle(codes ? QStringLiteral("快捷合约设置") : QStringLiteral("快捷品种设置"));

  auto* outer = new QVBoxLayout(this);
  lblHint =
      new QLabel(codes ? QStringLiteral("在委托代码框中只输入一个数字 0～9，即换成该数字对应的合约代码。")
                       : QStringLiteral("在委托代码框中只输入一个数字 0～9，即换成该数字对应的品种代码。"),
                 this);
  lblHint->setWordWrap(true);
  outer->addWidget(lblHint);

  // Two columns of five: digits 0..4 on the left, 5..9 on the right; Tab
  // walks them in digit order.
  auto* grid = new QGridLayout;
  const QString column = codes ? QStringLiteral("合约代码") : QStringLiteral("品种代码");
  // Each side takes two grid columns, digit and edit; the heading sits over the edit, in column 1
  // or 3.
  for (int side = 0; side < 2; ++side) {
    auto* head = new QLabel(column, this);
    grid->addWidget(head, 0, side * 2 + 1);
  }
  const QuickList values = ReadQuickList(request.file, request.kind);
  for (std::size_t i = 0; i < edits.size(); ++i) {
    // Row 0 holds the headings, so digits start at row 1. Digit 7 gets row 7 % 5 + 1 = 3 and
    // column 7 / 5 * 2 = 2, with its edit in column 3.
    const int row = static_cast<int>(i % 5) + 1;
    const int col = static_cast<int>(i / 5) * 2;
    auto* digit = new QLabel(QString::number(i), this);
    digit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLineEdit* edit = new QLineEdit(Q(values[i]), this);
    edit->setObjectName(QStringLiteral("edtQuick%1").arg(i));
    edit->setMinimumWidth(130);
    digit->setBuddy(edit);
    grid->addWidget(digit, row, col);
    grid->addWidget(edit, row, col + 1);
    edits[i] = edit;
  }
  for (std::size_t i = 1; i < edits.size(); ++i) setTabOrder(edits[i - 1], edits[i]);
  outer->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnOK = new QPushButton(QStringLiteral("确定"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("取消"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  outer->addLayout(buttons);
  setTabOrder(edits.back(), btnOK);
  setTabOrder(btnOK, btnCancel);

  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  edits.front()->setFocus();
}

QuickList QuickListDialog::Values() const {
  QuickList list;
  // Texts are passed on as typed; WriteQuickList does the trimming.
  for (std::size_t i = 0; i < edits.size(); ++i) list[i] = edits[i]->text().toStdString();
  return list;
}

void QuickListDialog::btnOKClick() {
  if (!WriteQuickList(request_.file, request_.kind, Values())) {
    platform::ui::messageBox(this, "快捷设置无法保存：" + request_.file.string(), "错误信息",
                             platform::ui::MsgIcon::Error);
    // Returning without accept keeps the typed texts on screen for another try.
    return;
  }
  accept();
}

}  // namespace platform::pickerlib
