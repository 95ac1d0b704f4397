// The request writer shared by every builder and the refusal of a request.

#include "tradelink/requests/uRCTradeProc.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/core/TextUtil.h"
#include "tradelink/packets/BizPacket2Impl.h"
#include "tradelink/packets/BizPacketImpl.h"
#include "tradelink/requests/uRCTradeProcWriter.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {
namespace {

// PacketRefused leaves the switch to share the last return with any value outside the enumeration.
// Without a default label, a compiler can warn when a new reason is not handled.
const char* ReasonText(ERequestBuildError::TReason reason) {
  using R = ERequestBuildError::TReason;
  switch (reason) {
    case R::UnreadableSecret:
      return "the scrambled text does not unscramble";
    case R::ForbiddenByte:
      return "the text holds a byte the packet format cannot carry";
    case R::InvalidValue:
      return "the value is not valid";
    case R::EmptyList:
      return "no entries to send";
    case R::PacketRefused:
      break;
  }
  return "refused by the packet writer";
}

// A given detail replaces the general reason text. Function 634001 with UnreadableSecret, field
// "password" and no detail reads: request 634001 not built: field "password": the scrambled text
// does not unscramble.
std::string WhatText(std::int32_t functionNo, ERequestBuildError::TReason reason, const std::string& field,
                     const std::string& detail) {
  std::string text = "request " + std::to_string(functionNo) + " not built: ";
  if (!field.empty()) text += "field \"" + field + "\": ";
  text += detail.empty() ? ReasonText(reason) : detail;
  return text;
}

}  // namespace

// The base is initialised first, so WhatText reads field and detail before they are moved into the
// members.
ERequestBuildError::ERequestBuildError(std::int32_t functionNo, TReason reason, std::string field,
                                       std::string detail)
    : std::runtime_error(WhatText(functionNo, reason, field, detail)),
      functionNo_(functionNo),
      reason_(reason),
      field_(std::move(field)),
      detail_(std::move(detail)) {}

// Only PacketRefused shows detail_ here; for the other reasons the detail appears in what() alone.
std::string ERequestBuildError::StatusText() const {
  std::string text = "请求[" + std::to_string(functionNo_) + "]未发送：";
  switch (reason_) {
    case TReason::UnreadableSecret:
      text += "字段" + field_ + "的密文无法解密，请重新登录后再试";
      break;
    case TReason::ForbiddenByte:
      text += "字段" + field_ + "含有不能发送的控制字符";
      break;
    case TReason::InvalidValue:
      text += "字段" + field_ + "的值无效";
      break;
    case TReason::EmptyList:
      text += "没有可发送的条目";
      break;
    case TReason::PacketRefused:
      if (!field_.empty()) text += "字段" + field_ + "：";
      text += detail_;
      break;
  }
  return text;
}

namespace packdetail {

std::string Trim(std::string_view text) { return std::string(platform::trimAny(text, " ")); }

// The layout must declare all five names, or Field refuses the request. The calls may come in any
// order, since values are set by name and the columns were declared by the constructor.
void AccountHead(TRequestWriter& w, std::string_view station, std::string_view account,
                 std::string_view scrambledPassword) {
  w.Set("op_entrust_way", "L");
  w.Set("op_station", station);
  w.Set("function_id", w.FunctionNo());
  w.Set("fund_account", account);
  w.SetSecret("password", scrambledPassword);
}

// A complete request in one call: the writer's constructor opens the packet and declares the
// columns, the head and check_field are filled in, and End closes it.
void PackSessionInfo(TBizPacker& packer, TBuilderId id, const TSessionRecord& session,
                     const TPackContext& ctx, bool trimmed) {
  TRequestWriter w(packer, id);
  SessionHead(w, session, trimmed);
  w.Set("check_field", ctx.CheckField);
  w.End();
}

// With trimmed set, the password is trimmed while still scrambled, before SetSecret unscrambles
// it, so spaces belonging to the plain password are not removed here.
void SessionHead(TRequestWriter& w, const TSessionRecord& session, bool trimmed) {
  if (trimmed) {
    AccountHead(w, Trimmed(session.OpStation), Trimmed(session.FundAccount),
                Trim(Scrambled(session.Password)));
  } else {
    AccountHead(w, Text(session.OpStation), Text(session.FundAccount), Scrambled(session.Password));
  }
}

TRequestWriter::TRequestWriter(TBizPacker& packer, TBuilderId id)
    : TRequestWriter(packer, RequestLayout(id)) {}

TRequestWriter::TRequestWriter(TBizPacker& packer, const TRequestLayout& layout)
    : packer_(packer), layout_(layout) {
  // The bytes each format cannot carry inside a text: the separator of
  // format 1, the terminator of format 2. A packer of another kind is held
  // to the layout's format.
  bool biz1 = dynamic_cast<TBiz1Packer*>(&packer) != nullptr;
  bool biz2 = dynamic_cast<TBiz2Packer*>(&packer) != nullptr;
  if (!biz1 && !biz2) {
    biz1 = layout_.Format == TBizFormat::Biz1;
    biz2 = !biz1;
  }
  // At most one flag is set by a known packer, so a byte that only the other format reserves is
  // let through.
  refuseSoh_ = biz1;
  refuseNul_ = biz2;
  // A packer error leaves the constructor as ERequestBuildError, so no builder ever holds a writer
  // with half its columns declared.
  try {
    packer_.BeginPack();
    for (const auto& f : layout_.Fields) {
      switch (f.Type) {
        case kBizTypeInt:
          packer_.AddIntField(f.Name);
          break;
        case kBizTypeFloat:
          packer_.AddFloatField(f.Name, f.Scale);
          break;
        // Any type other than integer or float is declared as text with the layout's width.
        default:
          packer_.AddStrField(f.Name, f.Width);
          break;
      }
    }
  } catch (const EBizPacketError& e) {
    Refuse(ERequestBuildError::TReason::PacketRefused, "", e.what());
  }
}

// Never returns normally. Field and SetSecret rely on that, since they dereference their pointer
// or optional right after the check. The declared fields are blanked first, while they can still
// be found by name, so that values already set, a password among them, do not stay there;
// BeginPack then starts the packet anew.
void TRequestWriter::Refuse(ERequestBuildError::TReason reason, std::string_view field, std::string detail) {
  try {
    for (const auto& f : layout_.Fields) {
      if (TBizField* declared = packer_.FieldByName(f.Name)) declared->SetText("");
    }
    packer_.BeginPack();
  } catch (...) {
    // The refusal below is what the caller must see.
  }
  throw ERequestBuildError(layout_.FunctionNo, reason, std::string(field), std::move(detail));
}

TBizField& TRequestWriter::Field(std::string_view name) {
  TBizField* f = packer_.FieldByName(name);
  // Only a builder that sets a field its layout lacks gets here.
  if (f == nullptr) Refuse(ERequestBuildError::TReason::PacketRefused, name, "the field is not declared");
  return *f;
}

// Searches the whole length of the view, so a NUL in the middle is found too. The text "a", 0x01,
// "b" is refused for format 1 but passes for format 2.
void TRequestWriter::CheckText(std::string_view name, std::string_view text) {
  if (refuseSoh_ && text.find('\x01') != std::string_view::npos) {
    Refuse(ERequestBuildError::TReason::ForbiddenByte, name,
           "the text holds the byte 0x01, which separates the texts of a format 1 packet");
  }
  if (refuseNul_ && text.find('\0') != std::string_view::npos) {
    Refuse(ERequestBuildError::TReason::ForbiddenByte, name,
           "the text holds a NUL byte, which ends a text in a format 2 packet");
  }
}

void TRequestWriter::Set(std::string_view name, std::string_view text) {
  TBizField& f = Field(name);
  // Only a text column puts the text itself on the wire; number columns
  // carry the number read from it.
  if (f.GetFieldType() == kBizTypeString) CheckText(name, text);
  f.SetText(text);
}

// Needs no CheckText: a number written as text holds neither reserved byte.
void TRequestWriter::Set(std::string_view name, std::int32_t value) {
  Field(name).SetValue(TBizValue(value));
}

// The refusal carries no detail, so the message names the field but quotes nothing of the secret.
// Set can throw as well, for instance on a forbidden byte, so the plain text is overwritten on
// both ways out before the string is released.
void TRequestWriter::SetSecret(std::string_view name, std::string_view scrambled) {
  std::optional<std::string> plain = TryDecryptText(scrambled);
  if (!plain) Refuse(ERequestBuildError::TReason::UnreadableSecret, name, "");
  try {
    Set(name, *plain);
  } catch (...) {
    std::fill(plain->begin(), plain->end(), '\0');
    throw;
  }
  std::fill(plain->begin(), plain->end(), '\0');
}

// A null Fixed means the layout gives no constant for that field; an empty string is still set.
// The values go through Set and are checked like any other text.
void TRequestWriter::SetFixedValues() {
  for (const auto& f : layout_.Fields)
    if (f.Fixed != nullptr) Set(f.Name, std::string_view(f.Fixed));
}

// Packer errors are turned into ERequestBuildError, so they name the function number, and the
// packer's own text becomes the detail that StatusText appends.
void TRequestWriter::AddRow() {
  try {
    packer_.AddRow();
  } catch (const EBizPacketError& e) {
    Refuse(ERequestBuildError::TReason::PacketRefused, "", e.what());
  }
}

// Must be the last call of a builder. If closing fails, Refuse blanks the fields and restarts the
// packet, so the caller gets the error and not a half-closed body.
void TRequestWriter::End() {
  try {
    packer_.EndPack();
  } catch (const EBizPacketError& e) {
    Refuse(ERequestBuildError::TReason::PacketRefused, "", e.what());
  }
}

}  // namespace packdetail
}  // namespace fxdesk
