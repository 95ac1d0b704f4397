#include "mainwindow/uStatusLine.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>

#include "tradelink/links/uLinkCore.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/threads/uLogWriter.h"

namespace fxdesk {

namespace {
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

void ShowStatusLine(QLabel& line, QLabel* lasting, std::uint8_t kind, std::string_view text,
                    bool tradeLinkDown) {
  // While the trade link is down no order goes out: the push link's loss,
  // which comes with it when the back end goes, does not take its place.
  if (tradeLinkDown && line.text() == Text(kTradeLinkDownText) &&
      (kind != kStatusError || text == kPushLinkDownText))
    return;
  // A log that cannot be written loses every record after it: the notice
  // beside the line keeps it in sight, the line goes on.
  if (lasting != nullptr && kind == kStatusError && text.starts_with(kLogWriteFailedText)) {
    QStringList files = lasting->toolTip().split(QChar('\n'), Qt::SkipEmptyParts);
    if (!files.contains(Text(text))) files << Text(text);
    lasting->setToolTip(files.join(QChar('\n')));
    lasting->show();
  }
  if (kind == kStatusError)
    line.setStyleSheet(QStringLiteral("color: red;"));
  else if (kind == kStatusInfo)
    line.setStyleSheet(QStringLiteral("color: black;"));
  line.setText(Text(text));
  line.setToolTip(line.text());
}

QLabel* NewLastingNotice(QStatusBar& bar) {
  auto* notice = new QLabel(&bar);
  notice->setObjectName(QStringLiteral("pnlLastingNotice"));
  // The failure's own words, without the file it names (the tooltip's).
  std::string_view words = kLogWriteFailedText;
  if (words.ends_with("：")) words.remove_suffix(std::string_view("：").size());
  notice->setText(Text(words));
  notice->setStyleSheet(QStringLiteral("color: red;"));
  bar.addWidget(notice);
  notice->hide();
  return notice;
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

THintLabel::THintLabel(QWidget* strip) : QLabel(strip->parentWidget()), strip_(strip) {
  // Over the trade pages the label hides what it covers.
  setAutoFillBackground(true);
  setVisible(!strip_->isHidden());
  strip_->installEventFilter(this);
  FitStrip();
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
  QWidget* room = parentWidget();
  if (room == nullptr) return;
  const QRect strip = strip_->geometry();
  // The width first: the lines the text takes depend on it.
  setGeometry(strip.x(), strip.y(), strip.width(), height());
  const int lines = static_cast<int>(ShownText().count(QChar('\n'))) + 1;
  const int spacing = fontMetrics().lineSpacing();
  const int wanted = std::max(strip.height(), lines * spacing + std::max(strip.height() - spacing, 0));
  const int extent = std::max(strip.height(), std::min(wanted, room->height() - strip.y()));
  const bool overhangs = extent > strip.height();
  setAttribute(Qt::WA_TransparentForMouseEvents, overhangs);
  setGeometry(strip.x(), strip.y(), strip.width(), extent);
  // Over whatever the strip's parent laid out below the strip.
  if (overhangs) raise();
}

bool THintLabel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == strip_) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
        FitStrip();
        break;
      case QEvent::ShowToParent:
      case QEvent::HideToParent:
        setVisible(!strip_->isHidden());
        FitStrip();
        break;
      // While the label lets the mouse through, the strip below it gets
      // what the label would: the label answers it.
      case QEvent::MouseButtonDblClick:
      case QEvent::ToolTip:
        return QCoreApplication::sendEvent(this, event);
      default:
        break;
    }
  }
  return QLabel::eventFilter(watched, event);
}

void THintLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  room.setLeft(room.left() + std::max(indent(), 0));
  style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(), ShownText(),
                        foregroundRole());
}

}  // namespace fxdesk
