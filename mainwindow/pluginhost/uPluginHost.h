#pragma once
// The plug-in host: loads one order plug-in library at a time from the
// program folder, binds its four entry points, lends it the session record and
// the host context, embeds its window in a panel of the main window and
// carries requests and commands both ways (plugins/abi/PluginAbi.h).
//
// Everything here runs on the main thread except what the dispatch gate says
// of itself: answers, reports and quotes reach the plug-in through the gate on
// the link's threads.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/abi/PluginAbi.h"
#include "tradelink/links/uPluginGate.h"

class QAction;
class QWidget;

namespace fxdesk {

class IMainWindowServices;
class TPluginHost;

// "ClearAllMoudle": UnloadPluginModules' argument that unloads every plug-in.
inline constexpr std::string_view kClearAllModules = "ClearAllMoudle";
inline constexpr int kEntrustPanelWidth = 181;        // pnlEntrust without a plug-in
inline constexpr int kEntrustPanelPluginWidth = 205;  // pnlEntrust holding orderplug

// The bytes of the time stamp "HH:MM:SS ZZZ ->" an order-log line of a
// plug-in starts with; 0 when it has none.
std::size_t EntrustLogStampBytes(std::string_view text);

// What the host asks of the main window beyond IMainWindowServices; each hook
// may be left empty (then the action does nothing).
struct TPluginHostHooks {
  // TFuturesR4Comm.SendRawRequest on the trade link (data, length, function
  // number, flag): with flag 0 it waits for the answer and hands it to the
  // dispatch gate before it returns.
  std::function<void(const void*, std::int32_t, std::int32_t, std::int32_t)> sendRawRequest;
  std::function<bool()> isShowing;                // the main window shows
  std::function<void()> switchOffOneClick;        // the one-click check box off
  std::function<void()> clearEntryPrice;          // empty the entry price and amount
  std::function<void(int)> setEntrustPanelWidth;  // pnlEntrust's width
  // The vertical entry layout; clearFlag: the horizontal-entry flag is
  // cleared too (the order plug-in), else it stays as it is (group plug-in).
  std::function<void(bool clearFlag)> layoutEntryVertical;
  std::function<void()> restoreEntryPanel;               // ReadEntryStyle and the entry layout again
  std::function<void()> refreshTradePage;                // pgcTradeChange
  std::function<void()> refreshTradePages;               // the F5 refresh
  std::function<void(const std::string&)> showContract;  // locate in the price grids, show depth
  std::function<bool()> levelPriceChecked;               // 行情盘口
  std::function<void(bool)> setLevelPriceChecked;
  std::function<bool()> pushLinkUsable;
  std::function<void(const std::string&)> subscribeQuotes;  // TFuturesR4Comm.SubscribeQuotes
  std::function<void()> withdrawAll;                        // mniNWithDrawAllClick
  std::function<void(const std::string&)> switchTradePage;  // SwitchTradePage("F3".."F10")
  // FillHostContext with the log-in's values; run before every load so the
  // plug-in sees the current ones.
  std::function<void(TPluginHost&)> fillHostContext;
};

class TPluginHost : public QObject {
  Q_OBJECT

 public:
  TPluginHost(IMainWindowServices& main, std::filesystem::path programFolder, TPluginHostHooks hooks = {});
  ~TPluginHost() override;
  TPluginHost(const TPluginHost&) = delete;
  TPluginHost& operator=(const TPluginHost&) = delete;

  // The two menu items (通用委托, 代理委托) and the two panels the plug-ins
  // fill; set by the main window once they exist.
  void SetMenuItems(QAction* mniNCommEntrust, QAction* mniNBasketPlug);
  void SetPanels(QWidget* pnlEntrust, QWidget* pnlCenter);

  // The menu handlers.
  void mniNCommEntrustClick();
  void mniNBasketPlugClick();

  bool IsPluginLoaded(std::string_view fileName) const;
  // Loads the library fileName from the program folder; true when its window
  // is embedded in parent. Every refusal unloads the library again.
  bool LoadPluginModule(const std::string& fileName, const std::string& moduleName, QWidget* parent);
  // Unloads the named plug-in, or every one for kClearAllModules; unchecks the
  // menu items and restores the entry panel.
  void UnloadPluginModules(std::string_view fileName);

  // The send callback of the loaded plug-in (any thread the plug-in calls
  // from; texts arrive as GBK).
  void PluginCallback(const void* data, std::int32_t length, std::int32_t code, std::int32_t flag);

  // Host commands to the loaded plug-in (nothing without one).
  bool SendCommand(std::int32_t code, const void* data = nullptr, std::int32_t length = 0);
  // PLUGIN_CMD_QUOTE_PICKED: a price-grid or depth row was double-clicked.
  // The six fields (UTF-8), each closed by ";" on the way.
  bool QuotePicked(std::string_view code, std::string_view side, std::string_view price,
                   std::string_view fallbackPrice, std::string_view upperLimit, std::string_view lowerLimit);
  // The same with the text already joined ("code;side;price;fallback;upper;lower;").
  bool QuotePickedText(std::string_view text);
  // A pushed quote record (PLUGIN_QUOTE_RECORD_BYTES) for the plug-in. Any thread.
  bool SendQuote(const void* record, std::int32_t length);
  void Resize() { SendCommand(PLUGIN_CMD_RESIZE); }          // FormResize, pnlCenterResize
  void RefreshPlugin() { SendCommand(PLUGIN_CMD_REFRESH); }  // trade-page refresh / clear input
  void ReloadSettings() { SendCommand(PLUGIN_CMD_RELOAD_SETTINGS); }
  void RecheckContract() { SendCommand(PLUGIN_CMD_RECHECK_CONTRACT); }
  void WithdrawDone() { SendCommand(PLUGIN_CMD_WITHDRAW_DONE); }
  // The trade pop-up's page items ("F3" or "F4") while the group plug-in is loaded.
  void PageHotKey(const std::string& key) {
    SendCommand(PLUGIN_CMD_HOTKEY, key.c_str(), static_cast<std::int32_t>(key.size()));
  }

  // Offsets 0 to 125 of the host context (post-login step 100).
  void FillHostContext(std::string_view branchNo, std::int32_t billTotalType, std::string_view checkField,
                       const std::uint8_t commFiledFlags[4], std::int32_t lastDate, std::int32_t tradingDate);
  const TPluginHostContext& HostContext() const { return context_; }
  TPluginDispatchGate& Gate() { return gate_; }
  // FSubscribedCodes: the codes subscribed for the plug-ins, each followed by ",".
  const std::string& SubscribedCodes() const { return subscribedCodes_; }
  QWidget* PluginWindow() const { return slot_.window; }
  // The hooks, for the main window to connect the components that exist
  // only after the host.
  TPluginHostHooks& Hooks() { return hooks_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TPluginSlot {
    std::string fileName;
    void* library = nullptr;
    QWidget* window = nullptr;
    QWidget* parent = nullptr;
    TPluginLoadDLLModule LoadDLLModule = nullptr;
    TPluginUnLoadDLLModule UnLoadDLLModule = nullptr;
    TPluginDllModuleDeal DllModuleDeal = nullptr;
    TPluginRegSendCall RegSendCall = nullptr;
  };
  class TLibraryCloser;
  void ReleaseSlot();
  void CloseLibraryLater(void* library, void* entryPoint);
  static void SendCallback(void* context, const void* data, std::int32_t length, std::int32_t code,
                           std::int32_t flag);

  IMainWindowServices& main_;
  std::filesystem::path programFolder_;
  TPluginHostHooks hooks_;
  TPluginDispatchGate gate_;
  TPluginHostContext context_{};
  TPluginRecordList tradingCodes_{};
  TPluginRecordList contracts_{};
  TPluginSlot slot_;
  bool loaded_ = false;   // the plug-in's window exists
  bool loading_ = false;  // its LoadDLLModule runs
  // Unloaded libraries waiting for the event loop before they are closed.
  std::vector<QPointer<QObject>> closers_;
  std::string subscribedCodes_;
  // Guarded: the menu (or a caller's stand-in item) may go before the host.
  QPointer<QAction> mniNCommEntrust_;
  QPointer<QAction> mniNBasketPlug_;
  QWidget* pnlEntrust_ = nullptr;
  QWidget* pnlCenter_ = nullptr;
};

}  // namespace fxdesk
