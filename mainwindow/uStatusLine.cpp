#include "mainwindow/uStatusLine.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QStatusBar>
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
  // Setting a style sheet styles the line anew even when it is the same:
  // a line shown for every answer of a walk of pages would pay for it each
  // time.
  const auto colour = [&line](const QString& sheet) {
    if (line.styleSheet() != sheet) line.setStyleSheet(sheet);
  };
  if (kind == kStatusError)
    colour(QStringLiteral("color: red;"));
  else if (kind == kStatusInfo)
    colour(QStringLiteral("color: black;"));
  const QString shown = Text(text);
  if (line.text() != shown) line.setText(shown);
  if (line.toolTip() != shown) line.setToolTip(shown);
}

namespace {

// The status line's room (NewStatusLineLabel): it lays its label out itself.
class TStatusLineRoom : public QWidget {
 public:
  TStatusLineRoom(QStatusBar& bar, const QString& name) : QWidget(&bar), label_(new QLabel(this)) {
    setObjectName(name + QStringLiteral("Room"));
    label_->setObjectName(name);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Fit();
  }
  QLabel* Label() const { return label_; }
  // As high as a line of the label's font; as wide as the bar gives.
  QSize sizeHint() const override { return {0, LineHeight()}; }
  QSize minimumSizeHint() const override { return {0, LineHeight()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    Fit();
  }

 private:
  int LineHeight() const {
    const QMargins m = label_->contentsMargins();
    return label_->fontMetrics().height() + 2 * label_->margin() + m.top() + m.bottom();
  }
  void Fit() {
    label_->setFixedSize(size());
    label_->move(0, 0);
  }
  QLabel* label_;
};

}  // namespace

QLabel* NewStatusLineLabel(QStatusBar& bar, const QString& name, int stretch) {
  auto* room = new TStatusLineRoom(bar, name);
  bar.addWidget(room, stretch);
  return room->Label();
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
}

void ClearHintLine(QLabel& hint) {
  hint.clear();
  hint.setToolTip(QString());
}

TTraderActions::TTraderActions() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

TTraderActions::~TTraderActions() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool TTraderActions::eventFilter(QObject* watched, QEvent* event) {
  // A press, not a release: the release of the key that was refused comes
  // after the refusal and is no new action.
  // A key that triggers a short-cut reaches no widget as a key press; its
  // short-cut override comes first either way.
  switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      acted_ = true;
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

bool ReplacesRefusal(std::uint8_t kind, std::string_view text) {
  return (kind == kStatusError || kind == kStatusRefusal) && !text.empty();
}

TStatusLine::TStatusLine(QLabel& line, QLabel* lasting) : line_(line), lasting_(lasting) {}

void TStatusLine::Show(std::uint8_t kind, std::string_view text, bool tradeLinkDown) {
  if (refusal_ && !actions_.Acted() && !ReplacesRefusal(kind, text)) return;
  refusal_ = kind == kStatusRefusal;
  if (refusal_) actions_.Mark();
  ShowStatusLine(line_, lasting_, refusal_ ? kStatusError : kind, text, tradeLinkDown);
}

std::string HeldFailuresText(std::string_view latest, long long count) {
  std::string text(latest);
  if (count > 1) text.append("（共").append(std::to_string(count)).append("笔失败）");
  return text;
}

TOrderHint::TOrderHint(QLabel& hint) : hint_(hint) {}

bool TOrderHint::Show(bool failure, std::string_view text) {
  if (!failure) {
    if (failures_ > 0) return false;
    ShowHintLine(hint_, false, text);
    return true;
  }
  ++failures_;
  actions_.Mark();
  listed_ << Text(text);
  while (listed_.size() > kListed) listed_.removeFirst();
  ShowHintLine(hint_, true, HeldFailuresText(text, failures_));
  QStringList tip = listed_;
  if (failures_ > listed_.size()) tip.prepend(QStringLiteral("……"));
  hint_.setToolTip(tip.join(QChar('\n')));
  return true;
}

bool TOrderHint::Clear() {
  if (failures_ > 0 && !actions_.Acted()) return false;
  failures_ = 0;
  listed_.clear();
  ClearHintLine(hint_);
  return true;
}

namespace {
// Space above and below the lines within the strip.
constexpr int kHintMargin = 3;
}  // namespace

THintLabel::THintLabel(QWidget* strip, const QString& name) : QLabel(strip) {
  setObjectName(name);
  setIndent(6);
  if (platform::ui::AlignLayout* layout = platform::ui::panelLayout(strip))
    layout->addWidget(this, platform::ui::Align::Client);
  // The font the label paints with (its style's) sets the strip's height
  // before the window is first sized.
  ensurePolished();
  FitStrip();
}

int THintLabel::Room() const { return contentsRect().width() - std::max(indent(), 0) - 2 * margin(); }

int THintLabel::StripHeight() const { return kLines * fontMetrics().lineSpacing() + 2 * kHintMargin; }

QSize THintLabel::sizeHint() const { return {0, StripHeight()}; }
QSize THintLabel::minimumSizeHint() const { return {0, 0}; }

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
    if (lines.size() == kLines - 1) {
      // The last line the strip holds takes the rest, cut short with an
      // ellipsis when it does not fit.
      lines << fontMetrics().elidedText(text().mid(line.textStart()), Qt::ElideRight, room);
      break;
    }
    lines << text().mid(line.textStart(), line.textLength());
  }
  layout.endLayout();
  return lines.join(QChar('\n'));
}

bool THintLabel::Elided() const {
  QString shown = ShownText();
  shown.remove(QChar('\n'));
  return shown != text();
}

void THintLabel::FitStrip() {
  if (platform::ui::panelExtent(parentWidget()) != StripHeight())
    platform::ui::setPanelExtent(parentWidget(), StripHeight());
}

void THintLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) FitStrip();
}

void THintLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  room.setLeft(room.left() + std::max(indent(), 0));
  style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(), ShownText(),
                        foregroundRole());
}

}  // namespace fxdesk
