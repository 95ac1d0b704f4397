// The plug-in interface as both sides see it: the records the host lends
// have the sizes the header promises, and the command codes keep the values
// that the host's link layer already uses.
#include <gtest/gtest.h>

#include <cstring>

#include "plugins/abi/PluginAbi.h"
#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/links/uPluginGate.h"
#include "tradelink/records/uContractRecords.h"
#include "tradelink/records/uQuoteRecords.h"
#include "tradelink/records/uSessionRecord.h"

namespace {

TEST(PluginAbi, LentRecordsHaveTheAnnouncedSizes) {
  EXPECT_EQ(sizeof(fxdesk::TTradingCodeRecord), std::size_t{PLUGIN_TRADING_CODE_RECORD_BYTES});
  EXPECT_EQ(sizeof(fxdesk::TContractInfo), std::size_t{PLUGIN_CONTRACT_RECORD_BYTES});
  EXPECT_EQ(sizeof(fxdesk::TSessionRecord), std::size_t{504});
  EXPECT_EQ(sizeof(fxdesk::TQuoteRecord), std::size_t{PLUGIN_QUOTE_RECORD_BYTES});
}

TEST(PluginAbi, CommandCodesMatchTheLinkLayer) {
  EXPECT_EQ(PLUGIN_CMD_MARKET_DATA, fxdesk::PLUGIN_CMD_MARKET_DATA);
  EXPECT_EQ(PLUGIN_CMD_WITHDRAW_DONE, fxdesk::PLUGIN_CMD_WITHDRAW_DONE);
  struct Case {
    int code;
    int value;
  };
  const Case cases[] = {{PLUGIN_CMD_RESIZE, -1},
                        {PLUGIN_CMD_ERROR_TEXT, -2000},
                        {PLUGIN_CMD_INFO_TEXT, -2001},
                        {PLUGIN_CMD_REFRESH, -2002},
                        {PLUGIN_CMD_RELOAD_SETTINGS, -2003},
                        {PLUGIN_CMD_QUOTE_PICKED, -2004},
                        {PLUGIN_CMD_ENTRUST_LOG, -2006},
                        {PLUGIN_CMD_RECHECK_CONTRACT, -2009},
                        {PLUGIN_CMD_STATUS_SOUND, -2010},
                        {PLUGIN_CMD_SHOW_CONTRACT, -2011},
                        {PLUGIN_CMD_SHOW_LEVEL_PRICE, -2012},
                        {PLUGIN_CMD_BILL_CONFIRMED, -2013},
                        {PLUGIN_CMD_SUBSCRIBE_QUOTE, -2014},
                        {PLUGIN_CMD_ORDER_TYPE_CHANGED, -2015},
                        {PLUGIN_CMD_WITHDRAW_ALL, -2016},
                        {PLUGIN_CMD_HOTKEY, -2017}};
  for (const Case& c : cases) EXPECT_EQ(c.code, c.value);
  EXPECT_EQ(PLUGIN_SEND_SYNC, 0);
  EXPECT_EQ(PLUGIN_SEND_ASYNC, 1);
  EXPECT_EQ(PLUGIN_SYNC_WAIT_MS, 1000);
}

TEST(PluginAbi, HostContextFieldsLandAtTheirOffsets) {
  // Write through the struct, read the bytes back: the packed layout leaves
  // no gaps the compiler could move.
  TPluginHostContext ctx;
  std::memset(&ctx, 0, sizeof ctx);
  ctx.BillTotalType = 0x01020304;
  ctx.LastDate = 20260101;
  ctx.DepthPanelFlag = 1;
  ctx.TradingDate = 20261214;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&ctx);
  std::int32_t v = 0;
  std::memcpy(&v, bytes + 12, 4);
  EXPECT_EQ(v, 0x01020304);
  std::memcpy(&v, bytes + 117, 4);
  EXPECT_EQ(v, 20260101);
  EXPECT_EQ(bytes[121], 1);
  std::memcpy(&v, bytes + 122, 4);
  EXPECT_EQ(v, 20261214);
  EXPECT_EQ(sizeof(TPluginHostContext), 152u);
}

}  // namespace
