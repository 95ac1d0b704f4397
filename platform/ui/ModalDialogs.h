#pragma once
// Every modal dialog is shown through showModal(), so tests can answer
// dialogs the way they answer message boxes: a ScriptedModalRunner records
// which dialog was shown and returns a scripted result without running a loop.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/ScopedInstall.h"

class QDialog;

namespace platform::ui {

class ModalRunner {
 public:
  virtual ~ModalRunner() = default;
  // Runs the dialog modally on the main thread and returns its result code
  // (QDialog::Accepted/Rejected or what the dialog passed to done()).
  virtual int run(QDialog& dialog) = 0;
};

// Shows the dialog through the installed runner. From a worker thread it is
// shown on the main thread by a synchronised call. The dialog must outlive the
// call (do not combine with Qt::WA_DeleteOnClose).
int showModal(QDialog& dialog);

// The installed runner; nullptr restores the one that calls QDialog::exec.
ModalRunner& modalRunner();
void setModalRunner(ModalRunner* runner);

class QtModalRunner : public ModalRunner {
 public:
  int run(QDialog& dialog) override;
};

class ScriptedModalRunner : public ModalRunner {
 public:
  // An answer may act on the dialog first (fill its controls, call its
  // handlers, accept() it); what it returns is the result.
  using Action = std::function<int(QDialog&)>;

  struct Shown {
    std::string className;   // the dialog's C++ class, namespaces included
    std::string objectName;  // QObject::objectName
    std::string title;       // window title, UTF-8
    int result;
  };

  int run(QDialog& dialog) override;

  void answer(int result);
  void answerWith(Action action);
  // Result when the script is empty (QDialog::Rejected unless set).
  void setDefaultResult(int result);
  // Dialogs shown with nothing scripted go to report (a test fails there);
  // they still end with the default result.
  void reportUnscripted(std::function<void(const Shown&)> report);

  std::vector<Shown> shown() const;
  std::size_t count() const;
  // True when a dialog of that class was shown; the name may leave out the
  // namespaces ("TfrmLogin" matches "fxdesk::TfrmLogin").
  bool wasShown(const std::string& className) const;
  std::size_t unusedAnswers() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::deque<Action> script_;
  int defaultResult_ = 0;
  std::function<void(const Shown&)> report_;
  std::vector<Shown> shown_;
};

// Installs a runner for a scope and restores the default afterwards.
using ScopedModalRunner = ScopedInstall<ModalRunner, setModalRunner>;

}  // namespace platform::ui
