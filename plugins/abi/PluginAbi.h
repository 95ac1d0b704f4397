/*
 * The binary interface between the host program and its order plug-ins.
 *
 * One C header, included by the host (mainwindow/pluginhost) and by both
 * plug-in libraries (plugins/entry "orderplug", plugins/group "basketplug").
 * Everything here crosses a shared-library boundary loaded with dlopen, so it
 * is plain C: fixed-width integers, C function pointers, packed records with
 * every offset checked at compile time. Built for 64-bit Linux only.
 *
 * Conventions
 * - Texts that cross the boundary (command texts, module names, the quote
 *   text, the record fields) are GBK bytes, as every other edge of the
 *   system; a text with a length is not NUL-terminated unless stated.
 * - Data handed across is lent for the duration of the call: the receiver
 *   copies what it keeps before it returns.
 * - Window objects are the Qt widgets of the one Qt both sides link
 *   (QWidget*), passed as void*.
 *
 * Order of the host's calls: dlopen by full path; dlsym the four entry points
 * (a library lacking any of them is refused); RegSendCall; fill the plug-in
 * fields of TPluginHostContext; LoadDLLModule; any number of DllModuleDeal
 * calls and sends; UnLoadDLLModule; dlclose.
 */
#ifndef FXDESK_PLUGINS_ABI_PLUGINABI_H
#define FXDESK_PLUGINS_ABI_PLUGINABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define PLUGIN_ABI_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define PLUGIN_ABI_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

PLUGIN_ABI_STATIC_ASSERT(sizeof(void*) == 8, "the plug-in interface is laid out for 64-bit");

/* ---- Library files and module names ----------------------------------- */

/* File names in the host's program folder (the folder of the executable). */
#define PLUGIN_FILE_BASKETPLUG "basketplug.so"
#define PLUGIN_FILE_ORDERPLUG "orderplug.so"
/* The one module name each library accepts in LoadDLLModule (exact case). */
#define PLUGIN_MODULE_BASKETPLUG "CombineEntrust"
#define PLUGIN_MODULE_ORDERPLUG "CommEntrust"

/* Names of the four exported entry points (looked up with dlsym). */
#define PLUGIN_ENTRY_LOAD "LoadDLLModule"
#define PLUGIN_ENTRY_UNLOAD "UnLoadDLLModule"
#define PLUGIN_ENTRY_REG_SEND_CALL "RegSendCall"
#define PLUGIN_ENTRY_DEAL "DllModuleDeal"

/* ---- Send flags --------------------------------------------------------- */

/* Flag of a request (positive Code) sent through the send callback. */
enum TPluginSendFlag {
  /* Synchronous: the host forwards the request, waits up to
     PLUGIN_SYNC_WAIT_MS for its answer and, when it arrives in time, calls
     the plug-in's DllModuleDeal(answer, length, the request's function
     number, return code) before the send callback returns. No answer in
     time: nothing is delivered. */
  PLUGIN_SEND_SYNC = 0,
  /* Asynchronous: the send returns at once; the answer arrives later through
     DllModuleDeal on the host's receive thread, with the answer's own
     function number and return code. */
  PLUGIN_SEND_ASYNC = 1
};
#define PLUGIN_SYNC_WAIT_MS 1000

/* Flag of PLUGIN_CMD_ENTRUST_LOG. */
enum TPluginLogLevel {
  PLUGIN_LOG_FAILED = -1, /* shown by the host as a failed order */
  PLUGIN_LOG_ONLY = 0,    /* written to the host's order log only */
  PLUGIN_LOG_SUCCESS = 1  /* shown by the host as a successful order */
};

/* ---- Command codes (negative Code) -------------------------------------- */
/* Host to plug-in codes enter through DllModuleDeal (ErrorNo 0); plug-in to
   host codes go through the send callback. -2007, -2008 and -2018 are not
   used. */
enum TPluginCommand {
  /* host to plug-in, no data: the host panel changed size; the plug-in sizes
     its window to the parent panel again. */
  PLUGIN_CMD_RESIZE = -1,
  /* plug-in to host, text: shown on the host's status line as an error
     (an empty text clears the line). Flag 1. */
  PLUGIN_CMD_ERROR_TEXT = -2000,
  /* plug-in to host, text: shown on the status line as information. Flag 1. */
  PLUGIN_CMD_INFO_TEXT = -2001,
  /* both, no data. Host to plug-in: refresh the active page (basketplug) or
     clear the entry fields (orderplug). Plug-in to host: refresh the host's
     trade tables. Flag 0. */
  PLUGIN_CMD_REFRESH = -2002,
  /* host to plug-in, no data: a settings window of the host closed; re-read
     the settings. */
  PLUGIN_CMD_RELOAD_SETTINGS = -2003,
  /* host to plug-in, NUL-terminated text of six items each closed by ";":
     contract code, side, price, fallback price, upper limit, lower limit. A
     price-grid or depth row was double-clicked. */
  PLUGIN_CMD_QUOTE_PICKED = -2004,
  /* host to plug-in: one raw PLUGIN_QUOTE_RECORD_BYTES quote record, on the
     host's receive thread. */
  PLUGIN_CMD_MARKET_DATA = -2005,
  /* plug-in to host: "HH:MM:SS ZZZ ->" (15 bytes) followed by the text; Len
     is the text's length + 15; Flag a TPluginLogLevel. */
  PLUGIN_CMD_ENTRUST_LOG = -2006,
  /* host to plug-in, no data: check the contract in the code box again. */
  PLUGIN_CMD_RECHECK_CONTRACT = -2009,
  /* plug-in to host: the order-status character travels in the Data
     argument itself (not a reference; the host reads no memory through it),
     Len 1. Flag 0. */
  PLUGIN_CMD_STATUS_SOUND = -2010,
  /* plug-in to host, contract code text: select the contract in the host's
     price grids (and, for orderplug, show its depth). Flag 0. */
  PLUGIN_CMD_SHOW_CONTRACT = -2011,
  /* plug-in to host, no data: Flag 1 checks, 0 unchecks the host's
     depth-of-market box, only when it differs. */
  PLUGIN_CMD_SHOW_LEVEL_PRICE = -2012,
  /* plug-in to host, no data: the host's own account confirmed its bill. */
  PLUGIN_CMD_BILL_CONFIRMED = -2013,
  /* plug-in to host, contract code text: subscribe its quotes when the push
     link is up and it is not yet subscribed. Flag 0. */
  PLUGIN_CMD_SUBSCRIBE_QUOTE = -2014,
  /* plug-in to host, no data: sent by orderplug; the host drops it. */
  PLUGIN_CMD_ORDER_TYPE_CHANGED = -2015,
  /* plug-in to host, no data: cancel all working orders. Flag 1. */
  PLUGIN_CMD_WITHDRAW_ALL = -2016,
  /* both, page key text "F3".."F10". Plug-in to host (Flag 1): switch to
     that trade page. Host to plug-in ("F3" or "F4", Len 2): basketplug shows
     its orders or query page. */
  PLUGIN_CMD_HOTKEY = -2017,
  /* host to plug-in, no data: a cancel of the host's own order succeeded. */
  PLUGIN_CMD_WITHDRAW_DONE = -2019
};

/* Size of the market record of PLUGIN_CMD_MARKET_DATA. */
#define PLUGIN_QUOTE_RECORD_BYTES 312

/* ---- The send callback -------------------------------------------------- */

/* The host's send routine. Context is the value registered with it, passed
   back unchanged. Data may be NULL (Len 0). Code > 0: a back-end request
   body under that function number, Flag a TPluginSendFlag; Code < 0: a
   command (above) with Flag as the command says. A negative code the host
   does not handle is forwarded as a request when Data is not NULL and
   dropped otherwise. Called from the plug-in's main-thread code. */
typedef void (*TSendCallProc)(void* Context, const void* Data, int32_t Len, int32_t Code, int32_t Flag);

/* ---- Host lists lent to the plug-ins ------------------------------------ */

/* A read-only view of one of the host's lists of fixed-width records. Item
   and Find return a pointer into the host's list, valid until the plug-in
   returns to the host's event loop; NULL when out of range or not found. */
typedef struct TPluginRecordList {
  void* Owner;
  int32_t (*Count)(void* Owner);
  const void* (*Item)(void* Owner, int32_t Index);
  /* Contract list: the record whose key is the upper-case contract code Key
     (NUL-terminated). The trading-code list has no key: Find gives NULL. */
  const void* (*Find)(void* Owner, const char* Key);
} TPluginRecordList;

/* Items of TPluginHostContext.TradingCodes: one trading account of an
   exchange, NUL-padded (the host's TTradingCodeRecord, 56 bytes). */
#define PLUGIN_TRADING_CODE_RECORD_BYTES 56
/* Items of TPluginHostContext.Contracts: the host's TContractInfo (57 bytes):
   exchange type char[3] at 0, contract code char[13] at 3, ... */
#define PLUGIN_CONTRACT_RECORD_BYTES 57

/* The host's unscrambler: turns the scrambled text Scrambled (NUL-terminated)
   back into clear text in Plain (PlainSize bytes, NUL-terminated). Returns
   the clear text's length, or -1 when the text is malformed or does not fit
   (Plain then holds an empty text). */
typedef int32_t (*TPluginUnscrambleProc)(const char* Scrambled, char* Plain, int32_t PlainSize);

/* ---- The host context --------------------------------------------------- */

/* Owned by the host, zero-filled and filled after its log-in; the plug-in
   fields (DepthPanelFlag and the three pointers) are set again before each
   LoadDLLModule. The plug-ins only read it. The pointers take their native
   width after two bytes of padding that align them. */
#pragma pack(push, 1)
typedef struct TPluginHostContext {
  char BranchNo[12];                     /* branch number text */
  int32_t BillTotalType;                 /* month-bill query type: 2 or 0 */
  char CheckField[97];                   /* check_field of classic requests */
  uint8_t CommonFieldFlag[4];            /* four flags, non-zero = on */
  int32_t LastDate;                      /* yyyymmdd, 0 when missing */
  uint8_t DepthPanelFlag;                /* 1: depth box checked at load */
  int32_t TradingDate;                   /* yyyymmdd, 0 when unknown */
  uint8_t Reserved[2];                   /* zero */
  const TPluginRecordList* TradingCodes; /* items PLUGIN_TRADING_CODE_RECORD_BYTES */
  const TPluginRecordList* Contracts;    /* items PLUGIN_CONTRACT_RECORD_BYTES */
  TPluginUnscrambleProc UnscrambleText;  /* unscrambles the session token */
} TPluginHostContext;
#pragma pack(pop)

PLUGIN_ABI_STATIC_ASSERT(offsetof(TPluginHostContext, BranchNo) == 0, "BranchNo");
PLUGIN_ABI_STATIC_ASSERT(offsetof(TPluginHostContext, BillTotalType) == 12, "BillTotalType");
PLUGIN_ABI_STATIC_ASSERT(offsetof(TPluginHostContext, CheckField) == 16, "CheckField");
PLUGIN_ABI_STATIC_ASSERT(offsetof(TPluginHostContext, CommonFieldFlag) == 113, "CommonFieldFlag");
PLUGIN_ABI_STATIC_ASSERT(offsetof(TPluginHostContext, LastDate) == 117, "LastDate");
PLUGIN_ABI_STATIC_ASSERT(offsetof(TPluginHostContext, DepthPanelFlag) == 121, "DepthPanelFlag");
PLUGIN_ABI_STATIC_ASSERT(offsetof(TPluginHostContext, TradingDate) == 122, "TradingDate");
PLUGIN_ABI_STATIC_ASSERT(offsetof(TPluginHostContext, Reserved) == 126, "Reserved");
PLUGIN_ABI_STATIC_ASSERT(offsetof(TPluginHostContext, TradingCodes) == 128, "TradingCodes");
PLUGIN_ABI_STATIC_ASSERT(offsetof(TPluginHostContext, Contracts) == 136, "Contracts");
PLUGIN_ABI_STATIC_ASSERT(offsetof(TPluginHostContext, UnscrambleText) == 144, "UnscrambleText");
PLUGIN_ABI_STATIC_ASSERT(sizeof(TPluginHostContext) == 152, "TPluginHostContext size");

PLUGIN_ABI_STATIC_ASSERT(offsetof(TPluginRecordList, Owner) == 0, "Owner");
PLUGIN_ABI_STATIC_ASSERT(offsetof(TPluginRecordList, Count) == 8, "Count");
PLUGIN_ABI_STATIC_ASSERT(offsetof(TPluginRecordList, Item) == 16, "Item");
PLUGIN_ABI_STATIC_ASSERT(offsetof(TPluginRecordList, Find) == 24, "Find");
PLUGIN_ABI_STATIC_ASSERT(sizeof(TPluginRecordList) == 32, "TPluginRecordList size");

/* ---- The four entry points ---------------------------------------------- */

/* Keeps Routine and Context for every later send; returns 1. The host calls
   it right after binding the library and before LoadDLLModule (the plug-in
   may send while LoadDLLModule still runs). */
typedef int32_t (*TPluginRegSendCall)(TSendCallProc Routine, void* Context);

/* Parent: the host panel (QWidget*). ModuleName: NUL-terminated. Session:
   the host's TSessionRecord (tradelink/records/uSessionRecord.h, 504 bytes).
   HostContext: the host's TPluginHostContext. Both records stay the host's
   and outlive the plug-in's window. Creates the plug-in window as a child of
   Parent at (0, 0) with Parent's size, shows it and returns it (QWidget*);
   NULL when ModuleName is not the library's own or the window already
   exists. Nothing leaves the call as an exception. */
typedef void* (*TPluginLoadDLLModule)(void* Parent, const char* ModuleName, void* Session,
                                      const TPluginHostContext* HostContext);

/* Stops the plug-in's threads and frees its window when it exists; failures
   are swallowed; returns 0. */
typedef int32_t (*TPluginUnLoadDLLModule)(void);

/* Data: Len bytes or NULL. Code: a function number (> 0, ErrorNo the
   answer's return code) or a host command (< 0, ErrorNo 0). Called on the
   host's main thread (commands, synchronous replies inside a send) and on
   its receive thread (asynchronous answers, reports, market records).
   Returns 1. */
typedef int32_t (*TPluginDllModuleDeal)(const void* Data, int32_t Len, int32_t Code, int32_t ErrorNo);

/* Declarations of the exports, for the plug-in libraries (define
   PLUGIN_ABI_EXPORTS before including this header in the library). */
#ifdef PLUGIN_ABI_EXPORTS
#define PLUGIN_ABI_API __attribute__((visibility("default")))
PLUGIN_ABI_API int32_t RegSendCall(TSendCallProc Routine, void* Context);
PLUGIN_ABI_API void* LoadDLLModule(void* Parent, const char* ModuleName, void* Session,
                                   const TPluginHostContext* HostContext);
PLUGIN_ABI_API int32_t UnLoadDLLModule(void);
PLUGIN_ABI_API int32_t DllModuleDeal(const void* Data, int32_t Len, int32_t Code, int32_t ErrorNo);
#endif

#ifdef __cplusplus
}
#endif

#endif /* FXDESK_PLUGINS_ABI_PLUGINABI_H */
