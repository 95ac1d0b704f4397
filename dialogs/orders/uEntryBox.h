#pragma once
// The input controls both order entries share (the main window's entry panel
// and the mini order window) with their common handling: the code box and
// its quick-code digit, the side and open/close boxes with their hints and
// colours, the price box with the smart price entry, the price and quantity
// up-downs, the fixed/follow price label, and the entry keys (field moves,
// stepping, Enter in the price box). What differs between the two forms
// goes through the hooks.

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/orders/uEntryRules.h"
#include "dialogs/orders/uRCSetEntrustOrder.h"
#include "dialogs/orders/uSmartPrice.h"
#include "platform/core/IFocusMover.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace fxdesk {

class TPriceEdit;
class TUpDown;

// A key rule that moves the focus between the entry controls
// (TToolKit.NextControlOnUpDown and NextControlOnLeftRight); the key is
// cleared when consumed.
using TFocusKeyRule = void (*)(IFocusMover& control, std::uint16_t& key, IFocusMover::ShiftState shift);

// What differs between the forms that use the box beyond the mini flag.
struct TEntryBoxStyle {
  // The focus moves of the Up/Down and Left/Right keys; null: the toolkit's.
  TFocusKeyRule upDownMove = nullptr;
  TFocusKeyRule leftRightMove = nullptr;
  // The open/close box offers "7 自动", which a double click on its label
  // switches to.
  bool autoOpenClose = true;
  // How the price up-down writes the price, and whether the price box takes
  // the focus after it.
  TPriceStepStyle priceStep;
  bool focusPriceOnStep = false;
  // The quantity up-down's refusal of a text that is no integer; empty: the
  // form's own by the mini flag.
  std::string amountInvalidText;
};

// The shared entry controls by their established names. An entry that holds
// a TEntryBox keeps the box's pointers among its own controls.
struct TEntryBoxControls {
  QWidget* imgEntrustBG = nullptr;  // buy background
  QLabel* lblEntrustCode = nullptr;
  QComboBox* cbbEntrustCode = nullptr;
  QLabel* lblEntrustBS = nullptr;
  QComboBox* cbbEntrustBS = nullptr;
  QLabel* lblEntrustKP = nullptr;
  QComboBox* cbbEntrustKP = nullptr;
  QLabel* lblEntrustPrice = nullptr;  // "固定价" / "跟随价"
  TPriceEdit* edtEntrustPrice = nullptr;
  TUpDown* udEntrustPrice = nullptr;
  QLabel* lblEntrustAmount = nullptr;
  QLineEdit* edtEntrustAmount = nullptr;
  TUpDown* udEntrustAmount = nullptr;
  QCheckBox* chkHedge = nullptr;
  QLabel* lblHedge = nullptr;
  QPushButton* btnEntrust = nullptr;
};

class TEntryBox : public QObject, public TEntryBoxControls {
  Q_OBJECT

 public:
  // input: the input panel; outer: where the hedge box and the up-downs lie
  // (the input panel itself in the mini window). mini selects the mini
  // window's message-box texts.
  TEntryBox(QWidget* input, QWidget* outer, const TEntryOptions& options, bool mini,
            TEntryBoxStyle style = {});
  // The price box may outlive the box (its panel belongs to the form): it
  // calls back no more.
  ~TEntryBox() override;

  QWidget* pnlEntrustInput;

  // The controls for TSetEntrustOrder.
  TEntryControls Controls() const;

  // State kept beside the controls (the forms' Hint and Tag values).
  std::string codeHint;  // exchange type of the code
  int codeTag = 0;       // 1 while the code changed since the last check
  std::string sideHint = "1";
  std::string openCloseHint = "1";
  int priceMode = 0;  // lblEntrustPrice.Tag: 0 fixed, 1 follow

  // Hooks.
  std::function<void(std::uint8_t kind, std::string_view text)> status;
  std::function<double()> upLimit;                 // the up-limit box as a number (0 when none)
  std::function<double()> downLimit;               // the down-limit box
  std::function<void()> clearInfo;                 // the information boxes emptied
  std::function<void()> codeEnter;                 // the code box takes the focus
  std::function<void()> codeExit;                  // leaving the code box after an edit
  std::function<void()> codeKeyUp;                 // a key released in the code box
  std::function<void()> priceCheck;                // side or open/close changed with a code
  std::function<void()> submitFromPrice;           // Enter in the price box (EnablePriceEnter)
  std::function<void(int mode)> priceModeChanged;  // after the follow toggle
  std::function<bool()> priceModeLocked;           // the follow toggle is ignored meanwhile
  // Leaving the price box: runs in place of the smart-price rule when set.
  std::function<void()> priceExit;
  // Enter in an empty fixed price box keeps the keyboard there instead of
  // moving on: no order can go without its price, and the next price typed
  // must land in this box (the mini order window's keys).
  bool holdEnterInEmptyPrice = false;

  // Values as the checks send them.
  std::string Code() const;
  std::string SideText() const;
  std::string OpenCloseText() const;
  std::string HedgeFlag() const;  // "1" hedge, "0" speculation
  std::string PriceCheckDirection() const;
  std::string PriceText() const;
  void SetPriceText(std::string_view text);
  std::string AmountText() const;
  void SetAmountText(std::string_view text);
  // The fields of TEntryInput the box holds: open/close index, code, side,
  // open/close, price, quantity, code hint and hedge.
  TEntryInput Input() const;
  // The side and open/close hints taken from the boxes' current texts (an
  // item that names none keeps the hint).
  void TakeHints();
  // Runs submit with the order button disabled, enabled again however
  // submit ends; submit's result.
  bool WithEntrustButtonOff(const std::function<bool()>& submit);
  void SetCodeText(std::string_view text);  // caret at the end, no change handling
  void SetSideIndex(int index);             // runs the side change
  // The side and open/close items the trader chose, kept while one-click
  // orders fill the boxes and put back, as the trader picks them, when the
  // mode ends: an order typed after one-click mode goes out the way the
  // trader had set it, not on the last one-click side. An open/close box
  // that is disabled (automatic) keeps what it shows.
  struct TSideChoice {
    int side = 0;
    QString openClose;  // empty: the box was disabled
  };
  TSideChoice SideChoice() const;
  void RestoreSideChoice(const TSideChoice& choice);
  // The open/close items as the answers change them: an answer's choice of
  // item sets the hint and runs no change handling.
  std::vector<std::string> OpenCloseItems() const;
  void SetOpenCloseIndex(int index);
  void AddOpenCloseItem(std::string_view text);
  void RemoveOpenCloseItem(std::string_view text);
  void SelectAllPrice();
  // The price box takes the keyboard with its text selected: the next price
  // typed replaces whatever it holds.
  void FocusPriceForNextOrder();
  void FocusField(int fieldNumber);
  QWidget* FieldControl(int fieldNumber) const;

  // Handlers.
  void cbbEntrustCodeChange();
  void cbbEntrustCodeEnter();
  // Key handlers; true when the key is consumed. cbbEntrustCodeKeyDown
  // serves the code, side, open/close and quantity boxes;
  // edtEntrustPrice1KeyDown adds the Enter rule of the price box.
  bool cbbEntrustCodeKeyDown(QWidget* control, QKeyEvent* event);
  bool edtEntrustPrice1KeyDown(QKeyEvent* event);
  bool cbbEntrustCodeKeyPress(QKeyEvent* event);
  bool cbbEntrustBSKeyPress(QKeyEvent* event);
  bool edtEntrustAmountKeyPress(QKeyEvent* event);
  void edtEntrustPriceMouseDown();
  void edtEntrustPriceMouseUp();
  void cbbEntrustBSChange();
  void cbbEntrustKPChange();
  void lblEntrustKPDblClick();
  void lblEntrustPriceDblClick();
  void lblHedgeClick();
  void udEntrustPriceClick(bool up);
  void udEntrustAmountClick(bool up);
  // The price box's handlers serve both forms: the mini window's
  // edtEntrustPriceKeyPress, edtEntrustPriceChange and edtEntrustPriceExit
  // are edtEntrustPrice1KeyPress, edtEntrustPrice1Change and
  // edtEntrustPrice1Exit.
  void edtEntrustPriceEnter();
  // Leaving the price box; false when its text is not a number.
  bool edtEntrustPrice1Exit();
  bool edtEntrustPrice1KeyPress(char key);
  void edtEntrustPrice1Change();
  void SetPriceMode(int mode);
  void SetAutoOpenClose(bool automatic);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyPriceBox(const TPriceBox& box, int redFrom);

  const TEntryOptions& options_;
  bool mini_;
  TEntryBoxStyle style_;
  TSmartPriceState smart_;
  QPointer<TPriceEdit> priceEdit_;
  bool changing_ = false;
  // The keys pressed in the code box and not yet released there.
  std::set<int> codeKeysDown_;
};

}  // namespace fxdesk
