#pragma once
// Internal to the request builders (uRCTradeProc*.cpp of every edition): the
// writer that declares a layout's fields on a packer and sets values by
// name, refusing what the packet format cannot carry, and the text helpers
// for record fields.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/TextCodec.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/requests/uRCTradeProc.h"
#include "tradelink/requests/uRequestCatalogue.h"

namespace fxdesk::packdetail {

class TRequestWriter {
 public:
  // BeginPack and the declaration of every field of the layout, in order.
  TRequestWriter(TBizPacker& packer, TBuilderId id);
  // The same for a layout of another edition's catalogue (kept alive by its
  // owner for the writer's lifetime).
  TRequestWriter(TBizPacker& packer, const TRequestLayout& layout);

  void Set(std::string_view name, std::string_view text);
  void Set(std::string_view name, const char* text) { Set(name, std::string_view(text)); }
  void Set(std::string_view name, const std::string& text) { Set(name, std::string_view(text)); }
  void Set(std::string_view name, std::int32_t value);
  // Unscrambles and sets a password or token; refuses the request when the
  // scrambled text does not unscramble.
  void SetSecret(std::string_view name, std::string_view scrambled);
  // Sets every field of the layout that always carries the same text to
  // that text.
  void SetFixedValues();
  void AddRow();
  void End();

  std::int32_t FunctionNo() const noexcept { return layout_.FunctionNo; }
  // Clears the values set so far and reopens the packer (no plain secret
  // stays in it), then throws.
  [[noreturn]] void Refuse(ERequestBuildError::TReason reason, std::string_view field, std::string detail);

 private:
  TBizField& Field(std::string_view name);
  void CheckText(std::string_view name, std::string_view text);

  TBizPacker& packer_;
  const TRequestLayout& layout_;
  bool refuseSoh_;
  bool refuseNul_;
};

// Text of a record's character array: up to the first NUL, never beyond the
// array, GBK to UTF-8.
template <std::size_t N>
std::string Text(const char (&field)[N]) {
  return platform::readFixed(field, N);
}

// Without spaces at either end. Only spaces: a tab or control byte in a
// field (a password) is part of what the user typed and is sent as it is.
std::string Trim(std::string_view text);

template <std::size_t N>
std::string Trimmed(const char (&field)[N]) {
  return Trim(Text(field));
}

// A scrambled secret held in a record's array (digits; no conversion).
template <std::size_t N>
std::string_view Scrambled(const char (&field)[N]) {
  return platform::readFixedGbk(field, N);
}

// The head most account requests open with: entry way "L", the station, the
// function number, the account and the password (scrambled; SetSecret
// unscrambles it), each sent as given.
void AccountHead(TRequestWriter& w, std::string_view station, std::string_view account,
                 std::string_view scrambledPassword);

// AccountHead from a record's op_station, fund_account and password arrays,
// all trimmed.
template <typename Record>
void TrimmedAccountHead(TRequestWriter& w, const Record& record) {
  AccountHead(w, Trimmed(record.op_station), Trimmed(record.fund_account), Trim(Scrambled(record.password)));
}

// AccountHead from the session record: trimmed, or as stored.
void SessionHead(TRequestWriter& w, const TSessionRecord& session, bool trimmed);

// A whole request of the session head and the check field only.
void PackSessionInfo(TBizPacker& packer, TBuilderId id, const TSessionRecord& session,
                     const TPackContext& ctx, bool trimmed);

}  // namespace fxdesk::packdetail
