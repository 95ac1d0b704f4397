#pragma once
// The font dialog of the appearance settings: a font together with its
// colour, as the style files keep them. The colour is picked from the sixteen
// standard colours; a colour passed in that is none of them is listed too.

#include <QColor>
#include <QDialog>
#include <QFont>

class QComboBox;
class QFontDialog;

namespace platform::ui {

class FontColorDialog : public QDialog {
 public:
  FontColorDialog(const QFont& font, const QColor& color, QWidget* parent = nullptr);

  QFont selectedFont() const;
  QColor selectedColor() const;
  QFontDialog* fontPicker() const { return fonts_; }
  QComboBox* colorBox() const { return colors_; }

 private:
  QFontDialog* fonts_ = nullptr;
  QComboBox* colors_ = nullptr;
  // The font passed in comes back as it was unless the user chose another:
  // the font list may not offer its family or style.
  QFont initial_;
  bool fontChosen_ = false;
};

// Shows the dialog (through showModal); on OK font and color take the choice
// and the result is true.
bool pickFontAndColor(QWidget* parent, QFont& font, QColor& color);

}  // namespace platform::ui
