// The VIP window against fxsim's password guards, as a trader and a stranger
// act: fund passwords mistyped on the bank page, and a stranger's guesses at
// the trade password from a connection of their own, leave the logged-in
// trader's cancels and queries working.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "OrderElsewhere.h"
#include "VipWindowFixture.h"
#include "dialogs/login/uSelfComponent.h"
#include "platform/ui/StringGrid.h"
#include "sim/answers/Orders.h"
#include "sim/answers/Proofs.h"
#include "sim/vip/VipAnswers.h"
#include "tests/sim/SimTestClient.h"
#include "tests/sim/vip/VipRequests.h"
#include "vip/window/account/uAccountPages.h"
#include "vip/window/account/uBankPanel.h"

namespace viptest {
namespace {

using platform::ui::StringGrid;

class VipLockOutE2E : public VipWindowE2E {
 protected:
  std::string Status() const { return form_->StatusText().toStdString(); }
  char OrderStatus(std::int32_t no) {
    std::lock_guard lock(sim_->StateMutex());
    const fxsim::LedgerOrder* o = sim_->Books().Order(no);
    return o != nullptr ? o->status : '?';
  }
  static int RowOf(const StringGrid& g, const std::string& no) {
    for (int row = g.fixedRows(); row < g.rowCount(); ++row)
      if (g.cell(g.columnByName("EntrustNo"), row) == no) return row;
    return -1;
  }
  static void TypeOver(QLineEdit* edit, const char* text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QString::fromUtf8(text));
  }

  // F3, a click on the order's row and Delete, confirmed: fxsim takes the
  // cancel (the order waits for the exchange's confirmation of it).
  void DeleteCancels(std::int32_t no) {
    Key(Qt::Key_F3);
    StringGrid& orders = Grid("AdvGridEntrust");
    const std::string text = std::to_string(no);
    ASSERT_TRUE(fxtest::waitUntil([&] { return RowOf(orders, text) > 0; }, 5000)) << Status();
    fxtest::ClickCell(orders, RowOf(orders, text), 0);
    boxes_.expect("真的要撤消委托号为[" + text + "]的委托单吗？", platform::ui::MsgResult::Yes);
    QTest::keyClick(orders.view(), Qt::Key_Delete);
    EXPECT_TRUE(fxtest::waitUntil([&] { return OrderStatus(no) == '3'; }, 5000))
        << OrderStatus(no) << " " << Status();
    EXPECT_EQ(boxes_.count(), 1u);
    boxes_.clear();
    fxsim::ConfirmSimCancels(*sim_);
    EXPECT_EQ(OrderStatus(no), '6');
    EXPECT_EQ(Status().find("资金帐号已被锁定"), std::string::npos) << Status();
  }
};

// Three transfers with a mistyped fund password on the bank page (F10), then
// Delete on a working order of F3: the order is cancelled.
TEST_F(VipLockOutE2E, DeleteCancelsAWorkingOrderAfterThreeMistypedFundPasswordsOnTheBankPage) {
  const std::int32_t no = PlaceOrderElsewhere(*sim_, 5400, 1);
  ASSERT_NE(no, 0);
  ASSERT_EQ(fxsim::MatchSimOrders(*sim_), 1);  // taken, resting
  LogInActive();
  Key(Qt::Key_F10);
  vip::TBankPanel& bank = form_->Account().BankPanel();
  ASSERT_TRUE(fxtest::waitUntil([&] { return bank.isVisible() && bank.cbbBankID->count() > 0; }, 5000))
      << Status();
  for (std::size_t typed = 1; typed <= 3; ++typed) {
    SCOPED_TRACE(typed);
    TypeOver(bank.edtZzBalance, "100");
    TypeOver(bank.edtZzConfirmBalance, "100");
    QTest::mouseClick(bank.FFundPassEdit, Qt::LeftButton);
    QTest::keyClicks(bank.FFundPassEdit, "000000");
    QTest::mouseClick(bank.btnBankReq, Qt::LeftButton);
    ASSERT_TRUE(fxtest::waitUntil(
        [&] {
          return sim_->Requests(vip::FN_REQUEST_TRANSFER).size() == typed &&
                 Status() == "『转帐操作』失败：资金密码错误";
        },
        5000))
        << Status();
  }
  DeleteCancels(no);
}

// A stranger who knows only the account number sends wrong trade passwords
// from a connection named like the VIP trade link, more than the lock's
// count; the trader's Delete still cancels the working order.
TEST_F(VipLockOutE2E, DeleteCancelsAWorkingOrderWhileAStrangerGuessesThePassword) {
  const std::int32_t no = PlaceOrderElsewhere(*sim_, 5400, 1);
  ASSERT_NE(no, 0);
  ASSERT_EQ(fxsim::MatchSimOrders(*sim_), 1);
  LogInActive();
  // Three guesses on one connection, which then ends, and one on the next.
  vipsim::Inputs guess;
  const vipsim::Build funds = [](auto& p, auto& in) {
    vip::TPreParePack::PackQueryFund(p, in.Header(), in.checkField);
  };
  for (const int guesses : {fxsim::kWrongPerLink, 1}) {
    simtest::Client evil;
    ASSERT_EQ(evil.Connect(sim_->TradePort(), kVipAccount), 0);
    for (int n = 0; n < guesses; ++n) {
      guess.password = "99999" + std::to_string(n);
      const auto answer = evil.Call(vip::FN_QUERY_FUND, vipsim::Body(TBizFormat::Biz1, funds, guess));
      ASSERT_TRUE(answer);
      EXPECT_NE(answer->returnCode, 0);
    }
    if (guesses == fxsim::kWrongPerLink) {
      EXPECT_TRUE(evil.recorder->WaitClosed());
    }
  }
  DeleteCancels(no);
}

}  // namespace
}  // namespace viptest
