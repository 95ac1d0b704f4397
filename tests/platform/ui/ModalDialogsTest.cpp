/*
 * Checks showModal with both kinds of runner. A ScriptedModalRunner, installed for a scope, opens
 * no window: it takes the next queued result or action for each dialog and records what was asked
 * for. With none installed, the QtModalRunner executes the dialog's real loop, and a timer has to
 * fill in and close it from inside. The two small dialogs below stand for a form with input and a
 * plain one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>

#include "platform/ui/ModalDialogs.h"
#include "support/QtTestApp.h"

using namespace platform::ui;

namespace testforms {

// A dialog with a field its OK handler reads, as the real dialogs have.
class TfrmAsk : public QDialog {
 public:
  TfrmAsk() {
    setObjectName("frmAsk");
    setWindowTitle(QString::fromUtf8("输入"));
    edtValue = new QLineEdit(this);
  }
  void btnOkClick() {
    // Copies the text before closing, so the caller can read it once showModal returns.
    accepted = edtValue->text();
    accept();
  }
  QLineEdit* edtValue;
  // Stays empty unless btnOkClick ran. The name hides QDialog's accepted signal within this class.
  QString accepted;
};

// Without Q_OBJECT the Qt meta-object would name both dialogs QDialog, so the class names expected
// below have to come from the C++ type.
class TfrmOther : public QDialog {};

}  // namespace testforms

TEST(ScriptedModalRunner, RecordsTheDialogAndReturnsScriptedResults) {
  ScriptedModalRunner runner;
  ScopedModalRunner install(runner);
  runner.answer(QDialog::Accepted);
  // Any integer may be a result, not just Accepted or Rejected.
  runner.answer(7);

  testforms::TfrmAsk ask;
  testforms::TfrmOther other;
  EXPECT_EQ(showModal(ask), QDialog::Accepted);
  // The scripted result is also stored in the dialog, as a real run would leave it.
  EXPECT_EQ(ask.result(), QDialog::Accepted);
  EXPECT_EQ(showModal(other), 7);
  EXPECT_EQ(showModal(other), QDialog::Rejected);  // script used up
  runner.setDefaultResult(QDialog::Accepted);
  EXPECT_EQ(showModal(other), QDialog::Accepted);

  const auto shown = runner.shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].className, "testforms::TfrmAsk");
  EXPECT_EQ(shown[0].objectName, "frmAsk");
  EXPECT_EQ(shown[0].title, "输入");
  EXPECT_EQ(shown[0].result, QDialog::Accepted);
  EXPECT_EQ(shown[1].className, "testforms::TfrmOther");
  EXPECT_EQ(shown[1].result, 7);
  // The class name matches with or without its namespace.
  EXPECT_TRUE(runner.wasShown("TfrmAsk"));
  EXPECT_TRUE(runner.wasShown("testforms::TfrmOther"));
  EXPECT_FALSE(runner.wasShown("Ask"));  // whole names only
  EXPECT_FALSE(ask.isVisible());         // no loop, nothing shown
}

TEST(ScriptedModalRunner, ReportsDialogsNobodyScripted) {
  ScriptedModalRunner runner;
  ScopedModalRunner install(runner);
  std::vector<std::string> reported;
  runner.reportUnscripted([&](const ScriptedModalRunner::Shown& d) { reported.push_back(d.className); });
  // One answer for two dialogs: the second is reported and still returns the default, Rejected.
  runner.answer(QDialog::Accepted);
  testforms::TfrmAsk ask;
  testforms::TfrmOther other;
  EXPECT_EQ(showModal(ask), QDialog::Accepted);
  EXPECT_EQ(showModal(other), QDialog::Rejected);
  EXPECT_EQ(reported, std::vector<std::string>{"testforms::TfrmOther"});
}

TEST(ScriptedModalRunner, AnActionDrivesTheDialogAndNestedDialogsAreListedAfterIt) {
  ScriptedModalRunner runner;
  ScopedModalRunner install(runner);
  testforms::TfrmOther inner;
  runner.answerWith([&](QDialog& d) {
    // A cast to a reference throws std::bad_cast if the script meets a different dialog.
    auto& ask = dynamic_cast<testforms::TfrmAsk&>(d);
    ask.edtValue->setText("10");
    // Takes the next queued answer, the Rejected added below, which is why that must be queued
    // before the outer dialog is shown.
    showModal(inner);  // the dialog opens another one before it closes
    ask.btnOkClick();
    return ask.result();
  });
  runner.answer(QDialog::Rejected);

  testforms::TfrmAsk ask;
  EXPECT_EQ(showModal(ask), QDialog::Accepted);
  EXPECT_EQ(ask.accepted, "10");
  const auto shown = runner.shown();
  ASSERT_EQ(shown.size(), 2u);
  // The outer dialog takes its place in the list on opening, though its result is known only after
  // the action ends.
  EXPECT_EQ(shown[0].className, "testforms::TfrmAsk");
  EXPECT_EQ(shown[0].result, QDialog::Accepted);
  EXPECT_EQ(shown[1].className, "testforms::TfrmOther");
  EXPECT_EQ(runner.unusedAnswers(), 0u);
}

TEST(QtModalRunner, RunsTheDialogsOwnLoop) {
  EXPECT_NE(dynamic_cast<QtModalRunner*>(&modalRunner()), nullptr);
  testforms::TfrmAsk ask;
  bool wasVisible = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // Ticks until the dialog is the active modal widget, since nothing can be driven before then.
    if (QApplication::activeModalWidget() != &ask) return;
    poll.stop();
    wasVisible = ask.isVisible();
    ask.edtValue->setText("ok");
    ask.btnOkClick();
  });
  poll.start(1);
  // With the dialog as context object, Qt drops the shot if the dialog is destroyed first.
  QTimer::singleShot(5000, &ask, &QDialog::reject);  // safety net only
  EXPECT_EQ(showModal(ask), QDialog::Accepted);
  EXPECT_TRUE(wasVisible);
  EXPECT_EQ(ask.accepted, "ok");
}
