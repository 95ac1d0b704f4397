#pragma once
// Reading request bodies back: the simulator's side of the request
// catalogue. DecodeRequestBody turns a body into its columns and rows of
// (field name -> wire text); CheckRequestBody holds a body against the
// layouts of its function number (format, fields in order, declared types
// and widths where format 2 carries them, the constants fixed fields carry,
// no credential replaced by the scrambler's failure text).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tradelink/packets/BizPacket.h"
#include "tradelink/requests/uRequestCatalogue.h"

namespace fxdesk {

struct TDecodedColumn {
  std::string Name;
  char Type;  // format 1 carries no types: every column reads as S
  std::int32_t Width;
  std::uint8_t Scale;
};

struct TDecodedRequest {
  TBizFormat Format = TBizFormat::Biz1;
  std::int32_t DatasetCount = 0;
  std::vector<TDecodedColumn> Columns;         // of the first dataset
  std::vector<std::vector<std::string>> Rows;  // the values as on the wire, in UTF-8
  std::string Error;                           // why the body could not be read; "" when it could

  // The row as (field name, value) pairs in column order; empty past the last row.
  std::vector<std::pair<std::string, std::string>> Row(std::size_t row) const;
  // The value of the first column of that name; nullopt when absent.
  std::optional<std::string> Value(std::string_view name, std::size_t row = 0) const;
};

// With the reader the first byte selects, or with the one given.
TDecodedRequest DecodeRequestBody(std::string_view body);
TDecodedRequest DecodeRequestBody(std::string_view body, TBizFormat format);
// Names the fields whose values are secrets (passwords).
using TSecretFieldTest = bool (*)(std::string_view name);
// The same with the values of the secret fields left empty: the plain
// secret is never copied out of the body (the reader's copy of it is wiped).
TDecodedRequest DecodeRequestBody(std::string_view body, TSecretFieldTest secret);

struct TRequestCheck {
  bool Ok = false;
  const TRequestLayout* Layout = nullptr;  // the layout matched, or the closest one
  std::vector<std::string> Problems;       // one line each; empty when Ok
  TDecodedRequest Decoded;
};

TRequestCheck CheckRequestBody(std::int32_t functionNo, std::string_view body);
// The same against the given layouts of the number (another edition's
// catalogue): the first that fits, or the one with the fewest problems.
TRequestCheck CheckRequestBody(std::int32_t functionNo, const std::vector<const TRequestLayout*>& layouts,
                               std::string_view body);

// What breaks the layout in a decoded body, one line each; empty when it fits.
std::vector<std::string> RequestBodyProblems(const TRequestLayout& layout, const TDecodedRequest& decoded);

}  // namespace fxdesk
