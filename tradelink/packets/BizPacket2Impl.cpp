/*
 * Writes and reads packets of format 2 in one contiguous buffer. The packer opens a first, unnamed
 * dataset in BeginPack, appends descriptors and rows as they come, and fills in a dataset's header
 * once NewDataset or EndPack closes it; the dataset count goes in last. Fields must be added
 * before the dataset's first row, because the reader takes the descriptors ahead of the rows. The
 * unpacker parses a copy of the bytes into offsets and lengths, and a field converts its text when
 * it is read. Both sides reuse their field objects for later datasets or packets.
 */
#include "tradelink/packets/BizPacket2Impl.h"

#include <algorithm>
#include <cstring>

#include "platform/core/TextCodec.h"

// ---- TBiz2Packer ------------------------------------------------------------

TBiz2Packer::TBiz2Packer() { BeginPack(); }

// Goes through the whole of fields_, not just the first fieldCount_, since objects filled for an
// earlier, wider dataset stay in the vector.
void TBiz2Packer::Wipe() {
  buf_.Wipe();
  platform::wipeString(scratch_.gbk);
  for (auto& f : fields_) f->State().Wipe();
}

void TBiz2Packer::BeginPack() {
  buf_.Resize(0);
  buf_.Reserve(512);
  // The count in byte 1 stays 0 until EndPack. Byte 3 is the NUL of the empty name, so the 16
  // header bytes begin at offset 4.
  static constexpr char kStart[20] = {0x21, 0, 3, 0};  // format, count, header length, empty name
  buf_.Append(kStart, sizeof kStart);                  // and the first dataset's zero header
  header_ = 4;
  fieldCount_ = rowCount_ = byteLength_ = 0;
  returnCode_ = 0;
  datasetCount_ = 1;
  ended_ = false;
  names_.Clear();
}

void TBiz2Packer::AddField(std::string_view name, char type, std::int32_t width, std::uint8_t scale) {
  if (type != kBizTypeInt && type != kBizTypeFloat && type != kBizTypeString && type != kBizTypeRaw) {
    bizpacket::ThrowUnsupportedType(type);
  }
  if (ended_) throw EBizPacketError("AddField after EndPack");
  if (name.find('\0') != std::string_view::npos) {
    bizpacket::ThrowFieldError(name, "a field name must not hold a NUL byte");
  }
  std::string_view gbk = name;
  if (!platform::isAscii(name)) {
    platform::utf8ToGbk(name, scratch_.gbk);
    gbk = scratch_.gbk;
  }
  // The wire gets the cut name, while Describe and the index below take the uncut one, so
  // FieldByName on the packer expects the full name.
  const std::size_t cut = platform::gbkCutLength(gbk, kMaxFieldName);
  // Seven bytes follow the name: NUL, type, four of width, scale. A name of 5 bytes thus adds 12
  // to byteLength_.
  buf_.EnsureFree(cut + 7);
  buf_.Append(gbk.data(), cut);
  char tail[7] = {0, type, 0, 0, 0, 0, static_cast<char>(scale)};
  buf_.Append(tail, sizeof tail);
  // The width starts at offset 2 of the 7-byte tail, 5 bytes before the end.
  buf_.PutBE32(buf_.Size() - 5, static_cast<std::uint32_t>(width));

  // The vector holds pointers, so its growth leaves field pointers handed out earlier valid.
  if (fieldCount_ == fields_.size()) {
    for (int k = 0; k < 32; ++k) fields_.push_back(std::make_unique<TBiz2FieldImpl>());
  }
  bizpacket::FieldState& f = fields_[fieldCount_]->State();
  f.Describe(name, static_cast<std::int32_t>(fieldCount_), type, width, scale);
  names_.Add(f.Name(), static_cast<std::int32_t>(fieldCount_));
  ++fieldCount_;
  byteLength_ += static_cast<std::uint32_t>(cut + 7);
}

// If two columns share a name, the earlier one is found.
TBizField* TBiz2Packer::FieldByName(std::string_view name) {
  const std::int32_t c = names_.Find(name);
  return c >= 0 ? fields_[static_cast<std::size_t>(c)].get() : nullptr;
}

// Bounded by fieldCount_ because fields_ also holds spare objects. Outside the range it returns
// null, where ReadDataset hands out its empty field.
TBizField* TBiz2Packer::FieldByName(std::int32_t column) {
  return column >= 0 && static_cast<std::uint32_t>(column) < fieldCount_
             ? fields_[static_cast<std::size_t>(column)].get()
             : nullptr;
}

// A failing row is cut off the buffer again and the field values are kept, so the caller can
// correct one and call again. Without fields nothing is written, which matches the reader's
// refusal of rows without columns.
void TBiz2Packer::AddRow() {
  if (ended_) throw EBizPacketError("AddRow after EndPack");
  if (fieldCount_ == 0) return;
  const std::size_t start = buf_.Size();
  try {
    for (std::uint32_t j = 0; j < fieldCount_; ++j) {
      const bizpacket::FieldState& f = fields_[j]->State();
      const TBizValue& v = f.Owned();
      if (f.Type() == kBizTypeRaw) {
        std::string_view bytes;
        if (v.GetKind() == TBizValue::Kind::Bytes) {
          bytes = v.TextView();
          // A negative width counts as 0; cast directly, it would become a huge limit. The reader
          // applies the same width limit.
          if (bytes.size() > static_cast<std::size_t>(std::max(f.Width(), 0))) {
            bizpacket::ThrowFieldError(f.Name(), "byte string longer than the field's width");
          }
        }
        buf_.EnsureFree(bytes.size() + 5);
        // PutBE32 overwrites bytes that already exist, so room for the length is appended first. A
        // value that is not a byte string is written with length 0.
        buf_.Append("\0\0\0\0", 4);
        buf_.PutBE32(buf_.Size() - 4, static_cast<std::uint32_t>(bytes.size()));
        buf_.Append(bytes);
        buf_.Push('\0');
        continue;
      }
      if (!bizpacket::AppendWire(buf_, v, f.Type(), f.Scale(), scratch_, '\0')) {
        bizpacket::ThrowFieldError(f.Name(), "a text value must not hold a NUL byte");
      }
    }
  } catch (...) {
    buf_.Resize(start);
    throw;
  }
  byteLength_ += static_cast<std::uint32_t>(buf_.Size() - start);
  ++rowCount_;
  for (std::uint32_t j = 0; j < fieldCount_; ++j) fields_[j]->State().Reset(TBizValue::Kind::Empty);
}

// Writes the pending values as the last row, so two rows need one AddRow between them, and a
// further call after the second adds a row of empty values. The return code is read here, so
// SetReturnCode takes effect at any time before closing. If AddRow throws, the header is untouched
// and the dataset stays open.
void TBiz2Packer::CloseDataset() {
  AddRow();
  buf_.PutBE32(header_, fieldCount_);
  buf_.PutBE32(header_ + 4, rowCount_);
  buf_.PutBE32(header_ + 8, byteLength_);
  buf_.PutBE32(header_ + 12, static_cast<std::uint32_t>(returnCode_));
}

void TBiz2Packer::NewDataset(std::string_view name, std::int32_t returnCode) {
  if (ended_) throw EBizPacketError("NewDataset after EndPack");
  // At the limit the call has no effect and the current dataset stays open.
  if (datasetCount_ >= kMaxDatasets) return;
  // Checked before CloseDataset, so a refused name leaves the open dataset as it was.
  if (name.find('\0') != std::string_view::npos) {
    throw EBizPacketError("A dataset name must not hold a NUL byte");
  }
  buf_.EnsureFree(512);
  CloseDataset();
  std::string_view gbk = name;
  if (!platform::isAscii(name)) {
    platform::utf8ToGbk(name, scratch_.gbk);
    gbk = scratch_.gbk;
  }
  const std::size_t cut = platform::gbkCutLength(gbk, kMaxDatasetName);
  buf_.EnsureFree(cut + 17);
  buf_.Append(gbk.data(), cut);
  buf_.Push('\0');
  header_ = buf_.Size();
  static constexpr char kZeros[16] = {};
  buf_.Append(kZeros, sizeof kZeros);
  fieldCount_ = rowCount_ = byteLength_ = 0;
  names_.Clear();
  returnCode_ = returnCode;
  ++datasetCount_;
}

void TBiz2Packer::EndPack() {
  // A second pass would append another row and change the counts.
  if (ended_) return;
  CloseDataset();
  buf_.Data()[1] = static_cast<char>(datasetCount_);
  ended_ = true;
}

// ---- TBiz2Unpacker ----------------------------------------------------------

void TBiz2Unpacker::OpenPacket(const void* buffer, std::int32_t length) {
  count_ = 0;
  current_ = nullptr;
  if (buffer == nullptr || length < 3) return;
  const auto len = static_cast<std::size_t>(length);
  CopyBody(buffer, len);
  const auto first = static_cast<unsigned char>(buf_[0]);
  if (first < 0x21 || first > 0x2F) return;

  const std::uint32_t announced = static_cast<unsigned char>(buf_[1]);
  // Starting at the header length given in the packet skips header bytes beyond the three read
  // here.
  std::size_t pos = static_cast<unsigned char>(buf_[2]);
  std::int32_t parsed = 0;
  // The bytes decide how many datasets are read; the announced number is just an upper limit.
  // count_ is set after the loop, so a fault in a later dataset also hides those parsed before it.
  while (pos < len) {
    if (!ParseDataset(parsed, pos, len, announced)) return;  // malformed: no datasets
    ++parsed;
  }
  count_ = parsed;
  for (std::int32_t i = 0; i < count_; ++i) datasets_[static_cast<std::size_t>(i)]->First();
  if (count_ > 0) current_ = datasets_[0].get();
}

// The column descriptors from pos: the fields described, the name index and
// the types built, and the bytes kept for the next packet; false on a fault.
bool TBiz2Unpacker::DescribeColumns(TBiz2DatasetImpl& ds, std::size_t& pos, std::size_t dsEnd,
                                    std::uint32_t fieldCount) {
  char* b = buf_.get();
  const std::size_t from = pos;
  std::string& layout = ds.ForgetLayout();
  while (ds.fields_.size() < fieldCount) ds.fields_.push_back(std::make_unique<TBiz2FieldImpl>());
  ds.names_.Clear(fieldCount);
  // Sized exactly, unlike fields_, which just grows: ParseDataset looks at the whole of types_ to
  // choose its way of splitting.
  ds.types_.resize(fieldCount);
  for (std::uint32_t j = 0; j < fieldCount; ++j) {
    const char* nul = static_cast<const char*>(std::memchr(b + pos, 0, dsEnd - pos));
    if (nul == nullptr) return false;
    const std::string_view fieldName(b + pos, static_cast<std::size_t>(nul - (b + pos)));
    pos = static_cast<std::size_t>(nul - b) + 1;
    if (dsEnd - pos < 6) return false;
    const char type = b[pos];
    const auto width = static_cast<std::int32_t>(bizpacket::ReadBE32(b + pos + 1));
    const auto scale = static_cast<std::uint8_t>(b[pos + 5]);
    pos += 6;
    bizpacket::FieldState& f = ds.fields_[j]->State();
    f.DescribeGbk(fieldName, static_cast<std::int32_t>(j), type, width, scale);
    // Indexed under the converted name, since look-ups come in UTF-8 and fieldName is GBK.
    ds.names_.Add(f.Name(), static_cast<std::int32_t>(j), ds.fields_[j].get());
    ds.types_[j] = type;
  }
  // ParseDataset compares these raw bytes with the next packet's, so that unchanged columns need
  // not be described again.
  layout.assign(b + from, pos - from);
  ds.KeepLayout(fieldCount);
  return true;
}

// One dataset from pos; false on any fault. Every count is checked against
// the bytes that remain before anything is sized from it.
bool TBiz2Unpacker::ParseDataset(std::int32_t i, std::size_t& pos, std::size_t end, std::uint32_t announced) {
  char* b = buf_.get();
  const auto* nul = static_cast<const char*>(std::memchr(b + pos, 0, end - pos));
  if (nul == nullptr) return false;
  const std::string_view name(b + pos, static_cast<std::size_t>(nul - (b + pos)));
  pos = static_cast<std::size_t>(nul - b) + 1;
  if (end - pos < 16) return false;
  const std::uint32_t fieldCount = bizpacket::ReadBE32(b + pos);
  const std::uint32_t rowCount = bizpacket::ReadBE32(b + pos + 4);
  const std::uint32_t byteLength = bizpacket::ReadBE32(b + pos + 8);
  const auto returnCode = static_cast<std::int32_t>(bizpacket::ReadBE32(b + pos + 12));
  pos += 16;
  if (byteLength > end - pos) return false;
  const std::size_t dsEnd = pos + byteLength;
  if (static_cast<std::uint32_t>(i) >= announced) return false;
  // A descriptor takes at least 7 bytes and a value at least 1. Rows without
  // columns take no bytes at all; no writer makes them, and a peer could
  // announce billions of them, so they are refused.
  if (fieldCount > byteLength / 7) return false;
  if (fieldCount == 0 && rowCount != 0) return false;
  // The check above keeps the subtraction from going below zero, and 64 bits hold the product.
  // With 20 bytes and 2 fields, 6 bytes remain, so 4 rows (8 values) are refused.
  if (fieldCount > 0 &&
      std::uint64_t{rowCount} * fieldCount > std::uint64_t{byteLength} - std::uint64_t{fieldCount} * 7) {
    return false;
  }

  if (static_cast<std::size_t>(i) >= datasets_.size()) {
    datasets_.push_back(std::make_unique<TBiz2DatasetImpl>());
  }
  TBiz2DatasetImpl& ds = *datasets_[static_cast<std::size_t>(i)];
  platform::gbkToUtf8(name, ds.name_);
  ds.index_ = i;
  ds.byteLength_ = static_cast<std::int32_t>(byteLength);
  ds.fieldCount_ = static_cast<std::int32_t>(fieldCount);
  ds.rowCount_ = static_cast<std::int32_t>(rowCount);
  ds.returnCode_ = returnCode;
  ds.base_ = b;
  ds.cursor_.Reset(ds.rowCount_);
  bizpacket::MakeEmptyField(ds.emptyField_);
  // With the same descriptor bytes as last time, the fields, name index and types_ still fit, and
  // parsing goes straight to the rows.
  if (ds.SameLayout(std::string_view(b + pos, dsEnd - pos), fieldCount)) {
    ds.ReuseLayout();
    pos += ds.LayoutSize();
  } else if (!DescribeColumns(ds, pos, dsEnd, fieldCount)) {
    return false;
  }
  // The earlier check assumed empty column names; now the real descriptor size is known. With 20
  // bytes and one field named by 5 bytes, it let 13 rows through, but 8 bytes remain, so more than
  // 8 are refused before values_ is sized.
  if (std::uint64_t{rowCount} * fieldCount > dsEnd - pos) return false;

  // Stored row by row: column j of row r is at r * fieldCount + j, where ReadDataset::Load looks
  // for it.
  ds.values_.resize(std::size_t{rowCount} * fieldCount);
  TBiz2DatasetImpl::ValueRef* out = ds.values_.data();
  // Raw bytes may contain a NUL and a char may itself be one, so a single such column rules out
  // splitting at NULs.
  const bool allTerminated = std::none_of(ds.types_.begin(), ds.types_.end(),
                                          [](char t) { return t == kBizTypeRaw || t == kBizTypeChar; });
  if (allTerminated) {
    // Every value ends with a NUL: found all at once, no look at the type.
    char* const next = bizpacket::SplitValues(b, b + pos, b + dsEnd, '\0', false, out, ds.values_.size());
    // Null means fewer terminators than values.
    if (next == nullptr) return false;
    pos = static_cast<std::size_t>(next - b);
    return pos == dsEnd;
  }
  for (std::uint32_t r = 0; r < rowCount; ++r) {
    for (std::uint32_t j = 0; j < fieldCount; ++j) {
      const std::size_t left = dsEnd - pos;
      switch (ds.types_[j]) {
        case kBizTypeRaw: {
          if (left < 4) return false;
          const auto n = static_cast<std::int32_t>(bizpacket::ReadBE32(b + pos));
          // The sign is tested before the cast to an unsigned size. The 5 covers the length and
          // the closing NUL.
          if (n < 0 || n > ds.fields_[j]->State().Width() || static_cast<std::size_t>(n) + 5 > left)
            return false;
          *out++ = {static_cast<std::uint32_t>(pos + 4), static_cast<std::uint32_t>(n)};
          pos += static_cast<std::size_t>(n) + 5;
          break;
        }
        case kBizTypeChar:
          if (left < 2) return false;
          *out++ = {static_cast<std::uint32_t>(pos), 1};
          pos += 2;
          break;
        default: {
          nul = bizpacket::FindByte(b + pos, b + dsEnd, '\0');
          if (nul == nullptr) return false;
          const auto n = static_cast<std::size_t>(nul - (b + pos));
          *out++ = {static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(n)};
          pos += n + 1;
          break;
        }
      }
    }
  }
  // Bytes left over after the last value make the dataset malformed too.
  return pos == dsEnd;
}
