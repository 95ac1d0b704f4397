/*
 * Keeps colour texts as the data of combo box entries, with the caption only for show. Selecting
 * compares colour values and may add an entry; reading returns the stored data.
 */
#include "platform/ui/ColorBox.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>

#include "platform/ui/ColorText.h"

namespace platform::ui {

namespace {

QIcon chip(TColor color) {
  QPixmap swatch(12, 12);
  swatch.fill(toQColor(color));
  return QIcon(swatch);
}

QString qtext(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The entry of a readable colour text; -1 for a text that is no colour.
int entryOf(QComboBox& box, std::string_view text) {
  const ColorTextResult color = colorFromText(text);
  if (!color) return -1;
  for (const StandardColor& c : standardColors()) {
    if (c.color != *color.color) continue;
    const int index = box.findData(QString::fromLatin1(c.fileName));
    if (index >= 0) return index;
  }
  const int own = box.findData(qtext(text));
  // An earlier call may have added this same text; reusing its entry avoids a duplicate.
  if (own >= 0) return own;
  box.addItem(chip(*color.color), qtext(text), qtext(text));
  return box.count() - 1;
}

}  // namespace

void fillColorBox(QComboBox& box) {
  for (const StandardColor& c : standardColors())
    box.addItem(chip(c.color), QString::fromUtf8(c.caption), QString::fromLatin1(c.fileName));
}

void selectColorText(QComboBox& box, std::string_view text, std::string_view fallback) {
  int index = entryOf(box, text);
  if (index < 0) index = entryOf(box, fallback);
  // If neither text is a colour, index is -1 and the box ends up with no choice, for which
  // colorBoxText returns an empty string.
  box.setCurrentIndex(index);
}

std::string colorBoxText(const QComboBox& box) { return box.currentData().toString().toStdString(); }

}  // namespace platform::ui
