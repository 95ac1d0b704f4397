#pragma once
// Pieces shared by the format 1 and format 2 packet classes: number texts, the
// state of a field, the row cursor, the sorted column-name index, the
// writer's growable buffer and the text a writer puts on the wire for a value.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Secret.h"
#include "tradelink/packets/BizPacket.h"

namespace bizpacket {

// Decimal text to a 32-bit integer: optional leading blanks, an optional sign,
// digits, nothing after them. False for anything else or out of range.
bool ParseInt32(std::string_view text, std::int32_t& out) noexcept;
// Decimal text with a full stop as decimal point (exponent allowed) to a
// finite double; leading and trailing blanks allowed. False otherwise.
bool ParseDouble(std::string_view text, double& out) noexcept;
// Text to an integer as a variant converts it: an integer text, else the
// nearest integer of a number text; 0 when neither or out of range.
std::int32_t TextToInt32(std::string_view text) noexcept;
double TextToDouble(std::string_view text) noexcept;
// Nearest 32-bit integer of a double (halves away from zero); 0 when not
// finite or out of range.
std::int32_t DoubleToInt32(double v) noexcept;

// Text buffer for number forms; 32 bytes take any int64 and any double in its
// shortest form.
struct NumberText {
  char buf[32];
  std::string_view Int(std::int64_t v) noexcept;
  // Shortest form that reads back as the same double; plain digits for the
  // magnitudes prices and amounts take, exponent form outside them.
  std::string_view Double(double v) noexcept;
};

// The state of one field: column description and value. A value set in memory
// is held as a TBizValue; a value loaded by a reader refers to the reader's
// bytes and is converted on access according to the column type.
class FieldState {
 public:
  void Describe(std::string_view nameUtf8, std::int32_t index, char type, std::int32_t width,
                std::uint8_t scale);
  // Name given as GBK bytes from a packet.
  void DescribeGbk(std::string_view nameGbk, std::int32_t index, char type, std::int32_t width,
                   std::uint8_t scale);

  const std::string& Name() const noexcept { return name_; }
  std::int32_t Index() const noexcept { return index_; }
  char Type() const noexcept { return type_; }
  std::int32_t Width() const noexcept { return width_; }
  std::uint8_t Scale() const noexcept { return scale_; }

  void Set(const TBizValue& v) {
    value_ = v;
    loaded_ = false;
  }
  void SetText(std::string_view utf8) {
    value_.SetText(utf8);
    loaded_ = false;
  }
  void Reset(TBizValue::Kind emptyOrNull) noexcept {
    value_.Clear(emptyOrNull);
    loaded_ = false;
  }
  // Overwrites the value set in memory and the converted text.
  void Wipe() noexcept {
    value_.Wipe();
    platform::wipeString(cache_);
    loaded_ = false;
    cacheValid_ = false;
  }
  // The reader's bytes of the value: the text without its terminator, the
  // bytes of a raw value (empty: null), the one byte of a character value.
  void Load(std::string_view raw) noexcept {
    raw_ = raw;
    loaded_ = true;
    cacheValid_ = false;
  }

  // Whether the value is the reader's bytes (Raw) rather than one set in
  // memory (Owned).
  bool Loaded() const noexcept { return loaded_; }
  // Only for values set in memory (the writer's fields).
  const TBizValue& Owned() const noexcept { return value_; }

  TBizValue Get() const;
  TBizValue::Kind Kind() const noexcept;
  std::int32_t AsInteger() const noexcept;
  double AsFloat() const noexcept;
  std::string_view AsText() const;
  std::string_view Raw() const noexcept { return loaded_ ? raw_ : std::string_view(); }

 private:
  std::string name_;
  std::int32_t index_ = 0;
  std::int32_t width_ = 0;
  char type_ = kBizTypeString;
  std::uint8_t scale_ = 0;
  bool loaded_ = false;
  mutable bool cacheValid_ = false;
  std::string_view raw_;
  TBizValue value_;
  mutable std::string cache_;     // UTF-8 form of a non-ASCII loaded text
  mutable std::string cachedOf_;  // the GBK bytes cache_ was made from
  mutable NumberText num_;
};

// A field whose description and value are a FieldState: the field class of
// both packet formats.
class StateField final : public TBizField {
 public:
  const std::string& GetName() const override { return state_.Name(); }
  std::int32_t GetIndex() const override { return state_.Index(); }
  char GetFieldType() const override { return state_.Type(); }
  std::int32_t GetWidth() const override { return state_.Width(); }
  std::uint8_t GetScale() const override { return state_.Scale(); }
  TBizValue GetValue() const override { return state_.Get(); }
  void SetValue(const TBizValue& value) override { state_.Set(value); }

  // Defined beside FieldState's conversions, which they take in.
  TBizValue::Kind GetKind() const override;
  std::int32_t AsInteger() const override;
  double AsFloat() const override;
  std::string_view AsText() const override;
  std::string_view GetRaw() const override { return state_.Raw(); }
  void SetText(std::string_view utf8) override { state_.SetText(utf8); }

  FieldState& State() noexcept { return state_; }
  const FieldState& State() const noexcept { return state_; }

 private:
  FieldState state_;
};

// Resets a field to the empty field a dataset hands out for unknown names: no
// name, index -1, an empty one-byte text.
void MakeEmptyField(StateField& f);

// Row cursor. Each move returns true when it lands on a row whose values must
// be loaded.
class Cursor {
 public:
  void Reset(std::int32_t rows) noexcept {
    rows_ = rows;
    rec_ = 0;
    bof_ = true;
    eof_ = true;
  }
  std::int32_t Rows() const noexcept { return rows_; }
  std::int32_t Rec() const noexcept { return rec_; }
  bool Bof() const noexcept { return bof_; }
  bool Eof() const noexcept { return eof_; }

  bool First() noexcept;
  bool Last() noexcept;
  bool Next() noexcept;
  bool Prior() noexcept;
  bool MoveBy(std::int64_t n) noexcept;
  bool MoveTo(std::int32_t row) noexcept { return MoveBy(static_cast<std::int64_t>(row) - rec_); }

 private:
  std::int32_t rows_ = 0;
  std::int32_t rec_ = 0;
  bool bof_ = true;
  bool eof_ = true;
};

// Case-sensitive index from column name to column number (open-addressing
// hash table, sized a quarter full for the names expected and at most half
// full); of equal names the first column wins.
// Columns are added in order 0, 1, 2, ... Keys refer to names held elsewhere
// (the field objects), which must not change while the index is in use. The
// table keeps its memory, so a reused index allocates nothing for packets no
// wider than before, and a look-up allocates nothing.
//
// A look-up depends on the text alone, never on where the caller keeps it: a
// literal, a name built at run time in a reused buffer and a copy give the
// same answer. A name of up to 16 bytes is held in the table as two words and
// its length, which together are the name itself, so a look-up loads the
// caller's text once and compares the two words with the slot's, never
// reaching for the stored name. Longer names compare their text as well.
//
// The slot is chosen from the name's last word and its length alone. A name
// copied just before its look-up (a name built at run time in a reused
// buffer) is written by memcpy as its first and its last word, the two
// overlapping for names shorter than 16 bytes: the load of the last word
// takes its bytes straight from the copy's store, while the load of the
// first word spans both stores and waits until they reach the cache. So
// only the check of the slot waits for the first word, and the processor
// goes on with the field found meanwhile.
class NameIndex {
 public:
  NameIndex() { Clear(); }
  // Empties the index and sizes the table for the number of names expected
  // (more may follow: the table grows).
  void Clear(std::size_t expected = 0);
  // The column's field, when given, is what FindField answers for the name.
  void Add(std::string_view name, std::int32_t column, StateField* field = nullptr);
  std::int32_t Find(std::string_view name) const noexcept;  // -1 when absent
  // The field given with the name's column: a reader's look-up reaches the
  // field from the slot, without the column's entry in a list of fields.
  // `missing` when the name is absent or came without a field.
  StateField* FindField(std::string_view name, StateField* missing) const noexcept;

 private:
  // The words that stand for a name, which given the length hold every
  // byte. 8 to 16 bytes: the first and the last eight (overlapping); 4 to 7
  // bytes: the first and the last four; up to 3 bytes: the first, middle and
  // last byte in `tail`. Longer names: the first and the last eight bytes,
  // and in `mix`, for the hash only, every word before the last folded into
  // one.
  struct Key {
    std::uint64_t head;
    std::uint64_t tail;
    std::uint64_t mix;
  };
  struct Slot {
    std::uint64_t head;
    std::uint64_t tail;
    StateField* field;
    std::uint32_t size;   // bytes of the name
    std::int32_t column;  // -1: free
  };
  struct Column {
    std::string_view name;  // compared for names past 16 bytes
    StateField* field;
    bool first;  // no earlier column has this name
  };
  static Key KeyOf(std::string_view name) noexcept;
  static Key ShortKey(const char* p, std::size_t n) noexcept;  // 4 <= n <= 16
  // The slot of a name, null when absent.
  const Slot* Lookup(std::string_view name) const noexcept;
  // Lookup for names shorter than 4 or longer than 16 bytes.
  [[gnu::noinline]] const Slot* FindOther(std::string_view name) const noexcept;
  // FindField for those names: a call the look-up ends with, so that the
  // inlined look-up keeps nothing across it.
  [[gnu::noinline]] StateField* FindFieldOther(std::string_view name, StateField* missing) const noexcept;
  // Lookup for names of 4 to 16 bytes.
  const Slot* LookupShort(std::string_view name) const noexcept;
  static bool IsShort(std::size_t size) noexcept { return size - 4 <= 12; }
  // The words before the last of a name longer than 16 bytes, folded into one.
  [[gnu::noinline, gnu::cold]] static std::uint64_t MixOf(std::string_view name) noexcept;
  static std::uint64_t Hash(const Key& k, std::size_t size) noexcept;
  std::size_t Home(const Key& k, std::size_t size) const noexcept {
    return static_cast<std::size_t>(Hash(k, size) >> shift_);
  }
  void Resize(std::size_t size);  // empties the table, then enters the columns
  void Enter(std::string_view name, std::int32_t column, StateField* field) noexcept;

  std::vector<Slot> slots_;  // the first mask_ + 1 in use
  std::vector<Column> columns_;
  std::size_t mask_ = 0;
  unsigned shift_ = 64;  // 64 - log2(table size)
  std::size_t used_ = 0;
};

[[gnu::always_inline]] inline NameIndex::Key NameIndex::ShortKey(const char* p, std::size_t n) noexcept {
  Key k{0, 0, 0};
  if (n >= 8) [[likely]] {  // most names of the back end's answers
    std::memcpy(&k.tail, p + n - 8, 8);
    std::memcpy(&k.head, p, 8);
  } else {
    std::uint32_t x, y;
    std::memcpy(&y, p + n - 4, 4);
    std::memcpy(&x, p, 4);
    k.head = x;
    k.tail = y;
  }
  return k;
}

[[gnu::always_inline]] inline NameIndex::Key NameIndex::KeyOf(std::string_view name) noexcept {
  const char* p = name.data();
  const std::size_t n = name.size();
  if (n - 4 <= 12) return ShortKey(p, n);
  Key k{0, 0, 0};
  if (n > 16) {
    std::memcpy(&k.head, p, 8);
    std::memcpy(&k.tail, p + n - 8, 8);
    k.mix = MixOf(name);
  } else if (n > 0) {
    k.tail = static_cast<unsigned char>(p[0]) | std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
             std::uint64_t{static_cast<unsigned char>(p[n - 1])} << 16;
  }
  return k;
}

[[gnu::always_inline]] inline std::uint64_t NameIndex::Hash(const Key& k, std::size_t size) noexcept {
  // Two independent multiplications; the slot is taken from the high bits
  // of the sum, which depend on every bit of the last word and the length.
  return (k.tail ^ k.mix) * 0x9E3779B97F4A7C15ull ^ (size + 0x2545F4914F6CDD1Dull) * 0xC4CEB9FE1A85EC53ull;
}

// The look-up of every field read: inlined so that it costs no call. Names
// of 4 to 16 bytes (nearly all) are compared as their words alone; the rest
// take the general path out of line.
[[gnu::always_inline]] inline const NameIndex::Slot* NameIndex::LookupShort(
    std::string_view name) const noexcept {
  const std::size_t n = name.size();
  const Key k = ShortKey(name.data(), n);
  for (std::size_t i = Home(k, n);; i = (i + 1) & mask_) {
    const Slot& s = slots_[i];
    if (((s.head ^ k.head) | (s.tail ^ k.tail) | (s.size ^ n)) == 0) [[likely]]
      return &s;
    if (s.column < 0) return nullptr;
  }
}

[[gnu::always_inline]] inline const NameIndex::Slot* NameIndex::Lookup(std::string_view name) const noexcept {
  if (!IsShort(name.size())) [[unlikely]]
    return FindOther(name);
  return LookupShort(name);
}

[[gnu::always_inline]] inline std::int32_t NameIndex::Find(std::string_view name) const noexcept {
  const Slot* s = Lookup(name);
  return s ? s->column : -1;
}

[[gnu::always_inline]] inline StateField* NameIndex::FindField(std::string_view name,
                                                               StateField* missing) const noexcept {
  if (!IsShort(name.size())) [[unlikely]]
    return FindFieldOther(name, missing);
  const Slot* s = LookupShort(name);
  return s && s->field ? s->field : missing;
}

// Growable byte buffer of a writer. Growth: to the size needed when that is
// at least 1024 more than before, else by 1024 up to 8192 bytes and by a
// quarter above. Sizes stay below 2 GiB so that lengths fit an int32.
class PackBuffer {
 public:
  void Reserve(std::size_t capacity);  // capacity at least this
  void EnsureFree(std::size_t n) {
    if (n > capacity_ - size_) Grow(size_ + n);
  }
  char* Data() noexcept { return data_.get(); }
  char* End() noexcept { return data_.get() + size_; }
  const char* Data() const noexcept { return data_.get(); }
  std::size_t Size() const noexcept { return size_; }
  void Resize(std::size_t n) noexcept { size_ = n; }  // within capacity
  void Append(const void* p, std::size_t n) {
    EnsureFree(n);
    if (n > 0) std::memcpy(data_.get() + size_, p, n);
    size_ += n;
  }
  void Append(std::string_view s) { Append(s.data(), s.size()); }
  // The text and one terminating byte.
  void AppendTerminated(std::string_view s, char terminator) {
    EnsureFree(s.size() + 1);
    char* out = data_.get() + size_;
    if (!s.empty()) std::memcpy(out, s.data(), s.size());
    out[s.size()] = terminator;
    size_ += s.size() + 1;
  }
  void Push(char c) {
    EnsureFree(1);
    data_[size_++] = c;
  }
  void PutBE32(std::size_t at, std::uint32_t v) noexcept;
  // Overwrites the whole buffer, then empty.
  void Wipe() noexcept {
    platform::wipeBytes(data_.get(), capacity_);
    size_ = 0;
  }

 private:
  void Grow(std::size_t needed);
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Scratch space of a writer's value formatting.
struct WireScratch {
  std::string gbk;
  NumberText num;
  char fixed[700];  // "%.*f" of any double with up to 255 decimals
};

// Appends the wire text of a value for an I, F or S column and the
// terminator (format 2: NUL, format 1: SOH). A text that holds the
// terminator byte cannot be carried: then nothing is appended and the result
// is false.
bool AppendWire(PackBuffer& out, const TBizValue& v, char type, std::uint8_t scale, WireScratch& scratch,
                char terminator);

// The first byte c in [p, end), or nullptr. Values are mostly a few bytes
// long, so a library call per value costs more than the search: the first
// sixteen bytes are searched a word at a time inline, the rest by memchr.
[[gnu::always_inline]] inline const char* FindByte(const char* p, const char* end, char c) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const std::uint64_t pattern = kOnes * static_cast<unsigned char>(c);
    for (int k = 0; k < 2 && end - p >= 8; ++k, p += 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      const std::uint64_t x = w ^ pattern;  // a zero byte where w holds c
      // Non-zero when x has a zero byte; its lowest set bit marks the first
      // one (a borrow only runs upwards from a zero byte).
      const std::uint64_t t = (x - kOnes) & ~x & kHighs;
      if (t != 0) return p + (std::countr_zero(t) >> 3);
    }
  }
  return static_cast<const char*>(
      std::memchr(p, static_cast<unsigned char>(c), static_cast<std::size_t>(end - p)));
}

// Big-endian 32-bit word at p.
inline std::uint32_t ReadBE32(const char* p) noexcept {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
         std::uint32_t{b[3]};
}

// Error texts.
[[noreturn]] void ThrowUnsupportedType(char type);
// "Field \"<name>\": <what>" for a value or name a writer refuses.
[[noreturn]] void ThrowFieldError(std::string_view field, std::string_view what);

// Where a value lies in a reader's copy of a packet.
struct ValueRef {
  std::uint32_t offset;
  std::uint32_t length;
};

// Finds the next `count` values from `from`, each ending with the byte
// `terminator`, and records them in out (offsets from base). With overwrite
// each terminator becomes a NUL. Returns the position after the last
// terminator, or nullptr when fewer than `count` end before `end`; then out
// and the bytes are partly written. Offsets must fit 32 bits.
char* SplitValues(char* base, char* from, const char* end, char terminator, bool overwrite, ValueRef* out,
                  std::size_t count) noexcept;

// The reading side of a dataset both formats share: the columns, the name
// index and the row cursor over the values of a reader's copy of the packet.
// Each move that lands on a row loads its values into the fields. The
// reader of each format fills the members.
class ReadDataset : public TBizDataset {
 public:
  ReadDataset();

  const std::string& GetName() const override { return name_; }
  std::int32_t GetIndex() const override { return index_; }
  std::int32_t GetColCount() const override { return fieldCount_; }
  std::int32_t GetRowCount() const override { return rowCount_; }
  TBizField* FieldByName(std::string_view name) override { return names_.FindField(name, &emptyField_); }
  TBizField* FieldByName(std::int32_t column) override;
  bool IsBOF() const override { return cursor_.Bof(); }
  bool IsEOF() const override { return cursor_.Eof(); }
  std::int32_t GetRecNo() const override { return cursor_.Rec(); }
  bool FieldExists(std::string_view name) const override { return names_.Find(name) >= 0; }
  void MoveBy(std::int32_t n) override;
  void MoveTo(std::int32_t row) override;
  void First() override;
  void Last() override;
  void Next() override;
  void Prior() override;

 protected:
  using ValueRef = bizpacket::ValueRef;  // into the reader's copy

  void Load();

  // Whether the column descriptors ahead (the packet's bytes from the first
  // descriptor on) are those the fields and the name index were last built
  // from: an answer of the same kind as the last one. Then ReuseLayout
  // empties the fields' values and the rest of the description stands.
  bool SameLayout(std::string_view ahead, std::size_t fields) const noexcept {
    return layoutKept_ && fields == layoutFields_ && ahead.size() >= layout_.size() &&
           std::memcmp(ahead.data(), layout_.data(), layout_.size()) == 0;
  }
  void ReuseLayout() noexcept {
    for (std::size_t j = 0; j < layoutFields_; ++j) fields_[j]->State().Reset(TBizValue::Kind::Empty);
  }
  // Before the fields are described anew: until KeepLayout, nothing matches.
  std::string& ForgetLayout() noexcept {
    layoutKept_ = false;
    layout_.clear();
    return layout_;
  }
  // After all `fields` are described and indexed from the descriptor bytes
  // now in layout_ (as the packet carried them).
  void KeepLayout(std::size_t fields) noexcept {
    layoutFields_ = fields;
    layoutKept_ = true;
  }
  std::size_t LayoutSize() const noexcept { return layout_.size(); }

  std::string name_;
  std::int32_t index_ = 0;
  std::int32_t fieldCount_ = 0;
  std::int32_t rowCount_ = 0;
  StateField emptyField_;
  std::vector<std::unique_ptr<StateField>> fields_;  // grows, never shrinks
  NameIndex names_;
  Cursor cursor_;
  std::vector<ValueRef> values_;  // row r, column c at r * fieldCount_ + c
  const char* base_ = nullptr;    // the reader's copy of the packet

 private:
  std::string layout_;  // the descriptor bytes the fields were described from
  std::size_t layoutFields_ = 0;
  bool layoutKept_ = false;
};

// The navigation both packet readers share: the datasets of the last packet,
// the current one, and the calls that go to it. Without a current dataset
// the reader answers as an empty one and hands out its empty field. The
// reader of each format parses the packet into datasets_ and count_.
template <typename Dataset>
class ReadPacket : public TBizUnpacker {
 public:
  ReadPacket() { MakeEmptyField(noField_); }
  // The copy of the body goes overwritten: a request read back (to check or
  // describe it) may carry a password.
  ~ReadPacket() override {
    if (buf_) platform::wipeBytes(buf_.get(), capacity_);
  }
  ReadPacket(const ReadPacket&) = delete;
  ReadPacket& operator=(const ReadPacket&) = delete;

  std::int32_t GetDatasetCount() const override { return count_; }
  TBizDataset* GetDataset(std::string_view name) override {
    for (std::int32_t i = 0; i < count_; ++i) {
      if (datasets_[static_cast<std::size_t>(i)]->GetName() == name)
        return datasets_[static_cast<std::size_t>(i)].get();
    }
    return nullptr;
  }
  TBizDataset* GetDataset(std::int32_t index) override {
    return index >= 0 && index < count_ ? datasets_[static_cast<std::size_t>(index)].get() : nullptr;
  }
  const std::string& GetDatasetName() const override { return current_ ? current_->GetName() : noName_; }
  std::int32_t GetColCount() const override { return current_ ? current_->GetColCount() : 0; }
  std::int32_t GetRowCount() const override { return current_ ? current_->GetRowCount() : 0; }
  std::int32_t GetReturnCode() const override { return current_ ? current_->GetReturnCode() : -1; }
  TBizField* FieldByName(std::string_view name) override {
    return current_ ? current_->FieldByName(name) : NoField();
  }
  TBizField* FieldByName(std::int32_t column) override {
    return current_ ? current_->FieldByName(column) : NoField();
  }
  bool IsBOF() const override { return current_ ? current_->IsBOF() : true; }
  bool IsEOF() const override { return current_ ? current_->IsEOF() : true; }
  std::int32_t GetRecNo() const override { return current_ ? current_->GetRecNo() : 0; }
  bool FieldExists(std::string_view name) const override {
    return current_ ? current_->FieldExists(name) : false;
  }
  void SetCurrentDataset(std::string_view name) override { MakeCurrent(GetDataset(name)); }
  void SetCurrentDataset(std::int32_t index) override { MakeCurrent(GetDataset(index)); }
  void MoveBy(std::int32_t n) override {
    if (current_) current_->MoveBy(n);
  }
  void MoveTo(std::int32_t row) override {
    if (current_) current_->MoveTo(row);
  }
  void First() override {
    if (current_) current_->First();
  }
  void Last() override {
    if (current_) current_->Last();
  }
  void Next() override {
    if (current_) current_->Next();
  }
  void Prior() override {
    if (current_) current_->Prior();
  }

 protected:
  // The body copied into buf_, which grows and never shrinks.
  void CopyBody(const void* buffer, std::size_t length) {
    if (length > capacity_) {
      if (buf_) platform::wipeBytes(buf_.get(), capacity_);
      buf_ = std::make_unique_for_overwrite<char[]>(length);
      capacity_ = length;
    }
    std::memcpy(buf_.get(), buffer, length);
  }

  std::unique_ptr<char[]> buf_;  // copy of the last body
  std::size_t capacity_ = 0;
  std::vector<std::unique_ptr<Dataset>> datasets_;  // reused from packet to packet
  std::int32_t count_ = 0;
  Dataset* current_ = nullptr;

 private:
  // The empty field, reset each time: a caller may have written to it. Out
  // of line, so that the look-ups end with a call to it instead of keeping
  // their object across one.
  [[gnu::noinline]] TBizField* NoField() {
    MakeEmptyField(noField_);
    return &noField_;
  }
  void MakeCurrent(TBizDataset* d) {
    if (d) {
      current_ = static_cast<Dataset*>(d);
      current_->First();
    }
  }

  StateField noField_;  // FieldByName without a current dataset
  std::string noName_;
};

}  // namespace bizpacket
