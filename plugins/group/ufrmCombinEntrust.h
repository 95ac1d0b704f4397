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

#include "plugins/group/preorders/uPreEntrustPage.h"
#include "plugins/group/preorders/uPreEntrustStore.h"
#include "plugins/group/orders/uGroupReports.h"
#include "plugins/group/orders/uOrdersPage.h"
#include "plugins/group/uAgencyRecords.h"
#include "plugins/group/uContractCache.h"
#include "plugins/group/uLinkEntrustMenu.h"
#include "plugins/group/uPluginInterface.h"
#include "plugins/group/uPreParePack.h"
#include "plugins/group/uProcessRecvData.h"
#include "plugins/group/uQueueThreads.h"
#include "plugins/group/uRCSetEntrustOrder.h"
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
  QWidget* QueryTab() const { return tsQuery; }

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
  QComboBox* CodeBox() const { return cbbEntrustCode; }
  QComboBox* DirectionBox() const { return cbbEntrustBS; }
  QComboBox* OpenCloseBox() const { return cbbEntrustKP; }
  QLineEdit* PriceEdit() const { return edtEntrustPrice; }
  QLineEdit* AmountEdit() const { return edtEntrustAmount; }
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
  std::unique_ptr<TOrdersPage> orders_;
  std::unique_ptr<TReportHandOver> reports_;
};

}  // namespace basketplug
