#include "mainwindow/uStatusLine.h"

#include <QLabel>

#include "tradelink/seam/IMainWindowServices.h"

namespace fxdesk {

namespace {
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

void ShowStatusLine(QLabel& line, std::uint8_t kind, std::string_view text) {
  if (kind == kStatusError)
    line.setStyleSheet(QStringLiteral("color: red;"));
  else if (kind == kStatusInfo)
    line.setStyleSheet(QStringLiteral("color: black;"));
  line.setText(Text(text));
  line.setToolTip(line.text());
}

void ShowHintLine(QLabel& hint, bool failure, std::string_view text) {
  hint.setStyleSheet(failure ? QStringLiteral("color: red;") : QStringLiteral("color: green;"));
  hint.setText(Text(text));
  hint.setToolTip(hint.text());
}

}  // namespace fxdesk
