// Fuzz target for the format 1 reader, with a pack-and-read-back check of
// whatever it accepts.

#include <cstddef>
#include <cstdint>

#include "fuzz/PacketWalk.h"
#include "tradelink/packets/BizPacketImpl.h"

using packetfuzz::Check;

namespace {

void RoundTrip(TBiz1Unpacker& u) {
  const std::int32_t count = u.GetDatasetCount();
  if (count == 0) return;
  TBiz1Packer p;
  p.BeginPack();
  for (std::int32_t i = 0; i < count; ++i) {
    TBizDataset* ds = u.GetDataset(i);
    if (i > 0) p.NewDataset("", 0);
    const std::int32_t cols = ds->GetColCount();
    if (static_cast<std::uint32_t>(cols) > TBiz1Packer::kMaxFields) return;
    for (std::int32_t c = 0; c < cols; ++c) p.AddStrField(ds->FieldByName(c)->GetName(), 0);
    for (ds->First(); !ds->IsEOF(); ds->Next()) {
      if (ds->GetRecNo() > 0) p.AddRow();
      for (std::int32_t c = 0; c < cols; ++c) p.FieldByName(c)->SetText(ds->FieldByName(c)->AsText());
    }
  }
  p.EndPack();

  TBiz1Unpacker back;
  back.OpenPacket(p.GetPack());  // raises on a fault, which aborts the run
  Check(back.GetDatasetCount() == count);
  for (std::int32_t i = 0; i < count; ++i) {
    TBizDataset* a = u.GetDataset(i);
    TBizDataset* b = back.GetDataset(i);
    Check(a->GetColCount() == b->GetColCount());
    const std::int32_t rows = a->GetColCount() > 0 ? std::max(a->GetRowCount(), 1) : 0;
    Check(b->GetRowCount() == rows);
    for (a->First(), b->First(); !a->IsEOF(); a->Next(), b->Next()) {
      for (std::int32_t c = 0; c < a->GetColCount(); ++c) {
        const std::string_view raw = a->FieldByName(c)->GetRaw();
        if (platform::isAscii(raw)) Check(raw == b->FieldByName(c)->GetRaw());
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TBiz1Unpacker reader;  // reused from body to body, as the answer thread does
  try {
    reader.OpenPacket(data, static_cast<std::int32_t>(size));
  } catch (const EBizPacketError&) {
    // "Open fail": the datasets read before the fault stay readable.
  }
  packetfuzz::Walk(reader);
  RoundTrip(reader);
  return 0;
}
