#pragma once
// Acts on the first modal window that shows up while a blocking call runs
// (a helper library's window, a message box it shows itself): a short timer
// looks for it while the window's own loop runs. The action must close it.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

namespace fxtest {

class WhenModalOpens {
 public:
  explicit WhenModalOpens(std::function<void(QWidget&)> action) : action_(std::move(action)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* w = QApplication::activeModalWidget();
      if (w == nullptr || !w->isVisible()) return;
      timer_.stop();
      ran_ = true;
      action_(*w);
    });
    timer_.start(5);
  }
  bool Ran() const { return ran_; }

 private:
  std::function<void(QWidget&)> action_;
  QTimer timer_;
  bool ran_ = false;
};

// The system's save dialog answered as a user does: the name it proposes
// noted, the file's name (a full path, or a name in the dialog's folder)
// typed over it and 保存 clicked.
inline std::function<void(QWidget&)> SaveAs(const std::string& fileName, std::string* proposed) {
  return [fileName, proposed](QWidget& w) {
    auto* name = w.findChild<QLineEdit*>("fileNameEdit");
    auto* buttons = w.findChild<QDialogButtonBox*>("buttonBox");
    if (qobject_cast<QFileDialog*>(&w) == nullptr || name == nullptr || buttons == nullptr) {
      ADD_FAILURE() << "not the save dialog: " << w.metaObject()->className();
      w.close();
      return;
    }
    if (proposed) *proposed = name->text().toStdString();
    name->selectAll();
    QTest::keyClicks(name, QString::fromStdString(fileName));
    // The name box's completer may show its list of files, which would take
    // the click.
    if (QCompleter* completer = name->completer(); completer && completer->popup()->isVisible())
      completer->popup()->hide();
    // While a path is typed the dialog picks the folder its first part names
    // in its list, and the first click may only open that folder: 保存 is
    // clicked until the dialog closes.
    for (int i = 0; i < 20 && w.isVisible(); ++i) {
      QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
      (void)QTest::qWaitFor([&] { return !w.isVisible(); }, 250);
    }
    EXPECT_FALSE(w.isVisible()) << "the save dialog stays open";
  };
}

}  // namespace fxtest
