#include "mainwindow/pluginhost/uPluginHost.h"

#include <dlfcn.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <typeinfo>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/threads/uSharedLists.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {

namespace {

// The host's lists as the plug-ins see them (TPluginRecordList).
std::int32_t TradingCodeCount(void* owner) {
  return static_cast<std::int32_t>(static_cast<TSharedLists*>(owner)->FTradingCodeList.size());
}
const void* TradingCodeItem(void* owner, std::int32_t index) {
  const auto& list = static_cast<TSharedLists*>(owner)->FTradingCodeList;
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
  return list[static_cast<std::size_t>(index)].get();
}
const void* NoKey(void*, const char*) { return nullptr; }

std::int32_t ContractCount(void* owner) {
  return static_cast<std::int32_t>(static_cast<TSharedLists*>(owner)->FContractList.size());
}
const void* ContractItem(void* owner, std::int32_t index) {
  const auto& list = static_cast<TSharedLists*>(owner)->FContractList;
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
  return std::next(list.begin(), index)->second.get();
}
const void* ContractFind(void* owner, const char* key) {
  if (!key) return nullptr;
  const auto& list = static_cast<TSharedLists*>(owner)->FContractList;
  const auto it = list.find(key);
  return it == list.end() ? nullptr : it->second.get();
}

std::int32_t UnscrambleText(const char* scrambled, char* plain, std::int32_t plainSize) {
  if (!plain || plainSize <= 0) return -1;
  plain[0] = '\0';
  if (!scrambled) return -1;
  const std::optional<std::string> clear = TryDecryptText(scrambled);
  if (!clear || clear->size() >= static_cast<std::size_t>(plainSize)) return -1;
  std::memcpy(plain, clear->data(), clear->size());
  plain[clear->size()] = '\0';
  return static_cast<std::int32_t>(clear->size());
}

std::string TextOf(const void* data, std::int32_t length) {
  if (!data || length <= 0) return {};
  const std::string_view gbk(static_cast<const char*>(data), static_cast<std::size_t>(length));
  return platform::gbkToUtf8(gbk.substr(0, gbk.find('\0')));
}

void ErrorBox(const std::string& text) {
  platform::ui::messageBox(nullptr, text, "错误", platform::ui::MsgIcon::Error, platform::ui::MsgButtons::Ok);
}

}  // namespace

std::size_t EntrustLogStampBytes(std::string_view text) {
  // "HH:MM:SS ZZZ ->": digits where the digits go, the rest as written.
  constexpr std::string_view kShape = "00:00:00 000 ->";
  if (text.size() < kShape.size()) return 0;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == '0' ? !digit : text[i] != kShape[i]) return 0;
  }
  return kShape.size();
}

TPluginHost::TPluginHost(IMainWindowServices& main, std::filesystem::path programFolder,
                         TPluginHostHooks hooks)
    : main_(main), programFolder_(std::move(programFolder)), hooks_(std::move(hooks)) {
  tradingCodes_ = {&main_.Lists(), &TradingCodeCount, &TradingCodeItem, &NoKey};
  contracts_ = {&main_.Lists(), &ContractCount, &ContractItem, &ContractFind};
}

void TPluginHost::SetMenuItems(QAction* mniNCommEntrust, QAction* mniNBasketPlug) {
  mniNCommEntrust_ = mniNCommEntrust;
  mniNBasketPlug_ = mniNBasketPlug;
}

void TPluginHost::SetPanels(QWidget* pnlEntrust, QWidget* pnlCenter) {
  pnlEntrust_ = pnlEntrust;
  pnlCenter_ = pnlCenter;
  for (QWidget* panel : {pnlEntrust, pnlCenter})
    if (panel) panel->installEventFilter(this);
}

bool TPluginHost::eventFilter(QObject* watched, QEvent* event) {
  // The panel holding the plug-in changed size: the plug-in follows it.
  if (event->type() == QEvent::Resize && loaded_ && watched == slot_.parent) Resize();
  return QObject::eventFilter(watched, event);
}

void TPluginHost::mniNCommEntrustClick() {
  if (hooks_.isShowing && !hooks_.isShowing()) return;
  if (hooks_.switchOffOneClick) hooks_.switchOffOneClick();
  if (mniNCommEntrust_ && !mniNCommEntrust_->isVisible()) return;
  if (IsPluginLoaded(PLUGIN_FILE_ORDERPLUG)) {
    // Chosen again: the plug-in stays, and so does the item's tick that the
    // click took away.
    if (mniNCommEntrust_) mniNCommEntrust_->setChecked(true);
    return;
  }
  UnloadPluginModules(kClearAllModules);
  if (hooks_.layoutEntryVertical) hooks_.layoutEntryVertical(true);
  if (hooks_.setEntrustPanelWidth) hooks_.setEntrustPanelWidth(kEntrustPanelPluginWidth);
  const bool loaded = LoadPluginModule(PLUGIN_FILE_ORDERPLUG, PLUGIN_MODULE_ORDERPLUG, pnlEntrust_);
  if (mniNCommEntrust_) mniNCommEntrust_->setChecked(loaded);
  if (!loaded && hooks_.setEntrustPanelWidth) hooks_.setEntrustPanelWidth(kEntrustPanelWidth);
  if (hooks_.refreshTradePage) hooks_.refreshTradePage();
}

void TPluginHost::mniNBasketPlugClick() {
  if (hooks_.isShowing && !hooks_.isShowing()) return;
  if (hooks_.switchOffOneClick) hooks_.switchOffOneClick();
  if (mniNBasketPlug_ && !mniNBasketPlug_->isVisible()) return;
  if (IsPluginLoaded(PLUGIN_FILE_BASKETPLUG)) {
    if (mniNBasketPlug_) mniNBasketPlug_->setChecked(true);
    return;
  }
  UnloadPluginModules(kClearAllModules);
  if (hooks_.layoutEntryVertical) hooks_.layoutEntryVertical(false);
  const bool loaded = LoadPluginModule(PLUGIN_FILE_BASKETPLUG, PLUGIN_MODULE_BASKETPLUG, pnlCenter_);
  if (mniNBasketPlug_) mniNBasketPlug_->setChecked(loaded);
  gate_.SetGroupPluginActive(loaded);
}

bool TPluginHost::IsPluginLoaded(std::string_view fileName) const {
  return loaded_ && platform::trimView(slot_.fileName) == fileName;
}

bool TPluginHost::LoadPluginModule(const std::string& fileName, const std::string& moduleName,
                                   QWidget* parent) {
  // A plug-in being loaded asked, through the host, for another load: the
  // one under way finishes first.
  if (loading_) return false;
  if (hooks_.clearEntryPrice) hooks_.clearEntryPrice();
  if (loaded_) UnloadPluginModules(kClearAllModules);
  // Only the program folder's own file is ever loaded, by its full path.
  const std::filesystem::path path = programFolder_ / fileName;
  std::error_code ec;
  if (fileName.empty() || fileName.find('/') != std::string::npos ||
      !std::filesystem::is_regular_file(path, ec)) {
    ErrorBox("插件" + fileName + "不存在！请下载安装最新客户端程序！");
    return false;
  }
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    main_.WriteLog(0, "加载插件失败：" + path.string() + " " + (why ? why : ""));
    ErrorBox("加载插件失败！");
    return false;
  }
  TPluginSlot slot;
  slot.fileName = fileName;
  slot.library = library;
  slot.parent = parent;
  slot.LoadDLLModule = reinterpret_cast<TPluginLoadDLLModule>(dlsym(library, PLUGIN_ENTRY_LOAD));
  slot.UnLoadDLLModule = reinterpret_cast<TPluginUnLoadDLLModule>(dlsym(library, PLUGIN_ENTRY_UNLOAD));
  slot.RegSendCall = reinterpret_cast<TPluginRegSendCall>(dlsym(library, PLUGIN_ENTRY_REG_SEND_CALL));
  slot.DllModuleDeal = reinterpret_cast<TPluginDllModuleDeal>(dlsym(library, PLUGIN_ENTRY_DEAL));
  if (!slot.LoadDLLModule || !slot.UnLoadDLLModule || !slot.RegSendCall || !slot.DllModuleDeal) {
    dlclose(library);
    ErrorBox("插件格式读取失败！");
    return false;
  }
  if (hooks_.fillHostContext) hooks_.fillHostContext(*this);
  context_.DepthPanelFlag = hooks_.levelPriceChecked && hooks_.levelPriceChecked() ? 1 : 0;
  // The plug-in counts as loaded once its window exists: until then no
  // command (a resize of its panel, say) is sent to it, and an unloading
  // asked for meanwhile does not free the library its LoadDLLModule runs in.
  slot_ = slot;
  loading_ = true;
  slot_.RegSendCall(&TPluginHost::SendCallback, this);
  context_.TradingCodes = &tradingCodes_;
  context_.Contracts = &contracts_;
  context_.UnscrambleText = &UnscrambleText;
  // The dispatch entry is live before LoadDLLModule: the plug-in may send a
  // synchronous request while it builds its window.
  const TPluginDllModuleDeal deal = slot_.DllModuleDeal;
  gate_.Attach([deal](const void* data, std::int32_t length, std::int32_t code,
                      std::int32_t errorNo) { deal(data, length, code, errorNo); },
               fileName == PLUGIN_FILE_BASKETPLUG, SessionFundAccount(main_.Session()));
  void* window = slot_.LoadDLLModule(parent, moduleName.c_str(), &main_.Session(), &context_);
  loading_ = false;
  if (!window) {
    // A refused load leaves nothing behind: no slot, no library.
    main_.WriteLog(0, "插件拒绝加载：" + fileName);
    ReleaseSlot();
    return false;
  }
  slot_.window = static_cast<QWidget*>(window);
  loaded_ = true;
  // The panel changed its size after the window took it (its showing grew
  // the panel, say): the plug-in follows now.
  if (parent != nullptr && slot_.window != parent && slot_.window->size() != parent->size()) Resize();
  // The plug-in's window lies over the host's own controls in the panel it
  // fills: it paints its whole area, or they show through wherever its
  // children leave a gap (beside a tab bar, around a check box).
  slot_.window->setAutoFillBackground(true);
  return true;
}

void TPluginHost::ReleaseSlot() {
  if (!slot_.library || loading_) return;
  // No thread calls into the plug-in once the gate is detached.
  gate_.Detach();
  if (slot_.UnLoadDLLModule) slot_.UnLoadDLLModule();
  CloseLibraryLater(slot_.library, reinterpret_cast<void*>(slot_.LoadDLLModule));
  slot_ = TPluginSlot{};
  loaded_ = false;
}

namespace {

// Whether an object of a class of the library mapped at `base` still lives:
// its virtual functions (with its type's information) or its meta-object are
// that library's code and data.
bool LibraryObjectsRemain(const void* base) {
  const auto inLibrary = [base](const void* address) {
    Dl_info info{};
    return dladdr(address, &info) != 0 && info.dli_fbase == base;
  };
  const auto ofLibrary = [&inLibrary](const QObject* object) {
    return inLibrary(&typeid(*object)) || inLibrary(object->metaObject());
  };
  for (const QWidget* widget : QApplication::allWidgets())
    if (ofLibrary(widget)) return true;
  return false;
}

}  // namespace

// Closes an unloaded plug-in's library once the event loop has delivered what
// was posted before (the deferred deletion of the plug-in's objects, calls
// queued into its code): Qt runs those with the library's code. Its own
// deferred deletion comes after them. A library whose objects outlive that
// (a window the plug-in keeps) stays mapped.
class TPluginHost::TLibraryCloser : public QObject {
 public:
  TLibraryCloser(void* library, const void* base, std::function<void()> kept)
      : library_(library), base_(base), kept_(std::move(kept)) {}
  ~TLibraryCloser() override {
    if (keepMapped_) return;
    if (base_ != nullptr && LibraryObjectsRemain(base_)) {
      if (kept_) kept_();
      return;
    }
    dlclose(library_);
  }
  TLibraryCloser(const TLibraryCloser&) = delete;
  TLibraryCloser& operator=(const TLibraryCloser&) = delete;
  // The host goes before the event loop came round: what the plug-in left
  // may still be delivered, so its code stays.
  void KeepMapped() { keepMapped_ = true; }

 private:
  void* library_;
  const void* base_;
  std::function<void()> kept_;
  bool keepMapped_ = false;
};

void TPluginHost::CloseLibraryLater(void* library, void* entryPoint) {
  Dl_info info{};
  const void* base = entryPoint != nullptr && dladdr(entryPoint, &info) != 0 ? info.dli_fbase : nullptr;
  auto* closer = new TLibraryCloser(
      library, base, [this] { main_.WriteLog(0, "插件卸载后仍有窗口存在，插件库保留在内存中"); });
  closers_.erase(
      std::remove_if(closers_.begin(), closers_.end(), [](const QPointer<QObject>& c) { return c.isNull(); }),
      closers_.end());
  closers_.emplace_back(closer);
  closer->deleteLater();
}

TPluginHost::~TPluginHost() {
  ReleaseSlot();
  for (const QPointer<QObject>& pending : closers_)
    if (auto* closer = static_cast<TLibraryCloser*>(pending.data())) {
      closer->KeepMapped();
      delete closer;
    }
}

void TPluginHost::UnloadPluginModules(std::string_view fileName) {
  if (loaded_ && (fileName == kClearAllModules || platform::trimView(slot_.fileName) == fileName))
    ReleaseSlot();
  for (QAction* item : {mniNCommEntrust_, mniNBasketPlug_})
    if (item) item->setChecked(false);
  if (hooks_.setEntrustPanelWidth) hooks_.setEntrustPanelWidth(kEntrustPanelWidth);
  if (hooks_.restoreEntryPanel) hooks_.restoreEntryPanel();
}

void TPluginHost::SendCallback(void* context, const void* data, std::int32_t length, std::int32_t code,
                               std::int32_t flag) {
  if (context) static_cast<TPluginHost*>(context)->PluginCallback(data, length, code, flag);
}

void TPluginHost::PluginCallback(const void* data, std::int32_t length, std::int32_t code,
                                 std::int32_t flag) {
  if (length < 0) return;
  switch (code) {
    case PLUGIN_CMD_ERROR_TEXT:
      main_.ShowStatusMessage(kStatusError, TextOf(data, length));
      return;
    case PLUGIN_CMD_INFO_TEXT:
      main_.ShowStatusMessage(kStatusInfo, TextOf(data, length));
      return;
    case PLUGIN_CMD_REFRESH:
      if (hooks_.refreshTradePages) hooks_.refreshTradePages();
      return;
    case PLUGIN_CMD_ENTRUST_LOG: {
      const std::string text = TextOf(data, length);
      // The hint shows the text without the plug-in's time stamp
      // ("HH:MM:SS ZZZ ->"), when it has one; the order log keeps the whole
      // line.
      const std::string hint = text.substr(EntrustLogStampBytes(text));
      if (flag == PLUGIN_LOG_FAILED)
        main_.ShowEntrustHint(kHintError, hint);
      else if (flag == PLUGIN_LOG_ONLY)
        main_.WriteLog(1, text);
      else if (flag == PLUGIN_LOG_SUCCESS)
        main_.ShowEntrustHint(kHintOk, hint);
      return;
    }
    case PLUGIN_CMD_STATUS_SOUND:
      // The status letter travels in the pointer's value itself.
      main_.PlayTradeSound(static_cast<char>(reinterpret_cast<std::uintptr_t>(data) & 0xFF));
      return;
    case PLUGIN_CMD_SHOW_CONTRACT:
      if (hooks_.showContract) hooks_.showContract(TextOf(data, length));
      return;
    case PLUGIN_CMD_SHOW_LEVEL_PRICE:
      if (hooks_.levelPriceChecked && hooks_.setLevelPriceChecked &&
          hooks_.levelPriceChecked() != (flag == 1) && (flag == 0 || flag == 1))
        hooks_.setLevelPriceChecked(flag == 1);
      return;
    case PLUGIN_CMD_BILL_CONFIRMED:
      main_.Operator().TabConfirmFlag = "0";
      return;
    case PLUGIN_CMD_SUBSCRIBE_QUOTE: {
      const std::string contract = platform::trimBlanks(TextOf(data, length));
      if (contract.empty() || !hooks_.pushLinkUsable || !hooks_.pushLinkUsable()) return;
      if (("," + subscribedCodes_).find("," + contract + ",") != std::string::npos) return;
      if (hooks_.subscribeQuotes) hooks_.subscribeQuotes(contract + ",");
      subscribedCodes_ += contract + ",";
      return;
    }
    case PLUGIN_CMD_WITHDRAW_ALL:
      if (hooks_.withdrawAll) hooks_.withdrawAll();
      return;
    case PLUGIN_CMD_HOTKEY:
      if (hooks_.switchTradePage) hooks_.switchTradePage(TextOf(data, length));
      return;
    default:
      // Anything else with data is a request for the back end.
      if (data && length > 0 && hooks_.sendRawRequest) hooks_.sendRawRequest(data, length, code, flag);
      return;
  }
}

bool TPluginHost::SendCommand(std::int32_t code, const void* data, std::int32_t length) {
  return gate_.Dispatch(data, length, code, 0);
}

bool TPluginHost::QuotePicked(std::string_view code, std::string_view side, std::string_view price,
                              std::string_view fallbackPrice, std::string_view upperLimit,
                              std::string_view lowerLimit) {
  std::string text;
  for (std::string_view field : {code, side, price, fallbackPrice, upperLimit, lowerLimit}) {
    text += field;
    text += ';';
  }
  return QuotePickedText(text);
}

bool TPluginHost::QuotePickedText(std::string_view text) {
  const std::string gbk = platform::utf8ToGbk(text);
  // NUL-terminated; the length counts the text alone.
  return SendCommand(PLUGIN_CMD_QUOTE_PICKED, gbk.c_str(), static_cast<std::int32_t>(gbk.size()));
}

bool TPluginHost::SendQuote(const void* record, std::int32_t length) {
  return gate_.SendQuote(record, length);
}

void TPluginHost::FillHostContext(std::string_view branchNo, std::int32_t billTotalType,
                                  std::string_view checkField, const std::uint8_t commFiledFlags[4],
                                  std::int32_t lastDate, std::int32_t tradingDate) {
  const TPluginHostContext keep = context_;
  std::memset(&context_, 0, sizeof context_);
  platform::writeFixed(context_.BranchNo, sizeof context_.BranchNo - 1, branchNo);
  context_.BillTotalType = billTotalType;
  platform::writeFixed(context_.CheckField, sizeof context_.CheckField - 1, checkField);
  std::memcpy(context_.CommonFieldFlag, commFiledFlags, sizeof context_.CommonFieldFlag);
  context_.LastDate = lastDate;
  context_.TradingDate = tradingDate;
  // The plug-in fields are set at each load; keep them for a loaded plug-in.
  context_.DepthPanelFlag = keep.DepthPanelFlag;
  context_.TradingCodes = keep.TradingCodes;
  context_.Contracts = keep.Contracts;
  context_.UnscrambleText = keep.UnscrambleText;
}

}  // namespace fxdesk
