// The tour's first stop: the log-in, the post-login steps and the main window.

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <filesystem>

#include "e2e/mainwindow/TourFixture.h"
#include "mainwindow/prices/uPriceColumns.h"
#include "mainwindow/prices/uPricePages.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {
namespace {

// The broker's log-in picture (res/Login.jpg): a dark band for the title
// over a light body.
void WriteLoginPicture(const std::filesystem::path& programFolder) {
  QImage picture(457, 291, QImage::Format_RGB32);
  QPainter p(&picture);
  QLinearGradient band(0, 0, 457, 58);
  band.setColorAt(0, QColor(0x7A, 0x1F, 0x1F));
  band.setColorAt(1, QColor(0xB0, 0x3A, 0x2A));
  p.fillRect(0, 0, 457, 58, band);
  QLinearGradient body(0, 58, 0, 291);
  body.setColorAt(0, QColor(0xFD, 0xF6, 0xEC));
  body.setColorAt(1, QColor(0xF2, 0xE2, 0xCC));
  p.fillRect(0, 58, 457, 233, body);
  p.setPen(QPen(QColor(0xE8, 0xD2, 0xB4), 1));
  for (int x = -291; x < 457; x += 24) p.drawLine(x, 291, x + 233, 58);
  p.end();
  std::filesystem::create_directories(programFolder / "res");
  picture.save(QString::fromStdString((programFolder / "res" / "Login.jpg").string()), "JPG", 90);
}

TEST_F(GuiTour, LogInStepsAndTheMainWindow) {
  WriteLoginPicture(dir_);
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

  // The caption (outside the picture) opens with the product title.
  EXPECT_EQ(form_->windowTitle().toStdString(), "岚拓期货网上交易V5.0(QRT)--『80001234:模拟客户』");
  // The window at the size it takes after the log-in, then maximised.
  RefreshFundBar();
  Save(*form_, "04-main.png");
  // The Zhengzhou page with its prices, its first contract clicked (the
  // depth frame follows it), then the window maximised.
  TPricePages& prices = form_->PricePages();
  ClickTab(prices.pgcPrice, ppZZ);
  platform::ui::StringGrid& zz = prices.Grid(ppZZ);
  const int last = zz.columnByTag(ptCurrentPrice);
  ASSERT_TRUE(fxtest::waitUntil([&] { return zz.rowCount() > 1; }, 5000));
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        sim_->PushQuoteStep();
        return !zz.cell(last, 1).empty() && zz.cell(last, 1) != "-";
      },
      5000));
  ClickCell(zz, 1, 0);
  form_->showMaximized();
  const QSize screen = form_->screen()->availableGeometry().size();
  fxtest::waitUntil([&] { return form_->frameGeometry().size() == screen || form_->size() == screen; }, 2000);
  Save(*form_, "04-02-main-maximised.png");
  EXPECT_EQ(saved_.size(), 5u);
  for (const QString& p : saved_) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
}

}  // namespace
}  // namespace fxdesk
