// Messages: items addressed by integer tag. Serialised form (big-endian):
//   u16 item count, then per item: i32 tag, u8 kind (1 integer, 2 text, 3 raw),
//   integer: i32 value; text / raw: u32 length + bytes.
// Items appear in ascending tag order, each tag once; texts are GBK. A buffer
// that breaks any of these rules, or has bytes left over, is refused.

#include <charconv>
#include <cstring>
#include <map>

#include "platform/core/Secret.h"
#include "platform/core/TextCodec.h"
#include "platform/r4sdk/Frame.h"
#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Tags.h"

namespace r4sdk {
namespace {

// These kind bytes are part of the wire format, so changing one breaks the exchange with peers
// that use the old value.
constexpr std::uint8_t kWireInt = 1;
constexpr std::uint8_t kWireText = 2;
constexpr std::uint8_t kWireRaw = 3;
constexpr std::size_t kItemHead = 5;  // tag + kind
constexpr std::size_t kMaxItems = 0xFFFF;

// kind_ decides whether int_ or bytes_ holds the value. Text is kept as UTF-8 in memory and
// becomes GBK only in the serialised form.
class Item final : public IESBMessageItem {
 public:
  Kind GetKind() const override { return kind_; }
  std::string GetString() const override {
    if (kind_ == Kind::Int) return std::to_string(int_);
    return bytes_;
  }
  // Text is read as a decimal prefix after leading spaces: " 42abc" gives 42. Text without digits,
  // a leading plus sign or a number beyond int gives 0, as do raw and empty items, so 0 does not
  // prove that a number was there.
  int GetInt() const override {
    if (kind_ == Kind::Int) return int_;
    if (kind_ == Kind::String) {
      int v = 0;
      const char* b = bytes_.data();
      const char* e = b + bytes_.size();
      while (b < e && *b == ' ') ++b;
      auto [ptr, ec] = std::from_chars(b, e, v);
      if (ec == std::errc() && ptr != b) return v;
    }
    return 0;
  }
  // For an integer the view points into intText_, which the next call rewrites; otherwise it
  // points into bytes_. Use it before the item is changed or released.
  std::string_view GetRawData() const override {
    if (kind_ == Kind::Int) {
      intText_ = std::to_string(int_);
      return intText_;
    }
    return bytes_;
  }
  void SetString(std::string_view utf8) override {
    kind_ = Kind::String;
    bytes_.assign(utf8);
  }
  void SetInt(int value) override {
    kind_ = Kind::Int;
    int_ = value;
    bytes_.clear();
  }
  void SetRawData(const void* data, std::size_t length) override {
    kind_ = Kind::Raw;
    bytes_.assign(static_cast<const char*>(data), length);
  }
  void clear() {
    kind_ = Kind::Empty;
    int_ = 0;
    bytes_.clear();
  }
  // Blanks both strings before clear(), which by itself only resets their length. intText_ counts
  // too, as GetRawData() leaves the number's digits there.
  void wipe() {
    platform::wipeString(bytes_);
    platform::wipeString(intText_);
    clear();
  }
  const std::string& bytes() const { return bytes_; }
  int intValue() const { return int_; }
  void setGbkText(std::string_view gbk) {
    kind_ = Kind::String;
    bytes_ = platform::gbkToUtf8(gbk);
  }

 private:
  Kind kind_ = Kind::Empty;
  int int_ = 0;
  std::string bytes_;
  mutable std::string intText_;
};

void putI32(std::string& out, std::uint32_t v) {
  char b[4];
  wire::putU32(b, v);
  out.append(b, 4);
}

class Message final : public IESBMessage {
 public:
  ItemPtr GetItem(int tag) override { return itemFor(tag); }

  // GetItem() creates an empty item for an unknown tag, so being in the map is not enough to count
  // as present.
  bool HasItem(int tag) const override {
    auto it = items_.find(tag);
    return it != items_.end() && it->second->GetKind() != IESBMessageItem::Kind::Empty;
  }

  // Replaces the content with the parsed buffer. The bytes 00 01, 00 00 00 05, 01, 00 00 00 2A
  // give one item, tag 5 with integer 42. The old items go first and new ones are gathered in
  // loaded, so a refused buffer leaves the message empty, never half filled.
  bool SetBuffer(const void* data, std::size_t length) override {
    items_.clear();
    const char* p = static_cast<const char*>(data);
    const char* end = p + length;
    if (length < 2) return false;
    const std::size_t count =
        (std::size_t{static_cast<std::uint8_t>(p[0])} << 8) | static_cast<std::uint8_t>(p[1]);
    p += 2;
    std::map<int, std::shared_ptr<Item>> loaded;
    bool first = true;
    int lastTag = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (static_cast<std::size_t>(end - p) < kItemHead) return false;
      const int tag = static_cast<int>(wire::getU32(p));
      const std::uint8_t kind = static_cast<std::uint8_t>(p[4]);
      p += kItemHead;
      // Tags compare as signed ints, the order in which the map in GetBuffer() writes them; an
      // equal tag is a duplicate and refused as well.
      if (!first && tag <= lastTag) return false;
      first = false;
      lastTag = tag;
      auto item = std::make_shared<Item>();
      if (kind == kWireInt) {
        if (end - p < 4) return false;
        item->SetInt(static_cast<int>(wire::getU32(p)));
        p += 4;
      } else if (kind == kWireText || kind == kWireRaw) {
        if (end - p < 4) return false;
        const std::uint32_t n = wire::getU32(p);
        p += 4;
        // Compares n with the bytes left instead of computing p + n, which a huge length could
        // push past the buffer.
        if (static_cast<std::size_t>(end - p) < n) return false;
        if (kind == kWireText)
          item->setGbkText(std::string_view(p, n));
        else
          item->SetRawData(p, n);
        p += n;
      } else {
        return false;
      }
      loaded.emplace(tag, std::move(item));
    }
    if (p != end) return false;
    items_.swap(loaded);
    return true;
  }

  // The view points into buffer_ and holds until the next GetBuffer() or Wipe(). Empty items are
  // left out, so the count is known only after the loop.
  std::string_view GetBuffer() override {
    buffer_.clear();
    // Keeps room for the item count, filled in at the end.
    buffer_.resize(2);
    std::size_t count = 0;
    for (const auto& [tag, item] : items_) {
      const auto kind = item->GetKind();
      if (kind == IESBMessageItem::Kind::Empty) continue;
      if (count == kMaxItems) break;  // the count field holds no more
      ++count;
      putI32(buffer_, static_cast<std::uint32_t>(tag));
      if (kind == IESBMessageItem::Kind::Int) {
        buffer_.push_back(static_cast<char>(kWireInt));
        putI32(buffer_, static_cast<std::uint32_t>(item->intValue()));
      } else if (kind == IESBMessageItem::Kind::String) {
        buffer_.push_back(static_cast<char>(kWireText));
        // Converted first because the length field counts GBK bytes: a common Chinese character
        // takes three bytes in UTF-8 but two in GBK.
        const std::string gbk = platform::utf8ToGbk(item->bytes());
        putI32(buffer_, static_cast<std::uint32_t>(gbk.size()));
        buffer_.append(gbk);
      } else {
        buffer_.push_back(static_cast<char>(kWireRaw));
        putI32(buffer_, static_cast<std::uint32_t>(item->bytes().size()));
        buffer_.append(item->bytes());
      }
    }
    // High byte first: 300 items give 01 2C.
    buffer_[0] = static_cast<char>(count >> 8);
    buffer_[1] = static_cast<char>(count);
    return buffer_;
  }

  void Prepare(int packetType, int functionNo) override {
    items_.clear();
    itemFor(TAG_PACKET_TYPE)->SetInt(packetType);
    itemFor(TAG_FUNCTION_NO)->SetInt(functionNo);
  }

  void ChangeReqToAns() override { itemFor(TAG_PACKET_TYPE)->SetInt(PACKET_ANSWER); }

  // The item stays in the map as Empty, which HasItem() and GetBuffer() treat as absent; an
  // unknown tag is ignored.
  void ClearItem(int tag) override {
    auto it = items_.find(tag);
    if (it != items_.end()) it->second->clear();
  }

  // Blanks the items before dropping them, and buffer_ too, since it keeps a copy of the last
  // serialised content.
  void Wipe() override {
    for (auto& [tag, item] : items_) item->wipe();
    items_.clear();
    platform::wipeString(buffer_);
  }

 private:
  // Creates the item on first use, so the result is never null and later calls for the same tag
  // share one object until the map is cleared or replaced.
  std::shared_ptr<Item> itemFor(int tag) {
    auto& slot = items_[tag];
    if (!slot) slot = std::make_shared<Item>();
    return slot;
  }

  std::map<int, std::shared_ptr<Item>> items_;
  std::string buffer_;
};

}  // namespace

// The argument has no effect: the message starts without items whatever is passed.
MessagePtr NewESBMessage(int) { return std::make_shared<Message>(); }

}  // namespace r4sdk
