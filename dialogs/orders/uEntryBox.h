#pragma once
// The input controls both order entries share (the main window's entry panel
// and the mini order window) with their common handling: the code box and
// its quick-code digit, the side and open/close boxes with their hints and
// colours, the price box with the smart price entry, the price and quantity
// up-downs, the fixed/follow price label, and the entry keys (field moves,
// stepping, Enter in the price box). What differs between the two forms
// goes through the hooks.

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dialogs/orders/uEntryRules.h"
#include "dialogs/orders/uRCSetEntrustOrder.h"
#include "dialogs/orders/uSmartPrice.h"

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

class TEntryBox : public QObject {
  Q_OBJECT

 public:
  // input: the input panel; outer: where the hedge box and the up-downs lie
  // (the input panel itself in the mini window). mini selects the mini
  // window's message-box texts.
  TEntryBox(QWidget* input, QWidget* outer, const TEntryOptions& options, bool mini);
  ~TEntryBox() override;

  QWidget* pnlEntrustInput;
  QWidget* imgEntrustBG;  // buy background
  QLabel* lblEntrustCode;
  QComboBox* cbbEntrustCode;
  QLabel* lblEntrustBS;
  QComboBox* cbbEntrustBS;
  QLabel* lblEntrustKP;
  QComboBox* cbbEntrustKP;
  QLabel* lblEntrustPrice;
  TPriceEdit* edtEntrustPrice;
  TUpDown* udEntrustPrice;
  QLabel* lblEntrustAmount;
  QLineEdit* edtEntrustAmount;
  TUpDown* udEntrustAmount;
  QCheckBox* chkHedge;
  QLabel* lblHedge;
  QPushButton* btnEntrust;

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
  void SetCodeText(std::string_view text);  // caret at the end, no change handling
  void SetSideIndex(int index);             // runs the side change
  void SelectAllPrice();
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
  TSmartPriceState smart_;
  bool changing_ = false;
};

}  // namespace fxdesk
