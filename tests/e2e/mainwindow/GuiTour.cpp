// The tour's first stop: the log-in, the post-login steps and the main window.

#include "e2e/mainwindow/TourFixture.h"

namespace fxdesk {
namespace {

TEST_F(GuiTour, LogInStepsAndTheMainWindow) {
  beforeLoginClick = [this](QWidget& login) { Save(login, "01-login.png"); };
  onSysMsgShown = [this](QWidget& sysMsg) {
    if (!fxtest::waitUntil([&] { return sysMsg.isVisible() && !sysMsg.size().isEmpty(); })) return;
    Save(sysMsg, "03-system-messages.png");
  };
  StartAll();
  ScriptLogIn();
  form_->FormShow();
  ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();

  // The wait window keeps its lines after it closed: shown again for its
  // picture.
  TfrmWaitting2* wait = form_->Steps().WaitWindow();
  ASSERT_NE(wait, nullptr);
  wait->show();
  Save(*wait, "02-wait.png");
  wait->hide();

  form_->resize(1024, 720);
  RefreshFundBar();
  Save(*form_, "04-main.png");
  EXPECT_EQ(saved_.size(), 4u);
  for (const QString& p : saved_) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
}

}  // namespace
}  // namespace fxdesk
