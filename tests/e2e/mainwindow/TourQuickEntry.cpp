// The tour of the order-entry settings: each page of "委托参数" and each of its
// sub-dialogs, for the logged-in demo account.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <fstream>

#include "dialogs/info/ufrmSetQuotation.h"
#include "dialogs/quickentry/uKeyCaptureEdit.h"
#include "dialogs/quickentry/ufrmDefaultAmount.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "dialogs/quickentry/ufrmPriceLink.h"
#include "dialogs/quickentry/ufrmQuickDropConfig.h"
#include "dialogs/quickentry/ufrmQuickEntrustOption.h"
#include "dialogs/quickentry/ufrmQuickEntrustSet.h"
#include "dialogs/quickentry/ufrmRadio.h"
#include "e2e/mainwindow/TourFixture.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {

TEST_F(GuiTour, QuickEntry) {
  LogInToMainWindow();
  const std::filesystem::path account = form_->Steps().UserDir();
  ASSERT_FALSE(account.empty());
  std::ofstream(account / kQuickEntrustOptionFile, std::ios::binary) << platform::utf8ToGbk(
      "<?xml version=\"1.0\" encoding=\"gbk\"?><QuickEntrusrCfg version=\"1.0\" "
      "note=\"请不要尝试手工修改以下内容\">"
      "<enum hotkeys=\"K\" keyword=\"75\" action=\"2\" priceunit=\"3\" amounttype=\"2\" amount=\"3\" "
      "needconfirm=\"1\"/>"
      "<enum hotkeys=\"Numpad 5\" keyword=\"101\" action=\"7\" priceunit=\"0\" amounttype=\"1\" amount=\"0\" "
      "needconfirm=\"0\"/></QuickEntrusrCfg>");
  std::ofstream(account / "QuickEntrustSet.csv", std::ios::binary) << "IF2612,2,2,0.4,0.2,\r\n";
  std::ofstream(account / kQuickDropOptionFile, std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"gbk\"?><QuickDropCfg><enum contracCode=\"IF2612\" style=\"1\" "
         "step=\"3\"/></QuickDropCfg>";

  TfrmEntrustConfig config(form_.get());
  config.SetConfigDir((account / "ZiZizuv.ini").string());
  config.show();
  const char* pages[] = {"23-01-config-general.png",     "23-02-config-order.png",
                         "23-03-config-sound.png",       "23-04-config-quick-mode1.png",
                         "23-06-config-quick-close.png", "23-07-config-reminders.png"};
  config.cbbQuickType->setCurrentIndex(0);
  config.cbbQuickTypeChange();
  for (int i = 0; i < 6; ++i) {
    config.pgc1->setCurrentIndex(i);
    Save(config, pages[i]);
  }
  config.pgc1->setCurrentIndex(3);
  config.cbbQuickType->setCurrentIndex(1);
  config.cbbQuickTypeChange();
  Save(config, "23-05-config-quick-mode2.png");

  TfrmQuickEntrustOption rule(config, &config);
  rule.cbbBSPriceType->setCurrentIndex(1);
  rule.edtPriceStep->setText("3");
  rule.edtHotKey->setText("J");
  rule.show();
  Save(rule, "23-08-rule-dialog.png");

  TfrmRadio radio(config, &config);
  radio.SetRows({{"Numpad 5", "2.5"}, {"M", "3"}}, "1");
  radio.show();
  Save(radio, "23-09-multiplier-dialog.png");

  TfrmDefaultAmount amounts(&config);
  amounts.FConfigDir = (account / "").string();
  amounts.show();
  TfrmDefaultAmount::AppendRow(*amounts.AdvGrid_DefaultAmount, "IF2612", "3");
  TfrmDefaultAmount::AppendRow(*amounts.AdvGrid_TypeDefaultAmount, "IF", "2");
  Save(amounts, "23-10-default-quantities.png");

  TFrmQuickDropCfg drop(config, &config);
  drop.FConfigDir = (account / "").string();
  drop.show();
  drop.edtQuickDropCode->setText("if2612");
  drop.cbbQuickDropConfigtype->setCurrentIndex(1);
  drop.cbbQuickDropConfigtypeChange();
  drop.edtQuickConfigStep->setText("3");
  Save(drop, "23-11-quick-close-rule.png");

  TfrmQuickEntrustSet row(config, &config);
  row.FConfigDir = (account / "").string();
  row.show();
  row.edtCodeName->setText("IF2612");
  row.edtCodeNameExit();
  row.edtBuyAmount->setText("2");
  row.edtSellAmount->setText("2");
  row.edtBuyPricePoint->setText("3");
  Save(row, "23-12-mode2-row.png");

  TfrmSetQuotation time(&config);
  time.edtTime->setText("09:00");
  time.edtPS->setText("商品交易所开盘");
  time.show();
  Save(time, "23-13-reminder-time.png");

  TfrmPriceLink link(form_.get());
  link.SetConfigDir((account / "").string());
  link.show();
  Save(link, "23-14-price-link.png");
  TfrmSetPriceLinkConfig linkRow(&link);
  linkRow.edtCodeName->setText("IF2612");
  linkRow.lblPriceStep->setText("0.200");
  linkRow.edtPricePoint->setText("3");
  linkRow.PointsToPrice("3");
  linkRow.show();
  Save(linkRow, "23-15-price-link-row.png");
}

}  // namespace fxdesk
