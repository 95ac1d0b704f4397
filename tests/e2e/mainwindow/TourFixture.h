#pragma once
// The GUI tour's fixture: a trader's session through the real windows on
// the demo market of sim/demo-scenario.ini, offscreen, each window saved as
// a PNG. ./run.sh runs the tour without a display with FXDESK_TOUR_OUT set
// to its out/ folder; under ctest the pictures go to a scratch folder. Each
// group of windows has its own tour file beside this one
// (TEST_F(GuiTour, ...)), its pictures named after it.

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <cstdlib>
#include <functional>

#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/tables/uFundBar.h"
#include "mainwindow/tables/uTradeTables.h"
#include "platform/ui/FontColorDialog.h"
#include "support/TourPictures.h"
#include "tests/support/DemoScenario.h"

namespace fxdesk {
class GuiTour : public MainWindowE2E {
 protected:
  void SetUp() override {
    MainWindowE2E::SetUp();
    sim_ = std::make_unique<fxsim::FxSim>(fxtest::DemoScenario());
  }
  // The fund bar refreshed from its menu, as a user does, and showing the
  // account's equity: its figures then agree with the pages beside it.
  void RefreshFundBar() {
    TFundBar& bar = form_->Tables().FundBar();
    QAction* refresh = bar.PopupMenu()->findChild<QAction*>(QStringLiteral("mniFrontFundRefresh"));
    ASSERT_NE(refresh, nullptr);
    refresh->trigger();
    EXPECT_TRUE(fxtest::waitUntil(
        [&] {
          const QString equity = bar.FundBarEdit(1)->text().trimmed();
          return !equity.isEmpty() && equity != QStringLiteral("0.00");
        },
        5000));
  }
  QString OutDir() const { return fxtest::TourOutDir(dir_); }
  void Save(QWidget& w, const char* name) { saved_.push_back(fxtest::SaveTourPicture(w, OutDir(), name)); }
  // A sub-dialog opened by a click on its button: fill types into it, the
  // picture is saved, and Escape leaves it.
  template <class Dialog>
  void SaveSubDialog(QPushButton* open, const char* picture, const std::function<void(Dialog&)>& fill) {
    ASSERT_TRUE(open->isVisible() && open->isEnabled()) << picture;
    modals_.answerWith([&](QDialog& d) {
      auto* dialog = dynamic_cast<Dialog*>(&d);
      if (!dialog) {
        ADD_FAILURE() << picture << ": " << d.windowTitle().toStdString();
        return int(QDialog::Rejected);
      }
      d.show();
      fxtest::ActivateWindow(d);
      if (fill) fill(*dialog);
      Save(d, picture);
      QTest::keyClick(&d, Qt::Key_Escape);
      d.hide();
      return d.result();
    });
    QTest::mouseClick(open, Qt::LeftButton);
  }
  // The next font dialog is answered with OK after the colour is chosen
  // (by its name in the list) and the dialog's picture saved.
  void AnswerFontDialog(const char* color, const char* picture) {
    modals_.answerWith([this, color, picture](QDialog& d) {
      auto& fonts = dynamic_cast<platform::ui::FontColorDialog&>(d);
      fonts.show();
      fonts.colorBox()->setCurrentIndex(fonts.colorBox()->findText(QString::fromUtf8(color)));
      Save(fonts, picture);
      fonts.hide();
      return static_cast<int>(QDialog::Accepted);
    });
  }
  std::vector<QString> saved_;
};

}  // namespace fxdesk
