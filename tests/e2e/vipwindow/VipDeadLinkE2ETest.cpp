// The VIP window when the back end goes away: an order the trader types
// meanwhile is refused at once with the dead-link text and keeps its values,
// and goes out once when the back end is back and the trader sends it again;
// a pre-order sent meanwhile stays pending until it really went out.
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "VipQuickE2E.h"
#include "tradelink/links/uOrderSent.h"
#include "vip/window/settings/uMainShell.h"

namespace viptest {
namespace {

using platform::ui::StringGrid;

constexpr char kCode[] = "SR701";

class VipDeadLinkE2E : public VipQuickE2E {
 protected:
  // The back end goes away; the window sees its trade link drop.
  void StopBackEnd() {
    options_ = sim_->Options();
    options_.tradePort = sim_->TradePort();
    options_.pushPort = sim_->PushPort();
    sim_->Stop();
    ASSERT_TRUE(fxtest::waitUntil([&] { return form_->Shell().LinkIconState(vip::TLinkSide::Trade) == 1; }));
  }
  // Back again on the same ports: the link returns at the reconnect timer's
  // next try.
  void StartBackEnd() {
    sim_ = std::make_unique<fxsim::FxSim>(fxtest::DemoScenario(), options_);
    ASSERT_EQ(sim_->Start(), 0) << sim_->LastError();
    ASSERT_TRUE(fxtest::waitUntil([&] { return form_->ReconnectQueue().empty(); },
                                  8 * fxdesk::TShellTimers::kReconnIntervalMs));
  }
  fxsim::FxSimOptions options_;
};

TEST_F(VipDeadLinkE2E, AnOrderTypedWhileTheBackEndIsAwayIsRefusedAtOnceAndKeepsItsValues) {
  LogInActive();
  vip::TOrderEntry& entry = form_->OrderEntry();
  TypeOrder(entry, kCode, "5601", "3");
  StopBackEnd();

  QTest::mouseClick(entry.btnEntrust, Qt::LeftButton);
  EXPECT_EQ(form_->StatusText().toStdString(), fxdesk::kEntrustNotSentText);
  EXPECT_EQ(form_->EntrustHintText().toStdString(), fxdesk::kEntrustNotSentText);
  EXPECT_EQ(entry.edtEntrustPrice->text(), QStringLiteral("5601"));
  EXPECT_EQ(entry.edtEntrustAmount->text(), QStringLiteral("3"));

  // Back again: the order the trader sends again reaches the back end once.
  StartBackEnd();
  QTest::mouseClick(entry.btnEntrust, Qt::LeftButton);
  const auto orders = Orders(1);
  ASSERT_EQ(orders.size(), 1u) << form_->StatusText().toStdString();
  EXPECT_EQ(orders[0].ValueOr("contract_code"), kCode);
  EXPECT_EQ(orders[0].ValueOr("entrust_amount"), "3");
  EXPECT_DOUBLE_EQ(Number(orders[0].ValueOr("futu_entrust_price")), 5601);
}

TEST_F(VipDeadLinkE2E, APreOrderSentWhileTheBackEndIsAwayStaysPendingUntilItWentOut) {
  LogInActive();
  TypeOrder(form_->OrderEntry(), kCode, "5600", "2");
  QTest::mouseClick(form_->Entry().btnPreEntrust, Qt::LeftButton);
  vip::TTradeTables& tables = form_->Tables();
  StringGrid& grid = *tables.Grid("AdvGridPreEntrust");
  auto listed = [&] {
    return platform::trimBlanks(grid.cell(grid.columnByName("ContractCode"), 1)) == kCode;
  };
  ASSERT_TRUE(fxtest::waitUntil(listed));
  QWidget* page = tables.Page("tsPreEntrust");
  auto* all = page->findChild<QCheckBox*>(QStringLiteral("chkSelectAll"));
  auto* send = page->findChild<QPushButton*>(QStringLiteral("btnSendPreEntrust"));
  ASSERT_TRUE(all && send);
  auto sendAll = [&] {
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(6, all->height() / 2));
    ASSERT_TRUE(all->isChecked());
    QTest::mouseClick(send, Qt::LeftButton);
  };

  StopBackEnd();
  sendAll();
  EXPECT_EQ(form_->StatusText().toStdString(), fxdesk::kEntrustNotSentText);
  EXPECT_TRUE(listed());
  const std::string stored = fxdesk::testing::readBytes(AccountDir() / "PreEntrust.xml");
  EXPECT_EQ(stored.find("status=\"-1\""), std::string::npos) << stored;

  // Back again, sent again: it goes out once and leaves the page.
  StartBackEnd();
  sendAll();
  const auto orders = Orders(1);
  ASSERT_EQ(orders.size(), 1u) << form_->StatusText().toStdString();
  EXPECT_EQ(orders[0].ValueOr("contract_code"), kCode);
  EXPECT_EQ(orders[0].ValueOr("entrust_amount"), "2");
  EXPECT_TRUE(fxtest::waitUntil([&] { return !listed(); }));
}

}  // namespace
}  // namespace viptest
