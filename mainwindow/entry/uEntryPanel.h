#pragma once
// The order-entry panel of the main window: its controls (inside pnlEntrust,
// or inside the horizontal strip pnlEntrustHorizontal), the road of one order
// from the order button to the request (validation, confirmation, log line,
// send, optional cancel of the contract's working orders first), the two
// contract checks that keep the information boxes current, the entry keys,
// the smart price box and the up-downs, the entry layout, and the
// quote-linked entry (double clicks in the price grids and the depth frame,
// the follow-price mode).
//
// The panel reaches the rest of the window only through IMainWindowServices
// and the hooks below; other components reach the panel through its public
// operations and its public controls. Main thread only.
//
// Public API used by the one-click / multiplier / pre-order component:
//   SubmitEntrust(mode)            mode kSubmitNormal (0) or kSubmitOneClick (4)
//   ValidateEntrust(record)        the checks in order; builds the record
//   ConfirmAndSendEntrust(record)  confirmation, order log line, 634012
//   the controls cbbEntrustCode, cbbEntrustBS, cbbEntrustKP, edtEntrustPrice,
//   edtEntrustAmount, chkHedge, btnEntrust (public members)
//   SetOneClickControls(...)       hands the panel the one-click controls it
//                                  lays out and reads (multiplier, one-click
//                                  box, pre-order button)

#include <QObject>
#include <QPoint>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/orders/uEntryBoxAnswers.h"
#include "dialogs/orders/uEntryRules.h"
#include "dialogs/orders/uOrderSend.h"
#include "dialogs/orders/uRCSetEntrustOrder.h"
#include "tradelink/records/uContractPriceText.h"
#include "tradelink/records/uEntrustRecord.h"
#include "tradelink/seam/IAnswerViews.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;
class TBizUnpacker;

namespace fxdesk {

class IMainWindowServices;
class TEntryBox;
class TfrmMiniEntrust;
class TPriceEdit;
class TUpDown;
class TInfoBox;
struct TTradeSettings;
struct TQuoteRecord;

// Modes of SubmitEntrust.
inline constexpr int kSubmitNormal = 0;    // order button, Enter in the price box, mini window
inline constexpr int kSubmitOneClick = 4;  // one-click orders

// What the panel needs from other components of the window. Every hook may be
// left empty: the panel then does without (no trade link: nothing is sent).
struct TEntryHooks {
  // The trade link's requests: 634010 (FN_CHECK_CONTRACT) and 634011
  // (FN_CHECK_ENTRUST_PRICE) sent asynchronously.
  std::function<void(std::int32_t functionNo, const TEntrustRecord& record)> SendCheck;
  // TFuturesR4Comm::WithdrawThenEntrust(record, 1): cancels the contract's
  // working orders, then sends (true) or leaves the order to follow (false).
  std::function<bool(const TEntrustRecord& record)> WithdrawThenEntrust;
  // TFuturesR4Comm::FetchContractInfo (634010, synchronous).
  std::function<bool(std::string_view code, std::string_view exchange, TContractPriceText& out)>
      FetchContractInfo;
  // The trade page control: the index of the page it shows and a switch to a
  // page by index (the pre-order page "预埋挂单" is kTradePagePreEntrust).
  std::function<int()> TradePageIndex;
  std::function<void(int)> ShowTradePage;
  // Width of a left panel or height of a top one (TfrmMain::SetPanelExtent).
  std::function<void(QWidget* panel, int extent)> SetPanelExtent;
  // The price pages show a contract typed into the code box (exchange digit
  // 1..4 of its exchange type).
  std::function<void(int exchangeDigit, const std::string& code)> GotoPriceCode;
  // A reverse open is running (its order goes without confirmation).
  std::function<bool()> ReverseOpenRunning;
  // The loaded plug-in handles picked quotes: returns true when a plug-in
  // took the quote-picked text (the panel is then left alone).
  std::function<bool(const std::string& quotePicked)> SendQuoteToPlugin;
  // The order-entry plug-in (通用委托): whether it is loaded, and its loading
  // as its menu command does it.
  std::function<bool()> OrderPluginLoaded;
  std::function<void()> LoadOrderPlugin;
  // The first order of the session starts the periodic refresh.
  std::function<void()> StartRefreshTimer;
  // The depth panel moves with the entry layout: into the price area beside
  // the horizontal strip, back beside the vertical panel.
  std::function<void(bool horizontal)> MoveDepthPanel;
};

// The controls of one-click mode built by the one-click component; the panel
// lays them out with its own controls and reads the multiplier and the
// one-click box. Any pointer may be null.
struct TOneClickControls {
  QCheckBox* chkQuickEntrust = nullptr;
  QLabel* lblRealQuickEntrust = nullptr;
  QPushButton* btnPreEntrust = nullptr;
  QLabel* lblRatio = nullptr;
  QLineEdit* edtRadio = nullptr;  // the multiplier; enabled and visible in one-click mode
  QWidget* udRadio = nullptr;
};

// The horizontal strip's height and the multiplier's widths.
inline constexpr int kStripHeight = 85;
inline constexpr int kStripMinWidth = 1600;
inline constexpr int kStripRadioWidth = 40;
inline constexpr int kVerticalRadioWidth = 94;

// The trade page of the pre-orders ("预埋挂单"), the sixth page of pgcTrade.
inline constexpr int kTradePagePreEntrust = 5;

// The items the code box offers: the quick codes or the quick varieties the
// options turn on (the quick codes when both are), non-blank and trimmed.
std::vector<std::string> CodeBoxItems(const TEntryOptions& options);

class TEntryPanel : public QObject, public TEntryBoxAnswers<IEntryPanel>, public TEntryBoxControls {
  Q_OBJECT

 public:
  // pnlEntrust: the vertical panel (left of the trade pages);
  // pnlEntrustHorizontal: the strip above the trade pages. The panel builds
  // its controls into them.
  TEntryPanel(IMainWindowServices& main, QWidget* pnlEntrust, QWidget* pnlEntrustHorizontal,
              TEntryHooks hooks = {});
  ~TEntryPanel() override;

  // After log-in: the account's settings and folder (holds ZiZizuv.ini); runs
  // SetEntryPanelLayout, ApplyEntryOrder and restores the saved choices.
  void ApplySettings(const TTradeSettings& settings, const std::filesystem::path& accountDir);
  // The options and files of ApplySettings without the layout (the settings
  // dialog's OK leaves the layout to the main window while a plug-in shows).
  void ApplyOptions(const TTradeSettings& settings, const std::filesystem::path& accountDir);
  // [PriceLink] UsePriceLink and DefaultAmount.csv again (after "行情关联下单");
  // a missing file keeps the links. The error text of a file not read.
  std::string LoadPriceLinkSettings();
  const std::vector<TPriceLink>& PriceLinks() const { return priceLinks_; }
  const TEntryOptions& Options() const { return options_; }
  TEntryOptions& MutableOptions() { return options_; }
  void SetHooks(TEntryHooks hooks) { hooks_ = std::move(hooks); }
  // The hooks as set, for the main window to connect further ones.
  TEntryHooks& Hooks() { return hooks_; }
  void SetOneClickControls(const TOneClickControls& controls);
  const TOneClickControls& OneClickControls() const { return oneClick_; }

  // ---- the order road
  void btnEntrustClick();
  // mode kSubmitNormal or kSubmitOneClick; false when validation failed or
  // the cancel-first path left the order to follow the cancel confirmations.
  bool SubmitEntrust(int mode);
  // The checks in order; the first failure shows its red status text,
  // focuses its control and returns false. On success the record holds the
  // contract, side, open/close, price, amount, hedge, exchange, trading code
  // and token.
  bool ValidateEntrust(TEntrustRecord& record);
  // Fills the head, asks "下单确认" when switched on, writes the order log
  // line and sends 634012. False when the user declined or nothing was sent.
  bool ConfirmAndSendEntrust(const TEntrustRecord& record);
  bool CancelBeforeEntrust(const TEntrustRecord& record, int scope);
  void FocusFirstEntryField();

  // ---- contract checks and information boxes
  void CheckContract(std::string_view code, std::string_view exchange);
  bool TakesCheckedPrice() const override { return checkedPriceWanted_; }
  void CheckEntrustPrice(std::string_view exchange, std::string_view code, std::string_view hedge,
                         std::string_view price, std::string_view direction, std::string_view bs);
  // nullptr clears the boxes.
  void ShowContractInfo(TBizUnpacker* answer);
  void RefreshEntryInfo();

  // ---- quote-linked entry: the values of the row double-clicked.
  // A price-grid row (five contract grids): column is the column's name.
  void PriceGridDblClick(const TPriceRowValues& row, std::string_view column);
  // The combination grid.
  void ArbitGridDblClick(const TArbitRowValues& row, std::string_view column);
  // The depth frame: row 0..12 and the frame's values.
  void LevelPriceDblClick(const TDepthFrameValues& frame, int row);
  // Each pushed quote: the price box follows the opposite best price in
  // follow-price mode (also the mini window's, while it shows).
  void FollowEntrustPrice(const TQuoteRecord& quote);
  // FPriceLinkList: the lines of DefaultAmount.csv.
  void SetPriceLinks(std::vector<TPriceLink> links) { priceLinks_ = std::move(links); }

  // ---- layout
  void ApplyEntryOrder();
  void SetEntryPanelLayout(bool horizontal);
  // One-click mode's geometry with the multiplier row (in the vertical panel
  // or after the buttons of the strip).
  void SetQuickEntryGeometry(bool on);
  bool Horizontal() const { return horizontal_; }
  // The room the controls take with the multiplier row shown: the vertical
  // panel's height (0 in the strip layout) and the strip's width (0 in the
  // vertical layout).
  int VerticalHeightNeeded() const;
  int StripWidthNeeded() const;

  // ---- the mini order window's road through the main window
  IMiniEntrust* MiniEntrust();
  void ShowMiniEntrust();  // modal
  // The mini order window shown modally at place (centred on the screen
  // without one); returns its top-left when it closed. The caller hides and
  // shows the main window.
  QPoint RunMiniEntrust(std::optional<QPoint> place);

  // ---- IEntryPanel (the answer handlers write through it; the entry box's
  // part is TEntryBoxAnswers')
  void SetEnableAmount(std::string_view text) override;
  void SetEnableMoney(std::string_view text) override;
  void SetFundMoney(std::string_view text) override;

  // ---- controls (owned by their panels; the entry box's are
  // TEntryBoxControls')
  QWidget* pnlEntrustInput = nullptr;  // the input panel
  QWidget* pnlEntrustInfo = nullptr;   // the information panel
  QCheckBox* chkCancelBeforEntrust = nullptr;
  QLabel* lblCanceBeforEntrust = nullptr;
  TInfoBox* lbledtEnableMoney = nullptr;
  TInfoBox* lbledtBuyHoldInfo = nullptr;
  TInfoBox* lbledtSellHoldInfo = nullptr;
  TInfoBox* lbledtEnableAmount = nullptr;
  TInfoBox* lbledtDownLimit = nullptr;
  TInfoBox* lbledtUpLimit = nullptr;

  // The contract in 合约 checked again, as typing it checked it (its limits,
  // the depth frame): after the session that refused the check was opened
  // again. Nothing for a box that holds no known contract.
  void CheckContractAgain();

  // ---- event handlers
  void cbbEntrustCodeEnter();
  void cbbEntrustCodeExit();
  void cbbEntrustCodeKeyUp();
  void chkCancelBeforEntrustClick();
  void lblCanceBeforEntrustDblClick();
  int EntryFirstField() const { return FEntryFirstField; }

  // The shared entry controls and their handling.
  TEntryBox& Box() { return *box_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  TEntryBox& AnsweredBox() const override { return *box_; }

 private:
  // The code box's items as the options offer them; what is typed stays.
  void FillQuickCodeItems();
  class TMiniHost;
  void BuildControls();
  void WireBox();
  // SubmitEntrust (mode 0) with the order button disabled meanwhile.
  bool SubmitWithButtonOff();
  void RunPriceCheck();
  void ShowStatus(std::uint8_t kind, std::string_view text);
  void SaveParam(const char* key, const std::string& value);
  void ShowCancelScopeCaption();
  void ApplyPickedEntry(const TPickedEntry& entry);
  void RestoreEntryArea();
  // [EntrustOrder] Order of the account (the default before log-in).
  std::string EntryOrderText() const;
  void ApplyTabStops();
  // Places every control of the current layout: the fields in their order,
  // the information boxes, the one-click row, and the two panels' sizes.
  void LayOutControls();
  void LayOutStrip();
  void LayOutVertical();
  int MultiplierRowHeight() const;
  bool MultiplierActive() const;
  bool OrderPluginLoaded() const;
  void FollowInto(TEntryBox& box, const TQuoteRecord& quote);

  IMainWindowServices& main_;
  QWidget* pnlEntrust_;
  QWidget* pnlEntrustHorizontal_;
  TEntryHooks hooks_;
  TOneClickControls oneClick_;
  TEntryOptions options_;
  std::filesystem::path accountDir_;
  std::vector<TPriceLink> priceLinks_;
  std::unique_ptr<TEntryBox> box_;
  // The number of the first field of the entry order (1 code .. 5 hands).
  int FEntryFirstField = 1;
  std::array<int, 5> order_{1, 2, 3, 4, 5};
  bool quickGeometry_ = false;
  // The tab stops of the fields and the order button in their tab order.
  TEntryTabOrder tabStops_{1, 2, 3, 4, 5, kOrderButtonStop};
  int cancelScope_ = 0;
  bool horizontal_ = false;
  // lbledtEnableMoney shows the fund's figure (SetFundMoney).
  bool fundMoneyShown_ = false;
  // A contract check went out since the last order cleared the price box:
  // its answer may put the last price into an empty box.
  bool checkedPriceWanted_ = false;
  // The order's last step; the first order of the session starts the
  // periodic refresh.
  TOrderSendStep send_;
  std::unique_ptr<TMiniHost> miniHost_;
  TfrmMiniEntrust* mini_ = nullptr;
};

}  // namespace fxdesk
