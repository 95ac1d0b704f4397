#pragma once
// Twin of tradelink/answers/uProcessRecvData.h: this edition's function numbers, handlers and records.
// TProcessRecvData of the VIP edition: every answer of the back end ends in
// DispatchAnswer on the main thread (asynchronous answers through the
// trade-answer thread, synchronous ones from their sender). It marks that an
// answer arrived and runs the one handler of the function number. The
// handlers of the log-in and of the log-in steps live here (200, 1500, 1510,
// 1008, 1532, 1060, 620200), the trading answers in
// uProcessRecvDataOrders.cpp (622102 to 622105, 1059) and
// uProcessRecvDataQueries.cpp (622201, 622202, 1503, 1508, 404); the others
// (the answers this edition shares with fxdesk) are installed by their owners
// with SetHandler. An exception of a handler passes to the caller: the
// trade-answer thread and the synchronous senders write it to the
// application log and show it on the status line.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "tradelink/links/IAnswerDispatcher.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/reports/uContractMargins.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/link/seam/IMainWindowServices.h"

namespace platform::cfmmc {
class CfmmcLibrary;
}

namespace vip {

// Status-line texts of the log-in-step answers.
using fxdesk::kMarginQueryFailText;  // "『查询合约保证金信息』失败："
inline constexpr std::string_view kConfirmBillFailText = "『帐单确认』失败：";
inline constexpr std::string_view kConfirmBillDoneText = "『帐单确认』成功！";
inline constexpr std::string_view kCfmmcKeyFailText = "『查询监控中心密钥』失败：";
// The position text of a paged orders query's first page.
inline constexpr std::string_view kFirstEntrustsPage = "99999999";
// The back end's code inside error_info of a bill that is confirmed already.
inline constexpr std::string_view kBillConfirmedCode = "251033";

// One BailInfo.csv line of a contract-margins row: exchange type (trimmed),
// contract code, name and quantity per lot as received, the price step with
// three decimals, hold unit and limited amount without decimals, and the
// margin ratio times 100 in its shortest form followed by "%".
std::string BailInfoLine(TBizUnpacker& row);
// Writes the lines to the file in GBK, each ended by CR LF, no header; false
// when the file cannot be written.
bool SaveBailInfo(const std::filesystem::path& file, std::span<const std::string> lines);

class TProcessRecvData final : public fxdesk::IAnswerDispatcher {
 public:
  using Handler = void (TProcessRecvData::*)(TBizUnpacker& unpacker, std::int32_t errorNo);
  // A handler that also reads the stamp text.
  using StampedHandler = void (TProcessRecvData::*)(TBizUnpacker& unpacker, std::int32_t errorNo,
                                                    const std::string& stamp);
  // A handler installed by its owner; stamp is the queue's put time ("" for
  // synchronous answers).
  using OutsideHandler =
      std::function<void(TBizUnpacker& unpacker, std::int32_t errorNo, const std::string& stamp)>;

  // One row of the dispatch table.
  struct TRoute {
    std::int32_t functionNo;
    const char* handlerName;  // "TProcessRecvData.TradeAccountsAnswer"
    Handler handler;          // null for a handler installed by its owner
    StampedHandler stamped = nullptr;
  };
  static std::span<const TRoute> RoutingTable();
  static const TRoute* FindRoute(std::int32_t functionNo);

  explicit TProcessRecvData(IMainWindowServices& services);
  ~TProcessRecvData() override;
  TProcessRecvData(const TProcessRecvData&) = delete;
  TProcessRecvData& operator=(const TProcessRecvData&) = delete;

  // For a number of the table whose handler is its owner's; false (nothing
  // installed) for any other number.
  bool SetHandler(std::int32_t functionNo, OutsideHandler handler);
  // Where the margin centre's library is (default: the program folder).
  void SetCfmmcLibrary(const platform::cfmmc::CfmmcLibrary* library) { cfmmc_ = library; }

  // Main thread.
  void DispatchAnswer(std::int32_t functionNo, std::int32_t errorNo, TBizUnpacker& unpacker,
                      const std::string& stamp) override;

  // ---- the log-in and log-in-step answers
  void VerifyClientAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void TradeAccountsAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void ContractMarginsAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void ConfirmBillAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void CfmmcKeyAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void ClientInfoAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void QuoteSnapshotAnswer(TBizUnpacker& u, std::int32_t errorNo);

  // ---- the trading answers. The stamp is the queue's put time, "" for a
  // synchronous answer.
  void CheckContractAnswer(TBizUnpacker& u, std::int32_t errorNo, const std::string& stamp);
  void CheckEntrustPriceAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void SendEntrustAnswer(TBizUnpacker& u, std::int32_t errorNo, const std::string& stamp);
  void WithdrawEntrustAnswer(TBizUnpacker& u, std::int32_t errorNo, const std::string& stamp);
  void WithdrawAllAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void EntrustsAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void BusinessAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void HoldAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void FundAnswer(TBizUnpacker& u, std::int32_t errorNo);
  void CurrentsAnswer(TBizUnpacker& u, std::int32_t errorNo);

  // Forgets a margin paging in progress (a new query from the first page).
  void ResetMarginPaging() { margins_.Reset(); }

 private:
  void StepProgress(int result, std::int32_t functionNo);
  void Failure(std::string_view prefix, TBizUnpacker& u);
  // The window a contract-check answer belongs to.
  TCheckAsker ContractCheckAsker(const std::string& stamp, std::string_view contract);
  // The asker's window still waits for a check answer (the entry always).
  bool CheckAskerWaits(TCheckAsker asker);
  void ContractCheckIntoEntry(TBizUnpacker& u, double step);
  // The success text of a query, once its grid took the whole answer.
  void FillAndReport(TTradeGrid grid, TBizUnpacker& u, std::int32_t gridFunction, std::string_view done);
  const platform::cfmmc::CfmmcLibrary& Cfmmc() const;

  IMainWindowServices& services_;
  const platform::cfmmc::CfmmcLibrary* cfmmc_ = nullptr;
  std::map<std::int32_t, OutsideHandler> outsiders_;
  fxdesk::TContractMarginsPager margins_;
};

// A successful contract check into an entry (the main window's or the mini
// window's): exchange, code case, follow-price subscription, trading codes,
// the close-today item, the hedge box, price step and format, the figures.
void ApplyContractCheckToEntry(IMainWindowServices& services, IEntryPanel& panel, TBizUnpacker& u);

}  // namespace vip
