/*
 * Holds the format-neutral part of the packet layer: the tagged value of a field and the choice
 * between the two formats' readers and packers. A received body enters through
 * TBizPacketReader::Open, which picks one of its two kept readers by the first byte and has it
 * parse the body. For outgoing bodies NewBizPacker makes the packer, and NewSecretBizPacker adds a
 * deleter that wipes it.
 */
#include "tradelink/packets/BizPacket.h"

#include <cmath>
#include <limits>

#include "platform/core/Secret.h"
#include "tradelink/packets/BizPacket2Impl.h"
#include "tradelink/packets/BizPacketCommon.h"
#include "tradelink/packets/BizPacketImpl.h"

// ---- TBizValue --------------------------------------------------------------

TBizValue TBizValue::Null() noexcept {
  TBizValue v;
  v.kind_ = Kind::Null;
  return v;
}

TBizValue TBizValue::FromBytes(std::string_view bytes) {
  TBizValue v;
  v.kind_ = Kind::Bytes;
  v.text_.assign(bytes);
  return v;
}

TBizValue TBizValue::FromBytes(std::span<const std::uint8_t> bytes) {
  return FromBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::int32_t TBizValue::AsInteger() const noexcept {
  switch (kind_) {
    case Kind::Int:
      // A plain cast would wrap 3000000000 to -1294967296; the range check gives 0 instead.
      return int_ >= std::numeric_limits<std::int32_t>::min() &&
                     int_ <= std::numeric_limits<std::int32_t>::max()
                 ? static_cast<std::int32_t>(int_)
                 : 0;
    case Kind::Double:
      return bizpacket::DoubleToInt32(double_);
    case Kind::Text:
      return bizpacket::TextToInt32(text_);
    // Bytes end here too: a byte string holding "12" reads as 0, though the text "12" reads as 12.
    default:
      return 0;
  }
}

double TBizValue::AsFloat() const noexcept {
  switch (kind_) {
    case Kind::Int:
      return static_cast<double>(int_);
    case Kind::Double:
      return double_;
    case Kind::Text:
      return bizpacket::TextToDouble(text_);
    default:
      return 0.0;
  }
}

std::string TBizValue::AsString() const {
  bizpacket::NumberText num;
  switch (kind_) {
    case Kind::Int:
      return std::string(num.Int(int_));
    case Kind::Double:
      return std::string(num.Double(double_));
    case Kind::Text:
    case Kind::Bytes:
      return text_;
    default:
      return std::string();
  }
}

void TBizValue::SetText(std::string_view utf8) {
  kind_ = Kind::Text;
  // Makes int_ the union's active member again, so no earlier double is left in it.
  int_ = 0;
  text_.assign(utf8);
}

void TBizValue::Wipe() noexcept {
  // Must come before Clear, which only sets the length to zero and leaves the old characters in
  // the buffer.
  platform::wipeString(text_);
  Clear();
}

bool TBizValue::operator==(const TBizValue& other) const noexcept {
  // Kinds are never converted for comparison: integer 1 differs from double 1.0, text "a" from
  // bytes "a", and Empty from Null.
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::Int:
      return int_ == other.int_;
    case Kind::Double:
      return double_ == other.double_;
    case Kind::Text:
    case Kind::Bytes:
      return text_ == other.text_;
    default:
      return true;
  }
}

// ---- Reader choice ----------------------------------------------------------

void TBizUnpacker::OpenPacket(std::string_view body) {
  // A body beyond the int32 range cannot be described to the readers: hand
  // them a negative length, which each treats as a malformed body.
  const std::int32_t length = body.size() > 0x7FFFFFFF ? -1 : static_cast<std::int32_t>(body.size());
  OpenPacket(body.data(), length);
}

TBizFormat BizFormatOf(const void* body, std::int32_t length) noexcept {
  if (body == nullptr || length < 1) return TBizFormat::Biz1;
  const auto first = *static_cast<const unsigned char*>(body);
  // The digit '1' is 0x31, just above the range, and so selects format 1; kBiz2Version, 0x21, is
  // the lowest byte that selects format 2.
  return first >= 0x21 && first <= 0x2F ? TBizFormat::Biz2 : TBizFormat::Biz1;
}

std::unique_ptr<TBizUnpacker> NewBizUnpacker(TBizFormat format) {
  if (format == TBizFormat::Biz2) return std::make_unique<TBiz2Unpacker>();
  return std::make_unique<TBiz1Unpacker>();
}

std::unique_ptr<TBizPacker> NewBizPacker(TBizFormat format) {
  if (format == TBizFormat::Biz2) return std::make_unique<TBiz2Packer>();
  return std::make_unique<TBiz1Packer>();
}

void TBizPackerWipe::operator()(TBizPacker* packer) const noexcept {
  if (!packer) return;
  // Wiped while the packer still exists; after the delete its buffers can no longer be reached.
  packer->Wipe();
  delete packer;
}

TSecretBizPacker NewSecretBizPacker(TBizFormat format) {
  // release hands the packer over from the plain deleter to the wiping one, so exactly one pointer
  // owns it.
  return TSecretBizPacker(NewBizPacker(format).release());
}

TBizPacketReader::TBizPacketReader()
    : biz1_(NewBizUnpacker(TBizFormat::Biz1)), biz2_(NewBizUnpacker(TBizFormat::Biz2)) {}

TBizPacketReader::~TBizPacketReader() = default;

TBizUnpacker& TBizPacketReader::Open(const void* body, std::int32_t length) {
  TBizUnpacker& reader = BizFormatOf(body, length) == TBizFormat::Biz2 ? *biz2_ : *biz1_;
  reader.OpenPacket(body, length);
  return reader;
}

TBizUnpacker& TBizPacketReader::Open(std::string_view body) {
  // A body longer than 0x7FFFFFFF bytes selects format 1 whatever its first byte, and OpenPacket
  // then passes on length -1, so it fails as malformed.
  TBizUnpacker& reader = BizFormatOf(body) == TBizFormat::Biz2 ? *biz2_ : *biz1_;
  reader.OpenPacket(body);
  return reader;
}
