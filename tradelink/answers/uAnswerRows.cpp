/*
 * Counts an answer's rows, looking inside the row only when there is exactly one, and stops at the
 * first column holding something.
 */
#include "tradelink/answers/uAnswerRows.h"

#include "platform/core/TextUtil.h"
#include "tradelink/packets/BizPacket.h"

namespace fxdesk {

int AnswerRows(TBizUnpacker& u) {
  const int rows = u.GetRowCount();
  if (rows != 1) return rows;
  u.First();
  for (int col = 0; col < u.GetColCount(); ++col) {
    const TBizField* f = u.FieldByName(col);
    if (f->IsEmptyOrNull()) continue;
    const auto kind = f->GetKind();
    // Numbers are compared as numbers, because a zero's text "0" is not blank.
    if (kind == TBizValue::Kind::Int || kind == TBizValue::Kind::Double) {
      if (f->AsFloat() != 0) return rows;
    } else if (!platform::trimView(f->AsText()).empty()) {
      return rows;
    }
  }
  return 0;
}

}  // namespace fxdesk
