#pragma once
// The default font of every form: a family with Chinese glyphs first, with
// fallbacks, at the forms' usual 9 points.

#include <QFont>
#include <QStringList>

namespace platform::ui {

// Families in order of preference; all carry CJK glyphs except the last
// generic one.
QStringList defaultFontFamilies();
QFont defaultUiFont();
// The face of texts laid out in fixed columns (the settlement bill): a
// fixed-width family whose Chinese glyphs take two columns of its ASCII
// glyphs, so that figures after Chinese captions stay in line.
QFont fixedColumnFont();
// Sets defaultUiFont() as the application font (QApplication must exist).
void applyDefaultUiFont();

}  // namespace platform::ui
