#pragma once
// The layout shared by the amend and reverse-open dialogs: one column of
// labelled fields (contract, side, open/close, price, amount), the hedge box
// and the two buttons. Each dialog adds its own checks; the contract-check
// answer reaches it through IEntryDialog.

#include <QDialog>
#include <string>

#include "dialogs/orders/uOrderActionRules.h"
#include "tradelink/seam/IAnswerViews.h"

class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QLabel;

namespace fxdesk {

// The keys a price (point: "." too) or hands box of an order dialog takes:
// digits, Backspace, Enter and the editing keys; any other character is
// dropped.
bool TicketAcceptsKey(int key, const QString& text, bool point);
// The line edit's own editing keys (select all, copy, cut, paste, undo,
// redo), which the digit filter lets through to the box.
bool TicketEditingShortcut(const QKeyEvent& key);
// A price box left: the trimmed price in the contract's format (0 when it is
// not a number); unchanged when the format or the price is empty.
std::string PriceOnExit(std::string_view priceFormat, const std::string& price);

class TOrderTicket : public QDialog, public IEntryDialog {
 public:
  struct Captions {
    const char* code;
    const char* side;
    const char* openClose;
    const char* price;
    const char* amount;
  };
  TOrderTicket(const QString& title, const Captions& captions, QWidget* parent);

  QLineEdit* edtEntrustCode = nullptr;
  QLineEdit* edtEntrustBS = nullptr;
  QLineEdit* edtEntrustKP = nullptr;
  QLineEdit* edtEntrustPrice = nullptr;
  QLineEdit* edtEntrustAmount = nullptr;
  QCheckBox* chkHedge = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  // The order's trading code, read-only; only where the edition shows it
  // (ShowTradingCode).
  QLineEdit* edtFuturesAccount = nullptr;

  std::string FContractCode;
  std::string FPriceFormat;  // the contract's price format; "%10.3f" when empty
  std::string FExchType;     // the contract's exchange ("F3" takes no market price)
  double FUpLimit = 0;
  double FDownLimit = 0;
  bool FLimitsKnown = false;

  // The trimmed price and amount texts.
  std::string PriceText() const;
  std::string AmountText() const;
  bool Hedge() const;

  // IEntryDialog
  bool IsShowing() const override { return isVisible(); }
  int BuySellTag() const override { return sideTag_; }
  void SetPriceText(std::string_view text) override;
  void SetLimits(double upper, double lower) override;
  void SetPriceStepTag(int) override {}
  void SetExchangeHint(std::string_view exchType) override { FExchType = std::string(exchType); }
  // The check has answered without limits: prices are checked as with
  // unknown (0) limits, so the dialog can be confirmed.
  void ContractCheckFailed() override { SetLimits(0, 0); }
  std::string CheckedContract() const override { return FContractCode; }

  void SetSide(int tag);  // 1 "买入", 2 "卖出"
  // Adds the trading-code row under the others, captioned caption, showing
  // code.
  void ShowTradingCode(std::string_view code, const char* caption);

  // Shows a failed check's box and focuses its field; true when it passed.
  bool Report(const TActionCheck& check);

  void btnOKClick();
  void edtEntrustPriceExit();

 protected:
  virtual bool CheckInput() = 0;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int sideTag_ = 0;
};

}  // namespace fxdesk
