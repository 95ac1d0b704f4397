// Fuzz target for the format 2 reader, with a pack-and-read-back check of
// whatever it accepts.

#include <cstddef>
#include <cstdint>

#include "fuzz/PacketWalk.h"
#include "tradelink/packets/BizPacket2Impl.h"

using packetfuzz::Check;

namespace {

// Packs what the reader shows; false when the packet cannot be written back
// as read (a raw column of negative width can hold no value, so the writer's
// pending row would not read back).
bool Pack(TBiz2Unpacker& u, TBiz2Packer& p) {
  const std::int32_t count = u.GetDatasetCount();
  p.BeginPack();
  for (std::int32_t i = 0; i < count; ++i) {
    TBizDataset* ds = u.GetDataset(i);
    if (i == 0) {
      p.SetReturnCode(ds->GetReturnCode());
    } else {
      p.NewDataset(ds->GetName(), ds->GetReturnCode());
    }
    const std::int32_t cols = ds->GetColCount();
    for (std::int32_t c = 0; c < cols; ++c) {
      TBizField* f = ds->FieldByName(c);
      const char t = f->GetFieldType();
      if (t == kBizTypeRaw && f->GetWidth() < 0) return false;
      const char type = t == kBizTypeInt || t == kBizTypeFloat || t == kBizTypeRaw ? t : kBizTypeString;
      p.AddField(f->GetName(), type, f->GetWidth(), f->GetScale());
    }
    for (ds->First(); !ds->IsEOF(); ds->Next()) {
      if (ds->GetRecNo() > 0) p.AddRow();
      for (std::int32_t c = 0; c < cols; ++c) p.FieldByName(c)->SetValue(ds->FieldByName(c)->GetValue());
    }
  }
  p.EndPack();
  return true;
}

void RoundTrip(TBiz2Unpacker& u) {
  const std::int32_t count = u.GetDatasetCount();
  if (count == 0 || count > TBiz2Packer::kMaxDatasets) return;
  TBiz2Packer p;
  try {
    if (!Pack(u, p)) return;
  } catch (const EBizPacketError&) {
    // The one refusal a sound packet can meet: a character value of byte 0
    // does not go into a text column.
    return;
  }
  TBiz2Unpacker back;
  back.OpenPacket(p.GetPack());
  Check(back.GetDatasetCount() == count);
  for (std::int32_t i = 0; i < count; ++i) {
    TBizDataset* a = u.GetDataset(i);
    TBizDataset* b = back.GetDataset(i);
    Check(a->GetColCount() == b->GetColCount());
    Check(a->GetReturnCode() == b->GetReturnCode());
    const std::int32_t rows = a->GetColCount() > 0 ? std::max(a->GetRowCount(), 1) : 0;
    Check(b->GetRowCount() == rows);
    for (a->First(), b->First(); !a->IsEOF(); a->Next(), b->Next()) {
      for (std::int32_t c = 0; c < a->GetColCount(); ++c) {
        TBizField* fa = a->FieldByName(c);
        TBizField* fb = b->FieldByName(c);
        if (fa->GetFieldType() == kBizTypeInt) Check(fa->AsInteger() == fb->AsInteger());
        if (fa->GetFieldType() == kBizTypeRaw) Check(fa->GetRaw() == fb->GetRaw());
        if (fa->GetFieldType() == kBizTypeString && platform::isAscii(fa->GetRaw())) {
          Check(fa->GetRaw() == fb->GetRaw());
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TBiz2Unpacker reader;  // reused from body to body, as the answer thread does
  reader.OpenPacket(data, static_cast<std::int32_t>(size));
  packetfuzz::Walk(reader);
  RoundTrip(reader);
  return 0;
}
