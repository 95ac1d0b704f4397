// The VIP window when the back end goes away: an order the trader types
// meanwhile is refused at once with the dead-link text and keeps its values,
// and goes out once when the back end is back and the trader sends it again.
#include <QPushButton>
#include <QTest>

#include "VipQuickE2E.h"
#include "tradelink/links/uOrderSent.h"
#include "vip/window/settings/uMainShell.h"

namespace viptest {
namespace {

constexpr char kCode[] = "SR701";

TEST_F(VipQuickE2E, AnOrderTypedWhileTheBackEndIsAwayIsRefusedAtOnceAndKeepsItsValues) {
  LogInActive();
  vip::TOrderEntry& entry = form_->OrderEntry();
  TypeOrder(entry, kCode, "5601", "3");

  // The back end goes away; the window sees its trade link drop.
  fxsim::FxSimOptions options = sim_->Options();
  options.tradePort = sim_->TradePort();
  options.pushPort = sim_->PushPort();
  sim_->Stop();
  ASSERT_TRUE(fxtest::waitUntil([&] { return form_->Shell().LinkIconState(vip::TLinkSide::Trade) == 1; }));

  QTest::mouseClick(entry.btnEntrust, Qt::LeftButton);
  EXPECT_EQ(form_->StatusText().toStdString(), fxdesk::kEntrustNotSentText);
  EXPECT_EQ(form_->EntrustHintText().toStdString(), fxdesk::kEntrustNotSentText);
  EXPECT_EQ(entry.edtEntrustPrice->text(), QStringLiteral("5601"));
  EXPECT_EQ(entry.edtEntrustAmount->text(), QStringLiteral("3"));

  // Back again: the link returns at the reconnect timer's next try, and the
  // order the trader sends again reaches the back end once.
  sim_ = std::make_unique<fxsim::FxSim>(fxtest::DemoScenario(), options);
  ASSERT_EQ(sim_->Start(), 0) << sim_->LastError();
  ASSERT_TRUE(fxtest::waitUntil([&] { return form_->ReconnectQueue().empty(); },
                                8 * fxdesk::TShellTimers::kReconnIntervalMs));
  QTest::mouseClick(entry.btnEntrust, Qt::LeftButton);
  const auto orders = Orders(1);
  ASSERT_EQ(orders.size(), 1u) << form_->StatusText().toStdString();
  EXPECT_EQ(orders[0].ValueOr("contract_code"), kCode);
  EXPECT_EQ(orders[0].ValueOr("entrust_amount"), "3");
  EXPECT_DOUBLE_EQ(Number(orders[0].ValueOr("futu_entrust_price")), 5601);
}

}  // namespace
}  // namespace viptest
