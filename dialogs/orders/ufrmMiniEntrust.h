#pragma once
// TfrmMiniEntrust, "迷你委托": the small always-on-top order ticket shown
// modally in place of the main window. It enters single orders with the
// shared entry controls and smart price box, shows the contract's limits,
// money, holdings and maximum amount, checks its inputs, fills an order
// record and sends it through the main window's send routine. Answers reach
// it through IMiniEntrust while it shows.

#include <QDialog>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/orders/uEntryRules.h"
#include "tradelink/records/uEntrustRecord.h"
#include "tradelink/seam/IAnswerViews.h"

class QCheckBox;
class QLabel;

namespace fxdesk {

class TEntryBox;
class TInfoBox;

// What the mini window needs of the main window.
class IMiniEntrustHost {
 public:
  virtual ~IMiniEntrustHost() = default;
  virtual const TEntryOptions& EntryOptions() const = 0;
  virtual std::string BillFlag() const = 0;  // tabconfirm_flag
  virtual bool BillAskedAgain() const = 0;   // TabConfirmAskedAgain (uBillWord.h)
  virtual std::string Token() const = 0;     // scrambled session token
  virtual std::string GetContractExchType(std::string_view code) = 0;
  virtual std::string GetFuturesAccount(std::string_view exch, std::string_view hedge) = 0;
  virtual void FindContract(std::string_view code, std::string& exchange, std::string& storedCode) = 0;
  virtual int GetPriceDecimals(std::string_view code) = 0;
  // Completes the head, confirms when asked to, logs and sends; false when
  // declined or not sent.
  virtual bool ConfirmAndSendEntrust(const TEntrustRecord& record) = 0;
  virtual void CheckContract(std::string_view code, std::string_view exchange) = 0;
  virtual void CheckEntrustPrice(std::string_view exchange, std::string_view code, std::string_view hedge,
                                 std::string_view price, std::string_view direction, std::string_view bs) = 0;
  virtual std::string SubscribedCodes() const = 0;
  virtual void SubscribeVisibleQuotes(std::string_view codes) = 0;
  // The main window's code box items, the account folder, its top-most state.
  // The account folder (FAccountDir, holds ZiZizuv.ini) is the host's.
  virtual std::vector<std::string> CodeItems() const = 0;
  virtual std::filesystem::path AccountDir() const = 0;
  virtual void SetMainTopMost(bool topMost) = 0;
};

// The mini window's hint line: kind 0 red, kind 1 black, other kinds keep
// the colour; the text is also its tool tip. Both editions' windows use it.
void ShowMiniHint(QLabel& label, std::uint8_t kind, std::string_view text);
// The mini window's hint line, made at the given top: a row of its own the
// window's width, two lines high, so that an order's result shows whole,
// its number included. Both editions' windows use it; the window ends
// kMiniHintHeight + 4 below that top.
inline constexpr int kMiniHintHeight = 36;
QLabel* NewMiniHintLine(QWidget* window, int top);
// The mini window takes the main entry's keys: Enter moves from box to box
// up to 下单 and presses only a focused button, once a press. A dialog
// presses its default button on every Enter a box leaves unused, the Enter
// that moved the focus on to 下单 among them, and would send the order
// before the trader confirms it: the window has no default button. Orders
// follow one another in this window, so the keyboard keeps to the price
// box: an Enter in the empty fixed price box stays there, and after an order
// (FocusNextOrder) the price box takes the keyboard. Stray Enters thus never
// carry the next price typed into 数量. Both editions' windows call it once
// their buttons exist.
void UseEntryKeys(QDialog& window, TEntryBox& box);
// Where the keyboard goes once an order went on its way (or its confirmation
// was declined): the price box, its text selected.
void FocusNextOrder(TEntryBox& box);

class TfrmMiniEntrust : public QDialog, public IMiniEntrust {
  Q_OBJECT

 public:
  TfrmMiniEntrust(IMiniEntrustHost& host, QWidget* parent = nullptr);
  ~TfrmMiniEntrust() override;

  TEntryBox& Entry() { return *entry_; }
  QLabel* lblHint = nullptr;
  TInfoBox* lbledtEnableMoney = nullptr;
  TInfoBox* lbledtHoldInfo = nullptr;
  TInfoBox* lbledtEnableAmount = nullptr;
  TInfoBox* lbledtDownLimit = nullptr;
  TInfoBox* lbledtUpLimit = nullptr;
  QCheckBox* chkTopShow = nullptr;
  int FFirstControl = 1;

  // ---- IMiniEntrust
  bool IsShowing() const override { return isVisible(); }
  void ApplyContractCheck(bool ok, TBizUnpacker& unpacker) override;
  void ShowStatusMessage(std::uint8_t kind, std::string_view text) override;
  void SetEnableAmount(std::string_view text) override;
  void ShowEntrustResult(int kind, std::string_view text) override;

  // nullptr empties the information panel.
  void ShowContractInfo(TBizUnpacker* answer);
  // The checks; true with the record filled when the order may go.
  bool BuildMiniEntrust(TEntrustRecord& record);
  void btnEntrustClick();
  void FocusFirstControl();
  void ArrangeControls();
  // The follow-price routine writes into the price box.
  TEntryBox* FollowTarget() { return entry_.get(); }

  void FormShow();
  void FormClose();
  void chkTopShowClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  // Sends as 下单 does; the price box then takes the keyboard.
  void SendOrder();
  void RunPriceCheck();
  void cbbEntrustCodeExit();
  void cbbEntrustCodeKeyUp();
  double LimitOf(const TInfoBox* box) const;

  IMiniEntrustHost& host_;
  QWidget* pnlEntrustInput_ = nullptr;
  std::unique_ptr<TEntryBox> entry_;
  bool closed_ = false;
  bool formShown_ = false;  // FormShow ran: restoring the window must not run it again
};

}  // namespace fxdesk
