#pragma once
// Packets exchanged with the back end: a short run of datasets, each a small
// table of named, typed columns and rows of values. The abstract classes here
// hide the encoding: format 1 (SOH-separated text, BizPacketImpl.h) and
// format 2 (byte-oriented with big-endian counts, BizPacket2Impl.h).
//
// Texts are UTF-8 in this interface and GBK inside the packets. Everything a
// reader hands out (fields, texts, raw views) lives in the reader and is valid
// until its next OpenPacket or its destruction.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

// Error raised by the packet layer: "Open fail" from the format 1 reader,
// "Not support field type \"X\"." from AddField, and refused values.
class EBizPacketError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Field type codes (one ASCII capital letter).
inline constexpr char kBizTypeInt = 'I';
inline constexpr char kBizTypeFloat = 'F';
inline constexpr char kBizTypeString = 'S';
inline constexpr char kBizTypeRaw = 'R';
inline constexpr char kBizTypeChar = 'C';

// Format bytes reported by GetVersion.
inline constexpr std::uint8_t kBiz1Version = 0x10;
inline constexpr std::uint8_t kBiz2Version = 0x21;

// A field value: empty (nothing set), null, a 32-bit integer (held as 64-bit
// so that wider inputs can be recognised as out of range), a double, a text
// (UTF-8) or a byte string. Conversions never throw: what cannot be converted
// reads as 0, 0.0 or "".
class TBizValue {
 public:
  enum class Kind : std::uint8_t { Empty, Null, Int, Double, Text, Bytes };

  TBizValue() noexcept = default;
  template <typename T>
  requires std::is_integral_v<T> TBizValue(T v)
  noexcept : kind_(Kind::Int), int_(static_cast<std::int64_t>(v)) {}
  template <typename T>
  requires std::is_floating_point_v<T> TBizValue(T v)
  noexcept : kind_(Kind::Double), double_(static_cast<double>(v)) {}
  TBizValue(const char* utf8) : kind_(Kind::Text), text_(utf8 ? utf8 : "") {}
  TBizValue(std::string_view utf8) : kind_(Kind::Text), text_(utf8) {}
  TBizValue(std::string utf8) noexcept : kind_(Kind::Text), text_(std::move(utf8)) {}

  TBizValue(const TBizValue&) = default;
  TBizValue(TBizValue&&) noexcept = default;
  TBizValue& operator=(TBizValue&&) noexcept = default;
  // Copies; a number or empty value leaves the text buffer's capacity in place.
  TBizValue& operator=(const TBizValue& other) {
    if (this == &other) return *this;
    kind_ = other.kind_;
    if (kind_ == Kind::Double) {
      double_ = other.double_;
    } else {
      int_ = other.kind_ == Kind::Int ? other.int_ : 0;
    }
    if (kind_ == Kind::Text || kind_ == Kind::Bytes) {
      text_ = other.text_;
    } else {
      text_.clear();
    }
    return *this;
  }

  static TBizValue Null() noexcept;
  static TBizValue FromBytes(std::string_view bytes);
  static TBizValue FromBytes(std::span<const std::uint8_t> bytes);

  Kind GetKind() const noexcept { return kind_; }
  bool IsEmpty() const noexcept { return kind_ == Kind::Empty; }
  bool IsNull() const noexcept { return kind_ == Kind::Null; }

  // Integer: the nearest integer for doubles and number texts; 0 when out of
  // the 32-bit range or not a number.
  std::int32_t AsInteger() const noexcept;
  double AsFloat() const noexcept;
  // Text form: the text itself, decimal digits for numbers, the bytes for a
  // byte string, "" for empty and null.
  std::string AsString() const;
  // The stored text or bytes ("" for the other kinds), without a copy.
  std::string_view TextView() const noexcept {
    return kind_ == Kind::Text || kind_ == Kind::Bytes ? std::string_view(text_) : std::string_view();
  }
  std::int64_t IntValue() const noexcept { return kind_ == Kind::Int ? int_ : 0; }
  double DoubleValue() const noexcept { return kind_ == Kind::Double ? double_ : 0.0; }

  // In-place setters that keep the text buffer's capacity.
  void Clear(Kind emptyOrNull = Kind::Empty) noexcept {
    kind_ = emptyOrNull == Kind::Null ? Kind::Null : Kind::Empty;
    int_ = 0;
    text_.clear();
  }
  void SetText(std::string_view utf8);
  // Overwrites the text's buffer (it may have held a secret), then empty.
  void Wipe() noexcept;

  bool operator==(const TBizValue& other) const noexcept;

 private:
  Kind kind_ = Kind::Empty;
  union {
    std::int64_t int_ = 0;
    double double_;
  };
  std::string text_;  // the text (Text) or the bytes (Bytes)
};

// One column of a dataset and its current value.
class TBizField {
 public:
  virtual ~TBizField() = default;

  virtual const std::string& GetName() const = 0;
  virtual std::int32_t GetIndex() const = 0;  // column number; -1 for a dataset's empty field
  virtual char GetFieldType() const = 0;
  virtual std::int32_t GetWidth() const = 0;
  virtual std::uint8_t GetScale() const = 0;
  virtual TBizValue GetValue() const = 0;  // a copy
  virtual void SetValue(const TBizValue& value) = 0;

  // Typed reads of the current value, without a variant copy. A value loaded
  // by a reader is converted on access; AsText allocates nothing for ASCII
  // texts and numbers. The views stay valid until the field's next change
  // (a cursor move, SetValue, SetText) or the reader's next OpenPacket.
  virtual TBizValue::Kind GetKind() const = 0;
  virtual std::int32_t AsInteger() const = 0;
  virtual double AsFloat() const = 0;
  virtual std::string_view AsText() const = 0;  // UTF-8
  // The value's bytes exactly as the received packet carries them (GBK text,
  // the bytes of a raw value); "" for values set in memory.
  virtual std::string_view GetRaw() const = 0;
  // SetValue for a text without building a variant first.
  virtual void SetText(std::string_view utf8) = 0;

  std::string AsString() const { return std::string(AsText()); }
  bool IsEmptyOrNull() const {
    auto k = GetKind();
    return k == TBizValue::Kind::Empty || k == TBizValue::Kind::Null;
  }
};

// A dataset as a reader shows it: columns, rows and a cursor over the rows.
class TBizDataset {
 public:
  virtual ~TBizDataset() = default;

  virtual const std::string& GetName() const = 0;
  virtual std::int32_t GetIndex() const = 0;
  virtual std::int32_t GetColCount() const = 0;
  virtual std::int32_t GetRowCount() const = 0;
  virtual std::int32_t GetReturnCode() const = 0;
  // By exact, case-sensitive name, or by column number. Never null: a name or
  // number that matches no column yields the dataset's empty field (name "",
  // index -1, type S, value "").
  virtual TBizField* FieldByName(std::string_view name) = 0;
  virtual TBizField* FieldByName(std::int32_t column) = 0;
  virtual bool IsBOF() const = 0;
  virtual bool IsEOF() const = 0;
  virtual std::int32_t GetRecNo() const = 0;
  virtual bool FieldExists(std::string_view name) const = 0;
  virtual void MoveBy(std::int32_t n) = 0;
  virtual void MoveTo(std::int32_t row) = 0;
  virtual void First() = 0;
  virtual void Last() = 0;
  virtual void Next() = 0;
  virtual void Prior() = 0;
};

// Packet writer. Use: BeginPack; per dataset AddField for every column, then
// the values of a row through FieldByName(...)->SetValue, AddRow between rows
// (never after the last one); NewDataset for the next dataset; EndPack; then
// GetPackBuf and GetPackLen, valid until the next write to the same writer.
class TBizPacker {
 public:
  virtual ~TBizPacker() = default;

  virtual const char* GetPackBuf() const = 0;
  virtual std::int32_t GetPackLen() const = 0;
  // Column of the open dataset by exact name or by number; null when absent.
  virtual TBizField* FieldByName(std::string_view name) = 0;
  virtual TBizField* FieldByName(std::int32_t column) = 0;
  virtual void BeginPack() = 0;
  virtual void NewDataset(std::string_view name, std::int32_t returnCode) = 0;
  virtual void SetReturnCode(std::int32_t code) = 0;
  virtual void AddField(std::string_view name, char type, std::int32_t width, std::uint8_t scale) = 0;
  virtual void AddIntField(std::string_view name) = 0;
  virtual void AddFloatField(std::string_view name, std::uint8_t scale) = 0;
  virtual void AddStrField(std::string_view name, std::int32_t width) = 0;
  virtual void AddRawField(std::string_view name, std::int32_t width) = 0;
  virtual void EndPack() = 0;
  virtual void AddRow() = 0;
  // Overwrites everything packed so far (the body, the fields' values, the
  // scratch of their conversion): a request's body may carry a secret. The
  // packer is empty afterwards.
  virtual void Wipe() = 0;

  std::string_view GetPack() const {
    return std::string_view(GetPackBuf(), static_cast<std::size_t>(GetPackLen()));
  }
};

// Packet reader. After OpenPacket the first dataset, if any, is current and on
// its first row; the operations from GetDatasetName on act on the current
// dataset.
class TBizUnpacker {
 public:
  virtual ~TBizUnpacker() = default;

  virtual std::uint8_t GetVersion() const = 0;
  virtual std::int32_t GetDatasetCount() const = 0;
  // By exact, case-sensitive name (first match) or by index; null when absent.
  virtual TBizDataset* GetDataset(std::string_view name) = 0;
  virtual TBizDataset* GetDataset(std::int32_t index) = 0;
  virtual const std::string& GetDatasetName() const = 0;
  virtual std::int32_t GetColCount() const = 0;
  virtual std::int32_t GetRowCount() const = 0;
  virtual std::int32_t GetReturnCode() const = 0;  // -1 without a current dataset
  // Never null: without a current dataset this is the reader's empty field.
  virtual TBizField* FieldByName(std::string_view name) = 0;
  virtual TBizField* FieldByName(std::int32_t column) = 0;
  virtual bool IsBOF() const = 0;
  virtual bool IsEOF() const = 0;
  virtual std::int32_t GetRecNo() const = 0;
  virtual bool FieldExists(std::string_view name) const = 0;
  // Copies and parses a received body; the caller's buffer is not kept.
  virtual void OpenPacket(const void* buffer, std::int32_t length) = 0;
  virtual void SetCurrentDataset(std::string_view name) = 0;
  virtual void SetCurrentDataset(std::int32_t index) = 0;
  virtual void MoveBy(std::int32_t n) = 0;
  virtual void MoveTo(std::int32_t row) = 0;
  virtual void First() = 0;
  virtual void Last() = 0;
  virtual void Next() = 0;
  virtual void Prior() = 0;

  void OpenPacket(std::string_view body);
};

// Reader choice for a received body: a first byte in 0x21 to 0x2F is format 2,
// anything else (a format 1 body starts with a decimal digit; an empty body)
// is format 1.
enum class TBizFormat : std::uint8_t { Biz1, Biz2 };
TBizFormat BizFormatOf(const void* body, std::int32_t length) noexcept;
inline TBizFormat BizFormatOf(std::string_view body) noexcept {
  return body.size() > 0x7FFFFFFF ? TBizFormat::Biz1
                                  : BizFormatOf(body.data(), static_cast<std::int32_t>(body.size()));
}
std::unique_ptr<TBizUnpacker> NewBizUnpacker(TBizFormat format);
std::unique_ptr<TBizPacker> NewBizPacker(TBizFormat format);
// A packer for a body that may carry a secret (a password, a token): it is
// wiped (TBizPacker::Wipe) before it is freed, so that nothing it packed
// stays behind in freed memory.
struct TBizPackerWipe {
  void operator()(TBizPacker* packer) const noexcept;
};
using TSecretBizPacker = std::unique_ptr<TBizPacker, TBizPackerWipe>;
TSecretBizPacker NewSecretBizPacker(TBizFormat format);

// Holds one reader of each format and opens a body with the one its first
// byte selects. Readers are reused from body to body, so a thread that reads
// many bodies keeps one of these. Open raises "Open fail" for a malformed
// format 1 body; a malformed format 2 body reads as a packet without datasets.
class TBizPacketReader {
 public:
  TBizPacketReader();
  ~TBizPacketReader();
  TBizPacketReader(const TBizPacketReader&) = delete;
  TBizPacketReader& operator=(const TBizPacketReader&) = delete;

  TBizUnpacker& Open(const void* body, std::int32_t length);
  TBizUnpacker& Open(std::string_view body);

 private:
  std::unique_ptr<TBizUnpacker> biz1_;
  std::unique_ptr<TBizUnpacker> biz2_;
};
