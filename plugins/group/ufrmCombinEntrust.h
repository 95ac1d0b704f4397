#pragma once
// The group window frmCombinEntrust ("代理委托"): the visible part of the group
// plug-in, created inside a host panel by LoadDLLModule and freed by
// UnLoadDLLModule. It fetches the agent's groups and clients, checks each
// client's password one at a time, logs every passed client in with a token
// session of its own (the agent's own account reuses the host's session),
// keeps the sessions alive with heart-beats and closes them at unload.
//
// Every request leaves through the host's send routine; answers come back
// through DealAnswer (synchronous replies, nested inside the send) or the
// answer thread, and reach TProcessRecvData on the main thread.

#include <QTimer>
#include <QWidget>
#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugins/group/entry/uCombineOrder.h"
#include "plugins/group/entry/uGroupEntryRules.h"
#include "plugins/group/entry/ufrmEntrustDetail.h"
#include "plugins/group/manage/uGroupManage.h"
#include "plugins/group/orders/uGroupReports.h"
#include "plugins/group/orders/uOrdersPage.h"
#include "plugins/group/preorders/uPreEntrustPage.h"
#include "plugins/group/preorders/uPreEntrustStore.h"
#include "plugins/group/queries/uCombinQueries.h"
#include "plugins/group/uAgencyRecords.h"
#include "plugins/group/uAnswerTickets.h"
#include "plugins/group/uContractCache.h"
#include "plugins/group/uLinkEntrustMenu.h"
#include "plugins/group/uPluginInterface.h"
#include "plugins/group/uPreParePack.h"
#include "plugins/group/uProcessRecvData.h"
#include "plugins/group/uQueueThreads.h"
#include "plugins/group/uRCSetEntrustOrder.h"
#include "plugins/group/uSelfList.h"
#include "plugins/group/uSplitter.h"
#include "tradelink/records/uContractRecords.h"
#include "tradelink/records/uSessionRecord.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QGroupBox;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QRadioButton;
class QAction;

namespace platform::ui {
class StringGrid;
}

namespace basketplug {

// The host's send routine and its context value.
struct THostLink {
  TSendCallProc routine = nullptr;
  void* context = nullptr;
};

class TfrmCombinEntrust : public QWidget, public ICombinWindow {
  Q_OBJECT
 public:
  // programFolder: the host's program folder; the user folder is it + the
  // session's fund account.
  TfrmCombinEntrust(THostLink link, fxdesk::TSessionRecord* session, const TPluginHostContext* hostContext,
                    std::filesystem::path programFolder, QWidget* parent = nullptr);
  ~TfrmCombinEntrust() override;

  // Set-up; throws std::runtime_error (the folder's path) when the user
  // folder cannot be made.
  void InitPlugin();
  // Logs the clients out, stops the threads, frees the lists.
  void ShutdownPlugin();
  // Unloading: shuts the window down and frees it; while its order detail
  // window is open (the frames that opened it have yet to return), closes
  // that window and frees this one only once they have returned. True when
  // freed at once.
  static bool Release(TfrmCombinEntrust* window);
  void FormShow();

  // Host commands and answers (main thread unless said otherwise).
  void ResizeToParent();
  void RefreshActivePage() override;
  void ReloadSettings();
  // The entry layout of ZiZizuv.ini and the first field's number.
  void ApplyEntryLayout();
  void FocusFirstEntryControl();
  int FirstFocusNumber() const { return firstFocus_; }
  TEntryControls EntryControls() const;
  void SwitchPageByHotKey(std::string_view key);
  // Decodes and dispatches an answer now (main thread).
  void DealAnswer(const void* buf, std::int32_t len, std::int32_t code, std::int32_t errorNo);
  // Any thread: queues an answer; false when it could not be queued.
  bool QueueAnswer(const void* buf, std::int32_t len, std::int32_t code, std::int32_t errorNo);
  // Any thread: queues a market record while the orders page is active.
  bool QueuePrice(const void* buf, std::int32_t len);
  bool OrdersPageActive() const { return ordersPageActive_.load(); }

  // ICombinWindow.
  void WriteLogLine(std::string_view text) override;
  void ShowHostText(int kind, std::string_view text) override;
  void SendOrderLogLine(std::string_view text, int level) override;
  const fxdesk::TSessionRecord& HostSession() const override { return *session_; }
  void StopSysTimer() override;
  void SetCheckButtonsEnabled(bool enabled) override;
  void SetCombination(std::string_view number, std::string_view name) override;
  void AddClientRecord(const TAgencyClientRecord& record) override;
  void StartCheckTimer() override;
  void FinishClientCheck(int result) override;
  TAgencyClientRecord* LoggingInClient() override { return loggingIn_; }
  TAgencyClientRecord* FindCheckedClient(std::string_view account) override;
  bool FillGrid(std::string_view grid, TBizUnpacker& reader) override;

  // Clients.
  void RequestAgencyGroups();
  void SendPasswordCheck(std::string_view account, std::string_view scrambledPassword);
  void LoginClient(std::string_view account);
  void LogoutClients();
  void SendHeartbeat(const TAgencyClientRecord& client);
  void SendLogout(const TAgencyClientRecord& client);
  // The client's password in clear text ("" when there is none or it does
  // not unscramble).
  std::string ClientPassword(std::string_view account) const;

  // Handlers.
  void btnCheckClick();
  void btnSkipCheckClick();
  void tmrCheckTimer();
  void tmrSysTimer();
  void btnGetInfoByManualClick();
  void HeartBeatTimerTimer();

  // Inspection for tests and the tour.
  const std::deque<TAgencyClientRecord>& ClientRecords() const { return records_; }
  const std::vector<std::string>& PendingChecks() const { return pending_; }
  std::string CombineNo() const { return combineNo_; }
  const std::filesystem::path& UserFolder() const { return userFolder_; }
  QTabWidget* Pages() const { return pgczx; }
  platform::ui::StringGrid* UserCheckGrid() const { return AdvGridUserCheck; }
  QPlainTextEdit* LogMemo() const { return mmoLog; }
  QLineEdit* CheckPassEdit() const { return edtCheckPass; }
  QPushButton* CheckButton() const { return btnCheck; }
  QPushButton* SkipButton() const { return btnSkipCheck; }
  QPushButton* ManualButton() const { return btnGetInfoByManual; }
  QTimer* SysTimer() const { return tmrSys; }
  QTimer* CheckTimer() const { return tmrCheck; }
  QTimer* HeartTimer() const { return HeartBeatTimer; }
  QWidget* EntryPanel() const { return pnlEntrust; }
  TRCThreadManager* Threads() const { return threads_.get(); }
  bool ChecksDone() const { return checksDone_; }
  platform::ui::StringGrid* FundGrid() const { return AdvGridQueryFund; }
  QDateEdit* BillDatePicker() const { return dtpBillDayDate; }

  // The contract cache of BailInfo.csv; nullptr for a code it does not hold.
  const fxdesk::TContractInfo* FindContract(std::string_view code) const { return contracts_.Find(code); }
  const TContractCache& Contracts() const { return contracts_; }
  // The account selected on the query page ("" when none); a fund answer of
  // another client is not shown.
  std::function<std::string()> selectedQueryAccount;
  // The grids whose looks are kept in style/link, in the order they are saved.
  std::vector<platform::ui::StringGrid*> StyledGrids() const;
  std::filesystem::path StyleFolder() const { return userFolder_ / "style" / "link"; }
  std::filesystem::path PreEntrustFile() const { return userFolder_ / kPreEntrustFileName; }
  TPreEntrustPage* PreEntrustPage() const { return preEntrust_; }
  TLinkEntrustMenu* LinkMenu() const { return linkMenu_; }
  platform::ui::StringGrid* PreEntrustGrid() const { return AdvGridPreEntrust; }
  platform::ui::StringGrid* HoldGrid() const { return AdvGridQueryHold; }
  platform::ui::StringGrid* BusinessGrid() const { return AdvGridQueryBusin; }
  platform::ui::StringGrid* EntrustGrid() const { return AdvGridEntrust; }
  QWidget* PreEntrustTab() const { return tsPreEntrust; }
  // Groups and clients management, queries and bills (their own units).
  TGroupManage* GroupManage() const { return manage_.get(); }
  TCombinQueries* Queries() const { return queries_.get(); }
  QWidget* ConfigPage() const { return tsConfig; }
  QWidget* QueryPage() const { return tsQuery; }
  QWidget* EntrustDetailPanel() const { return pnlEntrustDetail; }
  // 外观自定义 for one of the six styled grids, by its name; another name
  // does nothing.
  void OpenGridStyleDialog(const std::string& gridName);
  // The width the batch grid needs to show its columns.
  int BatchGridNeed() const;
  // The narrowest detail panel and batch grid the splitter leaves.
  static constexpr int kMinDetailWidth = 120;
  static constexpr int kMinBatchWidth = 200;
  void GroupAdded() override { manage_->GroupAdded(); }
  void GroupModified() override { manage_->GroupModified(); }
  void GroupDeleted() override { manage_->GroupDeleted(); }
  void ClientAdded() override { manage_->ClientAdded(); }
  void ClientModified() override { manage_->ClientModified(); }
  void ClientDeleted() override { manage_->ClientDeleted(); }
  bool SavingClientOrder() const override { return manage_->SavingClientOrder(); }
  void PostClientOrderNext(std::int32_t errorNo) override { manage_->PostClientOrderNext(errorNo); }
  void ClientOrderFailed(std::string_view errorInfo) override { manage_->ClientOrderFailed(errorInfo); }
  void SetBillLines(const std::vector<std::string>& lines) override { queries_->SetBillLines(lines); }
  void BillPartArrived(std::string_view text, std::string_view frame) override {
    queries_->BillPartArrived(text, frame);
  }
  bool HasBatchBills() const override { return queries_->HasBatchBills(); }
  std::string FirstBatchBillAccount() const override { return queries_->FirstBatchBillAccount(); }
  void AddBillReportLine(std::string_view line) override { queries_->AddBillReportLine(line); }
  void DropFirstBatchBill() override { queries_->DropFirstBatchBill(); }
  void ConfirmNextBill() override { queries_->ConfirmNextBill(); }
  void NotifyBillConfirmed() override { queries_->NotifyBillConfirmed(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildForm();
  void BuildEntryPanel();
  void InitFundGridLabels();
  void Send(std::int32_t code, const void* data, std::int32_t len, std::int32_t flag);
  // Packs with the builder and sends; a refused request is reported and not
  // sent. True when sent.
  bool SendRequest(std::int32_t fn, TBizFormat format, std::int32_t flag,
                   const std::function<void(TBizPacker&)>& build);
  TPackSource PackSource() const;
  std::string HostAccountText() const;
  void ChecksFinished();
  void SendAgencyEntrustQuery();
  void PageChanged(int index);
  void AppendCheckRow(std::string_view text);

  THostLink link_;
  fxdesk::TSessionRecord* session_;
  const TPluginHostContext* hostContext_;
  std::filesystem::path programFolder_;
  std::filesystem::path userFolder_;

  std::deque<TAgencyClientRecord> records_;
  std::vector<std::string> pending_;
  std::multimap<std::string, TAgencyClientRecord*> checked_;
  TAgencyClientRecord* loggingIn_ = nullptr;
  std::string combineNo_;
  std::string combineName_;
  bool checksDone_ = false;
  bool shownOnce_ = false;
  bool shutDown_ = false;
  // Released while the order detail window was open.
  bool releaseWhenModalEnds_ = false;
  std::atomic<bool> ordersPageActive_{false};
  int firstFocus_ = 1;

  std::unique_ptr<TRCThreadManager> threads_;
  std::unique_ptr<TRCThreadRefresh> refresh_;

  QTabWidget* pgczx = nullptr;
  QWidget* tsCheckID = nullptr;
  QWidget* tsEntrust = nullptr;
  QWidget* tsQuery = nullptr;
  QWidget* tsPreEntrust = nullptr;
  QWidget* tsConfig = nullptr;
  QWidget* pnlEntrust = nullptr;
  QGroupBox* grpCombineAllList = nullptr;
  platform::ui::StringGrid* AdvGridUserCheck = nullptr;
  QLineEdit* edtCheckID = nullptr;
  QLineEdit* edtCheckPass = nullptr;
  QPushButton* btnCheck = nullptr;
  QPushButton* btnSkipCheck = nullptr;
  QPushButton* btnGetInfoByManual = nullptr;
  QPlainTextEdit* mmoLog = nullptr;
  QWidget* pnlEntrustDetail = nullptr;
  TSplitter* splEntrust = nullptr;
  platform::ui::StringGrid* AdvGridEntrust = nullptr;
  platform::ui::StringGrid* AdvGridEntrustDetail = nullptr;
  QTabWidget* pgcQuery = nullptr;
  platform::ui::StringGrid* AdvGridQryEntrust = nullptr;
  platform::ui::StringGrid* AdvGridQueryBusin = nullptr;
  platform::ui::StringGrid* AdvGridQueryHold = nullptr;
  platform::ui::StringGrid* AdvGridQueryFund = nullptr;
  platform::ui::StringGrid* AdvGridPreEntrust = nullptr;
  platform::ui::StringGrid* AdvGridGroup = nullptr;
  platform::ui::StringGrid* AdvGridGroupClient = nullptr;
  QComboBox* cbbGroupList = nullptr;
  QDateEdit* dtpBillDayDate = nullptr;
  QWidget* pnlInput = nullptr;
  QLabel* lblEntrustCode = nullptr;
  QComboBox* cbbEntrustCode = nullptr;
  QLabel* lblEntrustBS = nullptr;
  QComboBox* cbbEntrustBS = nullptr;
  QLabel* lblEntrustKP = nullptr;
  QComboBox* cbbEntrustKP = nullptr;
  QLabel* lblEntrustPrice = nullptr;
  QLineEdit* edtEntrustPrice = nullptr;
  QWidget* udEntrustPrice = nullptr;
  QLabel* lblEntrustAmount = nullptr;
  QLineEdit* edtEntrustAmount = nullptr;
  QWidget* udEntrustAmount = nullptr;
  QCheckBox* chkHedge = nullptr;
  QLabel* lblHedge = nullptr;
  QPushButton* btnEntrust = nullptr;
  QPushButton* btnPreEntrust = nullptr;
  QTimer* tmrSys = nullptr;
  QTimer* tmrCheck = nullptr;
  QTimer* HeartBeatTimer = nullptr;
  TContractCache contracts_;
  TPreEntrustPage* preEntrust_ = nullptr;
  TLinkEntrustMenu* linkMenu_ = nullptr;
  void BuildPreEntrustPage();
  void BuildLinkMenu();

  // ---- orders page, cancels, closing from positions, pushed reports
 public:
  void ShowBatchDetails() override;
  void SetDetailCount(std::string_view text) override;
  void EntrustReport(TBizUnpacker& reader) override;
  void BusinessReport(TBizUnpacker& reader) override;
  // Steps 4 to 8 and 10 of a close from a position on the entry controls.
  void FillEntryForClose(const TClosePositionOrder& order, bool clientChecked);
  TOrdersPage* OrdersPage() const { return orders_.get(); }
  TReportHandOver* ReportHandOver() const { return reports_.get(); }
  platform::ui::StringGrid* BatchGrid() const { return AdvGridEntrust; }
  platform::ui::StringGrid* DetailGrid() const { return AdvGridEntrustDetail; }
  // Hooks into the entry panel and the query page, set where they are built.
  struct TOrdersEntryHooks {
    // The account whose positions AdvGridQueryHold shows ("" for none).
    std::function<std::string()> queryHoldAccount;
    // Single-client mode with that account in the selector.
    std::function<void(const std::string& account)> singleClient;
    // The direction box changed (its change handler).
    std::function<void()> directionChanged;
    // Marks the price for filling and checks the contract for the client
    // (code, account, the client's scrambled token).
    std::function<void(const std::string& code, const std::string& account, const std::string& token)>
        checkContractForClose;
    // DlClickWithDrawShowMessageBox; by default read from ZiZizuv.ini.
    std::function<bool()> askBeforeCancel;
  } OrdersEntryHooks;

 private:
  void BuildOrdersPage();
  // Connects the parts' hooks to each other, once all are built.
  void WireGroupParts();
  std::unique_ptr<TOrdersPage> orders_;
  std::unique_ptr<TReportHandOver> reports_;

  // ---- group order entry (plugins/group/entry/) ----
 public:
  // Contract check, price formats and quick codes.
  void SendContractCheck(std::string_view code, std::string_view account, std::string_view scrambledToken);
  // With an answer: limit prices and the money available; without: empties.
  void ShowContractInfo(TBizUnpacker* answer);
  int PriceDecimals(std::string_view code) const;
  std::string GetPriceFormat(std::string_view code) const;
  // The price format of the grids' rows of that contract.
  std::string GridPriceFormat(std::string_view code) const;
  void SetPriceStepFormat(std::int32_t tag);
  const std::string& StepFormat() const { return stepFormat_; }
  std::string QuickCodeAt(std::string_view digit) const;
  std::string QuickModeAt(std::string_view digit) const;
  void ExpandCodeDigit(QComboBox* box);
  void RequestRefresh();
  void SubscribeHostQuote(std::string_view code);
  // The contract cache (BailInfo.csv): the record of an upper-case code, or
  // nullptr. Empty until the window's contract cache is connected.
  std::function<const fxdesk::TContractInfo*(std::string_view upperCode)> FindCachedContract;

  // The entry panel.
  void LoadEntrySettings();
  void LoadPriceLinkSettings();
  void FillGroupList(int mode);
  int EntryMode() const;
  void rgEntrustTypeClick();
  void cbbGroupListChange();
  void cbbGroupListExit();
  void cbbEntrustCodeChange();
  void cbbEntrustCodeExit();
  void cbbEntrustCodeKeyUp();
  // True when the key was consumed.
  bool cbbEntrustCodeKeyDown(QWidget* control, QKeyEvent* event);
  void cbbEntrustBSChange();
  void cbbEntrustKPChange();
  void udEntrustPriceClick(bool up);
  void udEntrustAmountClick(bool up);
  void edtEntrustPriceExit();
  void lblHedgeClick();
  void lblEntrustPriceDblClick();
  void mniNClearEntrustDataClick();
  // The contract check of the code box (its tag must be 1).
  void CheckEntryContract();
  void ApplyQuoteText(std::string_view text);
  void FollowEntrustPrice(const void* record, std::size_t length);
  // False when the request could not be packed (it is then not sent).
  bool SendPriceCheck(std::string_view exchType, std::string_view code, std::string_view scrambledToken,
                      std::string_view account, std::string_view hedge, std::string_view price,
                      std::string_view kp, std::string_view bs);

  // Group orders.
  void btnEntrustClick();
  bool PrepareGroupOrder(TSelfList& items, TCombineOrderHeader& header);
  // The members' items of a stored order (a pre-order), split as when it was
  // entered; false (reported on the status line) when it no longer passes.
  bool BuildStoredOrderItems(const TCombineOrderHeader& header, TSelfList& items);
  // The members' results of the last sending, in list order.
  void SendGroupOrder(TSelfList& items, const TCombineOrderHeader& header);
  std::int32_t LastBatchNo() const { return lastBatchNo_; }
  const std::vector<TMemberResult>& LastOrderResults() const { return orderResults_; }
  // At least one member of the last sending was answered with success.
  bool LastOrderReachedAMember() const;
  TfrmEntrustDetail* EntrustDetail() const { return frmEntrustDetail_.get(); }
  // Called with each detail window before it is shown (tests and the tour).
  std::function<void(TfrmEntrustDetail&)> OnDetailWindow;

  // ICombinWindow: answers of 634010, 634011 and 634015.
  bool DetailWindowShowing() const override;
  void AddCheckedAmount(std::string_view amount) override;
  bool CodeBoxHolds(std::string_view contractCode) const override;
  void ApplyCheckedContract(std::string_view exchType, std::string_view contractCode,
                            std::int32_t priceStepTag, TBizUnpacker& reader) override;
  void ShowEnableAmount(std::int32_t amount) override;
  bool ContractCheckCurrent(std::string_view answeredCode) override;
  TPriceCheckFate PriceCheckFate() override;
  void HoldCheckedAmount(std::string_view amount) override;
  void SetCodeBoxTag(int tag) override;
  void RecheckContract() override;
  void SetBatchNo(std::int32_t batchNo) override;
  void AgencyEntrustAnswered(std::int32_t errorNo, std::int32_t batchNo, std::string_view errorInfo) override;

  // State and controls of the panel.
  int CodeBoxTag() const { return codeTag_; }
  const std::string& CodeHint() const { return codeHint_; }
  void SetCodeHint(std::string_view hint) { codeHint_ = std::string(hint); }
  std::int32_t PriceStepTag() const { return priceStepTag_; }
  bool FollowMode() const { return followMode_; }
  // Closing from a position: the next successful contract check writes the
  // opposite best price into the price box.
  void SetFillPriceFlag(bool on) { fillPrice_ = on; }
  // Offers "4 平今仓" in the open/close box or takes it away.
  void SetOpenCloseToday(bool present);
  // DlClickWithDrawShowMessageBox: ask before a cancel.
  bool AskBeforeWithdraw() const { return withdrawAsk_; }
  QComboBox* GroupList() const { return cbbGroupList; }
  QComboBox* CodeBox() const { return cbbEntrustCode; }
  QComboBox* BsBox() const { return cbbEntrustBS; }
  QComboBox* KpBox() const { return cbbEntrustKP; }
  QLineEdit* PriceBox() const { return edtEntrustPrice; }
  QLineEdit* AmountBox() const { return edtEntrustAmount; }
  QCheckBox* HedgeBox() const { return chkHedge; }
  QCheckBox* ShowDetailBox() const { return chkShowDetail; }
  QPushButton* EntrustButton() const { return btnEntrust; }
  QLabel* PriceLabel() const { return lblEntrustPrice; }
  QLineEdit* EnableMoneyBox() const { return lbledtEnableMoney; }
  QLineEdit* EnableAmountBox() const { return lbledtEnableAmount; }
  QLineEdit* UpLimitBox() const { return lbledtUpLimit; }
  QLineEdit* DownLimitBox() const { return lbledtDownLimit; }
  QRadioButton* EntryModeButton(int mode) const;

 private:
  void BuildGroupEntryControls();
  // Account and scrambled token of the code box's contract check: the
  // host's in group mode, the selected client's otherwise; false after an
  // error (no or an unknown client).
  bool EntryAccountAndToken(std::string& account, std::string& token);
  void ReportEntryFault(const TEntryFault& fault);
  QWidget* FocusTarget(TEntryFocus focus) const;
  bool ShowOrderDetail(const TGroupOrderPlan& plan, const TCombineOrderHeader& header);
  bool PlanOrderItems(const TGroupOrderInput& in, TSelfList& items, TGroupOrderPlan& plan);

  QGroupBox* rgEntrustType = nullptr;
  QRadioButton* rbByGroup = nullptr;
  QRadioButton* rbByClient = nullptr;
  QLabel* lblGroupName = nullptr;
  QCheckBox* chkShowDetail = nullptr;
  QLineEdit* lbledtEnableMoney = nullptr;
  QLineEdit* lbledtEnableAmount = nullptr;
  QLineEdit* lbledtUpLimit = nullptr;
  QLineEdit* lbledtDownLimit = nullptr;
  QLabel* imgEntrustBG = nullptr;
  QLabel* imgSellEntrustBg = nullptr;
  QAction* mniNClearEntrustData = nullptr;
  int codeTag_ = 1;
  std::string codeHint_;
  std::string bsHint_ = "1";
  std::string kpHint_ = "1";
  std::int32_t priceStepTag_ = 1;
  bool followMode_ = false;
  // The whole price text is selected (the follow price may replace it).
  bool priceAllSelected_ = true;
  bool fillPrice_ = false;
  std::string stepFormat_;
  bool upDownTab_ = true;
  bool leftRightTab_ = false;
  bool keepLastEntrustData_ = false;
  bool withdrawAsk_ = true;
  bool useQuickCode_ = false;
  bool useQuickMode_ = false;
  bool usePriceLink_ = true;
  TQuickList quickCodes_{};
  TQuickList quickModes_{};
  std::vector<std::string> priceLinkLines_;
  std::int32_t lastBatchNo_ = 0;
  // The member whose 634015 is under way, and what each came to.
  std::vector<TMemberResult> orderResults_;
  TMemberResult* answering_ = nullptr;
  std::unique_ptr<TfrmEntrustDetail> frmEntrustDetail_;
  // The contract and price checks under way, oldest first.
  TAnswerTickets contractChecks_;
  TAnswerTickets priceChecks_;
  std::uint64_t lastPriceCheck_ = 0;

  void BuildManagePage();
  void BuildQueriesPage();
  std::unique_ptr<TGroupManage> manage_;
  std::unique_ptr<TCombinQueries> queries_;
};

}  // namespace basketplug
