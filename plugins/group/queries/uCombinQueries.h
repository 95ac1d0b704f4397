#pragma once
// The query page "数据查询F4" of the group window: one client of the
// combination at a time, its orders (634103), fills (634104), funds (634101)
// and positions (634102), and its settlement bills (1521) with their
// confirmation (634003) for one client or for every checked client in a row.
//
// Every query remembers the client it was asked for; an answer is shown only
// while that client is still the selected one, so a late answer of another
// client never lands under the selected client's name.

#include <QObject>
#include <QTime>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/group/queries/uQueryRules.h"
#include "plugins/group/uPreParePack.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace platform::ui {
class StringGrid;
}

namespace basketplug {

// One client of a batch confirmation.
struct TBatchBillItem {
  std::string FundAccount;
  std::string Password;  // scrambled
};

struct TQueryParts {
  QTabWidget* pages = nullptr;  // the window's page control
  QWidget* page = nullptr;      // tsQuery
  QTabWidget* pgcQuery = nullptr;
  platform::ui::StringGrid* entrustGrid = nullptr;  // AdvGridQryEntrust
  platform::ui::StringGrid* businGrid = nullptr;    // AdvGridQueryBusin
  platform::ui::StringGrid* fundGrid = nullptr;     // AdvGridQueryFund
  platform::ui::StringGrid* holdGrid = nullptr;     // AdvGridQueryHold
  QDateEdit* billDate = nullptr;                    // dtpBillDayDate
};

struct TQueryHooks {
  std::function<std::deque<TAgencyClientRecord>&()> records;
  std::function<TAgencyClientRecord*(std::string_view account)> findChecked;
  // The client's password in clear text ("" when there is none).
  std::function<std::string(std::string_view account)> clientPassword;
  using Build = std::function<void(TBizPacker&, const TPackSource&)>;
  // Packs and sends; false when the request was not sent.
  std::function<bool(std::int32_t fn, TBizFormat format, std::int32_t flag, const Build& build)> send;
  std::function<void(int kind, std::string_view text)> showText;
  // The price format of a contract's rows ("%.0f".."%.4f").
  std::function<std::string(std::string_view code)> priceFormat;
  // The host's own account confirmed its bill (PLUGIN_CMD_BILL_CONFIRMED).
  std::function<void()> billConfirmed;
  std::function<std::filesystem::path()> userFolder;
  std::function<std::int32_t()> billTotalType;
  // The file to save a bill to, given the proposed name; none when the user
  // cancelled. Unset: a save dialog.
  std::function<std::optional<std::filesystem::path>(const std::string& proposed)> askSaveFile;
};

class TCombinQueries : public QObject {
  Q_OBJECT
 public:
  TCombinQueries(TQueryParts parts, TQueryHooks hooks, QObject* parent = nullptr);

  // Client list.
  void FillQueryGroupSelector();
  void FillQueryClientList(std::string_view selectorText);
  void cbbQueryGroupTypeChange();
  void AdvGridClientForQryClickCell(int row);
  void pgcQueryChange();
  // The window's refresh while the query page is active.
  void RefreshActivePage();
  // Paging keys of the query grids; true when the next page was asked.
  bool AdvGridQryEntrustKeyDown(int key);

  // Bills.
  void cbbBillTypeChange();
  void btnQueriBillReportClick();
  void btnSaveAsClick();
  void btnConfirmBillClick();
  void btnBatchConfirmClick();
  void ConfirmNextBill();
  void ShowBillText();

  // Requests.
  void SendQueryEntrusts(const TAgencyClientRecord& client, std::string_view position = {});
  void SendQueryBusiness(const TAgencyClientRecord& client, std::string_view position = {});
  void SendQueryFund(const TAgencyClientRecord& client);
  void SendQueryHold(const TAgencyClientRecord& client, std::string_view position = {});
  void SendBillQuery(std::string_view account, std::string_view password, std::int32_t date,
                     std::int32_t secondDate, std::int32_t billType, std::string_view frame = {});
  // False when nothing was sent (not a checked client, or refused).
  bool SendBillConfirm(std::string_view account, std::string_view password);

  // Answers (main thread). Query grids: handled (true or false as the fill
  // went) or nullopt for a grid this page does not fill itself.
  std::optional<bool> FillQueryGrid(std::string_view grid, TBizUnpacker& reader);
  void SetBillLines(const std::vector<std::string>& lines);
  // A part of a bill answered in parts: kept, and the next part asked.
  void BillPartArrived(std::string_view text, std::string_view frame);
  bool HasBatchBills() const { return !batchBills_.empty(); }
  std::string FirstBatchBillAccount() const;
  void AddBillReportLine(std::string_view line);
  void DropFirstBatchBill();
  void NotifyBillConfirmed();

  // Replaces the save dialog of "另存为" (tests).
  void SetSaveFileAsker(decltype(TQueryHooks::askSaveFile) ask) { hooks_.askSaveFile = std::move(ask); }

  // State (tests, tour, the fund filler).
  const std::string& SelectedFundAccount() const { return selected_; }
  bool BatchMode() const;
  QGroupBox* grpCombineGroupForQry = nullptr;
  QComboBox* cbbQueryGroupType = nullptr;
  platform::ui::StringGrid* AdvGridClientForQry = nullptr;
  QComboBox* cbbBillType = nullptr;
  QPushButton* btnQueriBillReport = nullptr;
  QPushButton* btnSaveAs = nullptr;
  QPushButton* btnConfirmBill = nullptr;
  QPushButton* btnBatchConfirm = nullptr;
  QPlainTextEdit* mmoBillReport = nullptr;

 private:
  void BuildPage();
  void PageShown();
  void ClearActivePage();
  void QueryActivePage(const TAgencyClientRecord& client);
  platform::ui::StringGrid* PagingGrid(int page) const;
  bool Owned(std::int32_t fn, TBizUnpacker& reader);
  void SetBatchMode(bool on);

  TQueryParts parts_;
  TQueryHooks hooks_;
  std::string selected_;
  std::vector<std::string> billLines_;
  std::deque<TBatchBillItem> batchBills_;
  std::optional<QTime> lastBillQuery_;
  std::optional<std::uint32_t> lastPagedQuery_;
  queries::TQueryOwners owners_;
  // Grids whose next fill appends a page below the rows they hold.
  std::vector<platform::ui::StringGrid*> appending_;
  std::string billAccount_;  // the client of the bill in the memo
  // The bill being received in parts: its request and the parts so far.
  struct BillQuery {
    std::string account, password;
    std::int32_t date = 0, type = 0;
  } billQuery_;
  std::vector<std::string> billParts_;
};

}  // namespace basketplug
