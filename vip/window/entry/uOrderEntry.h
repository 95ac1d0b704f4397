#pragma once
// The order entry of the VIP main window: its input controls (the shared
// entry box of both editions, with this edition's trading-code box and
// information boxes), the road of one order from the order button to the
// request (the checks in order, the confirmation, the send and the order
// log line), the contract and price checks that keep the information boxes
// current, the trading codes an exchange offers, and the keys and up-downs
// of the entry controls.
//
// The entry reaches the rest of the window only through IMainWindowServices
// and the hooks below; the trading answers write into it through
// IEntryPanel. Where the controls stand is the entry layout's business: the
// entry places them in a plain column until a layout takes them. Main
// thread only.

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/orders/uEntryBoxAnswers.h"
#include "dialogs/orders/uEntryRules.h"
#include "dialogs/orders/uOrderSend.h"
#include "vip/link/records/uEntrustRecord.h"
#include "vip/link/seam/IAnswerViews.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace fxdesk {
class TEntryBox;
class TInfoBox;
class TPriceEdit;
class TUpDown;
}  // namespace fxdesk

namespace vip {

class IMainWindowServices;

// The waiting indicator's number of an order: the older number of 622104,
// whose name text it shares.
inline constexpr std::int32_t kWaitingOrderNo = 1004;
// The trade page of the pre-orders ("预埋挂单").
inline constexpr int kTradePagePreEntrust = 5;

// What the entry needs of other components of the window. A hook left empty
// is done without (no trade link: nothing is sent).
struct TEntryHooks {
  // The trade link: 622102 (true when it went out, so that its answer is
  // awaited), 622103 and 622104 (true when the order went out; one the link
  // did not take has been refused on the window by the sender), all
  // asynchronous.
  std::function<bool(const TEntrustRecord& record)> SendCheckContract;
  std::function<void(const TEntrustRecord& record)> SendCheckEntrustPrice;
  std::function<bool(const TEntrustRecord& record)> SendEntrust;
  // TfrmMain.ShowWaitingAnswer.
  std::function<void(std::int32_t functionNo)> ShowWaitingAnswer;
  // pgcTrade: the index of the page it shows, a switch to a page, and the
  // refresh of the active page (the context menu's "刷新").
  std::function<int()> TradePageIndex;
  std::function<void(int page)> ShowTradePage;
  std::function<void()> RefreshTradePage;
  // tmrRefresh, started by the first order of the session.
  std::function<void()> StartRefreshTimer;
  // The price grid of the active price page selects the code's row.
  std::function<void(const std::string& code)> GotoPriceCode;
  // chkQuickEntrust: one-click mode is on.
  std::function<bool()> QuickEntrustChecked;
  // The first control of the arranged entry order takes the focus
  // (TfrmMain.FocusFirstEntryControl); without it the code box does.
  std::function<void()> FocusFirstEntryControl;
  // The mini order window's entry: its status texts go to ShowStatus
  // instead of the main status line, its contract checks are the window's,
  // no default trading code is chosen for it and an "F4" order leaves its
  // hedge box as the check answer set it.
  bool Mini = false;
  std::function<void(std::uint8_t kind, std::string_view text)> ShowStatus;
};

class TOrderEntry : public QObject,
                    public fxdesk::TEntryBoxAnswers<IEntryPanel>,
                    public fxdesk::TEntryBoxControls {
  Q_OBJECT

 public:
  // pnlEntrust: the panel the entry builds its input and information
  // panels into (the up-downs and the hedge box lie on it too).
  TOrderEntry(IMainWindowServices& main, QWidget* pnlEntrust, TEntryHooks hooks = {});
  ~TOrderEntry() override;

  // After log-in and after the settings dialogs: the options, the account
  // folder (ZiZizuv.ini, where a follow-price toggle is saved; none: not
  // saved) and the code box's quick items.
  void ApplyOptions(const fxdesk::TEntryOptions& options, const std::filesystem::path& accountDir);
  const fxdesk::TEntryOptions& Options() const { return options_; }
  TEntryHooks& Hooks() { return hooks_; }

  // ---- the order road
  void btnEntrustClick();
  // True when the checks passed (whether or not the order then went out).
  bool SubmitEntrust();
  // The checks in order; the first failure shows its red status text,
  // focuses its control and returns false.
  bool ValidateEntrust(TEntrustRecord& record);
  // Head, market flag, confirmation, send, order log line. True only when
  // the order went out (not declined, not refused by the trade link).
  bool ConfirmAndSendEntrust(const TEntrustRecord& record);

  // ---- checks
  // 622102 for the asking window; its answer is paired with the oldest open
  // check.
  void CheckContract(std::string_view code, TCheckAsker asker = TCheckAsker::MainEntry);
  void CheckEntrustPrice(std::string_view exchType, std::string_view code, std::string_view bs,
                         std::string_view kp, std::string_view price, std::string_view hedge,
                         std::string_view tradingCode);

  // ---- IEntryPanel (the trading answers write through it; the entry box's
  // part is TEntryBoxAnswers')
  void SetEnableAmount(std::string_view text) override;
  void SetEnableMoney(std::string_view text) override;
  void SetFundMoney(std::string_view text) override;
  void FillTradingCodeCombo(std::string_view exchType) override;
  // Empties the trading-code box, so that the next fill lists afresh.
  void ClearTradingCodes();
  void SetHedgeEnabled(bool enabled) override;
  void SetPriceFormat(std::string_view format) override;
  void ShowContractInfo(TBizUnpacker* answer) override;
  bool QuickEntrustChecked() const override;

  const std::string& PriceFormat() const { return FPriceFormat; }
  std::string CodeHint() const;
  int CodeTag() const;
  // The side box's index: 0 buy, 1 sell; runs the side change.
  void SetSideIndex(int index);
  void SetAmountText(std::string_view text);
  std::string AmountText() const;
  // The follow-price mode of lblEntrustPrice (0 fixed, 1 follow).
  void SetPriceMode(int mode);

  // ---- controls (owned by their panels; the entry box's are
  // TEntryBoxControls')
  QWidget* pnlEntrustInput = nullptr;
  QWidget* pnlEntrustInfo = nullptr;
  QLabel* lblFuturesAccount = nullptr;
  QComboBox* cbbFuturesAccount = nullptr;
  fxdesk::TInfoBox* lbledtEnableMoney = nullptr;
  fxdesk::TInfoBox* lbledtHoldInfo = nullptr;  // "买持/卖持"
  fxdesk::TInfoBox* lbledtEnableAmount = nullptr;
  fxdesk::TInfoBox* lbledtDownLimit = nullptr;
  fxdesk::TInfoBox* lbledtUpLimit = nullptr;

  // ---- event handlers
  void cbbEntrustCodeEnter();
  void cbbEntrustCodeExit();
  void edtEntrustPriceExit();
  void cbbFuturesAccountDropDown();
  void NNormalEntrustClick();

  // The shared entry controls and their handling.
  fxdesk::TEntryBox& Box() { return *box_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  fxdesk::TEntryBox& AnsweredBox() const override { return *box_; }

 private:
  void BuildControls(QWidget* pnlEntrust);
  void WireBox();
  void LayOutColumn();
  void FocusFirst();
  std::string TradingCodeText() const;
  void Status(std::uint8_t kind, std::string_view text);

  IMainWindowServices& main_;
  TEntryHooks hooks_;
  fxdesk::TEntryOptions options_;
  std::filesystem::path accountDir_;
  std::unique_ptr<fxdesk::TEntryBox> box_;
  // cbbFuturesAccount.Hint: the exchange its list was filled for.
  std::string tradingCodeHint_;
  // TfrmMain.FPriceFormat.
  std::string FPriceFormat;
  // lbledtEnableMoney shows the fund's figure (SetFundMoney).
  bool fundMoneyShown_ = false;
  // The order's last step; the first order that goes out starts tmrRefresh.
  fxdesk::TOrderSendStep send_;
};

}  // namespace vip
