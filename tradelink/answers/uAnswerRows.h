#pragma once
// How many rows an answer's dataset holds, as the grids of both editions and
// of the group plug-in count them.

class TBizUnpacker;

namespace fxdesk {

// Rows of the answer's current dataset. A packet always carries a row, so an
// empty dataset arrives as one row with nothing in it (empty texts, zero
// numbers): that counts as no rows. Leaves the reader on its first row when
// it looked at it.
int AnswerRows(TBizUnpacker& u);

}  // namespace fxdesk
