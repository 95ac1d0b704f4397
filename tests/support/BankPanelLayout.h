#pragma once
// The bank page of either edition laid out: the fund-password check panel,
// asked for before the page was shown, covers the inputs once the page
// shows and follows it as it is resized.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "mainwindow/account/uBankPanelView.h"

namespace fxtest {

inline void ExpectCheckPanelCoversTheInputs(fxdesk::TBankPanelView& bank) {
  bank.ShowFundPassCheck(true);
  bank.resize(700, 420);
  bank.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bank));
  EXPECT_EQ(bank.pnlBankReqCheckFundPass->geometry(), bank.pnlBank->rect());
  EXPECT_GT(bank.pnlBank->height(), 200);
  bank.resize(700, 300);
  QApplication::processEvents();
  EXPECT_EQ(bank.pnlBankReqCheckFundPass->geometry(), bank.pnlBank->rect());
}

}  // namespace fxtest
