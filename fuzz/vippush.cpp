// What the VIP edition's push link receives, as the SDK hands it over: a
// message through the link's callback (pushed quotes, order and fill
// reports, system messages, the heart-beat, a refused packet), then the
// market-price and real-back queues' main-thread steps into the push
// handlers, which write into the window's real price grids, depth frame and
// trade pages. The orders and orders-query pages list orders 1001 to 1004
// before each input, so that reports meet their rows.
//
// The first byte chooses the issue type, the function number and return
// code, and whether the body is taken as it is or built from the input as
// rows of records (each record's order number and contract picked from the
// input, the rest of its bytes the input's); the second the pages shown.
// A push must never crash the client; one it cannot read is dropped.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

#include "fuzz/ScratchFolder.h"
#include "fuzz/VipWindow.h"
#include "platform/core/Dispatcher.h"
#include "platform/core/TextCodec.h"
#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Tags.h"
#include "sim/SimPack.h"
#include "tests/support/CollectingQueue.h"
#include "tests/support/VipOrdersAnswer.h"
#include "tradelink/links/uLinkCore.h"
#include "vip/link/links/uFuturesR4Comm.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/link/reports/uPushHandlers.h"

namespace {

using fuzzsupport::kVipContracts;

struct Client {
  explicit Client(const std::filesystem::path& userDir)
      : window(userDir), comm(&window), callback(comm, fxdesk::TLinkSide::Push), handlers(window) {
    platform::setDispatcher(&dispatcher);
    window.marketQueue = &marketQueue;
    window.realBackQueue = &realBackQueue;
  }

  // The orders pages as an orders answer leaves them.
  void ListOrders() {
    TBizPacketReader reader;
    for (auto [grid, function] : {std::pair{vip::TTradeGrid::AdvGridEntrust, vip::kFillPendingEntrusts},
                                  std::pair{vip::TTradeGrid::AdvGridQueryEntrust, vip::kFillEntrusts}}) {
      if (platform::ui::StringGrid* g = window.Tables().Grid(grid)) {
        vip::SetGridTag(*g, 0);
        window.Tables().FillGridByFunction(grid, reader.Open(orders), function);
      }
    }
  }

  platform::PlainDispatcher dispatcher;
  fuzzsupport::VipWindow window;
  vip::TFuturesR4Comm comm;
  fxdesk::TCallback callback;
  vip::TPushHandlers handlers;
  fxtest::CollectingQueue marketQueue, realBackQueue;
  const std::string orders = fxtest::VipOrdersAnswer(1001, 4, kVipContracts);
};

// Rows of records read from the input, each behind a byte that picks its
// contract or order number and, for a report, whether it is a fill.
std::string RecordRows(const std::uint8_t* data, std::size_t size, std::int32_t issue) {
  // Any other issue type carries quote rows.
  const bool report = issue == vip::ISSUE_ORDER_REPORT;
  auto p = NewBizPacker(TBizFormat::Biz2);
  p->BeginPack();
  if (issue == vip::ISSUE_SYSTEM_MESSAGE) {
    p->AddIntField("msglevel");
    p->AddStrField("content", 255);
  } else if (report) {
    p->AddStrField("business_type", 1);
    p->AddRawField(vip::kReportRawField, 400);
  } else {
    p->AddRawField(vip::kQuoteRawField, 400);
  }
  std::size_t at = 0;
  for (int row = 0; at < size && row < 16; ++row) {
    if (row > 0) p->AddRow();
    const std::uint8_t pick = data[at++];
    const std::size_t want = issue == vip::ISSUE_SYSTEM_MESSAGE ? pick
                             : report                           ? vip::kReportRecordSize
                                                                : vip::kQuoteRecordSize;
    // A record may come short or long (bit 6 of the pick).
    const std::size_t n = std::min<std::size_t>(size - at, (pick & 0x40) ? pick : want);
    std::string bytes(reinterpret_cast<const char*>(data + at), n);
    at += n;
    if (issue == vip::ISSUE_SYSTEM_MESSAGE) {
      p->FieldByName("msglevel")->SetValue(static_cast<std::int32_t>(pick % 4));
      p->FieldByName("content")->SetValue(bytes);
      continue;
    }
    std::string record = bytes;
    record.resize(report ? vip::kReportRecordSize : vip::kQuoteRecordSize, '\0');
    if (!report) {
      platform::writeFixed(record.data(), 13, kVipContracts[pick % std::size(kVipContracts)]);
    } else {
      const std::int32_t no = 1001 + pick % 5;  // 1005: no row
      std::memcpy(record.data(), &no, sizeof no);
      if (pick & 0x08)
        platform::writeFixed(record.data() + 57, 13, kVipContracts[pick % std::size(kVipContracts)]);
      p->FieldByName("business_type")->SetValue(std::string((pick & 0x80) ? "B" : "E"));
    }
    if (!(pick & 0x40)) bytes = record;
    const std::string_view raw = bytes;
    p->FieldByName(report ? vip::kReportRawField : vip::kQuoteRawField)->SetValue(TBizValue::FromBytes(raw));
  }
  p->EndPack();
  return std::string(p->GetPack());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::startQtApp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const fuzzsupport::ScratchFolder scratch("vippush");
  static Client* const client = new Client(scratch.dir);
  const std::uint8_t mode = data[0];
  const std::uint8_t pages = data[1];
  static constexpr std::int32_t kIssues[] = {vip::ISSUE_QUOTE, vip::ISSUE_ORDER_REPORT,
                                             vip::ISSUE_SYSTEM_MESSAGE, vip::ISSUE_ORDER_REPORT, 18};
  const std::int32_t issue = kIssues[(mode & 7) % std::size(kIssues)];
  static constexpr std::int32_t kNumbers[] = {vip::FN_PUSH_DATA, vip::FN_PUSH_DATA, vip::FN_PUSH_DATA,
                                              vip::FN_PUSH_HEARTBEAT};
  const std::int32_t functionNo = kNumbers[(mode >> 3) & 3];
  const std::int32_t returnCode = (mode & 0x20) ? 0 : (mode & 0x40) ? -1 : 1;
  std::string body;
  if (mode & 0x80) {
    try {
      body = RecordRows(data + 2, size - 2, issue);
    } catch (const EBizPacketError&) {
      return 0;
    }
  } else {
    body.assign(reinterpret_cast<const char*>(data + 2), size - 2);
  }

  client->window.Forget();
  client->ListOrders();
  client->window.Tables().SetActivePage(pages % 9);
  client->window.pricePage = (pages >> 4) % 6 - 1;  // -1: no price page
  client->window.depthVisible = pages & 0x80;
  client->window.entryPanel.codeText = kVipContracts[pages % std::size(kVipContracts)];

  auto message = r4sdk::NewESBMessage();
  message->Prepare(r4sdk::PACKET_REQUEST, functionNo);
  message->GetItem(r4sdk::TAG_RETURN_CODE)->SetInt(returnCode);
  message->GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(issue);
  message->GetItem(r4sdk::TAG_BODY)->SetRawData(body.data(), body.size());
  const std::string bytes(message->GetBuffer());
  client->callback.OnReceiveMessage(r4sdk::ConnectionPtr{}, 0, bytes.data(), bytes.size());

  client->dispatcher.processPending();
  auto guarded = [](auto&& handle) {
    try {
      handle();
    } catch (const std::exception&) {
      // the worker thread logs it and goes on with the next item
    }
  };
  client->marketQueue.HandOver(
      [&](const TQueueNode& node) { guarded([&] { client->handlers.HandleQuote(node); }); });
  client->realBackQueue.HandOver(
      [&](const TQueueNode& node) { guarded([&] { client->handlers.HandleReport(node); }); });
  return 0;
}
