#pragma once
// What the trading answers write into an entry (IEntryPanel) that lives in
// its shared entry box, for both editions' entries: the code box with its
// exchange (Hint) and changed mark (Tag), the price box and its mode, the
// open/close items, the side and the price up-down's step. The entry names
// its box; the information boxes, and whatever an edition's interface adds,
// stay the entry's own.

#include <QComboBox>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryWidgets.h"

namespace fxdesk {

template <class Interface>
class TEntryBoxAnswers : public Interface {
 public:
  std::string CodeText() const override { return AnsweredBox().cbbEntrustCode->currentText().toStdString(); }
  void SetCodeText(std::string_view text) override { AnsweredBox().SetCodeText(text); }
  void SetCodeHint(std::string_view exchType) override { AnsweredBox().codeHint = exchType; }
  void SetCodeTag(int tag) override { AnsweredBox().codeTag = tag; }
  std::string PriceText() const override { return AnsweredBox().PriceText(); }
  void SetPriceText(std::string_view text) override { AnsweredBox().SetPriceText(text); }
  void SelectAllPrice() override { AnsweredBox().SelectAllPrice(); }
  int PriceMode() const override { return AnsweredBox().priceMode; }
  std::vector<std::string> OpenCloseItems() const override { return AnsweredBox().OpenCloseItems(); }
  std::string OpenCloseText() const override { return AnsweredBox().OpenCloseText(); }
  void SetOpenCloseIndex(int index) override { AnsweredBox().SetOpenCloseIndex(index); }
  void AddOpenCloseItem(std::string_view text) override { AnsweredBox().AddOpenCloseItem(text); }
  void RemoveOpenCloseItem(std::string_view text) override { AnsweredBox().RemoveOpenCloseItem(text); }
  int BuySellIndex() const override { return AnsweredBox().cbbEntrustBS->currentIndex(); }
  void SetPriceStepTag(int tag) override { AnsweredBox().udEntrustPrice->Tag = tag; }

 protected:
  // The entry's box.
  virtual TEntryBox& AnsweredBox() const = 0;
};

}  // namespace fxdesk
