#include "mainwindow/tables/uStaleFigures.h"

#include <QLineEdit>
#include <QPalette>

namespace fxdesk {

QColor StaleFigureColor() { return QColor(128, 128, 128); }

void ShowFigureStale(QLineEdit& edit, bool stale) {
  if (stale) {
    QPalette p = edit.palette();
    p.setColor(QPalette::Text, StaleFigureColor());
    edit.setPalette(p);
    edit.setToolTip(QString::fromUtf8(kStaleFiguresHint));
  } else {
    // An empty palette resolves nothing: the edit takes its parent's again.
    edit.setPalette(QPalette());
    edit.setToolTip(QString());
  }
}

}  // namespace fxdesk
