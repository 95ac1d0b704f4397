#pragma once
// Shared by the plug-in fuzz targets: the host's side of the plug-in
// interface. A session after log-in, the host context with its contract and
// trading-code lists, a panel for the plug-in's window and a send routine
// that drops what the plug-in sends. The plug-in's entry points are compiled
// into the fuzz target, so the plug-in takes the target's folder for its
// program folder; its user folder there is named by an account of this
// process's own and removed when the process ends.
//
// Every input is one DllModuleDeal call on the host's main thread: the first
// byte picks the code (a host command or a function number the plug-in
// handles), the second the return code and whether the data is taken as it
// is or built as an answer of the plug-in's own fields.

#include <unistd.h>

#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "fuzz/AnswerBuilder.h"
#include "fuzz/QtFuzzApp.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#ifndef PLUGIN_ABI_EXPORTS
#define PLUGIN_ABI_EXPORTS  // the declarations of the entry points
#endif
#include "plugins/abi/PluginAbi.h"
#include "tradelink/records/uContractRecords.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fuzzsupport {

class PluginHost {
 public:
  PluginHost()
      : account_(std::to_string(800000000 + ::getpid() % 100000000)), folder_(ProgramFolder() / account_) {
    std::filesystem::create_directories(folder_);
    AddContract("F2", "m2405");
    AddContract("F1", "SR605");
    AddContract("F3", "cu2601");
    AddTradingCode("F2", "TC01");
    AddTradingCode("F1", "TC02");
    AddTradingCode("F3", "TC03");
    fxdesk::ClearSession(session_);
    fxdesk::SetSessionFundAccount(session_, account_);
    fxdesk::SetSessionOpStation(session_, "IP:127.0.0.1");
    fxdesk::SetSessionToken(session_, ::EncryptText("tok123"));
    fxdesk::SetSessionPassword(session_, ::EncryptText("123456"));
    context_.TradingDate = 20261214;
    context_.LastDate = 20261211;
    context_.BillTotalType = 2;
    for (auto& flag : context_.CommonFieldFlag) flag = 1;
    context_.TradingCodes = &codes_;
    context_.Contracts = &contracts_;
    context_.UnscrambleText = &Unscramble;
    panel_.resize(1000, 600);
    panel_.show();
    std::atexit([] { Instance()->RemoveFolder(); });
  }

  static PluginHost* Instance() {
    static PluginHost* const host = [] {
      startQtApp();  // before the panel
      return new PluginHost;
    }();
    return host;
  }

  // Binds the plug-in's entry points the way the host does; the window.
  void* Load(const char* module) {
    RegSendCall(&DropSend, this);
    return LoadDLLModule(&panel_, module, &session_, &context_);
  }

  // One input as one call; false when it is too short to be one.
  static bool Deal(const std::uint8_t* data, std::size_t size, std::span<const std::int32_t> codes,
                   std::span<const char* const> fields) {
    if (size < 2) return false;
    const std::int32_t code = codes[data[0] % codes.size()];
    const std::uint8_t how = data[1];
    const std::int32_t errorNo = code < 0 ? 0 : (how & 1) ? 0 : (how & 2) ? -1 : 22005;
    const std::string body =
        code > 0 && (how & 4)
            ? structuredAnswer(data + 2, size - 2, fields, (how & 8) ? TBizFormat::Biz1 : TBizFormat::Biz2)
            : std::string(reinterpret_cast<const char*>(data + 2), size - 2);
    DllModuleDeal(body.empty() && (how & 16) ? nullptr : body.data(), static_cast<std::int32_t>(body.size()),
                  code, errorNo);
    return true;
  }

 private:
  static std::filesystem::path ProgramFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
  }
  void RemoveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  static void DropSend(void*, const void*, std::int32_t, std::int32_t, std::int32_t) {}

  void AddContract(const char* exchange, const char* code) {
    fxdesk::TContractInfo info{};
    platform::writeFixed(info.futu_exch_type, exchange);
    platform::writeFixed(info.contract_code, code);
    info.amount_per_hand = 10;
    info.futu_price_step = 1;
    std::string key = code;
    for (char& c : key) c = platform::asciiUpper(c);
    contractMap_[key] = info;
    contractOrder_.push_back(key);
  }
  void AddTradingCode(const char* exchange, const char* code) {
    fxdesk::TTradingCodeRecord rec{};
    platform::writeFixed(rec.futu_exch_type, exchange);
    platform::writeFixed(rec.futures_account, code);
    tradingCodes_.push_back(rec);
  }
  static std::int32_t Unscramble(const char* scrambled, char* plain, std::int32_t size) {
    const auto clear = ::TryDecryptText(scrambled);
    if (!clear || clear->size() >= static_cast<std::size_t>(size)) return -1;
    std::snprintf(plain, static_cast<std::size_t>(size), "%s", clear->c_str());
    return static_cast<std::int32_t>(clear->size());
  }
  static PluginHost& Self(void* owner) { return *static_cast<PluginHost*>(owner); }
  static std::int32_t CodeCount(void* o) { return static_cast<std::int32_t>(Self(o).tradingCodes_.size()); }
  static const void* CodeItem(void* o, std::int32_t i) {
    auto& v = Self(o).tradingCodes_;
    return i >= 0 && static_cast<std::size_t>(i) < v.size() ? &v[static_cast<std::size_t>(i)] : nullptr;
  }
  static const void* NoKey(void*, const char*) { return nullptr; }
  static std::int32_t ContractCount(void* o) {
    return static_cast<std::int32_t>(Self(o).contractOrder_.size());
  }
  static const void* ContractItem(void* o, std::int32_t i) {
    auto& host = Self(o);
    if (i < 0 || static_cast<std::size_t>(i) >= host.contractOrder_.size()) return nullptr;
    return &host.contractMap_.at(host.contractOrder_[static_cast<std::size_t>(i)]);
  }
  static const void* ContractFind(void* o, const char* key) {
    const auto& map = Self(o).contractMap_;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
  }

  std::string account_;
  std::filesystem::path folder_;
  fxdesk::TSessionRecord session_{};
  std::vector<fxdesk::TTradingCodeRecord> tradingCodes_;
  std::map<std::string, fxdesk::TContractInfo> contractMap_;
  std::vector<std::string> contractOrder_;
  TPluginRecordList codes_{this, &CodeCount, &CodeItem, &NoKey};
  TPluginRecordList contracts_{this, &ContractCount, &ContractItem, &ContractFind};
  TPluginHostContext context_{};
  QWidget panel_;
};

}  // namespace fuzzsupport
