/*
 * Writes and reads packets of SOH-separated text. The packer appends names and rows straight to
 * one buffer and leaves a 14-byte gap before each dataset, which it fills once the counts are
 * known. Columns come first, then values set through the fields; AddRow separates rows, and
 * NewDataset or EndPack writes the last pending row itself. The unpacker works on its own copy of
 * the body and parses dataset after dataset from a moving position, counting a dataset only when
 * it is complete.
 */
#include "tradelink/packets/BizPacketImpl.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/core/TextCodec.h"

namespace {

constexpr char kSoh = '\x01';

}  // namespace

// ---- TBiz1Packer ------------------------------------------------------------

TBiz1Packer::TBiz1Packer() { BeginPack(); }

// Goes through every field object created so far, not just the first fieldCount_, because objects
// from an earlier, wider dataset stay in fields_ for reuse.
void TBiz1Packer::Wipe() {
  buf_.Wipe();
  platform::wipeString(scratch_.gbk);
  for (auto& f : fields_) f->State().Wipe();
}

void TBiz1Packer::BeginPack() {
  buf_.Resize(0);
  buf_.Reserve(2048);
  static constexpr char kHeader[14] = {};
  // 4 digits, SOH, 8 digits and SOH make the 14 bytes reserved here.
  buf_.Append(kHeader, sizeof kHeader);  // filled when the dataset closes
  header_ = 0;
  fieldCount_ = rowCount_ = 0;
  datasetCount_ = 1;
  ended_ = false;
  names_.Clear();
}

// Add all columns before the first AddRow: names and values go to the end of the same buffer, and
// a reader expects every name ahead of the values. The checks run before anything is appended, so
// a refused column leaves the packet as it was.
void TBiz1Packer::AddField(std::string_view name, char type, std::int32_t width, std::uint8_t scale) {
  if (type != kBizTypeInt && type != kBizTypeFloat && type != kBizTypeString) {
    bizpacket::ThrowUnsupportedType(type);
  }
  if (ended_) throw EBizPacketError("AddField after EndPack");
  if (fieldCount_ >= kMaxFields) bizpacket::ThrowFieldError(name, "a dataset holds at most 9999 fields");
  if (name.find(kSoh) != std::string_view::npos) {
    bizpacket::ThrowFieldError(name, "a field name must not hold the separator byte 0x01");
  }
  if (platform::isAscii(name)) {
    buf_.EnsureFree(name.size() + 1);
    buf_.Append(name);
  } else {
    platform::utf8ToGbk(name, scratch_.gbk);
    buf_.Append(scratch_.gbk);
  }
  buf_.Push(kSoh);

  // The objects sit behind unique_ptr, so pointers handed out by FieldByName survive growth of the
  // vector. A later dataset describes the same objects anew: a pointer to column 0 then means
  // column 0 of that dataset.
  if (fieldCount_ == fields_.size()) {
    for (int k = 0; k < 32; ++k) fields_.push_back(std::make_unique<TBizFieldImpl>());
  }
  bizpacket::FieldState& f = fields_[fieldCount_]->State();
  f.Describe(name, static_cast<std::int32_t>(fieldCount_), type, width, scale);
  names_.Add(f.Name(), static_cast<std::int32_t>(fieldCount_));
  ++fieldCount_;
}

TBizField* TBiz1Packer::FieldByName(std::string_view name) {
  const std::int32_t c = names_.Find(name);
  return c >= 0 ? fields_[static_cast<std::size_t>(c)].get() : nullptr;
}

// The bound is fieldCount_, not fields_.size(): with 40 columns 64 objects exist, yet columns 40
// to 63 give nullptr.
TBizField* TBiz1Packer::FieldByName(std::int32_t column) {
  return column >= 0 && static_cast<std::uint32_t>(column) < fieldCount_
             ? fields_[static_cast<std::size_t>(column)].get()
             : nullptr;
}

void TBiz1Packer::AddRow() {
  if (ended_) throw EBizPacketError("AddRow after EndPack");
  // Lets CloseDataset close a dataset without columns, whose header then reads 0 fields and 0
  // rows.
  if (fieldCount_ == 0) return;
  if (rowCount_ >= kMaxRows) throw EBizPacketError("A dataset holds at most 99999999 rows");
  const std::size_t start = buf_.Size();
  try {
    for (std::uint32_t j = 0; j < fieldCount_; ++j) {
      const bizpacket::FieldState& f = fields_[j]->State();
      if (!bizpacket::AppendWire(buf_, f.Owned(), f.Type(), f.Scale(), scratch_, kSoh)) {
        bizpacket::ThrowFieldError(f.Name(),
                                   "the value holds the byte 0x01, which separates the packet's texts");
      }
    }
  } catch (...) {
    // Drops the part of the row already written. The row count and the field values are still
    // unchanged here, so the caller can correct the value and call AddRow again.
    buf_.Resize(start);
    throw;
  }
  ++rowCount_;
  // A column not set for the next row goes out as null instead of repeating this row's value.
  for (std::uint32_t j = 0; j < fieldCount_; ++j) fields_[j]->State().Reset(TBizValue::Kind::Null);
}

// Writes the current values as the last row, so callers use AddRow only between rows. Calling it
// after the last row as well adds a row of nulls.
void TBiz1Packer::CloseDataset() {
  AddRow();
  char header[16];
  // The precision pads with zeros: 3 columns and 12 rows give "0003" SOH "00000012" SOH. Only 14
  // bytes are copied, since the terminating NUL would overwrite the first byte after the header.
  // kMaxFields and kMaxRows keep both numbers within their digits.
  std::snprintf(header, sizeof header, "%.*u\001%.*u\001", 4, fieldCount_, 8, rowCount_);
  std::memcpy(buf_.Data() + header_, header, 14);
}

void TBiz1Packer::NewDataset(std::string_view, std::int32_t) {
  if (ended_) throw EBizPacketError("NewDataset after EndPack");
  CloseDataset();
  fieldCount_ = rowCount_ = 0;
  names_.Clear();
  ++datasetCount_;
  // Taken after CloseDataset, which still needs the old offset to fill the previous header.
  header_ = buf_.Size();
  static constexpr char kHeader[14] = {};
  buf_.Append(kHeader, sizeof kHeader);
}

void TBiz1Packer::EndPack() {
  if (ended_) return;
  CloseDataset();
  // Set last, because CloseDataset calls AddRow, which refuses to run once ended_ is true. If that
  // row is refused, the packet stays open.
  ended_ = true;
}

// ---- TBiz1Unpacker ----------------------------------------------------------

void TBiz1Unpacker::OpenPacket(const void* buffer, std::int32_t length) {
  // Cleared before the checks, so a failed open does not leave the previous packet's datasets
  // counted.
  count_ = 0;
  current_ = nullptr;
  if (length == 0) return;  // an empty body is a packet without datasets
  if (length < 0 || buffer == nullptr) throw EBizPacketError("Open fail");
  const auto len = static_cast<std::size_t>(length);
  CopyBody(buffer, len);
  std::size_t pos = 0;
  for (std::int32_t i = 0; pos < len; ++i) {
    if (!ParseDataset(i, pos, len)) throw EBizPacketError("Open fail");
  }
}

// The text from pos up to the next SOH, which becomes its terminator.
bool TBiz1Unpacker::ReadText(std::size_t& pos, std::size_t end, std::string_view& text) {
  char* b = buf_.get();
  // For "ab" SOH "cd" SOH and pos 0, text becomes "ab" and pos 3. Without a separator, pos stays
  // where it was.
  auto* soh = const_cast<char*>(bizpacket::FindByte(b + pos, b + end, kSoh));
  if (soh == nullptr) return false;
  *soh = '\0';
  text = std::string_view(b + pos, static_cast<std::size_t>(soh - (b + pos)));
  pos = static_cast<std::size_t>(soh - b) + 1;
  return true;
}

// One dataset from pos; false on any fault. Counts are checked against the
// bytes that remain (every name and value ends with an SOH) before anything is
// sized from them.
bool TBiz1Unpacker::ParseDataset(std::int32_t i, std::size_t& pos, std::size_t end) {
  std::string_view text;
  std::int32_t fieldCount = 0;
  std::int32_t rowCount = 0;
  if (!ReadText(pos, end, text) || !bizpacket::ParseInt32(text, fieldCount) || fieldCount < 0) return false;
  if (!ReadText(pos, end, text) || !bizpacket::ParseInt32(text, rowCount) || rowCount < 0) return false;
  const std::uint64_t left = end - pos;
  const auto fields = static_cast<std::uint64_t>(fieldCount);
  const auto rows = static_cast<std::uint64_t>(rowCount);
  if (fields > left) return false;
  // Rows without columns take no bytes; no writer makes them and a peer could
  // announce millions of them, so they are refused.
  if (fields == 0 && rows != 0) return false;
  // The first check keeps the subtraction from wrapping, and the product of two 31-bit counts fits
  // 64 bits. Example: 3 columns and 4 rows need at least 3 + 12 = 15 bytes, one SOH each.
  if (fields * rows > left - fields) return false;

  if (static_cast<std::size_t>(i) >= datasets_.size()) {
    for (int k = 0; k < 8; ++k) datasets_.push_back(std::make_unique<TBizDatasetImpl>());
  }
  TBizDatasetImpl& ds = *datasets_[static_cast<std::size_t>(i)];
  char digits[16];
  auto r = std::to_chars(digits, digits + sizeof digits, i);
  ds.name_.assign(digits, static_cast<std::size_t>(r.ptr - digits));
  ds.index_ = i;
  ds.fieldCount_ = fieldCount;
  ds.rowCount_ = rowCount;
  ds.base_ = buf_.get();
  ds.cursor_.Reset(rowCount);
  bizpacket::MakeEmptyField(ds.emptyField_);
  // Compares the names still uncut with those this dataset object kept from an earlier packet. On
  // a match, describing and indexing the columns is skipped and pos jumps over the names.
  if (ds.SameLayout(std::string_view(buf_.get() + pos, end - pos), fields)) {
    ds.ReuseLayout();
    pos += ds.LayoutSize();
  } else {
    // The old layout is dropped first and the new one kept only after the last name, so a fault in
    // between leaves no partial layout to match later.
    std::string& layout = ds.ForgetLayout();
    while (ds.fields_.size() < fields) ds.fields_.push_back(std::make_unique<TBizFieldImpl>());
    ds.names_.Clear(fields);
    for (std::int32_t j = 0; j < fieldCount; ++j) {
      if (!ReadText(pos, end, text)) return false;
      bizpacket::FieldState& f = ds.fields_[static_cast<std::size_t>(j)]->State();
      f.DescribeGbk(text, j, kBizTypeString, 0, 0);
      ds.names_.Add(f.Name(), j, ds.fields_[static_cast<std::size_t>(j)].get());
      layout.append(text);  // the bytes as they came: ReadText made the SOH a NUL
      layout.push_back(kSoh);
    }
    ds.KeepLayout(fields);
  }

  ds.values_.resize(static_cast<std::size_t>(fields * rows));
  char* const b = buf_.get();
  char* const next =
      bizpacket::SplitValues(b, b + pos, b + end, kSoh, true, ds.values_.data(), ds.values_.size());
  // Fewer values than the header announced make the dataset fail; otherwise next is where the
  // following dataset starts.
  if (next == nullptr) return false;
  pos = static_cast<std::size_t>(next - b);

  ds.First();
  if (current_ == nullptr) current_ = &ds;
  ++count_;
  return true;
}
