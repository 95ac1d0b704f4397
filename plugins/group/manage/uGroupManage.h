#pragma once
// The group-settings page "小组设置" of the group window: the groups and the
// clients in each group, kept on the back end. Every change is one request
// (1018-1020 add, modify, delete a group; 1022-1024 add, modify, delete a
// client); the grids and client records change only when its answer reports
// success. The order of a group's clients is saved by a chain of 1023
// requests, one per posted WM_CLIENT_ORDER_NEXT.
//
// Every change remembers what it was sent for (its pending row text and
// group), so an answer acts on that row even when the user has selected
// another one by the time it arrives. A request whose answer never came is
// forgotten; a reorder chain that loses its answer stops, says so and lets
// the user save again.

#include <QObject>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/WindowMessages.h"
#include "plugins/group/manage/uGroupManageRules.h"
#include "plugins/group/uPreParePack.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace platform::ui {
class StringGrid;
}

namespace basketplug {

class TfrmCombineGroupEdit;
class TfrmCombineClientEdit;

// The window's controls the page works with.
struct TManageParts {
  QTabWidget* pages = nullptr;                     // the window's page control
  QWidget* page = nullptr;                         // tsConfig
  platform::ui::StringGrid* groupGrid = nullptr;   // AdvGridGroup
  platform::ui::StringGrid* memberGrid = nullptr;  // AdvGridGroupClient
  platform::ui::StringGrid* checkGrid = nullptr;   // AdvGridUserCheck, shown here while the page is
};

// What the page needs of the window.
struct TManageHooks {
  std::function<std::deque<TAgencyClientRecord>&()> records;
  // Packs the request with the builder and sends it with Flag 0; false when
  // it was not sent.
  using Build = std::function<void(TBizPacker&, const TPackSource&)>;
  std::function<bool(std::int32_t fn, const Build& build)> send;
  // Host status line: 0 error, 1 information.
  std::function<void(int kind, std::string_view text)> showText;
  // The groups changed: the entry panel's group/client selector is refilled.
  std::function<void()> groupsChanged;
};

class TGroupManage : public QObject, public platform::MessageReceiver {
  Q_OBJECT
 public:
  TGroupManage(TManageParts parts, TManageHooks hooks, QObject* parent = nullptr);
  ~TGroupManage() override;

  // Grids.
  void FillGroupGrid();
  void ShowGroupClients(std::int32_t groupNo);
  void SelectCheckRow(std::string_view account);
  void AdvGridGroupClickCell(int row);
  void AdvGridGroupClientClickCell(int row);

  // Handlers.
  void btnAddGroupClick();
  void btnModiGroupClick();
  void btnDeleteGroupClick();
  void btnAddClientClick();
  void btnModiClientClick();
  void btnDeleteClientClick();
  void btnUPOrderClick();
  void btnDownOrderClick();
  void btnSaveClientOrderClick();

  // Answer follow-ups (main thread).
  void GroupAdded();
  void GroupModified();
  void GroupDeleted();
  void ClientAdded();
  void ClientModified();
  void ClientDeleted();
  bool SavingClientOrder() const { return saving_; }
  void PostClientOrderNext(std::int32_t errorNo);
  void ClientOrderFailed(std::string_view errorInfo);
  void WMClientOrderNext(std::int32_t errorNo);
  // An answer of that number went into the answer queue (any thread).
  void NoteAnswerQueued(std::int32_t code, std::int32_t errorNo);
  // The groups changed: the entry panel's group/client selector follows.
  void SetGroupsChangedHook(std::function<void()> hook) { hooks_.groupsChanged = std::move(hook); }

  // The dialogs while shown (tests, tour); nullptr otherwise.
  TfrmCombineGroupEdit* GroupDialog() const { return groupDialog_; }
  TfrmCombineClientEdit* ClientDialog() const { return clientDialog_; }

  bool handleMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam,
                     std::intptr_t& result) override;

  // Controls (tests, tour).
  QPushButton* btnAddGroup = nullptr;
  QPushButton* btnModiGroup = nullptr;
  QPushButton* btnDeleteGroup = nullptr;
  QPushButton* btnAddClient = nullptr;
  QPushButton* btnModiClient = nullptr;
  QPushButton* btnDeleteClient = nullptr;
  QPushButton* btnUPOrder = nullptr;
  QPushButton* btnDownOrder = nullptr;
  QPushButton* btnSaveClientOrder = nullptr;
  QLabel* lblClientCount = nullptr;

 private:
  struct Pending {
    std::string text;           // the row text of the change
    std::int32_t groupNo = -1;  // the group it was sent for
  };
  void BuildPage();
  void PageChanged();
  std::deque<TAgencyClientRecord>& Records() { return hooks_.records(); }
  // The selected group row's number; nullopt when the row has none.
  std::optional<std::int32_t> SelectedGroupNo() const;
  std::int32_t ShownGroupNo() const { return shownGroup_; }
  std::vector<TMemberRow> MemberRows() const;
  int GroupRowOf(std::int32_t groupNo) const;
  int MemberRowOf(std::string_view account) const;
  void RemoveGridRow(platform::ui::StringGrid& grid, int row);
  void UpdateMultipleHeader(std::string_view modeText);
  // Sends a change and keeps its pending entry until its answer (or forgets
  // it when no answer came).
  void SendChange(std::int32_t fn, Pending pending, const TManageHooks::Build& build);
  std::optional<Pending> TakePending(std::int32_t fn);
  void SendNextClientOrder();
  void FinishClientOrder();
  void RestoreOrderCell(const TClientOrderItem& item);
  void MoveMember(int delta);

  TManageParts parts_;
  TManageHooks hooks_;
  platform::WindowHandle handle_ = 0;
  std::map<std::int32_t, std::deque<Pending>> pending_;
  std::atomic<int> queued_[3] = {0, 0, 0};  // 1018, 1019, 1020 answers queued
  std::atomic<int> failed_[3] = {0, 0, 0};  // of them, failures
  std::int32_t shownGroup_ = -1;
  std::deque<TClientOrderItem> orderQueue_;
  std::vector<std::string> orderFailures_;
  std::string orderError_;
  bool saving_ = false;
  bool orderAnswered_ = false;
  TfrmCombineGroupEdit* groupDialog_ = nullptr;
  TfrmCombineClientEdit* clientDialog_ = nullptr;
  QGroupBox* grpCheckList = nullptr;
  QWidget* checkHome_ = nullptr;
};

}  // namespace basketplug
