/*
 * Renders a widget into a pixmap and writes it as a PNG, stopping at the first step that fails and
 * passing on the reason.
 */
#include "platform/ui/Screenshot.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QWidget>

namespace platform::ui {

bool saveScreenshot(QWidget& widget, const QString& path, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  const QPixmap shot = widget.grab();
  if (shot.isNull() || shot.width() <= 0 || shot.height() <= 0) return fail(QStringLiteral("empty grab"));
  // A relative path is resolved against the current directory before its folder is created.
  const QString dir = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(dir)) return fail(QStringLiteral("cannot create %1").arg(dir));
  if (!shot.save(path, "PNG")) return fail(QStringLiteral("cannot write %1").arg(path));
  return true;
}

}  // namespace platform::ui
