// The VIP entry's trading-code box (编码) against fxsim's demo market: in
// the entry strip above the tables (横向排列) and in the block beside them,
// each trading code the back end gives for a contract shows whole in it.

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <string>

#include "VipQuickE2E.h"

namespace viptest {
namespace {

class VipTradingCodeBoxE2E : public VipQuickE2E {
 protected:
  // Whether each item of the box shows whole in its text field.
  static ::testing::AssertionResult ItemsWhole(QComboBox& box) {
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = box.isEditable();
    option.frame = box.hasFrame();
    const QRect field =
        box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    if (box.count() == 0) return ::testing::AssertionFailure() << "the box holds no trading code";
    for (int i = 0; i < box.count(); ++i) {
      const int needed = QFontMetrics(box.font()).horizontalAdvance(box.itemText(i));
      if (needed > field.width())
        return ::testing::AssertionFailure() << "\"" << box.itemText(i).toStdString() << "\" needs " << needed
                                             << " pixels, the box shows " << field.width();
    }
    return ::testing::AssertionSuccess();
  }
  // The codes of the Zhengzhou exchange (one trading code) and of the
  // financial one (a speculation and a hedging code, with their kind).
  void ExpectEveryCodeWhole(const char* layout) {
    vip::TOrderEntry& entry = form_->OrderEntry();
    const struct {
      const char* contract;
      const char* exchange;  // how its trading codes begin
    } contracts[] = {{"SR701", "TCF1"}, {"IF2612", "TCF4"}};
    for (const auto& c : contracts) {
      SCOPED_TRACE(std::string(layout) + " " + c.contract);
      QLineEdit* code = entry.cbbEntrustCode->lineEdit();
      code->setFocus();
      QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
      TypeCode(entry, c.contract);
      QComboBox& box = *entry.cbbFuturesAccount;
      ASSERT_TRUE(fxtest::waitUntil([&] { return box.currentText().startsWith(QLatin1String(c.exchange)); }))
          << box.currentText().toStdString() << " code " << code->text().toStdString() << " hint "
          << entry.CodeHint();
      EXPECT_TRUE(ItemsWhole(box));
    }
  }
};

TEST_F(VipTradingCodeBoxE2E, EveryTradingCodeShowsWholeInTheStripAndInTheBlock) {
  LogInActive();
  ExpectEveryCodeWhole("the block");
  fxtest::SetEntrySettings<vip::TfrmEntrustConfig>(modals_, form_->Shell().MainMenu().Item("NEntrustConfig"),
                                                   [](auto& d) {
                                                     fxtest::ClickPage(d.pgc1, "下单顺序");
                                                     fxtest::ClickBox(d.rbHorizontal);
                                                   });
  ASSERT_TRUE(fxtest::waitUntil([&] { return form_->Entry().Horizontal(); }, 5000));
  Activate(*form_);  // the trader is back in the window
  ExpectEveryCodeWhole("the strip");
}

}  // namespace
}  // namespace viptest
