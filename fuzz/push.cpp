// Pushed data as the push link receives it: a message through the link's
// callback, then what the client does with it. Quote and combination-quote
// records go through the market-price and calculation queues to the price
// pages, the depth-of-market frame and the profit of the positions; system
// messages become the lines of the message pop-up.
//
// The first byte chooses the issue type, whether the body is taken as it is
// or built from the input as rows of records (each record behind a byte that
// picks one of the listed contracts, so that the records reach their rows),
// the active price page and whether the depth frame shows. A quote must never
// crash or reach a conversion whose result is undefined.

#include <QCheckBox>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/info/uKvFuMsgHint.h"
#include "fuzz/NoQuoteLink.h"
#include "fuzz/QtFuzzApp.h"
#include "fuzz/ScratchFolder.h"
#include "mainwindow/prices/uPricePages.h"
#include "platform/core/Dispatcher.h"
#include "platform/core/FileIo.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Tags.h"
#include "tests/support/CollectingQueue.h"
#include "tests/support/PricePanels.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/links/uPushNumbers.h"
#include "tradelink/reports/uQuoteThreads.h"
#include "tradelink/seam/FakeMainWindowServices.h"

namespace {

using namespace fxdesk;

struct Contract {
  const char* exch;
  const char* code;
  const char* name;
};
constexpr Contract kContracts[] = {{"F1", "SR605", "白糖"},  {"F2", "m2405", "豆粕"},
                                   {"F2", "m2409", "豆粕"},  {"F3", "cu2601", "沪铜"},
                                   {"F3", "sc2405", "原油"}, {"F4", "IF2606", "沪深"}};
constexpr const char* kCombinations[] = {"SP m2405&m2409", "SPC m2405&y2405", "SP SR605&SR609"};

// The main window as far as pushed data reaches it: the real price pages,
// the rest recorded by the fake.
class QuoteWindow : public testing::FakeMainWindowServices {
 public:
  TPricePages* pages = nullptr;
  int ActivePricePage() const override { return pages->ActivePricePage(); }
  bool ArbitPageActive() const override { return pages->ActivePricePage() == ppArbit; }
  bool DepthFrameVisible() const override { return pages->DepthFrameVisible(); }
  void UpdatePriceRow(int page, const TQuoteRecord& q) override { pages->UpdatePriceRow(page, q); }
  void UpdateArbitLegs(const TQuoteRecord& q) override { pages->UpdateArbitLegs(q); }
  void UpdateArbitQuote(const TArbitQuoteRecord& q) override { pages->UpdateArbitQuote(q); }
  void ShowLevelQuote(const TQuoteRecord& q) override { pages->ShowLevelQuote(q); }
  void ShowArbitLevelQuote(const TArbitQuoteRecord& q) override { pages->ShowArbitLevelQuote(q); }
};

// The client lives until the process ends, as the application does; its user
// folder is the caller's, which is removed when the fuzzer exits.
struct Client {
  explicit Client(std::filesystem::path userDir)
      : dir(std::move(userDir)),
        comm(&window),
        callback(comm, TLinkSide::Push),
        market(window),
        calculate(window) {
    platform::setDispatcher(&dispatcher);
    window.marketPriceQueue = &marketQueue;
    window.calculateQueue = &calculateQueue;
    window.pluginGate.Attach([](const void*, std::int32_t, std::int32_t, std::int32_t) {}, false);
    for (const Contract& c : kContracts) {
      fxtest::AddContract(window.lists, c.exch, c.code, c.name, 0.5).amount_per_hand = 10;
      for (const char* side : {"1", "2"}) {
        auto hold = std::make_unique<THoldsinfo>();
        platform::writeFixed(hold->contract_code, sizeof hold->contract_code, c.code);
        platform::writeFixed(hold->entrust_bs, sizeof hold->entrust_bs, side);
        hold->current_amount = 3;
        hold->his_current_amount = 1;
        hold->today_busin_balance = 12345.5;
        window.lists.FHoldList.emplace_back(c.code, std::move(hold));
      }
    }
    std::vector<std::string> self, combinations;
    for (const Contract& c : kContracts) self.push_back(std::string(c.code) + "|" + c.name + "|" + c.exch);
    for (const char* c : kCombinations) combinations.push_back(std::string(c) + "|F2");
    platform::writeGbkLines(dir / "SelectPriceCode.ini", self);
    platform::writeGbkLines(dir / "SelectArbiPriceCode.ini", combinations);

    TPricePages::TContext ctx = panels.Context(window);
    ctx.userDir = [this] { return dir; };
    ctx.link = &link;
    pages = std::make_unique<TPricePages>(std::move(ctx));
    window.pages = pages.get();
    panels.host.show();
    pages->LoadExchangePages();
    pages->LoadSelfSelectCodes(0);
    pages->LoadSelfSelectCodes(1);
  }

  std::filesystem::path dir;
  platform::PlainDispatcher dispatcher;
  QuoteWindow window;
  fuzzsupport::NoQuoteLink link;
  fxtest::PricePanels panels;
  std::unique_ptr<TPricePages> pages;
  TFuturesR4Comm comm;
  TCallback callback;
  fxtest::CollectingQueue marketQueue, calculateQueue;
  TMarketPriceProessThread market;
  TCalculateProessThread calculate;
};

// Rows of records read from the input, each record behind a byte that picks
// the contract (or combination) written into it.
std::string PackRows(const std::uint8_t* data, std::size_t size, std::int32_t issue, TBizFormat format) {
  auto p = NewBizPacker(format);
  p->BeginPack();
  if (issue == ISSUE_SYSTEM_MESSAGE) {
    p->AddIntField("msglevel");
    p->AddStrField("content", 255);
  } else {
    p->AddRawField(kQuoteRawField, 400);
  }
  std::size_t at = 0;
  for (int row = 0; at < size && row < 16; ++row) {
    if (row > 0) p->AddRow();
    const std::uint8_t pick = data[at++];
    const std::size_t n =
        std::min<std::size_t>(size - at, issue == ISSUE_QUOTE               ? kQuoteRecordSize
                                         : issue == ISSUE_COMBINATION_QUOTE ? kArbitQuoteRecordSize
                                                                            : pick);
    std::string bytes(reinterpret_cast<const char*>(data + at), n);
    at += n;
    if (issue == ISSUE_SYSTEM_MESSAGE) {
      p->FieldByName("msglevel")->SetValue(static_cast<std::int32_t>(pick % 4));
      p->FieldByName("content")->SetValue(bytes);
      continue;
    }
    if (issue == ISSUE_QUOTE) {
      bytes.resize(kQuoteRecordSize, '\0');
      const Contract& c = kContracts[pick % std::size(kContracts)];
      TQuoteRecord q;
      std::memcpy(&q, bytes.data(), sizeof q);
      platform::writeFixed(q.ContractCode, sizeof q.ContractCode, c.code);
      if (pick & 0x80) platform::writeFixed(q.ExchType, sizeof q.ExchType, c.exch);
      bytes.assign(reinterpret_cast<const char*>(&q), sizeof q);
    } else {
      bytes.resize(kArbitQuoteRecordSize, '\0');
      TArbitQuoteRecord q;
      std::memcpy(&q, bytes.data(), sizeof q);
      platform::writeFixed(q.ArbitCode, sizeof q.ArbitCode, kCombinations[pick % std::size(kCombinations)]);
      if (pick & 0x80) platform::writeFixed(q.ExchType, sizeof q.ExchType, "F2");
      bytes.assign(reinterpret_cast<const char*>(&q), sizeof q);
    }
    p->FieldByName(kQuoteRawField)->SetValue(TBizValue::FromBytes(std::string_view(bytes)));
  }
  p->EndPack();
  return std::string(p->GetPack());
}

// The rows packed, or no body when format 1 cannot carry a text.
std::string RecordBody(const std::uint8_t* data, std::size_t size, std::int32_t issue, TBizFormat format) {
  // Records travel in a raw field, which only format 2 has.
  if (issue != ISSUE_SYSTEM_MESSAGE) format = TBizFormat::Biz2;
  try {
    return PackRows(data, size, issue, format);
  } catch (const EBizPacketError&) {
    return {};  // a text that format 1 cannot carry
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::startQtApp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const fuzzsupport::ScratchFolder scratch("push");
  static Client* const client = new Client(scratch.dir);
  const std::uint8_t mode = data[0];
  static constexpr std::int32_t kIssues[] = {ISSUE_QUOTE, ISSUE_COMBINATION_QUOTE, ISSUE_SYSTEM_MESSAGE, 17};
  const std::int32_t issue = kIssues[mode & 3];
  const std::string body =
      (mode & 4) ? RecordBody(data + 2, size - 2, issue, (mode & 0x80) ? TBizFormat::Biz1 : TBizFormat::Biz2)
                 : std::string(reinterpret_cast<const char*>(data + 2), size - 2);
  client->pages->SetActivePage((mode >> 3) % kPricePageCount);
  if (client->pages->chkShowLevelPrice->isChecked() != bool(mode & 0x40))
    client->pages->chkShowLevelPrice->click();
  client->pages->LocateContractInPriceGrids(kContracts[data[1] % std::size(kContracts)].code);

  auto message = r4sdk::NewESBMessage();
  message->Prepare(r4sdk::PACKET_REQUEST, FN_PUSH_DATA);
  message->GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(issue);
  message->GetItem(r4sdk::TAG_BODY)->SetRawData(body.data(), body.size());
  const std::string bytes(message->GetBuffer());
  client->callback.OnReceiveMessage(r4sdk::ConnectionPtr{}, 0, bytes.data(), bytes.size());

  client->dispatcher.processPending();
  client->marketQueue.HandOver([](const TQueueNode& node) { client->market.Handle(node); });
  client->calculateQueue.HandOver([](const TQueueNode& node) { client->calculate.Handle(node); });
  for (const std::string& line : client->window.pendingMessages) {
    const QString text = QString::fromStdString(line);
    (void)MessageLevelColour(text);
    (void)MessageHintText(text);
  }
  client->window.pendingMessages.clear();
  client->window.quoteEvents.clear();
  client->window.holdRowUpdates.clear();
  client->window.fundFills.clear();
  return 0;
}
