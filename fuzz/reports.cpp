// Pushed order reports (644491) and fill reports (644492) as the trade link
// receives them: a message through the link's callback, the trade-answer
// queue's main-thread step into the answer dispatcher, the report converters,
// and the report and position-update handlers with the follow-up actions
// they trigger.
//
// The first byte chooses the function number (and a stray one), the return
// code, whether the body is taken as it is or built from the input as report
// rows with every field a report has (each value's text from the input), and
// whether the rows carry the session's own account. A report must never crash
// the client; one it cannot convert is told, never half-applied.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Dispatcher.h"
#include "platform/core/TextUtil.h"
#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Tags.h"
#include "sim/SimPack.h"
#include "tests/support/CollectingQueue.h"
#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/reports/uContractMargins.h"
#include "tradelink/reports/uFollowUpEngine.h"
#include "tradelink/reports/uReportAnswers.h"
#include "tradelink/reports/uReportThreads.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/threads/uTradeAnswerThread.h"

namespace {

using namespace fxdesk;

constexpr char kOwnAccount[] = "880001";

// The trade-answer queue without its thread: what the callback queues stays
// until the main thread's step takes it.
class HeldAnswers : public TTradeAnswerThreadProc {
 public:
  using TTradeAnswerThreadProc::TTradeAnswerThreadProc;
  ~HeldAnswers() override { Stop(); }
  void ProcessAll() {
    while (QueuedCount() > 0) {
      ProcessAnswer(ReadNode());
      AdvanceRead();
    }
  }

 protected:
  void Execute() override {}
};

struct Client {
  Client()
      : comm(&window),
        callback(comm, TLinkSide::Trade),
        dispatch(window),
        followUps(window),
        reportThread(window, followUps, [] {}),
        updateThread(window, [](std::string&) { return true; }) {
    platform::setDispatcher(&dispatcher);
    SetSessionFundAccount(window.session, kOwnAccount);
    answers.SetAnswerDispatch(
        [this](std::int32_t functionNo, std::int32_t returnCode, TBizUnpacker& reader,
               const std::string& stamp) { dispatch.DispatchAnswer(functionNo, returnCode, reader, stamp); });
    window.tradeAnswerQueue = &answers;
    TReportSinks sinks;
    sinks.report = &reportQueue;
    sinks.update = &updateQueue;
    sinks.refreshHolds = [this] { updateThread.RefreshHolds(); };
    InstallReportAnswers(dispatch, window, sinks, margins);
  }

  // Follow-ups waiting on orders 1001 to 1004, one of each kind.
  void AddFollowUps() {
    window.lists.FFollowUpList.clear();
    for (std::int16_t kind = fkAmend; kind <= fkCancelThenSend; ++kind) {
      auto a = std::make_unique<TFollowUpAction>();
      a->kind = kind;
      a->awaited_no = kind == fkReverseOpen ? -1 : kind == fkCancelThenSend ? 1 : 1000 + kind;
      platform::writeFixed(a->contract_code, sizeof a->contract_code, "cu2601");
      platform::writeFixed(a->entrust_bs, sizeof a->entrust_bs, "1");
      platform::writeFixed(a->futures_direction, sizeof a->futures_direction, "1");
      platform::writeFixed(a->price, sizeof a->price, "71230");
      platform::writeFixed(a->amount, sizeof a->amount, "10");
      platform::writeFixed(a->hedge_type, sizeof a->hedge_type, "0");
      platform::writeFixed(a->futu_exch_type, sizeof a->futu_exch_type, "F3");
      platform::writeFixed(a->entrust_list, sizeof a->entrust_list, "1004|");
      window.lists.FFollowUpList.push_back(std::move(a));
    }
  }

  // What one input leaves behind in the fake window is dropped.
  void Forget() {
    window.logs.clear();
    window.statusLines.clear();
    window.entrustHints.clear();
    window.posted.clear();
    window.sentEntrusts.clear();
    window.confirmedEntrusts.clear();
    window.entrustPushes.clear();
    window.businessPushes.clear();
    window.holdRowUpdates.clear();
    window.fundFills.clear();
    window.statusCells.clear();
    window.tradeSounds.clear();
    window.waitingAnswers.clear();
    window.calls.clear();
  }

  platform::PlainDispatcher dispatcher;
  testing::FakeMainWindowServices window;
  TFuturesR4Comm comm;
  TCallback callback;
  HeldAnswers answers;
  TProcessRecvData dispatch;
  TContractMarginsPager margins;
  TFollowUpEngine followUps;
  fxtest::CollectingQueue reportQueue, updateQueue;
  TRealBackProcessThread reportThread;
  TUpdateProessThread updateThread;
};

struct Field {
  const char* name;
  char type;
};
// Every field of both reports, with the type the back end sends.
constexpr Field kFields[] = {{"entrust_no", 'I'},       {"futures_account", 'S'},
                             {"futu_exch_type", 'S'},   {"contract_code", 'S'},
                             {"entrust_bs", 'S'},       {"futures_direction", 'S'},
                             {"hedge_type", 'S'},       {"fund_account", 'I'},
                             {"futu_report_no", 'S'},   {"firm_no", 'S'},
                             {"operator_no", 'S'},      {"client_group", 'I'},
                             {"entrust_amount", 'I'},   {"business_total_amount", 'I'},
                             {"cacel_amount", 'I'},     {"entrust_price", 'F'},
                             {"entrust_status", 'S'},   {"branch_no", 'I'},
                             {"batch_no", 'I'},         {"futu_entrust_type", 'S'},
                             {"amount_per_hand", 'I'},  {"forceclose_reason", 'S'},
                             {"confirm_no", 'S'},       {"frozen_fare", 'F'},
                             {"curr_time", 'I'},        {"weave_type", 'S'},
                             {"arbitrage_code", 'S'},   {"time_condition", 'S'},
                             {"volume_condition", 'S'}, {"futu_entrust_prop", 'S'},
                             {"futu_business_no", 'S'}, {"business_price", 'F'},
                             {"business_amount", 'F'},  {"business_time", 'I'}};

// Report rows from the input: every field, each value a text of up to 15
// input bytes converted to the field's type (a type byte may send it as text
// instead); the order number one of 1001 to 1004 and, when asked, the
// session's own account.
std::string ReportRows(const std::uint8_t* data, std::size_t size, bool own, TBizFormat format) {
  std::size_t at = 0;
  auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  std::vector<fxsim::SimColumn> columns;
  for (const Field& f : kFields) columns.push_back({f.name, (next() & 0x80) ? 'S' : f.type, 64, 2});
  fxsim::SimTable table(columns);
  const int rows = 1 + next() % 3;
  for (int r = 0; r < rows; ++r) {
    std::vector<TBizValue> values;
    for (const auto& c : columns) {
      std::string text;
      for (std::size_t n = next() % 16; n > 0 && at < size; --n) text += static_cast<char>(next());
      if (c.name == "entrust_no") text = std::to_string(1001 + static_cast<int>(text.size()) % 4);
      if (c.name == "fund_account" && own) text = kOwnAccount;
      if (c.type == 'I')
        values.emplace_back(platform::parseInt32(text).value_or(static_cast<std::int32_t>(text.size())));
      else if (c.type == 'F')
        values.emplace_back(std::strtod(text.c_str(), nullptr));
      else
        values.emplace_back(text);
    }
    table.AddRow(std::move(values));
  }
  try {
    return table.Pack(format);
  } catch (const EBizPacketError&) {
    return {};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static Client* const client = new Client;
  const std::uint8_t mode = data[0];
  static constexpr std::int32_t kNumbers[] = {FN_ENTRUST_REPORT, FN_BUSINESS_REPORT, FN_ENTRUST_REPORT,
                                              FN_BUSINESS_REPORT};
  const std::int32_t functionNo = kNumbers[mode & 3];
  const std::int32_t returnCode = (mode & 4) ? 0 : (mode & 8) ? -1 : 2;
  const std::string body = (mode & 0x10) ? ReportRows(data + 1, size - 1, mode & 0x20,
                                                      (mode & 0x40) ? TBizFormat::Biz1 : TBizFormat::Biz2)
                                         : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  client->window.groupPluginActive = mode & 0x80;
  client->AddFollowUps();

  auto message = r4sdk::NewESBMessage();
  message->Prepare(r4sdk::PACKET_ANSWER, functionNo);
  if (returnCode != 0) message->GetItem(r4sdk::TAG_RETURN_CODE)->SetInt(returnCode);
  message->GetItem(r4sdk::TAG_BODY)->SetRawData(body.data(), body.size());
  const std::string bytes(message->GetBuffer());
  client->callback.OnReceiveMessage(r4sdk::ConnectionPtr{}, 0, bytes.data(), bytes.size());

  client->dispatcher.processPending();
  client->answers.ProcessAll();
  client->reportQueue.HandOver([](const TQueueNode& node) { client->reportThread.Handle(node); });
  client->updateQueue.HandOver([](const TQueueNode& node) { client->updateThread.Handle(node); });
  client->dispatcher.processPending();
  client->Forget();
  return 0;
}
