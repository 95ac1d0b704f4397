#pragma once
// Golden request bodies as data: a builder's expected rows of (field,
// declaration, value), and the check of a built body against them and its
// layout. The request-builder tests of both editions use it.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tradelink/packets/BizPacket.h"
#include "tradelink/requests/uRequestCatalogue.h"
#include "tradelink/requests/uRequestCheck.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxtest {

struct GoldenCell {
  std::string name;
  std::string decl;  // "I", "S<width>", "F<scale>"
  std::string value;
};
using GoldenRow = std::vector<GoldenCell>;

struct Golden {
  std::string builder;
  TBizFormat format;
  std::function<void(TBizPacker&)> build;
  std::vector<GoldenRow> rows;
};

inline GoldenRow operator+(GoldenRow a, const GoldenRow& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::string DeclOf(char type, std::int32_t width, std::uint8_t scale) {
  if (type == kBizTypeString) return "S" + std::to_string(width);
  if (type == kBizTypeFloat) return "F" + std::to_string(scale);
  return std::string(1, type);
}

// Compares what g builds with its rows: the format, one dataset, the names
// and values in order, the declarations (format 2 carries them; for format 1
// the layout must declare them). A wanted value that `special` recognises is
// checked by it (it returns true when it took the value). Returns the body.
inline std::string ExpectGoldenBody(
    const Golden& g, const fxdesk::TRequestLayout& layout,
    const std::function<bool(const std::string& want, const std::string& got)>& special = {}) {
  EXPECT_EQ(layout.Format, g.format);
  auto packer = NewBizPacker(g.format);
  g.build(*packer);
  std::string body(packer->GetPack());
  const fxdesk::TDecodedRequest d = fxdesk::DecodeRequestBody(body);
  EXPECT_EQ(d.Error, "");
  EXPECT_EQ(d.Format, g.format);
  EXPECT_EQ(d.DatasetCount, 1);
  EXPECT_EQ(d.Rows.size(), g.rows.size());
  for (std::size_t r = 0; r < g.rows.size() && r < d.Rows.size(); ++r) {
    const GoldenRow& want = g.rows[r];
    EXPECT_EQ(d.Columns.size(), want.size()) << "row " << r;
    for (std::size_t c = 0; c < want.size() && c < d.Columns.size(); ++c) {
      SCOPED_TRACE(want[c].name);
      EXPECT_EQ(d.Columns[c].Name, want[c].name);
      if (g.format == TBizFormat::Biz2) {
        EXPECT_EQ(DeclOf(d.Columns[c].Type, d.Columns[c].Width, d.Columns[c].Scale), want[c].decl);
      }
      if (c < layout.Fields.size()) {
        const auto& spec = layout.Fields[c];
        EXPECT_EQ(DeclOf(spec.Type, spec.Width, spec.Scale), want[c].decl);
      }
      if (!(special && special(want[c].value, d.Rows[r][c]))) {
        EXPECT_EQ(d.Rows[r][c], want[c].value);
      }
    }
  }
  return body;
}

using GoldenSpecial = std::function<bool(const std::string& want, const std::string& got)>;

// Every golden body of an edition's table against its builder's layout in
// the edition's catalogue, each accepted by the edition's check of bodies,
// and every builder of the catalogue covered by the table.
inline void ExpectGoldenCatalogue(
    const std::vector<Golden>& table, std::span<const fxdesk::TRequestLayout> layouts,
    const std::function<fxdesk::TRequestCheck(std::int32_t functionNo, std::string_view body)>& check,
    const GoldenSpecial& special) {
  std::set<std::string> covered;
  for (const Golden& g : table) {
    SCOPED_TRACE(g.builder);
    covered.insert(g.builder);
    const fxdesk::TRequestLayout* layout = fxdesk::FindRequestLayout(layouts, g.builder);
    ASSERT_NE(layout, nullptr);
    const std::string body = ExpectGoldenBody(g, *layout, special);
    const fxdesk::TRequestCheck result = check(layout->FunctionNo, body);
    EXPECT_TRUE(result.Ok) << (result.Problems.empty() ? "" : result.Problems.front());
  }
  for (const fxdesk::TRequestLayout& l : layouts)
    EXPECT_TRUE(covered.count(std::string(l.Builder))) << l.Builder;
}

// One field's value as a builder sends it, for inputs at an edge.
struct FieldCase {
  std::string name;
  TBizFormat format;
  std::function<void(TBizPacker&)> build;
  std::string field;
  std::string value;
};
inline void ExpectFieldValues(const std::vector<FieldCase>& cases) {
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = NewBizPacker(c.format);
    c.build(*p);
    EXPECT_EQ(fxdesk::DecodeRequestBody(p->GetPack()).Value(c.field), c.value);
  }
}

// Two bodies built from the same input: the field is scrambled afresh each
// time and unscrambles to the same text.
inline void ExpectFreshScramble(TBizFormat format, const std::function<void(TBizPacker&)>& build,
                                const std::string& field) {
  auto a = NewBizPacker(format);
  auto b = NewBizPacker(format);
  build(*a);
  build(*b);
  const auto va = fxdesk::DecodeRequestBody(a->GetPack()).Value(field);
  const auto vb = fxdesk::DecodeRequestBody(b->GetPack()).Value(field);
  ASSERT_TRUE(va && vb);
  EXPECT_NE(*va, *vb);
  EXPECT_EQ(TryDecryptText(*va), TryDecryptText(*vb));
}

}  // namespace fxtest
