// The tour's order entry: the entry panel as a vertical panel and as a
// horizontal strip, each with one-click mode off and on, with a checked
// contract; the layout changed in "委托参数" as a trader changes it; and the
// mini order window.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/orders/ufrmMiniEntrust.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "e2e/mainwindow/TourFixture.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/entry/uQuickEntrust.h"
#include "mainwindow/prices/uLevelPriceFrame.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"

namespace fxdesk {
namespace {

TEST_F(GuiTour, Entry) {
  LogInToMainWindow(true);
  // "委托参数": the entry's layout picked on its page, then OK.
  auto chooseLayout = [this](bool horizontal) {
    modals_.answerWith([horizontal](QDialog& d) {
      auto& config = dynamic_cast<TfrmEntrustConfig&>(d);
      config.show();
      ClickTab(config.pgc1, config.pgc1->indexOf(config.ts2));
      fxtest::ClickBox(horizontal ? config.rbHorizontal : config.rbVertical);
      QTest::mouseClick(config.btnOk, Qt::LeftButton);
      return config.result();
    });
    ChooseMenuItem("NEntrustConfig");
  };
  // The contract and hands typed in, one-click mode off, then on.
  auto saveBothModes = [this](const char* off, const char* on) {
    TEntryPanel& p = *form_->Entry();
    PickContract("SR701");
    TypeInto(p.edtEntrustAmount, "2");
    // The market's prices arrive: the page and the depth frame show them.
    TFrameLevelPrice& depth = *form_->PricePages().FLevelPrice;
    EXPECT_TRUE(fxtest::waitUntil(
        [&] {
          sim_->PushQuoteStep();
          const std::string last = depth.CellText(1, TFrameLevelPrice::kLastRow);
          return !last.empty() && last != "-";
        },
        5000));
    Save(*form_, off);
    QCheckBox* oneClick = form_->TradingWiring()->QuickEntrust().chkQuickEntrust;
    QTest::mouseClick(oneClick, Qt::LeftButton);
    Save(*form_, on);
    QTest::mouseClick(oneClick, Qt::LeftButton);
  };
  saveBothModes("20-01-entry-panel.png", "20-02-entry-one-click.png");
  chooseLayout(true);
  ASSERT_TRUE(form_->Entry()->Horizontal());
  saveBothModes("20-03-entry-horizontal.png", "20-04-entry-horizontal-one-click.png");
  chooseLayout(false);
  ASSERT_FALSE(form_->Entry()->Horizontal());

  modals_.answerWith([&](QDialog& d) {
    auto& mini = dynamic_cast<TfrmMiniEntrust&>(d);
    mini.show();
    TEntryBox& e = mini.Entry();
    e.cbbEntrustCode->setFocus();
    QTest::keyClicks(e.cbbEntrustCode, "SR701");
    QTest::keyClick(e.cbbEntrustCode, Qt::Key_Tab);
    fxtest::waitUntil([&] { return !mini.lbledtEnableAmount->text().isEmpty(); }, 5000);
    TypeInto(e.edtEntrustAmount, "1");
    // Minimised and restored: the ticket keeps what was typed.
    mini.showMinimized();
    mini.showNormal();
    Save(mini, "20-05-mini-window.png");
    mini.reject();
    return static_cast<int>(QDialog::Rejected);
  });
  ChooseMenuItem("mniMiniEntrust");
  EXPECT_EQ(saved_.size(), 5u);
}

}  // namespace
}  // namespace fxdesk
