#pragma once
// Every message box of the system goes through messageBox(): the installed
// presenter shows it (a QMessageBox by default) or, in tests, a
// ScriptedPresenter records it and answers from a script.

#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ScopedInstall.h"

class QFontMetrics;
class QString;
class QWidget;

namespace platform::ui {

enum class MsgIcon { None, Information, Warning, Error, Question };

// The button sets, in the platform's numbering of them.
enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

// The answer: which button closed the box, with the platform's result ids.
enum class MsgResult { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBoxRequest {
  std::string text;     // UTF-8
  std::string caption;  // UTF-8; empty shows the program's title
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
  int defaultButton = 0;      // index into the set, as the buttons read left to right
  QWidget* parent = nullptr;  // owner window, may be null
};

// The width a box needs so that its title bar shows the title whole.
int TitleBarWidth(const QFontMetrics& metrics, const QString& title);

// The buttons of a set, left to right.
std::vector<MsgResult> buttonsOf(MsgButtons buttons);
// The button Enter picks: the default index, or the first when out of range.
MsgResult defaultAnswerOf(MsgButtons buttons, int defaultButton);

class MessageBoxPresenter {
 public:
  virtual ~MessageBoxPresenter() = default;
  // Called on the main thread.
  virtual MsgResult present(const MessageBoxRequest& request) = 0;
};

// Shows the box through the installed presenter and returns its answer. From a
// worker thread the box is shown on the main thread by a synchronised call.
MsgResult messageBox(const MessageBoxRequest& request);
MsgResult messageBox(QWidget* parent, const std::string& text, const std::string& caption,
                     MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok,
                     int defaultButton = 0);
// A plain notice with an OK button under the program's title.
void showMessage(const std::string& text);

// The installed presenter; nullptr restores the QMessageBox one.
MessageBoxPresenter& messageBoxPresenter();
void setMessageBoxPresenter(MessageBoxPresenter* presenter);

class QtMessageBoxPresenter : public MessageBoxPresenter {
 public:
  MsgResult present(const MessageBoxRequest& request) override;
};

// For tests: records every box and answers from a queue; when the queue is
// empty it gives the default answer if one is set, else the box's default
// button. A presenter told to report unscripted boxes answers none by
// default: such a box is reported and closed without a button (None).
class ScriptedPresenter : public MessageBoxPresenter {
 public:
  struct Shown {
    std::string text;
    std::string caption;
    MsgIcon icon;
    MsgButtons buttons;
    int defaultButton;
    MsgResult answer;
  };

  MsgResult present(const MessageBoxRequest& request) override;

  void answer(MsgResult result);
  void answer(std::initializer_list<MsgResult> results);
  // The next box must show a text that contains textPart; it is answered
  // with result. Another box comes unscripted and leaves the entry queued.
  void expect(std::string textPart, MsgResult result);
  void setDefaultAnswer(std::optional<MsgResult> result);
  // Unscripted boxes (nothing queued, no default answer) go to report and
  // are answered None instead of with their default button.
  void reportUnscripted(std::function<void(const Shown&)> report);
  std::vector<Shown> unscripted() const;

  std::vector<Shown> shown() const;
  std::size_t count() const;
  // The last box; throws std::out_of_range when none was shown.
  Shown last() const;
  std::size_t unusedAnswers() const;
  void clear();

 private:
  struct Entry {
    MsgResult result;
    std::optional<std::string> textPart;
  };
  mutable std::mutex mutex_;
  std::deque<Entry> script_;
  std::optional<MsgResult> defaultAnswer_;
  std::function<void(const Shown&)> report_;
  std::vector<Shown> shown_;
  std::vector<Shown> unscripted_;
};

// Installs a presenter for a scope and restores the default afterwards.
using ScopedMessageBoxPresenter = ScopedInstall<MessageBoxPresenter, setMessageBoxPresenter>;

}  // namespace platform::ui
