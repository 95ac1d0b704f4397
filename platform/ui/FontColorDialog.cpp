/*
 * Puts Qt's font dialog and a list of colours into one modal dialog. The constructor fills both
 * from the caller's values, the two selected... getters read them back, and pickFontAndColor
 * writes them to the caller's variables only after OK, so a cancelled dialog leaves both as they
 * were.
 */
#include "platform/ui/FontColorDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/ColorText.h"
#include "platform/ui/ModalDialogs.h"

namespace platform::ui {

namespace {

QIcon chip(const QColor& color) {
  QPixmap p(14, 14);
  p.fill(color);
  return QIcon(p);
}

}  // namespace

FontColorDialog::FontColorDialog(const QFont& font, const QColor& color, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FontColorDialog"));
  setWindowTitle(QStringLiteral("字体"));
  fonts_ = new QFontDialog(font, this);
  // A QFontDialog is a window of its own by default; the Widget flag turns it into a plain child
  // that the layout below can hold. Its own buttons are left out because this dialog has its own
  // pair, and a native dialog could not be embedded.
  fonts_->setWindowFlags(Qt::Widget);
  fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
  fonts_->setCurrentFont(font);
  initial_ = font;
  // Connected after setCurrentFont, so that setting the initial font does not count as the user's
  // choice.
  connect(fonts_, &QFontDialog::currentFontChanged, this, [this] { fontChosen_ = true; });

  colors_ = new QComboBox(this);
  colors_->setObjectName(QStringLiteral("cbbFontColor"));
  for (const StandardColor& c : standardColors()) {
    const QColor q = toQColor(c.color);
    colors_->addItem(chip(q), QString::fromUtf8(c.caption), q);
  }
  // An invalid colour, such as clDefault gives, is shown as black, and black is then what OK
  // returns.
  const QColor wanted = color.isValid() ? color : QColor(Qt::black);
  // The lookup compares whole QColor values, alpha included. A colour without a match is appended
  // under its "#rrggbb" name and selected, so accepting the dialog unchanged returns it.
  int index = colors_->findData(wanted);
  if (index < 0) {
    colors_->addItem(chip(wanted), wanted.name(), wanted);
    index = colors_->count() - 1;
  }
  colors_->setCurrentIndex(index);

  auto* colorRow = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("颜色(&C)："), this);
  label->setBuddy(colors_);
  colorRow->addWidget(label);
  colorRow->addWidget(colors_, 1);
  colorRow->addStretch(1);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName("btnOK");
  buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fonts_);
  layout->addLayout(colorRow);
  layout->addWidget(buttons);
}

QFont FontColorDialog::selectedFont() const { return fontChosen_ ? fonts_->currentFont() : initial_; }

QColor FontColorDialog::selectedColor() const { return colors_->currentData().value<QColor>(); }

bool pickFontAndColor(QWidget* parent, QFont& font, QColor& color) {
  FontColorDialog dialog(font, color, parent);
  if (showModal(dialog) != QDialog::Accepted) return false;
  font = dialog.selectedFont();
  color = dialog.selectedColor();
  return true;
}

}  // namespace platform::ui
