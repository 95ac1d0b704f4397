#pragma once
// The group window of the group plug-in as the host shows it after 代理委托
// was chosen from the main menu: its widgets found by name (the plug-in is a
// library of its own with its own copy of the grid code; its grids are read
// with this program's copy of the same class), and its message boxes - real
// ones, the plug-in does not use the program's box seam - answered as the
// test expects, any other failing the test.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/StringGrid.h"

namespace grouptest {

class GroupWindowHands {
 protected:
  ~GroupWindowHands() { boxAnswerer_.stop(); }

  // The window the host shows, watched from now on: its boxes answered.
  void WatchGroupWindow(QWidget* plugin) {
    plugin_ = plugin;
    ASSERT_NE(plugin_, nullptr);
    pages_ = plugin_->findChild<QTabWidget*>("pgczx");
    ASSERT_NE(pages_, nullptr);
    QObject::connect(&boxAnswerer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (onDialog && w->isVisible() && onDialog(*w)) continue;
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible()) continue;
        const std::string text = box->text().toStdString();
        questions_.push_back(text);
        QAbstractButton* button = nullptr;
        if (!expectedBoxes_.empty() && text.find(expectedBoxes_.front().first) != std::string::npos) {
          if (onExpectedBox) onExpectedBox(*box);
          button = box->button(expectedBoxes_.front().second);
          expectedBoxes_.pop_front();
        }
        if (button == nullptr) ADD_FAILURE() << "a box nobody expected: " << text;
        if (button != nullptr)
          button->click();
        else
          box->done(0);
      }
    });
    boxAnswerer_.start(10);
  }
  void StopAnsweringBoxes() { boxAnswerer_.stop(); }

  template <class T>
  T* Child(const char* name) const {
    T* w = plugin_->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  platform::ui::StringGrid& Grid(const char* name) const {
    return *static_cast<platform::ui::StringGrid*>(Child<QWidget>(name));
  }
  static std::string Cell(platform::ui::StringGrid& g, const char* column, int row) {
    return g.cell(g.columnByName(column), row);
  }
  // Contract, price and amount typed into the entry panel, moving between
  // the boxes with the mouse as a trader does.
  void TypeGroupOrder(const char* code, const char* price, const char* amount) {
    auto* codeBox = Child<QComboBox>("cbbEntrustCode");
    auto* priceBox = Child<QLineEdit>("edtEntrustPrice");
    auto* amountBox = Child<QLineEdit>("edtEntrustAmount");
    QTest::mouseClick(codeBox->lineEdit(), Qt::LeftButton);
    QTest::keyClicks(codeBox->lineEdit(), code);
    QTest::mouseClick(priceBox, Qt::LeftButton);  // leaving the code checks the contract
    QTest::keyClicks(priceBox, price);
    QTest::mouseClick(amountBox, Qt::LeftButton);
    QTest::keyClicks(amountBox, amount);
  }

  QWidget* plugin_ = nullptr;
  QTabWidget* pages_ = nullptr;
  // A visible window of the plug-in other than a message box: true when handled.
  std::function<bool(QWidget&)> onDialog;
  // Sees an expected box before it is answered.
  std::function<void(QMessageBox&)> onExpectedBox;
  std::vector<std::string> questions_;
  // The boxes the test expects, in order: a part of the text and the button.
  std::deque<std::pair<std::string, QMessageBox::StandardButton>> expectedBoxes_;

 private:
  QTimer boxAnswerer_;
};

}  // namespace grouptest
