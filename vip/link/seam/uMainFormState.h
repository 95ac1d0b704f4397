#pragma once
// Plain state of the VIP main window that its link, answer handlers and push
// handlers write and its timers and dialogs read, and the lists the answers
// fill: apart from any widget, so that handlers and tests work without a
// window. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tradelink/records/uContractRecords.h"
#include "tradelink/seam/uMainFormState.h"
#include "vip/link/seam/IAnswerViews.h"

namespace vip {

using fxdesk::TTradingCodeRecord;

struct TMainFormState {
  // The requests the status line waits for (ShowWaitingAnswer): each wait
  // ends with its own answer, or a refusal of it, or its time-out.
  fxdesk::TAnswerWaits FAnswerWaits;
  // The log-in answer.
  bool FLoggedIn = false;
  // The log-in asked again for the back end's word on the bill (the trade
  // link came back): its answer sets only whether the bill waits.
  bool FBillWordAsked = false;
  std::string FLastError;   // the back end's text of a failed log-in
  std::string FCheckField;  // check_field of every later request
  // The push link is up.
  bool FPushLinkUp = false;
  // The contract margins were asked for from the margin window, not by the
  // log-in steps.
  bool FBailQueryByDialog = false;

  // ---- order entry and the trading answers
  // The contract checks sent and not yet answered.
  TContractCheckQueue FContractChecks;
  // A double click on a position asked the next contract check for the
  // opposite best price.
  bool FPriceFromHold = false;
  // While a reverse open or a lock runs (their handlers only).
  bool FReverseOpenRunning = false;
  bool FLockRunning = false;
  // mniNWithDrawAll.Tag: 1 while a cancel-all sends its cancels; the cancel
  // answer then leaves the orders query to the cancel-all.
  int FWithDrawAllTag = 0;
  // Clock offsets in milliseconds of the exchanges "F1" to "F4" (郑州, 大连,
  // 上海, 中金), from the exchange-time answer.
  std::array<std::int32_t, 4> FExchTimeDiff{};
  // The identity text sent with 622106, kept until its answer.
  std::string FNewIdentityInfo;
};

struct TSharedLists {
  // Trading codes per exchange: the "F4" rows and the main codes of the
  // trading-codes answer, in answer order.
  std::vector<std::unique_ptr<TTradingCodeRecord>> FTradingCodeList;
  // The "F4" codes with their hedge kind: code "=" code "|投机" or "|套保".
  std::vector<std::string> FF4AccountList;
  // One BailInfo.csv line per contract of the margins answer.
  std::vector<std::string> FContractList;
  // Pushed system messages waiting to be shown: the level digits, then the
  // text.
  std::vector<std::string> FMessageList;
};

}  // namespace vip
