// Decoding request bodies and holding them against the request layouts.

#include "tradelink/requests/uRequestCheck.h"

#include <algorithm>
#include <memory>

#include "platform/core/FixedConstants.h"
#include "platform/core/TextCodec.h"

namespace fxdesk {
namespace {

std::string FormatName(TBizFormat f) { return f == TBizFormat::Biz1 ? "format 1" : "format 2"; }

// Builds the short type text used in mismatch messages: the type character, then the width for a
// text or a dot and the decimals for a float. A text of width 15 ends in "15", a float of scale 3
// in ".3". An integer shows its character alone, as its width is not compared either.
std::string TypeText(char type, std::int32_t width, std::uint8_t scale) {
  std::string t(1, type);
  if (type == kBizTypeString) t += std::to_string(width);
  if (type == kBizTypeFloat) {
    t += '.';  // appended apart: GCC 12 at -O3 reports a false -Wrestrict for "." + std::string
    t += std::to_string(scale);
  }
  return t;
}

// The number of lines returned is also a score: CheckRequestBody keeps the layout with the fewest.
// Adding, splitting or merging messages can therefore change which layout is reported as the
// closest.
std::vector<std::string> Problems(const TRequestLayout& layout, const TDecodedRequest& d) {
  std::vector<std::string> out;
  // Decode sets Error before it reads any column, so going on would only add a "missing field"
  // line for each declared field.
  if (!d.Error.empty()) {
    out.push_back("body unreadable: " + d.Error);
    return out;
  }
  // In another format the columns say little about this layout, so the mismatch stands as the only
  // problem.
  if (d.Format != layout.Format) {
    out.push_back("a " + FormatName(d.Format) + " body where " + FormatName(layout.Format) + " is expected");
    return out;
  }
  // Columns and rows come from the first dataset only; further datasets show up through this count
  // alone.
  if (d.DatasetCount != 1) out.push_back(std::to_string(d.DatasetCount) + " datasets where 1 is expected");
  if (d.Rows.empty()) out.push_back("no row");
  if (!layout.MultiRow && d.Rows.size() > 1)
    out.push_back(std::to_string(d.Rows.size()) + " rows where 1 is expected");

  const auto& cols = d.Columns;
  auto find = [&](std::string_view name) {
    return std::find_if(cols.begin(), cols.end(), [&](const TDecodedColumn& c) { return c.Name == name; });
  };
  // Position is part of the layout, so one omission shifts what follows. A WithdrawEntrust body
  // without token gives "missing field token" and three position lines, the first for
  // op_entrust_way at column 2, expected at 3.
  for (std::size_t i = 0; i < layout.Fields.size(); ++i) {
    const auto& f = layout.Fields[i];
    auto it = find(f.Name);
    if (it == cols.end()) {
      out.push_back("missing field " + std::string(f.Name));
      continue;
    }
    // From here the found position is used, not i, so a misplaced field still has its own type and
    // values checked. Indexing a row with it relies on each row having one value per column, which
    // Decode ensures.
    auto at = static_cast<std::size_t>(it - cols.begin());
    if (at != i) {
      out.push_back("field " + std::string(f.Name) + " at column " + std::to_string(at + 1) +
                    ", expected at " + std::to_string(i + 1));
    }
    // Format 1 carries no types, so declarations are compared for format 2 only. Width counts for
    // texts and scale for floats.
    if (d.Format == TBizFormat::Biz2 &&
        (it->Type != f.Type || (f.Type == kBizTypeString && it->Width != f.Width) ||
         (f.Type == kBizTypeFloat && it->Scale != f.Scale))) {
      out.push_back("field " + std::string(f.Name) + " declared " + TypeText(it->Type, it->Width, it->Scale) +
                    ", expected " + TypeText(f.Type, f.Width, f.Scale));
    }
    for (std::size_t r = 0; r < d.Rows.size(); ++r) {
      const std::string& v = d.Rows[r][at];
      // A null Fixed means the value may vary; any other constant, even an empty one, is compared
      // as text. "0" does not satisfy a constant of "0.00".
      if (f.Fixed != nullptr && v != f.Fixed) {
        out.push_back("field " + std::string(f.Name) + " is \"" + v + "\" in row " + std::to_string(r + 1) +
                      ", expected \"" + f.Fixed + "\"");
      }
      if ((f.Name == "password" || f.Name == "token") && v == kDecryptFailureText) {
        out.push_back("field " + std::string(f.Name) + " carries the scrambler's failure text");
      }
    }
  }
  // The loop above starts from the layout and cannot notice extra columns, so this one goes the
  // other way.
  for (const auto& c : cols) {
    bool known = std::any_of(layout.Fields.begin(), layout.Fields.end(),
                             [&](const TRequestFieldSpec& f) { return f.Name == c.Name; });
    if (!known) out.push_back("unexpected field " + c.Name);
  }
  return out;
}

}  // namespace

// Returns a list of pairs, not a map, which keeps the column order and any repeated name.
std::vector<std::pair<std::string, std::string>> TDecodedRequest::Row(std::size_t row) const {
  std::vector<std::pair<std::string, std::string>> out;
  if (row >= Rows.size()) return out;
  for (std::size_t c = 0; c < Columns.size(); ++c) out.emplace_back(Columns[c].Name, Rows[row][c]);
  return out;
}

// An existing but empty value comes back as an empty string; nullopt means that the row or the
// column is absent.
std::optional<std::string> TDecodedRequest::Value(std::string_view name, std::size_t row) const {
  if (row >= Rows.size()) return std::nullopt;
  for (std::size_t c = 0; c < Columns.size(); ++c) {
    if (Columns[c].Name == name) return Rows[row][c];
  }
  return std::nullopt;
}

namespace {

// The three public overloads end here. An EBizPacketError from OpenPacket is turned into Error
// text, so callers must look at Error before trusting the columns and rows.
TDecodedRequest Decode(std::string_view body, TBizFormat format, TSecretFieldTest secret) {
  TDecodedRequest d;
  d.Format = format;
  // The limit is the largest signed 32-bit value, 2147483647; a body of exactly that length still
  // passes.
  if (body.size() > 0x7FFFFFFF) {
    d.Error = "body too long";
    return d;
  }
  std::unique_ptr<TBizUnpacker> reader = NewBizUnpacker(format);
  try {
    reader->OpenPacket(body);
  } catch (const EBizPacketError& e) {
    d.Error = e.what();
    return d;
  }
  d.DatasetCount = reader->GetDatasetCount();
  if (d.DatasetCount == 0) {
    d.Error = "no dataset";
    return d;
  }
  TBizDataset* ds = reader->GetDataset(0);
  std::int32_t cols = ds->GetColCount();
  for (std::int32_t c = 0; c < cols; ++c) {
    // Despite its name, the call is given a zero-based column index here.
    TBizField* f = ds->FieldByName(c);
    d.Columns.push_back({f->GetName(), f->GetFieldType(), f->GetWidth(), f->GetScale()});
  }
  if (ds->GetRowCount() > 0) {
    // The dataset is a cursor: fields are fetched again for each row and copied before Next moves
    // on.
    for (ds->First(); !ds->IsEOF(); ds->Next()) {
      std::vector<std::string> row;
      row.reserve(static_cast<std::size_t>(cols));
      for (std::int32_t c = 0; c < cols; ++c) {
        // The name is tested before the value is fetched, so a secret is not converted or copied.
        // The empty string put in its place keeps the row as long as Columns.
        const bool hidden = secret != nullptr && secret(d.Columns[static_cast<std::size_t>(c)].Name);
        row.push_back(hidden ? std::string() : platform::gbkToUtf8(ds->FieldByName(c)->GetRaw()));
      }
      d.Rows.push_back(std::move(row));
    }
  }
  return d;
}

}  // namespace

TDecodedRequest DecodeRequestBody(std::string_view body) { return Decode(body, BizFormatOf(body), nullptr); }

TDecodedRequest DecodeRequestBody(std::string_view body, TBizFormat format) {
  return Decode(body, format, nullptr);
}

TDecodedRequest DecodeRequestBody(std::string_view body, TSecretFieldTest secret) {
  return Decode(body, BizFormatOf(body), secret);
}

TRequestCheck CheckRequestBody(std::int32_t functionNo, std::string_view body) {
  return CheckRequestBody(functionNo, RequestLayoutsOf(functionNo), body);
}

// Tries the layouts in the given order and stops at the first without problems; otherwise the
// closest one explains what is wrong.
TRequestCheck CheckRequestBody(std::int32_t functionNo, const std::vector<const TRequestLayout*>& layouts,
                               std::string_view body) {
  TRequestCheck check;
  if (layouts.empty()) {
    check.Problems.push_back("function number " + std::to_string(functionNo) +
                             " is not a request of the client");
    return check;
  }
  // Decoded once, without a secret test, so that constants and credentials can be compared for
  // each layout.
  check.Decoded = DecodeRequestBody(body);
  for (const TRequestLayout* layout : layouts) {
    auto problems = Problems(*layout, check.Decoded);
    // The null test admits the first layout whatever its score, and the strict comparison keeps
    // the earlier one on a tie. A one-row FN_SUBSCRIBE body with issue_type 18 and arbicontract_id
    // has three problems against SubscribeQuotes, then none against SubscribeArbitrageQuotes.
    if (check.Layout == nullptr || problems.size() < check.Problems.size()) {
      check.Layout = layout;
      check.Problems = std::move(problems);
    }
    if (check.Problems.empty()) break;
  }
  check.Ok = check.Problems.empty();
  return check;
}

std::vector<std::string> RequestBodyProblems(const TRequestLayout& layout, const TDecodedRequest& decoded) {
  return Problems(layout, decoded);
}

}  // namespace fxdesk
