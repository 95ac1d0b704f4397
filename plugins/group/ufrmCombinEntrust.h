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

#include "plugins/group/uAgencyRecords.h"
#include "plugins/group/uPluginInterface.h"
#include "plugins/group/uPreParePack.h"
#include "plugins/group/uProcessRecvData.h"
#include "plugins/group/uQueueThreads.h"
#include "plugins/group/uRCSetEntrustOrder.h"
#include "tradelink/records/uSessionRecord.h"
#include "plugins/group/manage/uGroupManage.h"
#include "plugins/group/queries/uCombinQueries.h"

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

  // Groups and clients management, queries and bills (their own units).
  TGroupManage* GroupManage() const { return manage_.get(); }
  TCombinQueries* Queries() const { return queries_.get(); }
  QWidget* ConfigPage() const { return tsConfig; }
  QWidget* QueryPage() const { return tsQuery; }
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

  void BuildManagePage();
  void BuildQueriesPage();
  std::unique_ptr<TGroupManage> manage_;
  std::unique_ptr<TCombinQueries> queries_;
};

}  // namespace basketplug
