/*
 * Sends modal dialogs through one replaceable runner, moving the call to the main thread when a
 * worker makes it. The runner either executes the dialog through Qt or, when scripted, takes the
 * next queued answer, records the dialog and returns without a loop of its own. The scripted
 * runner guards its script, default result and records with one mutex, which it lets go before
 * calling out.
 */
#include "platform/ui/ModalDialogs.h"

#include <cxxabi.h>

#include <QDialog>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/core/Dispatcher.h"

namespace platform::ui {

namespace {

std::atomic<ModalRunner*> g_runner{nullptr};

// typeid looks at the referenced object, so this yields the most derived class; the raw name
// serves when demangling fails.
std::string demangledClass(const QDialog& dialog) {
  const char* raw = typeid(dialog).name();
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(raw);
}

}  // namespace

ModalRunner& modalRunner() {
  static QtModalRunner qtRunner;
  ModalRunner* r = g_runner.load(std::memory_order_acquire);
  return r ? *r : qtRunner;
}

void setModalRunner(ModalRunner* runner) { g_runner.store(runner, std::memory_order_release); }

int showModal(QDialog& dialog) {
  Dispatcher& d = dispatcher();
  if (d.isMainThread()) return modalRunner().run(dialog);
  int result = 0;
  // The captures by reference hold because invoke() returns only after the dialog has ended.
  d.invoke([&] { result = modalRunner().run(dialog); });
  return result;
}

int QtModalRunner::run(QDialog& dialog) { return dialog.exec(); }

int ScriptedModalRunner::run(QDialog& dialog) {
  Action action;
  int result;
  std::size_t index;
  std::function<void(const Shown&)> report;
  {
    std::lock_guard lock(mutex_);
    if (!script_.empty()) {
      action = std::move(script_.front());
      script_.pop_front();
    } else {
      report = report_;
    }
    // While an action runs, shown() lists its dialog with this default; the real result is filled
    // in afterwards.
    result = defaultResult_;
    // Recorded before the action runs so that dialogs it opens in turn are
    // listed after this one.
    index = shown_.size();
    shown_.push_back(Shown{demangledClass(dialog), dialog.objectName().toStdString(),
                           dialog.windowTitle().toStdString(), result});
  }
  if (report)
    report(Shown{demangledClass(dialog), dialog.objectName().toStdString(),
                 dialog.windowTitle().toStdString(), result});
  // The action runs without our lock: it may show further dialogs.
  if (action) result = action(dialog);
  dialog.setResult(result);
  std::lock_guard lock(mutex_);
  // An action may call clear(), which leaves index past the end of the emptied list.
  if (index < shown_.size()) shown_[index].result = result;
  return result;
}

void ScriptedModalRunner::answer(int result) {
  answerWith([result](QDialog&) { return result; });
}

void ScriptedModalRunner::answerWith(Action action) {
  std::lock_guard lock(mutex_);
  script_.push_back(std::move(action));
}

void ScriptedModalRunner::setDefaultResult(int result) {
  std::lock_guard lock(mutex_);
  defaultResult_ = result;
}

void ScriptedModalRunner::reportUnscripted(std::function<void(const Shown&)> report) {
  std::lock_guard lock(mutex_);
  report_ = std::move(report);
}

std::vector<ScriptedModalRunner::Shown> ScriptedModalRunner::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

std::size_t ScriptedModalRunner::count() const {
  std::lock_guard lock(mutex_);
  return shown_.size();
}

bool ScriptedModalRunner::wasShown(const std::string& className) const {
  std::lock_guard lock(mutex_);
  for (const Shown& s : shown_) {
    if (s.className == className) return true;
    // For "TfrmLogin" the tail "::TfrmLogin" (11 characters) is compared with "fxdesk::TfrmLogin"
    // (17) from position 6. The "::" keeps "MyTfrmLogin" from matching.
    const std::string tail = "::" + className;
    if (s.className.size() > tail.size() &&
        s.className.compare(s.className.size() - tail.size(), tail.size(), tail) == 0) {
      return true;
    }
  }
  return false;
}

std::size_t ScriptedModalRunner::unusedAnswers() const {
  std::lock_guard lock(mutex_);
  return script_.size();
}

// The report_ callback stays installed.
void ScriptedModalRunner::clear() {
  std::lock_guard lock(mutex_);
  script_.clear();
  shown_.clear();
  defaultResult_ = 0;
}

}  // namespace platform::ui
