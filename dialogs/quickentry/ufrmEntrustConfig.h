#pragma once
// The order-entry settings dialog "委托参数": six pages (general entry options,
// the order of the entry fields, trade sounds, one-click entry, one-key quick
// close, market open and close reminders) over the account's ZiZizuv.ini and
// its companion files QuickEntrustSet.csv, QuickEntrustOption.xml and
// QuickQropOption.xml. Nothing is written until "确定"; a write that fails or a
// companion file of another kind is reported and the dialog stays open with
// the user's edits.
//
// The sub-dialogs it opens (rule, multiplier, default quantities, quick-close
// rule, mode-2 row, reminder time) are handed this dialog and call the
// operations below on it.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/quickentry/uEntrustConfigRules.h"
#include "dialogs/quickentry/uRCQuickEntrust.h"
#include "platform/core/IniFile.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

class TKeyCaptureEdit;

// What an edition's settings dialog shows beyond the common pages and keys.
struct TEntrustConfigOptions {
  // The pages "一键平仓" and "开盘收盘", their keys and QuickQropOption.xml.
  bool quickCloseAndReminders = true;
  // The boxes for smart prices, Enter in the price box, the fund bar, the
  // quote reference and the one-click multiplier, with their keys.
  bool priceAndFundOptions = true;
  // The cancel-all key may be one of the keypad keys "/*-+" or a symbol key
  // alone; else it is captured from digits and letters only.
  bool withdrawAllOneKeys = true;
  // The mode-two keys are checked for clashes on every change of their
  // texts, the filling on show included; else only when a key is released
  // in them.
  bool quickKeysCheckedOnChange = true;
  // In the mode-two row dialog a typed number of ticks rewrites its price at
  // once; else the price follows the ticks only through the arrows, or when
  // the ticks are left with the price still empty.
  bool typedTicksSetPrice = true;
};

class TfrmEntrustConfig : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmEntrustConfig(QWidget* parent = nullptr, TEntrustConfigOptions options = {});
  ~TfrmEntrustConfig() override;

  // Full path of the account's ZiZizuv.ini; its folder holds the companion
  // files.
  void SetConfigDir(const std::string& iniPath);
  const std::string& IniPath() const { return FIniPath; }
  // The account folder with its trailing separator.
  std::string ConfigFolder() const;

  // The main window's menu bar for the clash checks (may stay null).
  QMenuBar* FMainMenu = nullptr;
  // The main window's multiplier keys (FRadioKeys, the first FRadioCount).
  std::vector<std::string> FRadioKeys;
  // Called when the multiplier dialog returned OK and section Radio was
  // written: the main window takes the new keys, values and step at once.
  std::function<void(const std::vector<std::pair<std::string, std::string>>&, double)> OnRadioSaved;
  // The beep request of the reminder page ("播放" on the PC speaker): 1 the
  // open sound, 2 the close sound. The main window posts WM_ALARM_BEEP.
  std::function<void(int)> OnAlarmBeep;

  // --- shared checks (the sub-dialogs call these) -----------------------------
  bool IsMenuShortCut(int code) const;
  bool IsMenuShortCutText(std::string_view text) const;
  bool IsMultiplierKey(std::string_view text) const;
  bool QuickRuleKeyExists(std::string_view text, int mode) const;
  bool CheckWithdrawAllHotKey(const std::string& text);
  bool CheckQuickCloseHotKey(const std::string& text);

  // --- page "一键下单" -----------------------------------------------------------
  void PutQuickRuleRow(const TQuickEntrustRule& rule, int mode);
  bool DefaultCodeExists(std::string_view code) const;
  void PutDefaultAmountRow(const std::string& code, const std::string& buy, const std::string& sell,
                           const std::string& overBuy, const std::string& overSell, int mode);

  // --- lifecycle ---------------------------------------------------------------
  void FormShow();
  void LoadSettings();
  void LoadQuickRuleGrid();
  void LoadQuickCloseRules();
  void btnOkClick();
  // The last error of an OK that could not save (empty after a good save).
  const std::string& SaveError() const { return saveError_; }

  // --- controls ------------------------------------------------------------------
  QTabWidget* pgc1 = nullptr;
  QWidget* ts1 = nullptr;
  QWidget* ts2 = nullptr;
  QWidget* ts5 = nullptr;
  QWidget* tsQuickEntrust = nullptr;
  QWidget* tsQuickDropConfig = nullptr;
  QWidget* tsQuotation1 = nullptr;
  QLabel* lblhint = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  // 常规
  QCheckBox* chkQiuckCode = nullptr;
  QCheckBox* chkQiuckCodeType = nullptr;
  QCheckBox* chkNotClearlastOrderData = nullptr;
  QCheckBox* chkDoubleClickWithdrw = nullptr;
  QCheckBox* chkConfirmEntrust = nullptr;
  QCheckBox* chkUpDownTab = nullptr;
  QCheckBox* chkLeftRightTab = nullptr;
  QCheckBox* chkTabShowInBottom = nullptr;
  QCheckBox* chkEnableSmartPrice = nullptr;
  QCheckBox* chkEnablePriceEnter = nullptr;
  QCheckBox* chkShowFund = nullptr;
  QCheckBox* chkAutoLock = nullptr;
  QLineEdit* edtAutoLock = nullptr;
  QToolButton* udAutoLockUp = nullptr;
  QToolButton* udAutoLockDown = nullptr;
  QCheckBox* chkDropOpenNeedConfirm = nullptr;
  QLabel* lbl11 = nullptr;
  TKeyCaptureEdit* edtWithDrwAllHotKey = nullptr;
  QLabel* lbl12 = nullptr;
  QComboBox* cbbWithdrawType = nullptr;
  QLabel* lblUDRefer = nullptr;
  QComboBox* cbbUDRefer = nullptr;

  // 下单顺序
  QListWidget* lstEntrustOrder = nullptr;
  QPushButton* btnUp = nullptr;
  QPushButton* btnDown = nullptr;
  QPushButton* btnDefaultOrder = nullptr;
  QRadioButton* rbHorizontal = nullptr;
  QRadioButton* rbVertical = nullptr;

  // 声音设置
  QCheckBox* chkUseSound = nullptr;
  QLineEdit* edtEntrustOkSound = nullptr;
  QLineEdit* edtEntrustFalseSound = nullptr;
  QLineEdit* edtRealBackSound = nullptr;
  QLineEdit* edtWithDrawSound = nullptr;
  QLineEdit* edtSoundTime1 = nullptr;
  QLineEdit* edtSoundTime2 = nullptr;
  QLineEdit* edtSoundTime3 = nullptr;
  QLineEdit* edtSoundTime4 = nullptr;

  // 一键下单
  QComboBox* cbbQuickType = nullptr;
  QStackedWidget* pgcQuickSet = nullptr;
  QCheckBox* chkUseRealAmount = nullptr;
  QCheckBox* chkUseRealAmount1 = nullptr;
  QPushButton* btnRadio = nullptr;
  QCheckBox* chkQuickEntrustNeedConfirm = nullptr;
  platform::ui::StringGrid* AdvGridQuickEntrustOption = nullptr;
  QPushButton* btnQuickAdd = nullptr;
  QPushButton* btnQuickModi = nullptr;
  QPushButton* btnQuickDel = nullptr;
  QPushButton* btn1 = nullptr;
  TKeyCaptureEdit* edtQuickSBuy = nullptr;
  TKeyCaptureEdit* edtQuickBBuy = nullptr;
  TKeyCaptureEdit* edtQuickBSell = nullptr;
  TKeyCaptureEdit* edtQuickSSell = nullptr;
  platform::ui::StringGrid* AdvGrid_DefaultAmount = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnModi = nullptr;
  QPushButton* btnDel = nullptr;

  // 一键平仓
  TKeyCaptureEdit* edtQuickDropShutCut = nullptr;
  QComboBox* cbbQuickDropDefualConfig = nullptr;
  QLabel* lblQuickDropDefualStep = nullptr;
  QLineEdit* edtQuickDropDefualStep = nullptr;
  QCheckBox* chkQuickDropNeedConfirm = nullptr;
  QCheckBox* chkQuickDropEnableDrw = nullptr;
  platform::ui::StringGrid* AdvGridQuickDropConfig = nullptr;
  QPushButton* btnQuickDropAdd = nullptr;
  QPushButton* btnQuickDropMod = nullptr;
  QPushButton* btnQuickDropDel = nullptr;

  // 开盘收盘
  QCheckBox* chkUseQuoSound = nullptr;
  QComboBox* cbbOpen = nullptr;
  QPushButton* btn4 = nullptr;
  QComboBox* cbbClose = nullptr;
  QPushButton* btn5 = nullptr;
  platform::ui::StringGrid* advclmngrdKP = nullptr;
  QPushButton* btnKPAdd = nullptr;
  QPushButton* btnKPMody = nullptr;
  QPushButton* btnKPDel = nullptr;
  platform::ui::StringGrid* advclmngrdSP = nullptr;
  QPushButton* btnSPAdd = nullptr;
  QPushButton* btnSPMody = nullptr;
  QPushButton* btnSPDel = nullptr;

  // --- handlers --------------------------------------------------------------------
  void btnQuickAddClick();
  void btnQuickModiClick();
  void btnQuickDelClick();
  void btn1Click();
  void btnAddClick();
  void btnModiClick();
  void btnDelClick();
  void btnRadioClick();
  void cbbQuickTypeChange();
  void btnQuickDropAddClick();
  void btnQuickDropModClick();
  void btnQuickDropDelClick();
  void cbbQuickDropDefualConfigChange();
  void ReminderAdd(platform::ui::StringGrid& grid);
  void ReminderModify(platform::ui::StringGrid& grid);
  void ReminderDelete(platform::ui::StringGrid& grid);
  void SoundListChosen(QComboBox& list, int index);
  void PlayReminderSound(QComboBox& list, int beep);
  // Chooses a file (the tests replace it); empty when cancelled.
  std::function<std::string(const QString& caption)> ChooseFile;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // An edition's own keys: read on show after the common ones, written by OK
  // with them.
  virtual void LoadEditionSettings(const platform::IniFile&) {}
  virtual void SaveEditionStrings(std::vector<platform::IniFile::Value>&) const {}
  // The refusal of the withdraw-all key on OK; empty when it may be stored.
  virtual std::string WithdrawAllKeyRefusal(const std::string& text) const;
  const TEntrustConfigOptions& Options() const { return options_; }

 private:
  void BuildGeneralPage();
  void BuildOrderPage();
  void BuildSoundPage();
  void BuildQuickEntrustPage();
  void BuildQuickDropPage();
  void BuildQuotationPage();
  // The kind of the cancel-all (quickClose false) or quick-close key.
  TActionKey ActionKeyKind(bool quickClose) const;
  void CaptureActionKeyDown(TKeyCaptureEdit& edit, bool quickClose, int vk, bool shift, bool ctrl, bool alt);
  void CaptureActionKeyUp(TKeyCaptureEdit& edit, bool quickClose);
  void QuickKeyUp(TKeyCaptureEdit& edit, int vk);
  void QuickKeyChanged(TKeyCaptureEdit& edit, bool withMultiplier);
  void StepAutoLock(bool up);
  bool DeleteRowAsked(platform::ui::StringGrid& grid, int keyColumn);
  std::vector<platform::IniFile::Value> SaveStrings() const;
  std::string SaveQuickRules() const;
  std::string SaveQuickCloseRules() const;
  std::string SaveQuickEntrustSet() const;
  void LoadQuickEntrustSettings(const platform::IniFile& ini);
  void LoadQuickDropSettings(const platform::IniFile& ini);
  void LoadQuotationSettings(const platform::IniFile& ini);
  void SaveQuickEntrustStrings(std::vector<platform::IniFile::Value>& v) const;
  void SaveQuickDropStrings(std::vector<platform::IniFile::Value>& v) const;
  void SaveQuotationStrings(std::vector<platform::IniFile::Value>& v) const;
  std::string CheckQuickEntrustSetCells() const;
  void LoadSoundList(QComboBox& list, bool added, const std::string& file, int index);
  void LoadReminders(platform::ui::StringGrid& grid, const char* countKey, const char* timeKey,
                     const char* remarkKey, const std::vector<std::pair<const char*, const char*>>& defaults);
  void ShowHint(QWidget* control);
  std::vector<TKeyCaptureEdit*> QuickKeyEdits() const;

  TEntrustConfigOptions options_;
  std::string FIniPath;
  int FOpenSoundIndex = 0;
  bool loadingQuickKeys_ = false;
  std::string saveError_;
};

// The default order of the entry fields.
std::vector<std::string> DefaultEntrustOrder();

}  // namespace fxdesk
