#pragma once
// Saves what a widget shows as a PNG (QWidget::grab, so it also works on the
// offscreen platform).

#include <QString>

class QWidget;

namespace platform::ui {

// Creates the folder when missing. Returns false and fills error (when given)
// if the widget grabs empty or the file cannot be written.
bool saveScreenshot(QWidget& widget, const QString& path, QString* error = nullptr);

}  // namespace platform::ui
