#include "mainwindow/uStatusLine.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>

#include "platform/ui/AlignLayout.h"
#include "tradelink/links/uLinkCore.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/threads/uLogWriter.h"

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
  // A log that cannot be written is said once, and every record after it
  // is lost too: the text stays until another failure.
  if (kind != kStatusError && line.text().startsWith(Text(kLogWriteFailedText))) return;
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
  if (auto* label = dynamic_cast<THintLabel*>(&hint)) label->FitStrip();
}

void ClearHintLine(QLabel& hint) {
  hint.clear();
  hint.setToolTip(QString());
  if (auto* label = dynamic_cast<THintLabel*>(&hint)) label->FitStrip();
}

int THintLabel::Room() const { return contentsRect().width() - std::max(indent(), 0) - 2 * margin(); }

QString THintLabel::ShownText() const {
  const int room = Room();
  if (room <= 0 || fontMetrics().horizontalAdvance(text()) <= room) return text();
  // Chinese text has no spaces to break at: a line breaks at a word
  // boundary where there is one, else between any two characters.
  QTextLayout layout(text(), font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(room);
    lines << text().mid(line.textStart(), line.textLength());
  }
  layout.endLayout();
  return lines.join(QChar('\n'));
}

void THintLabel::FitStrip() {
  QWidget* strip = parentWidget();
  if (strip == nullptr) return;
  if (stripExtent_ < 0) stripExtent_ = platform::ui::panelExtent(strip);
  if (stripExtent_ <= 0) return;  // not a docked strip
  const int lines = static_cast<int>(ShownText().count(QChar('\n'))) + 1;
  const int spacing = fontMetrics().lineSpacing();
  const int extent = std::max(stripExtent_, lines * spacing + std::max(stripExtent_ - spacing, 0));
  if (platform::ui::panelExtent(strip) != extent) platform::ui::setPanelExtent(strip, extent);
}

void THintLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  room.setLeft(room.left() + std::max(indent(), 0));
  style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(), ShownText(),
                        foregroundRole());
}

void THintLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  // A new width wraps the text anew; the strip is laid out after this
  // layout pass, not inside it.
  QMetaObject::invokeMethod(
      this, [this] { FitStrip(); }, Qt::QueuedConnection);
}

}  // namespace fxdesk
