// The GUI tour: a trader's session through the real windows, offscreen, each
// window saved as a PNG. ./run.sh runs it without a display with
// FXDESK_TOUR_OUT set to its out/ folder; under ctest the pictures go to a
// scratch folder. Later windows add their pictures here.

#include <QDir>
#include <cstdlib>

#include "e2e/mainwindow/MainWindowFixture.h"
#include "platform/ui/Screenshot.h"

namespace fxdesk {
namespace {

class GuiTour : public MainWindowE2E {
 protected:
  QString OutDir() const {
    const char* out = std::getenv("FXDESK_TOUR_OUT");
    return out != nullptr && *out != '\0' ? QString::fromLocal8Bit(out)
                                          : QString::fromStdString((dir_ / "tour").string());
  }
  void Save(QWidget& w, const char* name) {
    QString error;
    const QString path = QDir(OutDir()).filePath(QString::fromLatin1(name));
    EXPECT_TRUE(platform::ui::saveScreenshot(w, path, &error)) << error.toStdString();
    saved_.push_back(path);
  }
  std::vector<QString> saved_;
};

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
  Save(*form_, "04-main.png");
  EXPECT_EQ(saved_.size(), 4u);
  for (const QString& p : saved_) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
}

}  // namespace
}  // namespace fxdesk
