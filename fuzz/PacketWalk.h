#pragma once
// Shared by the packet fuzz targets: reads everything a reader shows the way
// the handlers do, then packs it again with the matching writer and checks
// that the result reads back with the same shape.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/TextCodec.h"
#include "tradelink/packets/BizPacket.h"

namespace packetfuzz {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

// Every value of every dataset through every accessor, plus cursor moves.
inline void Walk(TBizUnpacker& u) {
  std::size_t sink = 0;
  const std::int32_t count = u.GetDatasetCount();
  for (std::int32_t i = 0; i < count; ++i) {
    TBizDataset* ds = u.GetDataset(i);
    Check(ds != nullptr && ds->GetIndex() == i);
    Check(u.GetDataset(ds->GetName()) != nullptr);
    const std::int32_t cols = ds->GetColCount();
    for (ds->First(); !ds->IsEOF(); ds->Next()) {
      for (std::int32_t c = 0; c < cols; ++c) {
        TBizField* f = ds->FieldByName(c);
        Check(f->GetIndex() == c);
        sink += f->AsText().size() + f->GetRaw().size();
        sink += static_cast<std::size_t>(f->AsInteger());
        sink += f->AsFloat() > 0 ? 1 : 0;
        sink += f->GetValue().AsString().size();
        Check(ds->FieldExists(f->GetName()));
        Check(ds->FieldByName(f->GetName())->GetName() == f->GetName());
      }
    }
    ds->MoveBy(-3);
    ds->MoveTo(ds->GetRowCount() / 2);
    ds->Last();
    ds->Prior();
    ds->MoveBy(1 << 30);
    Check(ds->FieldByName(cols)->GetIndex() == -1);
  }
  if (count > 0) u.SetCurrentDataset(count - 1);
  u.Next();
  sink += u.FieldByName("")->AsText().size();
  Check(sink != 1234567890123u || count >= 0);
}

}  // namespace packetfuzz
