/*
 * Sends each message box request to one presenter on the main thread and returns the button that
 * closed the box. messageBox switches threads through the dispatcher when needed, then asks
 * messageBoxPresenter for the installed presenter or the built-in Qt one. The Qt presenter
 * translates icons and buttons to Qt's and the clicked button back; the scripted one shows nothing
 * and picks its answer from a queue. The button set helpers serve both presenters, so they agree
 * on the default button.
 */
#include "platform/ui/MessageBoxes.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <atomic>
#include <stdexcept>

#include "platform/core/Dispatcher.h"

namespace platform::ui {

namespace {

// Not owned: whoever installs a presenter must keep it alive until it is replaced. The release
// store and acquire load make a presenter's construction visible to a thread that reads the
// pointer.
std::atomic<MessageBoxPresenter*> g_presenter{nullptr};

QMessageBox::StandardButton toStandard(MsgResult r) {
  switch (r) {
    case MsgResult::Ok:
      return QMessageBox::Ok;
    case MsgResult::Cancel:
      return QMessageBox::Cancel;
    case MsgResult::Abort:
      return QMessageBox::Abort;
    case MsgResult::Retry:
      return QMessageBox::Retry;
    case MsgResult::Ignore:
      return QMessageBox::Ignore;
    case MsgResult::Yes:
      return QMessageBox::Yes;
    case MsgResult::No:
      return QMessageBox::No;
    case MsgResult::None:
      break;
  }
  return QMessageBox::NoButton;
}

QMessageBox::Icon toQtIcon(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Information:
      return QMessageBox::Information;
    case MsgIcon::Warning:
      return QMessageBox::Warning;
    case MsgIcon::Error:
      return QMessageBox::Critical;
    case MsgIcon::Question:
      return QMessageBox::Question;
    case MsgIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

// Multiplying before dividing keeps the integer rounding small: a title of 200 pixels gives 250,
// plus 120 makes 370.
int TitleBarWidth(const QFontMetrics& metrics, const QString& title) {
  // Title fonts run larger than the box's own; the frame adds an icon and
  // three buttons.
  return metrics.horizontalAdvance(title) * 5 / 4 + 120;
}

std::vector<MsgResult> buttonsOf(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::Ok:
      return {MsgResult::Ok};
    case MsgButtons::OkCancel:
      return {MsgResult::Ok, MsgResult::Cancel};
    case MsgButtons::AbortRetryIgnore:
      return {MsgResult::Abort, MsgResult::Retry, MsgResult::Ignore};
    case MsgButtons::YesNoCancel:
      return {MsgResult::Yes, MsgResult::No, MsgResult::Cancel};
    case MsgButtons::YesNo:
      return {MsgResult::Yes, MsgResult::No};
    case MsgButtons::RetryCancel:
      return {MsgResult::Retry, MsgResult::Cancel};
  }
  // Reached only by a value outside the enumeration. The set is thus never empty, which
  // defaultAnswerOf needs when it falls back to index 0.
  return {MsgResult::Ok};
}

// For YesNo, index 1 gives No, while -1 or 2 gives Yes, the first button.
MsgResult defaultAnswerOf(MsgButtons buttons, int defaultButton) {
  auto set = buttonsOf(buttons);
  if (defaultButton < 0 || static_cast<std::size_t>(defaultButton) >= set.size()) defaultButton = 0;
  return set[static_cast<std::size_t>(defaultButton)];
}

MessageBoxPresenter& messageBoxPresenter() {
  // Built on the first call and kept until the program ends, so the returned reference stays good
  // for the default presenter.
  static QtMessageBoxPresenter qtPresenter;
  MessageBoxPresenter* p = g_presenter.load(std::memory_order_acquire);
  return p ? *p : qtPresenter;
}

void setMessageBoxPresenter(MessageBoxPresenter* presenter) {
  g_presenter.store(presenter, std::memory_order_release);
}

MsgResult messageBox(const MessageBoxRequest& request) {
  Dispatcher& d = dispatcher();
  if (d.isMainThread()) return messageBoxPresenter().present(request);
  MsgResult result = MsgResult::None;
  // The lambda refers to this function's locals, so the call must not return before the box is
  // answered; the worker waits that long.
  d.invoke([&] { result = messageBoxPresenter().present(request); });
  return result;
}

MsgResult messageBox(QWidget* parent, const std::string& text, const std::string& caption, MsgIcon icon,
                     MsgButtons buttons, int defaultButton) {
  MessageBoxRequest r;
  r.text = text;
  r.caption = caption;
  r.icon = icon;
  r.buttons = buttons;
  r.defaultButton = defaultButton;
  r.parent = parent;
  return messageBox(r);
}

void showMessage(const std::string& text) { messageBox(nullptr, text, std::string()); }

MsgResult QtMessageBoxPresenter::present(const MessageBoxRequest& request) {
  QMessageBox box(request.parent);
  box.setIcon(toQtIcon(request.icon));
  // A CR, alone or before an LF, breaks the line as the texts mean it
  // (Qt would show a lone CR as a blank).
  QString text = QString::fromStdString(request.text);
  // The pair is replaced first; the other way round, one CR LF would turn into two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  box.setText(text);
  box.setWindowTitle(request.caption.empty() ? QGuiApplication::applicationDisplayName()
                                             : QString::fromStdString(request.caption));
  const auto set = buttonsOf(request.buttons);
  QMessageBox::StandardButtons standard;
  for (MsgResult r : set) standard |= toStandard(r);
  box.setStandardButtons(standard);
  // The same fallback as in the scripted presenter: an index out of range makes the first button
  // the default.
  box.setDefaultButton(toStandard(defaultAnswerOf(request.buttons, request.defaultButton)));
  // Escape and the close button mean Cancel where the set has one (OK alone
  // closes with OK); sets without either cannot be dismissed that way.
  if (standard.testFlag(QMessageBox::Cancel)) {
    box.setEscapeButton(QMessageBox::Cancel);
  } else if (set.size() == 1) {
    box.setEscapeButton(toStandard(set.front()));
  }
  // The title bar shows the whole caption: the box is at least as wide as the
  // caption with room for the frame's icon and buttons.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const int titleWidth = TitleBarWidth(box.fontMetrics(), box.windowTitle());
    // The spacer has no height and spans all columns in a new last row, so it stretches the box's
    // width only. The layout takes ownership of it.
    grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                  0, 1, grid->columnCount());
  }
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  // The box can end without a button having been clicked, which is answered as None.
  if (clicked == nullptr) return MsgResult::None;
  const auto which = box.standardButton(clicked);
  // Searching the set with toStandard avoids a second, reverse table that would have to be kept in
  // step.
  for (MsgResult r : set) {
    if (toStandard(r) == which) return r;
  }
  return MsgResult::None;
}

// The choices are tried in order: the front of the queue if its text part fits, then the default
// answer, then the box's own default button, but only with an empty queue and no reporter. After
// expect("saved", Ok), a box saying "Delete?" with no default answer set gets None, and the entry
// stays at the front.
MsgResult ScriptedPresenter::present(const MessageBoxRequest& request) {
  std::unique_lock lock(mutex_);
  Shown box{request.text,    request.caption,       request.icon,
            request.buttons, request.defaultButton, MsgResult::None};
  const bool matches =
      !script_.empty() &&
      (!script_.front().textPart || request.text.find(*script_.front().textPart) != std::string::npos);
  if (matches) {
    box.answer = script_.front().result;
    script_.pop_front();
  } else if (defaultAnswer_) {
    box.answer = *defaultAnswer_;
  } else if (!report_ && script_.empty()) {
    box.answer = defaultAnswerOf(request.buttons, request.defaultButton);
  } else {
    // Nobody expected this box: it is closed without a button.
    unscripted_.push_back(box);
    shown_.push_back(box);
    // The reporter is copied and called after unlocking, because it may call back into this
    // object, such as shown(), and the mutex is not recursive.
    const auto report = report_;
    lock.unlock();
    if (report) report(box);
    return box.answer;
  }
  shown_.push_back(box);
  return box.answer;
}

void ScriptedPresenter::answer(MsgResult result) {
  std::lock_guard lock(mutex_);
  // An entry without a text part fits any box.
  script_.push_back({result, std::nullopt});
}

void ScriptedPresenter::answer(std::initializer_list<MsgResult> results) {
  std::lock_guard lock(mutex_);
  for (MsgResult r : results) script_.push_back({r, std::nullopt});
}

void ScriptedPresenter::expect(std::string textPart, MsgResult result) {
  std::lock_guard lock(mutex_);
  script_.push_back({result, std::move(textPart)});
}

// An empty function turns reporting off again.
void ScriptedPresenter::reportUnscripted(std::function<void(const Shown&)> report) {
  std::lock_guard lock(mutex_);
  report_ = std::move(report);
}

std::vector<ScriptedPresenter::Shown> ScriptedPresenter::unscripted() const {
  std::lock_guard lock(mutex_);
  return unscripted_;
}

void ScriptedPresenter::setDefaultAnswer(std::optional<MsgResult> result) {
  std::lock_guard lock(mutex_);
  defaultAnswer_ = result;
}

// Returns a copy made under the lock, so the caller can read it while other boxes arrive.
std::vector<ScriptedPresenter::Shown> ScriptedPresenter::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

std::size_t ScriptedPresenter::count() const {
  std::lock_guard lock(mutex_);
  return shown_.size();
}

ScriptedPresenter::Shown ScriptedPresenter::last() const {
  std::lock_guard lock(mutex_);
  if (shown_.empty()) throw std::out_of_range("no message box was shown");
  return shown_.back();
}

// Above 0 at the end of a test means that expected boxes did not come.
std::size_t ScriptedPresenter::unusedAnswers() const {
  std::lock_guard lock(mutex_);
  return script_.size();
}

// The reporter stays in place; the queue, the records and the default answer are dropped.
void ScriptedPresenter::clear() {
  std::lock_guard lock(mutex_);
  script_.clear();
  shown_.clear();
  unscripted_.clear();
  defaultAnswer_.reset();
}

}  // namespace platform::ui
