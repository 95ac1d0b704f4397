// The price box of the order dialogs that both editions share (amend,
// reverse open, lock): Ctrl+A selects the price, so the next digits replace
// it, while letters stay out of the box.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <ostream>

#include "dialogs/orders/ufrmHoldDone.h"
#include "dialogs/orders/ufrmLockHold.h"
#include "dialogs/orders/ufrmModiPrice.h"
#include "platform/ui/MessageBoxes.h"
#include "support/QtTestApp.h"

namespace fxdesk {
namespace {

// Runs one keyboard check against three order dialogs. A DialogCase pairs a name with a factory
// that builds the dialog, hands out its price box through the reference and returns the dialog as
// a plain QDialog, so the test body needs no knowledge of the concrete class. The box belongs to
// the dialog and is usable only while the returned pointer is held. The fixture routes message
// boxes to a scripted presenter, which lets the test prove that none appeared.
struct DialogCase {
  const char* name;
  std::function<std::unique_ptr<QDialog>(QLineEdit*&)> make;
};
// GoogleTest finds this overload when it prints a parameter; without it a failure would show the
// struct's raw bytes.
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

class OrderTicketKeysTest : public ::testing::TestWithParam<DialogCase> {
 protected:
  platform::ui::ScriptedPresenter boxes_;
  // Must stay below boxes_: it is built from it, and reverse destruction ends the scope before the
  // presenter goes.
  platform::ui::ScopedMessageBoxPresenter scope_{boxes_};
};

TEST_P(OrderTicketKeysTest, CtrlASelectsThePriceAndDigitsReplaceIt) {
  QLineEdit* price = nullptr;
  std::unique_ptr<QDialog> dlg = GetParam().make(price);
  ASSERT_NE(price, nullptr);
  dlg->show();
  price->setText("5520");
  QTest::mouseClick(price, Qt::LeftButton);
  QTest::keyClick(price, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(price->selectedText(), "5520");
  // The first 5 replaces the selected 5520, the x is dropped, and 5, 3, 0 follow, giving 5530.
  QTest::keyClicks(price, "55x30");
  EXPECT_EQ(price->text(), "5530");
  EXPECT_EQ(boxes_.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, OrderTicketKeysTest,
                         ::testing::Values(DialogCase{"Amend",
                                                      [](QLineEdit*& price) {
                                                        auto d = std::make_unique<TfrmModiPrice>();
                                                        // Read before d is moved from; the move changes the
                                                        // dialog's owner, not its address, so the pointer
                                                        // stays good.
                                                        price = d->edtEntrustPrice;
                                                        return std::unique_ptr<QDialog>(std::move(d));
                                                      }},
                                           DialogCase{"ReverseOpen",
                                                      [](QLineEdit*& price) {
                                                        auto d = std::make_unique<TfrmHoldDone>();
                                                        price = d->edtEntrustPrice;
                                                        return std::unique_ptr<QDialog>(std::move(d));
                                                      }},
                                           DialogCase{"Lock",
                                                      [](QLineEdit*& price) {
                                                        auto d = std::make_unique<TfrmLockHold>(
                                                            TfrmLockHold::Host{});
                                                        price = d->edtEntrustPrice;
                                                        return std::unique_ptr<QDialog>(std::move(d));
                                                      }}),
                         [](const ::testing::TestParamInfo<DialogCase>& p) {
                           // Becomes the test name's suffix, so each name must be unique and free
                           // of spaces.
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace fxdesk
