/*
 * Builds the application's fonts from ordered family lists; Qt takes the first family it finds
 * installed and turns to later ones for glyphs that one lacks.
 */
#include "platform/ui/DefaultFont.h"

#include <QApplication>

namespace platform::ui {

QStringList defaultFontFamilies() {
  return {QStringLiteral("WenQuanYi Zen Hei"),   QStringLiteral("Noto Sans CJK SC"),
          QStringLiteral("Noto Sans SC"),        QStringLiteral("Source Han Sans SC"),
          QStringLiteral("Droid Sans Fallback"), QStringLiteral("SimSun"),
          QStringLiteral("Sans Serif")};
}

QFont defaultUiFont() {
  QFont f;
  f.setFamilies(defaultFontFamilies());
  f.setPointSize(9);
  return f;
}

QFont fixedColumnFont() {
  QFont font = defaultUiFont();
  QStringList families = {QStringLiteral("新宋体"), QStringLiteral("NSimSun"),
                          QStringLiteral("WenQuanYi Zen Hei Mono"), QStringLiteral("Noto Sans Mono CJK SC")};
  // setFamilies replaces the list that defaultUiFont() set, so the general families are appended
  // again to keep Chinese glyphs at hand when no fixed-width family is installed.
  families += defaultFontFamilies();
  font.setFamilies(families);
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

void applyDefaultUiFont() { QApplication::setFont(defaultUiFont()); }

}  // namespace platform::ui
