#pragma once
// The answer dispatcher of the group plug-in and its handlers. Every answer
// (decoded at once inside the dispatch entry, or later by the answer thread)
// reaches DispatchAnswer on the main thread, which calls the handler of its
// function number; unknown numbers (634002 and 634004 among them) are
// ignored. Handlers read the answer, change the window through ICombinWindow
// and report the outcome.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/group/uAgencyRecords.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uSessionRecord.h"

namespace basketplug {

// What the handlers need of the group window.
class ICombinWindow {
 public:
  virtual ~ICombinWindow() = default;

  // Reports: operation log, the host's status line (0 error, 1 information),
  // the host's order log (-1 failure, 0 plain, 1 success).
  virtual void WriteLogLine(std::string_view text) = 0;
  virtual void ShowHostText(int kind, std::string_view text) = 0;
  virtual void SendOrderLogLine(std::string_view text, int level) = 0;

  // Groups and clients (1017, 1058, 654099, 634001).
  virtual const fxdesk::TSessionRecord& HostSession() const = 0;
  virtual void StopSysTimer() = 0;
  virtual void SetCheckButtonsEnabled(bool enabled) = 0;
  virtual void SetCombination(std::string_view number, std::string_view name) = 0;
  // Appends a record; a client (kind 2) also joins the pending checks.
  virtual void AddClientRecord(const TAgencyClientRecord& record) = 0;
  virtual void StartCheckTimer() = 0;
  virtual void FinishClientCheck(int result) = 0;
  // The client whose log-in is under way (nullptr outside a log-in).
  virtual TAgencyClientRecord* LoggingInClient() = 0;
  virtual TAgencyClientRecord* FindCheckedClient(std::string_view account) = 0;

  // Group management follow-ups.
  virtual void GroupAdded() {}
  virtual void GroupModified() {}
  virtual void GroupDeleted() {}
  virtual void ClientAdded() {}
  virtual void ClientModified() {}
  virtual void ClientDeleted() {}
  virtual bool SavingClientOrder() const { return false; }
  virtual void PostClientOrderNext(std::int32_t errorNo) {}
  // A failed answer of the client order save: the back end's text.
  virtual void ClientOrderFailed(std::string_view errorInfo) {}

  // Grids: fill the named grid from the answer; false when the window has
  // no such grid or the fill stopped midway.
  virtual bool FillGrid(std::string_view grid, TBizUnpacker& reader) = 0;
  virtual void ShowBatchDetails() {}
  virtual void SetDetailCount(std::string_view text) {}
  virtual void RefreshActivePage() {}

  // Contract and price checks, orders and cancels.
  virtual bool DetailWindowShowing() const { return false; }
  virtual void AddCheckedAmount(std::string_view amount) {}
  // 634010 success for the code now in the code box.
  virtual bool CodeBoxHolds(std::string_view contractCode) const { return false; }
  virtual void ApplyCheckedContract(std::string_view exchType, std::string_view contractCode,
                                    std::int32_t priceStepTag, TBizUnpacker& reader) {}
  virtual void ShowEnableAmount(std::int32_t amount) {}
  // The answer of the oldest contract check (of the named code when the
  // answer names one): true when that check was asked for the code now in
  // the code box.
  virtual bool ContractCheckCurrent(std::string_view answeredCode) { return true; }
  // Whose the answer of the oldest price check is: the check the window
  // waits for (the detail window's client under check, or the entry's client
  // and contract); a check the detail window gave up on, whose answer may
  // as well be the late one of that check as the one of the check under way
  // (the window decides once it knows which); or a check nobody waits for.
  enum class TPriceCheckFate { Current, Ambiguous, Stale };
  virtual TPriceCheckFate PriceCheckFate() { return TPriceCheckFate::Current; }
  // An answer that may belong to the detail window's check under way.
  virtual void HoldCheckedAmount(std::string_view amount) {}
  virtual void SetCodeBoxTag(int tag) {}
  virtual void RecheckContract() {}
  virtual void SetBatchNo(std::int32_t batchNo) {}

  // Bills.
  virtual void SetBillLines(const std::vector<std::string>& lines) {}
  // One part of a bill answered in parts (the part's text and number).
  virtual void BillPartArrived(std::string_view text, std::string_view frame) {}
  virtual bool HasBatchBills() const { return false; }
  virtual std::string FirstBatchBillAccount() const { return {}; }
  virtual void AddBillReportLine(std::string_view line) {}
  virtual void DropFirstBatchBill() {}
  virtual void ConfirmNextBill() {}
  virtual void NotifyBillConfirmed() {}

  // Pushed reports.
  virtual void EntrustReport(TBizUnpacker& reader) {}
  virtual void BusinessReport(TBizUnpacker& reader) {}

  // A 634015 answer, success or not (the sender notes it for its member).
  virtual void AgencyEntrustAnswered(std::int32_t errorNo, std::int32_t batchNo, std::string_view info) {}
};

class TProcessRecvData {
 public:
  TProcessRecvData() = delete;
  using Handler = void (*)(ICombinWindow& w, TBizUnpacker& r, std::int32_t errorNo);

  static void DispatchAnswer(ICombinWindow& w, std::int32_t functionNo, std::int32_t errorNo, TBizUnpacker& r,
                             const std::string& queuedAt);
  // The handler of a function number; nullptr for a number without one.
  static Handler HandlerOf(std::int32_t functionNo);

  static void ConfirmBillAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void AgencyGroupsAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void AddAgencyGroupAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void ModifyAgencyGroupAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void DeleteAgencyGroupAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void AddAgencyClientAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void ModifyAgencyClientAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void DeleteAgencyClientAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void WithdrawAgencyEntrustAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void CheckAgencyPasswordAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void SettlementBillAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void OpenTokenSessionAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void QRTConfirmBillAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void CheckContractAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void CheckEntrustPriceAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void WithdrawEntrustAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void SendAgencyEntrustAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void FundAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void HoldAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void EntrustsAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void BusinessAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void AgencyEntrustsAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void AgencyEntrustDetailsAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void EntrustReportAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void BusinessReportAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
  static void DbTokenAnswer(ICombinWindow& w, TBizUnpacker& r, std::int32_t e);
};

// WM_CLIENT_ORDER_NEXT: the next change of a client order save.
inline constexpr std::uint32_t WM_CLIENT_ORDER_NEXT = 0x400 + 501;

}  // namespace basketplug
