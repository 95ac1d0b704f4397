// The tour of the order-entry settings: each page of "委托参数" and each of its
// sub-dialogs, for the logged-in demo account, reached from the main menu
// with the rules and rows the trader added first.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "dialogs/info/ufrmSetQuotation.h"
#include "dialogs/quickentry/uKeyCaptureEdit.h"
#include "dialogs/quickentry/ufrmDefaultAmount.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "dialogs/quickentry/ufrmPriceLink.h"
#include "dialogs/quickentry/ufrmQuickDropConfig.h"
#include "dialogs/quickentry/ufrmQuickEntrustOption.h"
#include "dialogs/quickentry/ufrmQuickEntrustSet.h"
#include "dialogs/quickentry/ufrmRadio.h"
#include "e2e/EntrySettingsHands.h"
#include "e2e/mainwindow/TourFixture.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {

// Opens the same settings dialog twice. The first pass enters rules and keeps them, and the second
// opens the dialog again to picture its pages with those rules in place, so the two can't change
// order. Every dialog is driven by a function handed over before the click that opens it.
TEST_F(GuiTour, QuickEntry) {
  LogInToMainWindow(true);
  // "委托参数" from the main menu: two one-click rules, a mode-two row and a
  // quick-close rule added through their dialogs and kept with "确定".
  fxtest::SetEntrySettings<TfrmEntrustConfig>(
      modals_, form_->Shell().MainMenu().Item("NEntrustConfig"), [&](TfrmEntrustConfig& config) {
        fxtest::ClickPage(config.pgc1, "一键下单");
        // The quick type decides which kind of rule the page takes, so it is set to "1" before the
        // mode-one rules and to "2" before the mode-two row.
        fxtest::Choose(config.cbbQuickType, "1");
        // The two rules use different keys, K here and L below.
        fxtest::AddModeOneRule(modals_, config, {"2", "3", "3", Qt::Key_K});
        fxtest::AddModeOneRule(modals_, config, {"3", "1", "1", Qt::Key_L});
        fxtest::Choose(config.cbbQuickType, "2");
        fxtest::AddModeTwoRow(modals_, config, {"IF2612", "2", "2", "0.4", "0.2"});
        fxtest::ClickPage(config.pgc1, "一键平仓");
        fxtest::AddThroughDialog<TFrmQuickDropCfg>(modals_, config.btnQuickDropAdd,
                                                   [](TFrmQuickDropCfg& drop) {
                                                     fxtest::TypeInto(drop.edtQuickDropCode, "IF2612");
                                                     // PickItem counts from 0, so 1 is the second entry
                                                     // of the list.
                                                     fxtest::PickItem(drop.cbbQuickDropConfigtype, 1);
                                                     fxtest::TypeInto(drop.edtQuickConfigStep, "3");
                                                   });
      });

  // Each page as it shows, then the sub-dialogs, left with Escape.
  fxtest::SetEntrySettings<TfrmEntrustConfig>(
      modals_, form_->Shell().MainMenu().Item("NEntrustConfig"), [&](TfrmEntrustConfig& config) {
        fxtest::ClickPage(config.pgc1, "一键下单");
        // Set before the loop, so that the one-click page is in mode one when its tab is pictured
        // as 23-04.
        fxtest::Choose(config.cbbQuickType, "1");
        // The names follow the order of the tabs: i = 3 saves the fourth tab as 23-04. Number
        // 23-05 is left out because mode two shares that tab and is saved further down.
        const char* pages[] = {"23-01-config-general.png",     "23-02-config-order.png",
                               "23-03-config-sound.png",       "23-04-config-quick-mode1.png",
                               "23-06-config-quick-close.png", "23-07-config-reminders.png"};
        // The bound has to match both the number of names above and the tabs they stand for; a
        // larger one would read past the array.
        for (int i = 0; i < 6; ++i) {
          ClickTab(config.pgc1, i);
          Save(config, pages[i]);
        }
        // The loop ends on the sixth tab, so the page that holds the next buttons is brought back
        // first.
        fxtest::ClickPage(config.pgc1, "一键下单");
        SaveSubDialog<TfrmQuickEntrustOption>(config.btnQuickAdd, "23-08-rule-dialog.png",
                                              [](TfrmQuickEntrustOption& rule) {
                                                fxtest::Choose(rule.cbbBSPriceType, "2");
                                                fxtest::TypeInto(rule.edtPriceStep, "3");
                                                // The hot key is given as a key press on its own
                                                // field, not as typed text.
                                                rule.edtHotKey->setFocus();
                                                QTest::keyClick(rule.edtHotKey, Qt::Key_J);
                                              });
        SaveSubDialog<TfrmRadio>(config.btnRadio, "23-09-multiplier-dialog.png", [](TfrmRadio& radio) {
          radio.edtHotKey->setFocus();
          QTest::keyClick(radio.edtHotKey, Qt::Key_M);
          fxtest::TypeInto(radio.edtRadio, "3");
          QTest::mouseClick(radio.btnAdd, Qt::LeftButton);
        });
        SaveSubDialog<TfrmDefaultAmount>(config.btn1, "23-10-default-quantities.png",
                                         [](TfrmDefaultAmount& amounts) {
                                           // A quantity for one contract, IF2612 with 3, and below
                                           // it one for a whole type, IF with 2. Each pair has its
                                           // own add button, pressed once both of its fields are
                                           // filled.
                                           fxtest::TypeInto(amounts.edtCodeName, "IF2612");
                                           fxtest::TypeInto(amounts.edtCodeAmount, "3");
                                           QTest::mouseClick(amounts.btnCodeAdd, Qt::LeftButton);
                                           fxtest::TypeInto(amounts.edtTypeName, "IF");
                                           fxtest::TypeInto(amounts.edtTypeAmount, "2");
                                           QTest::mouseClick(amounts.btnTypeAdd, Qt::LeftButton);
                                         });
        // Still on the one-click page: only the type changes, which gives the picture the loop
        // could not take.
        fxtest::Choose(config.cbbQuickType, "2");
        Save(config, "23-05-config-quick-mode2.png");
        SaveSubDialog<TfrmQuickEntrustSet>(config.btnAdd, "23-12-mode2-row.png",
                                           [](TfrmQuickEntrustSet& row) {
                                             fxtest::TypeInto(row.edtCodeName, "IF2612");
                                             fxtest::TypeInto(row.edtBuyAmount, "2");
                                             fxtest::TypeInto(row.edtSellAmount, "2");
                                             fxtest::TypeInto(row.edtBuyPricePoint, "3");
                                             // Tab takes the focus out of the last field, so its
                                             // edit is finished and not left half done.
                                             QTest::keyClick(row.edtBuyPricePoint, Qt::Key_Tab);
                                           });
        fxtest::ClickPage(config.pgc1, "一键平仓");
        SaveSubDialog<TFrmQuickDropCfg>(config.btnQuickDropAdd, "23-11-quick-close-rule.png",
                                        [](TFrmQuickDropCfg& drop) {
                                          fxtest::TypeInto(drop.edtQuickDropCode, "if2612");
                                          fxtest::PickItem(drop.cbbQuickDropConfigtype, 1);
                                          fxtest::TypeInto(drop.edtQuickConfigStep, "3");
                                        });
        fxtest::ClickPage(config.pgc1, "开盘收盘");
        SaveSubDialog<TfrmSetQuotation>(
            config.btnKPAdd, "23-13-reminder-time.png", [](TfrmSetQuotation& time) {
              fxtest::TypeInto(time.edtTime, "09:00");
              // Chinese text does not come from single key clicks, so it is committed as an input
              // method would do it.
              fxtest::CommitThroughInputMethod(time.edtPS, QStringLiteral("商品交易所开盘"));
            });
      });
  // The settings dialog had the focus; the main window takes it back before its menu is used
  // again.
  fxtest::ActivateWindow(*form_);

  // "行情关联下单" from the main menu, with the dialog of a new row.
  modals_.answerWith([&](QDialog& d) {
    // The cast is to a reference, so a different dialog turning up here throws instead of being
    // pictured under the wrong name.
    auto& link = dynamic_cast<TfrmPriceLink&>(d);
    link.show();
    fxtest::ActivateWindow(link);
    Save(link, "23-14-price-link.png");
    // This dialog opens while the outer answer is still running, so it has to be finished before
    // the Escape below closes its parent.
    SaveSubDialog<TfrmSetPriceLinkConfig>(link.btnNew, "23-15-price-link-row.png",
                                          [](TfrmSetPriceLinkConfig& row) {
                                            fxtest::TypeInto(row.edtCodeName, "IF2612");
                                            QTest::keyClick(row.edtCodeName, Qt::Key_Tab);
                                            fxtest::TypeInto(row.edtPricePoint, "3");
                                            QTest::keyClick(row.edtPricePoint, Qt::Key_Tab);
                                          });
    // Escape rejects the dialog, and that has to happen before result() is read for the return
    // value.
    QTest::keyClick(&link, Qt::Key_Escape);
    link.hide();
    return link.result();
  });
  // The answer is queued above because the dialog opens during this call.
  ChooseMenuItem("NPriceLink");
  // An answer left over would mean that a dialog expected on the way never opened.
  EXPECT_EQ(modals_.unusedAnswers(), 0u);
}

}  // namespace fxdesk
