#include "tradelink/links/uPluginGate.h"

#include "platform/core/TextUtil.h"

namespace fxdesk {

TPluginDispatchGate::TPluginDispatchGate() { SetOwnFunctions(kPluginOwnFunctions); }

void TPluginDispatchGate::Attach(DispatchEntry entry, bool groupPlugin) {
  std::lock_guard lock(mutex_);
  entry_ = std::move(entry);
  groupActive_ = groupPlugin && entry_;
}

void TPluginDispatchGate::Detach() {
  std::lock_guard lock(mutex_);
  entry_ = nullptr;
  groupActive_ = false;
}

void TPluginDispatchGate::SetGroupPluginActive(bool active) {
  std::lock_guard lock(mutex_);
  groupActive_ = active;
}

void TPluginDispatchGate::SetOwnFunctions(std::span<const std::string_view> numbers) {
  std::set<std::int32_t> parsed;
  for (std::string_view n : numbers) {
    if (const auto v = platform::parseInt32(n)) parsed.insert(*v);
  }
  std::lock_guard lock(mutex_);
  ownFunctions_ = std::move(parsed);
}

bool TPluginDispatchGate::Loaded() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(entry_);
}

bool TPluginDispatchGate::GroupPluginActive() const {
  std::lock_guard lock(mutex_);
  return groupActive_;
}

bool TPluginDispatchGate::HandAnswer(const void* data, std::int32_t length, std::int32_t functionNo,
                                     std::int32_t returnCode) {
  std::lock_guard lock(mutex_);
  if (entry_) entry_(data, length, functionNo, returnCode);
  return !groupActive_ || ownFunctions_.contains(functionNo) || functionNo == kPluginSharedFunction;
}

bool TPluginDispatchGate::SendQuote(const void* record, std::int32_t length) {
  return Dispatch(record, length, PLUGIN_CMD_MARKET_DATA, 0);
}

bool TPluginDispatchGate::Dispatch(const void* data, std::int32_t length, std::int32_t code,
                                   std::int32_t errorNo) {
  std::lock_guard lock(mutex_);
  if (!entry_) return false;
  entry_(data, length, code, errorNo);
  return true;
}

}  // namespace fxdesk
