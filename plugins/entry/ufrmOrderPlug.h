#pragma once
// The compact order-entry panel "通用委托" that the host embeds in its entry
// panel: limit, market, stop-profit, stop-loss, spread and swap orders. It
// has no link of its own: requests and host commands leave through the send
// routine, answers and host commands come back through Deal (DllModuleDeal).

#include <QComboBox>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugins/abi/PluginAbi.h"
#include "plugins/entry/uAnswerQueue.h"
#include "plugins/entry/uCommEntrustRecord.h"
#include "plugins/entry/uOrderRules.h"
#include "plugins/entry/uRCTradeProc.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TBizUnpacker;

namespace fxdesk {
struct TSessionRecord;
}

namespace orderplug {

// An up-down: two small arrow buttons beside an edit; Tag holds its step.
class TUpDown : public QWidget {
  Q_OBJECT
 public:
  explicit TUpDown(QWidget* parent);
  std::int64_t Tag = 0;
  QToolButton* btnUp = nullptr;
  QToolButton* btnDown = nullptr;
 signals:
  void Click(bool up);
};

// A combo box that says when its list is about to drop down.
class TDropDownComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> OnDropDown;
  void showPopup() override {
    if (OnDropDown) OnDropDown();
    QComboBox::showPopup();
  }
};

// The window message the contract check posts for order types 1 to 4.
inline constexpr std::uint32_t WM_CONTRACT_CHECKED = 0x270D;

class TfrmOrderPlug : public QWidget {
  Q_OBJECT
  friend class TRCResetEntrustStyle;

 public:
  // send: the host's send routine (data, length, code, flag).
  using TSend = std::function<void(const void*, std::int32_t, std::int32_t, std::int32_t)>;

  TfrmOrderPlug(QWidget* parent, TSend send, const fxdesk::TSessionRecord* session,
                const TPluginHostContext* hostContext, std::filesystem::path programFolder);
  ~TfrmOrderPlug() override;

  // DllModuleDeal: host commands, synchronous replies and queued answers.
  void Deal(const void* data, std::int32_t length, std::int32_t code, std::int32_t retCode);

  void InitPlugin();
  void ShutdownPlugin();
  void ReloadSettings();
  void ApplyEntryStyle();
  void ApplyOrderType(int orderType);
  void ApplyQuoteText(const std::string& text);
  void ClearEntryFields();
  void ResizeToParent();
  void SendContractCheck(const std::string& code);
  void SendCombinationCheck(const std::string& exchange, const std::string& first, const std::string& second);
  void SendOrder(const TCommEntrustRecord& record);
  void ShowHostText(int kind, const std::string& text);
  void SendOrderLogLine(const std::string& text, int level);
  void RefreshHost();
  void ShowHint(const std::string& text);
  void ShowContractInHost();
  void LookupContract(const std::string& code, std::string& exchange, std::string& codeOut) const;
  std::string TradingCodeOf(const std::string& exchange) const;
  void RefillConditions(std::optional<std::string_view> exchange);
  void ShowValidDateForGTD();
  int OrderType() const;

  // The answer dispatcher (TProcessRecvData.DispatchAnswer).
  void DispatchAnswer(std::int32_t functionNo, std::int32_t returnCode, const std::string& stamp,
                      TBizUnpacker& reader);
  void CheckContractAnswer(TBizUnpacker& reader, std::int32_t returnCode);
  void CheckCombinationContractAnswer(TBizUnpacker& reader, std::int32_t returnCode);
  void SendCommonEntrustAnswer(TBizUnpacker& reader, std::int32_t returnCode);
  void ShowContractInfo(TBizUnpacker* reader);

  // Event handlers.
  void FormShow();
  void cbbOrderTypeChange();
  void rgOrderTypeClick(int index);
  void cbbEntrustCodeChange(QComboBox* box);
  void cbbEntrustCodeExit();
  void cbbEntrustCode2Exit();
  void cbbEntrustBSChange();
  void cbbEntrustKPChange();
  void lblHedgeClick();
  void udEntrustPriceClick(bool up);
  void udSpringPriceClick(bool up);
  void udEntrustAmountClick(bool up);
  void edtEntrustPriceExit();
  void edtSpringPriceExit();
  void btnEntrustClick();
  void chkShowLevelPriceClick();
  void QuickWithDrawAllClick();
  void SendHotKey(const char* key);
  void mniNClearDataClick();
  void F31Click();
  void F41Click();
  void F61Click();
  void F71Click();
  void F81Click();
  void F91Click();
  void F101Click();
  void cbbEntrustConditionChange();
  void cbbEntrustConditionDropDown();
  // The key-down handler of every entry control; true when the key was used.
  bool cbbOrderTypeKeyDown(QWidget* control, int key);
  // A key released in a code box changes nothing: the code is checked when
  // the box is left.
  void cbbEntrustCodeKeyUp() {}
  void cbbEntrustCode2KeyUp() {}
  // Key filters; false when the key is refused.
  bool edtEntrustPriceKeyPress(char key);
  bool edtSpringPriceKeyPress(char key);
  bool edtEntrustAmountKeyPress(char key);
  void ShowCombinationInfo();
  // The session token in clear text through the host's routine; false when
  // the host cannot unscramble it.
  bool UnscrambleToken(const std::string& scrambled, std::string& plain) const;

  // The state the tests read.
  const TContractCheckInfo& ContractCheck() const { return contractCheck_; }
  const TCombinationCheckInfo& CombinationCheck() const { return combinationCheck_; }
  const std::string& PriceFormat() const { return priceFormat_; }
  std::string CodeHint() const { return codeHint_; }
  std::string Code2Hint() const { return code2Hint_; }
  std::string HintText() const;
  bool UsePriceLink() const { return usePriceLink_; }
  std::size_t PendingAnswers() const { return answers_ ? answers_->Pending() : 0; }
  TTradeAnswerThreadProc* AnswerQueue() const { return answers_.get(); }

  // Controls.
  QCheckBox* chkShowLevelPrice = nullptr;
  QFrame* pnlEntrustInput = nullptr;
  QLabel* lbl3 = nullptr;
  QComboBox* cbbOrderType = nullptr;
  QGroupBox* rgOrderType = nullptr;
  QButtonGroup* rgOrderTypeButtons = nullptr;
  QLabel* lblEntrustCode = nullptr;
  QComboBox* cbbEntrustCode = nullptr;
  QLabel* lblEntrustCode2 = nullptr;
  QComboBox* cbbEntrustCode2 = nullptr;
  QLabel* lblEntrustBS = nullptr;
  QComboBox* cbbEntrustBS = nullptr;
  QCheckBox* chkHedge = nullptr;
  QLabel* lblHedge = nullptr;
  QLabel* lblEntrustKP = nullptr;
  QComboBox* cbbEntrustKP = nullptr;
  QLabel* lblEntrustPrice = nullptr;
  QLineEdit* edtEntrustPrice = nullptr;
  TUpDown* udEntrustPrice = nullptr;
  QLabel* lblSpringPrice = nullptr;
  QLineEdit* edtSpringPrice = nullptr;
  TUpDown* udSpringPrice = nullptr;
  QLabel* lblEntrustAmount = nullptr;
  QLineEdit* edtEntrustAmount = nullptr;
  TUpDown* udEntrustAmount = nullptr;
  QLabel* lblEntrustCondition = nullptr;
  TDropDownComboBox* cbbEntrustCondition = nullptr;
  QLabel* lblValidDate = nullptr;
  QDateEdit* dtpValidDate = nullptr;
  QPushButton* btnEntrust = nullptr;
  QFrame* pnlEntrustInfo = nullptr;
  QPlainTextEdit* mmoHint = nullptr;
  QMenu* pmMenu = nullptr;  // every item hidden: their short-cuts only
  QAction* mniNClearData = nullptr;
  QAction* QuickWithDrawAll = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void LoadEntrySettings();
  void LoadPriceLinkSettings();
  void ExpandCodeDigit(QComboBox* box);
  void FocusFor(TFocus focus);
  void PriceEditExit(QLineEdit* edit, const char* invalidText);
  void StepPrice(QLineEdit* edit, bool up, const char* invalidText, double floor, bool floorAllTypes);
  void HandleQueued(const TTradeAnswerThreadProc::TItem& item);
  void SendText(std::int32_t code, const std::string& utf8, std::int32_t flag);
  TRequestSession Session() const;

  TSend send_;
  const fxdesk::TSessionRecord* session_;
  const TPluginHostContext* hostContext_;
  std::filesystem::path programFolder_;
  std::filesystem::path userFolder_;
  std::unique_ptr<TTradeAnswerThreadProc> answers_;
  int entryStyle_ = 0;
  TCombinationCheckInfo combinationCheck_;
  TContractCheckInfo contractCheck_;
  std::vector<std::string> quickCodes_, quickModes_, defaultAmounts_;
  bool updownTab_ = false, leftRightTab_ = false, usePriceLink_ = true, doNotClearLastEntrust_ = false,
       useQuickCode_ = false, useQuickMode_ = false;
  std::string priceFormat_;
  std::string codeHint_, code2Hint_, bsHint_ = "1", kpHint_ = "1";
  bool code1Changed_ = false, code2Changed_ = false;
  bool shownOnce_ = false;
  bool expanding_ = false;
};

}  // namespace orderplug
