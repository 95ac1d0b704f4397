#include "mainwindow/uStatusLine.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "tradelink/links/uLinkCore.h"
#include "tradelink/seam/IMainWindowServices.h"

namespace fxdesk {

namespace {
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

void ShowStatusLine(QLabel& line, std::uint8_t kind, std::string_view text, bool tradeLinkDown) {
  // While the trade link is down no order goes out: the push link's loss,
  // which comes with it when the back end goes, does not take its place.
  if (tradeLinkDown && line.text() == Text(kTradeLinkDownText) &&
      (kind != kStatusError || text == kPushLinkDownText))
    return;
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

QString THintLabel::ShownText() const {
  const int room = contentsRect().width() - std::max(indent(), 0) - 2 * margin();
  return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(room, 0));
}

void THintLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  room.setLeft(room.left() + std::max(indent(), 0));
  style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(), ShownText(),
                        foregroundRole());
}

}  // namespace fxdesk
