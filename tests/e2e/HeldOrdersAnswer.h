#pragma once
// The back end confirms a cancel while its answer to the orders query that
// the cancel started is held (tests/support/HeldAnswers.h), then lets that
// older answer go; in either edition the order's row must show the cancel
// before the answer and keep it after. The status line says when the answer
// has been shown.

#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "platform/ui/StringGrid.h"
#include "sim/answers/Orders.h"
#include "support/HeldAnswers.h"
#include "support/QtTestApp.h"

namespace fxtest {

template <typename MainWindow>
void ConfirmCancelBeforeHeldAnswer(fxsim::FxSim& sim, HeldAnswers& held, const MainWindow& form,
                                   const platform::ui::StringGrid& orders, const std::string& no) {
  const QString shown = QStringLiteral("『查委托』返回成功！");
  auto status = [&] { return orders.cell(orders.columnByName("Status"), 1); };
  // The cancel's answer asks for the orders; the back end holds that answer.
  ASSERT_TRUE(waitUntil([&] { return held.Held() == 1; }, 5000)) << form.StatusText().toStdString();
  EXPECT_EQ(fxsim::ConfirmSimCancels(sim), 1);
  EXPECT_TRUE(waitUntil([&] { return status() == "已撤"; }, 5000)) << status();
  EXPECT_NE(form.StatusText(), shown);

  held.Release();
  ASSERT_TRUE(waitUntil([&] { return form.StatusText() == shown; }, 5000)) << form.StatusText().toStdString();
  EXPECT_EQ(orders.cell(orders.columnByName("EntrustNo"), 1), no);
  EXPECT_EQ(status(), "已撤");
}

}  // namespace fxtest
