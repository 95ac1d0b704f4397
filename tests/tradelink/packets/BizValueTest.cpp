#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "support/AllocationCounter.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/packets/BizPacket2Impl.h"
#include "tradelink/packets/BizPacketCommon.h"
#include "tradelink/packets/BizPacketImpl.h"
#include "tradelink/packets/PacketBytes.h"

using fxtest::gAllocations;

using namespace packettest;

namespace {

TEST(TBizValue, Conversions) {
  struct Case {
    const char* what;
    TBizValue v;
    std::int32_t asInt;
    double asFloat;
    std::string asString;
  };
  const std::vector<Case> cases = {
      {"empty", TBizValue(), 0, 0.0, ""},
      {"null", TBizValue::Null(), 0, 0.0, ""},
      {"int", TBizValue(-42), -42, -42.0, "-42"},
      {"int beyond 32 bits", TBizValue(std::int64_t{1} << 33), 0, 8589934592.0, "8589934592"},
      {"double", TBizValue(2.5), 3, 2.5, "2.5"},
      {"negative half", TBizValue(-2.5), -3, -2.5, "-2.5"},
      {"double beyond 32 bits", TBizValue(1e12), 0, 1e12, "1000000000000"},
      {"tiny double", TBizValue(1e-9), 0, 1e-9, "1e-09"},
      {"integer text", TBizValue(" +17"), 17, 17.0, " +17"},
      {"lowest integer text", TBizValue("-2147483648"), -2147483647 - 1, -2147483648.0, "-2147483648"},
      {"integer text beyond 32 bits", TBizValue("2147483648"), 0, 2147483648.0, "2147483648"},
      {"zero-padded integer text", TBizValue("000000000000000000000012"), 12, 12.0,
       "000000000000000000000012"},
      {"sign alone", TBizValue("+"), 0, 0.0, "+"},
      {"two signs", TBizValue("+-5"), 0, 0.0, "+-5"},
      {"trailing blank", TBizValue("12 "), 12, 12.0, "12 "},
      {"number text", TBizValue("3.75"), 4, 3.75, "3.75"},
      {"exponent text", TBizValue("1e3"), 1000, 1000.0, "1e3"},
      {"not a number", TBizValue("12abc"), 0, 0.0, "12abc"},
      {"nan text", TBizValue("nan"), 0, 0.0, "nan"},
      {"bytes", TBizValue::FromBytes("ab"), 0, 0.0, "ab"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.v.AsInteger(), c.asInt) << c.what;
    EXPECT_EQ(c.v.AsFloat(), c.asFloat) << c.what;
    EXPECT_EQ(c.v.AsString(), c.asString) << c.what;
  }
  EXPECT_NE(TBizValue("1"), TBizValue(1));
  EXPECT_NE(TBizValue(), TBizValue::Null());
  EXPECT_NE(TBizValue("ab"), TBizValue::FromBytes("ab"));
}

TEST(TBizField, TypedReadsOfLoadedValues) {
  struct Case {
    char type;
    std::string wire;
    std::int32_t asInt;
    double asFloat;
    std::string asText;
  };
  const std::vector<Case> cases = {
      {'I', "634012", 634012, 634012.0, "634012"},
      {'I', "-2147483648", -2147483647 - 1, -2147483648.0, "-2147483648"},
      {'I', "2147483648", 0, 0.0, "0"},
      {'I', "3.5", 0, 0.0, "0"},
      {'I', "", 0, 0.0, "0"},
      {'I', "007", 7, 7.0, "7"},
      {'F', "1.50", 2, 1.5, "1.5"},
      {'F', "-0.01", 0, -0.01, "-0.01"},
      {'F', "x", 0, 0.0, "0"},
      {'F', "12", 12, 12.0, "12"},
      {'F', "-0", 0, -0.0, "0"},
      {'C', "7", 7, 7.0, "7"},
      {'S', "-42", -42, -42.0, "-42"},
      {'S', "12.6", 13, 12.6, "12.6"},
      {'S', "abc", 0, 0.0, "abc"},
      {'S', "\xC2\xDD\xCE\xC6", 0, 0.0, "螺纹"},
  };
  for (const auto& c : cases) {
    TBiz2Unpacker u;
    u.OpenPacket(Packet2(1, {{"", 1, 1, Desc("v", c.type, 20, 2) + Txt(c.wire)}}));
    ASSERT_EQ(u.GetRowCount(), 1) << c.wire;
    TBizField* f = u.FieldByName("v");
    EXPECT_EQ(f->AsInteger(), c.asInt) << c.type << " " << c.wire;
    EXPECT_EQ(f->AsFloat(), c.asFloat) << c.type << " " << c.wire;
    EXPECT_EQ(f->AsText(), c.asText) << c.type << " " << c.wire;
    EXPECT_EQ(f->GetRaw(), c.wire);
  }
}

TEST(TBizField, SetValueOnAReaderFieldLastsUntilTheNextMove) {
  TBiz2Unpacker u;
  u.OpenPacket(Packet2(1, {{"", 1, 2, Desc("v", 'I', 20) + Txt("1") + Txt("2")}}));
  TBizField* f = u.FieldByName("v");
  f->SetValue("changed");
  EXPECT_EQ(f->AsText(), "changed");
  EXPECT_EQ(f->GetRaw(), "");
  u.Next();
  EXPECT_EQ(f->AsInteger(), 2);
}

TEST(ReaderChoice, FirstByteSelectsTheFormat) {
  struct Case {
    std::string body;
    TBizFormat format;
  };
  const std::vector<Case> cases = {
      {"", TBizFormat::Biz1},
      {"0001", TBizFormat::Biz1},
      {Bytes({0x20}), TBizFormat::Biz1},
      {Bytes({0x21}), TBizFormat::Biz2},
      {Bytes({0x2F, 0}), TBizFormat::Biz2},
      {Bytes({0x30}), TBizFormat::Biz1},
      {Bytes({0xFF}), TBizFormat::Biz1},
  };
  for (const auto& c : cases) EXPECT_EQ(BizFormatOf(c.body), c.format) << Hex(c.body);
  EXPECT_EQ(BizFormatOf(nullptr, 5), TBizFormat::Biz1);
}

TEST(ReaderChoice, PacketReaderOpensBothFormats) {
  TBizPacketReader reader;
  for (TBizFormat format : {TBizFormat::Biz1, TBizFormat::Biz2}) {
    auto p = NewBizPacker(format);
    p->BeginPack();
    p->AddIntField("code");
    p->AddStrField("msg", 40);
    p->FieldByName("code")->SetValue(-1);
    p->FieldByName("msg")->SetValue("资金不足");
    p->EndPack();
    TBizUnpacker& u = reader.Open(p->GetPack());
    EXPECT_EQ(u.GetVersion(), format == TBizFormat::Biz2 ? 0x21 : 0x10);
    EXPECT_EQ(u.FieldByName("code")->AsInteger(), -1);
    EXPECT_EQ(u.FieldByName("msg")->AsText(), "资金不足");
  }
  // A body that is neither goes to format 1, which refuses it.
  EXPECT_THROW(reader.Open(Bytes({0x20, 1, 3})), EBizPacketError);
  EXPECT_EQ(reader.Open(Bytes({0x21, 1, 3, 'x'})).GetDatasetCount(), 0);
}

// The reading loop of a handler (open, First, FieldByName(..) for every
// column in any order, Next) allocates nothing once the reader has seen a
// packet of the same shape: values are converted in place, ASCII texts are
// not copied and Chinese ones are converted into the field's own buffer.
TEST(ReadingLoop, AllocatesNothingPerFieldRead) {
  {  // the counter sees allocations at all
    const long before = gAllocations.load();
    std::vector<std::string> v(3, std::string(100, 'x'));
    EXPECT_EQ(v[2].size(), 100u);
    EXPECT_GT(gAllocations.load() - before, 0);
  }
  for (TBizFormat format : {TBizFormat::Biz1, TBizFormat::Biz2}) {
    auto p = NewBizPacker(format);
    p->BeginPack();
    p->AddIntField("id");
    p->AddFloatField("price", 2);
    p->AddStrField("code", 16);
    p->AddStrField("name", 32);
    for (int r = 0; r < 20; ++r) {
      if (r > 0) p->AddRow();
      p->FieldByName("id")->SetValue(r);
      p->FieldByName("price")->SetValue(3000.5 + r);
      p->FieldByName("code")->SetValue("rb2510-long-contract-code");
      p->FieldByName("name")->SetValue(r % 2 ? "螺纹钢" : "螺纹钢主力合约");
    }
    p->EndPack();
    const std::string body(p->GetPack());
    auto u = NewBizUnpacker(format);
    u->OpenPacket(body);                                              // sizes the reader once
    EXPECT_EQ(u->FieldByName("name")->AsString(), "螺纹钢主力合约");  // and the field's text buffer

    long before = gAllocations.load();
    double sum = 0;
    std::size_t chars = 0;
    u->OpenPacket(body);
    for (u->First(); !u->IsEOF(); u->Next()) {
      sum += u->FieldByName("id")->AsInteger();
      sum += u->FieldByName("price")->AsFloat();
      chars += u->FieldByName("code")->AsText().size();
      chars += u->FieldByName("price")->AsText().size();
      chars += u->FieldByName("name")->AsText().size();
      // The same row again, names asked in reverse order.
      chars += u->FieldByName("name")->AsText().size();
      chars += u->FieldByName("code")->AsText().size();
      sum += u->FieldByName("price")->AsFloat();
      sum += u->FieldByName("id")->AsInteger();
    }
    EXPECT_EQ(gAllocations.load() - before, 0);
    // Format 1 carries "3000.50" as text; format 2 reads a double and shows "3000.5".
    EXPECT_EQ(chars, 2 * 20u * 25u + 20u * (format == TBizFormat::Biz2 ? 6u : 7u) + 2 * 10 * (9u + 21u));
    EXPECT_DOUBLE_EQ(sum, 2 * (190.0 + 20 * 3000.5 + 190.0));
  }
}

// Packing reuses the writer's buffer and field objects from packet to packet.
TEST(Packing, AllocatesNothingOnceWarm) {
  for (TBizFormat format : {TBizFormat::Biz1, TBizFormat::Biz2}) {
    auto p = NewBizPacker(format);
    auto pack = [&] {
      p->BeginPack();
      p->AddIntField("id");
      p->AddFloatField("price", 2);
      p->AddStrField("code", 16);
      for (int r = 0; r < 20; ++r) {
        if (r > 0) p->AddRow();
        p->FieldByName("id")->SetValue(r);
        p->FieldByName("price")->SetValue(3000.5 + r);
        p->FieldByName("code")->SetText("rb2510-long-contract-code");
      }
      p->EndPack();
    };
    pack();
    long before = gAllocations.load();
    pack();
    EXPECT_EQ(gAllocations.load() - before, 0);
  }
}

}  // namespace

namespace {

// Decimal columns are written as "%.*f" would write them, on every path the
// writer takes (short forms, ties, large magnitudes, many decimals).
TEST(AppendWire, FloatColumnsMatchPrintf) {
  std::vector<double> values = {0.0,     -0.0,     0.5,        1.005, 2.675,     1000.125,  -0.0005,
                                0.145,   123456.5, 999999.995, 1e9,   1e15,      1e300,     -3456.785,
                                1.0 / 3, 2.0 / 3,  4.35,       -1e-7, 0.0049999, 99.9999999};
  std::uint64_t x = 88172645463325252ull;
  for (int k = 0; k < 20000; ++k) {  // xorshift: prices and amounts of every size
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    const double mantissa = static_cast<double>(x % 100000000) / 1000.0;
    values.push_back((x & 1 ? -1 : 1) * mantissa * static_cast<double>(1 << (x >> 60)) / 8);
  }
  bizpacket::WireScratch scratch;
  bizpacket::PackBuffer out;
  for (double v : values) {
    for (int scale : {0, 1, 2, 3, 4, 6, 9, 12}) {
      char expected[512];
      std::snprintf(expected, sizeof expected, "%.*f", scale, v);
      out.Resize(0);
      ASSERT_TRUE(
          bizpacket::AppendWire(out, TBizValue(v), 'F', static_cast<std::uint8_t>(scale), scratch, '\0'));
      ASSERT_EQ(std::string_view(out.Data(), out.Size()),
                std::string_view(expected, std::strlen(expected) + 1))
          << "value " << v << " scale " << scale;
    }
  }
}

}  // namespace

namespace {

// The forbidden byte is found wherever it sits, among ASCII and Chinese text,
// and nothing else is mistaken for it.
TEST(AppendWire, FindsTheTerminatorAnywhereInAText) {
  bizpacket::WireScratch scratch;
  bizpacket::PackBuffer out;
  const std::string base = "abcdefghijklmnopqrstuvw螺纹钢xyz0123456789";
  for (char terminator : {'\0', '\x01'}) {
    ASSERT_TRUE(bizpacket::AppendWire(out, TBizValue(base), 'S', 0, scratch, terminator));
    // Bytes that differ from the terminator in one bit or that borrow in a
    // word-wise test.
    for (char other : {'\x02', '\x03', '\x00', '\x01', '\x81', '\x80', '\xFF'}) {
      if (other == terminator) continue;
      for (std::size_t at = 0; at <= base.size(); ++at) {
        std::string s = base;
        s.insert(at, 1, other);
        if (static_cast<unsigned char>(other) >= 0x80) continue;  // not UTF-8
        EXPECT_TRUE(bizpacket::AppendWire(out, TBizValue(s), 'S', 0, scratch, terminator)) << at;
      }
    }
    for (std::size_t at = 0; at <= base.size(); ++at) {
      std::string s = base;
      s.insert(at, 1, terminator);
      out.Resize(0);
      EXPECT_FALSE(bizpacket::AppendWire(out, TBizValue(s), 'S', 0, scratch, terminator)) << at;
      EXPECT_EQ(out.Size(), 0u);
    }
  }
}

// The name index finds the first column of each name, exactly and with case,
// whatever the order of the look-ups, before and after the table grows and
// after it is emptied for the next dataset.
TEST(NameIndex, FindsTheFirstColumnOfANameInAnyOrder) {
  std::vector<std::string> names = {
      "", "a", "A", "ab", "abc", "abcd", "abcdefg", "entrust_no", "entrust_no", "a", "fare", "合约名称",
      "entrust_xxxxxxxx_amount", "entrust_yyyyyyyy_amount", "position_str_of_a_long_name", "Entrust_no",
      // The same last word and length, different first bytes.
      "bid_position", "ask_position", "prev_close_price", "last_close_price", "xfare", "yfare",
      "entrust_xxxxxxxx_pr_close_price", "entrust_yyyyyyyy_pr_close_price"};
  for (int k = 0; k < 60; ++k) names.push_back("col" + std::to_string(k));  // beyond the first table
  const std::vector<std::string> absent = {"B",
                                           "entrust_n",
                                           "entrust_no ",
                                           "ENTRUST_NO",
                                           "col60",
                                           "entrust_zzzzzzzz_amount",
                                           std::string(64, 'x'),
                                           "合约",
                                           "bid_positio",
                                           "cid_position",
                                           "Bid_position",
                                           "bid_position_",
                                           "prev_close_pricf",
                                           "zfare",
                                           "entrust_zzzzzzzz_pr_close_price"};
  auto firstOf = [&](const std::string& name) {
    return static_cast<std::int32_t>(std::find(names.begin(), names.end(), name) - names.begin());
  };
  bizpacket::NameIndex index;
  for (std::size_t expected : {std::size_t{0}, names.size()}) {
    // A wider dataset first, so that stale entries would show.
    index.Clear();
    for (int k = 0; k < 100; ++k) index.Add(names[0] + "stale" + std::to_string(k), k);
    index.Clear(expected);
    for (std::size_t c = 0; c < names.size(); ++c) index.Add(names[c], static_cast<std::int32_t>(c));

    std::vector<std::size_t> order(names.size());
    for (std::size_t c = 0; c < order.size(); ++c) order[c] = c;
    for (int pass = 0; pass < 3; ++pass) {
      if (pass == 1) std::reverse(order.begin(), order.end());
      if (pass == 2) {
        for (std::size_t c = 0; c < order.size(); ++c)
          std::swap(order[c], order[(c * 7919 + 13) % order.size()]);
      }
      for (std::size_t c : order) EXPECT_EQ(index.Find(names[c]), firstOf(names[c])) << names[c];
      for (const auto& name : absent) EXPECT_EQ(index.Find(name), -1) << name;
    }
    EXPECT_EQ(index.Find("stale1"), -1);
    // One buffer of the caller holding one name after another.
    char buffer[] = "entrust_no";
    EXPECT_EQ(index.Find(buffer), firstOf("entrust_no"));
    std::memcpy(buffer, "Entrust_no", 10);
    EXPECT_EQ(index.Find(buffer), firstOf("Entrust_no"));
    std::memcpy(buffer, "ENTRUST_NO", 10);
    EXPECT_EQ(index.Find(buffer), -1);
    // Every name, present or not, copied into one reused string just before
    // its look-up, as a name built at run time is.
    std::string built;
    for (const auto& name : names) {
      built.assign(name);
      EXPECT_EQ(index.Find(built), firstOf(name)) << name;
    }
    for (const auto& name : absent) {
      built.assign(name);
      EXPECT_EQ(index.Find(built), -1) << name;
    }
  }
}

}  // namespace

// Values found sixteen bytes at a time: terminators on and across block
// edges, a count reached inside a block, a terminator missing in the tail.
TEST(SplitValues, FindsEachValueAcrossBlocks) {
  struct Case {
    std::string bytes;
    std::size_t count;
    std::vector<std::string> values;  // empty: fewer terminators than count
  };
  const std::string long1(15, 'a');
  const std::string long2(33, 'b');
  const std::vector<Case> cases = {
      {long1 + ',' + long2 + ",c,", 3, {long1, long2, "c"}},
      {",,x,", 3, {"", "", "x"}},
      {long2 + ",rest,of,next,dataset,", 1, {long2}},
      {long1 + ",", 1, {long1}},
      // Blocks full of terminators, more than wanted after the last value.
      {std::string(44, ','), 40, std::vector<std::string>(40)},
      {long2 + ",tail", 2, {}},
      {"", 1, {}},
  };
  for (const auto& c : cases) {
    std::string buf = c.bytes;
    std::vector<bizpacket::ValueRef> refs(c.count);
    char* next = bizpacket::SplitValues(buf.data(), buf.data(), buf.data() + buf.size(), ',', true,
                                        refs.data(), c.count);
    if (c.values.empty()) {
      EXPECT_EQ(next, nullptr) << c.bytes;
      continue;
    }
    ASSERT_NE(next, nullptr) << c.bytes;
    std::size_t after = 0;
    for (std::size_t k = 0; k < c.count; ++k) {
      EXPECT_EQ(std::string(buf.data() + refs[k].offset, refs[k].length), c.values[k]) << c.bytes;
      EXPECT_EQ(buf[refs[k].offset + refs[k].length], '\0') << c.bytes;  // terminator overwritten
      after = refs[k].offset + refs[k].length + 1;
    }
    EXPECT_EQ(next, buf.data() + after) << c.bytes;
    EXPECT_EQ(buf.substr(after), c.bytes.substr(after)) << c.bytes;  // the rest untouched
  }
}

// Decimal texts are read by a short path for plain forms; every text must give
// the very double (sign of zero included) that from_chars gives, or fail as it
// does.
// Decimal integers likewise: a short form read a word at a time must agree
// with the long way for every text of up to nine characters and beyond.
TEST(ParseInt32, AgreesWithTheLongForm) {
  auto expected = [](std::string_view t, std::int32_t& v) {
    std::size_t b = 0;
    while (b < t.size() && (t[b] == ' ' || t[b] == '\t')) ++b;
    bool negative = false;
    if (b < t.size() && (t[b] == '+' || t[b] == '-')) negative = t[b++] == '-';
    if (b == t.size() || t.size() - b > 12) return false;
    std::int64_t w = 0;
    for (; b < t.size(); ++b) {
      if (t[b] < '0' || t[b] > '9') return false;
      w = w * 10 + (t[b] - '0');
    }
    if (negative) w = -w;
    if (w < std::numeric_limits<std::int32_t>::min() || w > std::numeric_limits<std::int32_t>::max())
      return false;
    v = static_cast<std::int32_t>(w);
    return true;
  };
  auto check = [&](const std::string& t) {
    std::int32_t want = 0;
    std::int32_t got = 0;
    const bool ok = expected(t, want);
    ASSERT_EQ(bizpacket::ParseInt32(t, got), ok) << t;
    if (ok) {
      EXPECT_EQ(got, want) << t;
    }
  };
  for (const char* t : {"0",           "-0",          "7",        "-7",        "634012",     "00000007",
                        "12345678",    "-12345678",   "99999999", "123456789", "2147483647", "2147483648",
                        "-2147483648", "-2147483649", "+5",       " 5",        "5 ",         "",
                        "-",           "+",           "1.5",      "12/4",      "12:4",       "1-2",
                        "--1",         "1a",          "\xb1",     "9\xb9",     "１"})
    check(t);
  std::mt19937_64 rng(20261215);
  const std::string bytes = "0123456789-+./: \xb0";
  for (int k = 0; k < 20000; ++k) {
    const std::size_t n = rng() % 11;
    std::string t;
    for (std::size_t i = 0; i < n; ++i)
      t += rng() % 4 != 0 ? static_cast<char>('0' + rng() % 10) : bytes[rng() % bytes.size()];
    check(t);
  }
}

TEST(ParseDouble, AgreesWithFromCharsBitForBit) {
  auto expected = [](std::string_view t, double& v) {
    std::size_t b = 0;
    std::size_t e = t.size();
    while (b < e && (t[b] == ' ' || t[b] == '\t')) ++b;
    while (e > b && (t[e - 1] == ' ' || t[e - 1] == '\t')) --e;
    if (b < e && t[b] == '+') {
      ++b;
      if (b < e && t[b] == '-') return false;
    }
    if (b == e) return false;
    auto r = std::from_chars(t.data() + b, t.data() + e, v, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == t.data() + e && std::isfinite(v);
  };
  auto check = [&](const std::string& t) {
    double want = 0;
    double got = 0;
    const bool ok = expected(t, want);
    ASSERT_EQ(bizpacket::ParseDouble(t, got), ok) << t;
    if (ok) {
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << t << " " << got << " " << want;
    }
  };
  for (const char* t :
       {"0", "-0", "-0.0", "0.00", "3456.125", "-97.125", "+1.5", "+-1", "5.", ".5", "-.5", "1.2.3", "1e3",
        "1E-2", "-", ".", "", " 12.50 ", "\t-3\t", "123456789012345", "12345678901234.5", "1234567890123456",
        "9007199254740993", "0.1234567890123456789012", "0.00000000000000000000001", "00000000000000012.5",
        "0.3", "2.675", "1.005", "inf", "nan", "1x", "1 2", "１",
        // Short forms, read a word at a time: bytes next to the digits and the
        // stop, two stops, signs inside, eight and nine characters.
        "12/4", "12:4", "1-2", "--1", "-+1", "1..2", "1.-2", "0.", "00.5", "-.", "12345678", "-12345678",
        "1234567.8", "123456.78", "123456789", "1.234567", "\xb1\xb2", "3\xb4", "1,5", "5\t", "\t5", "1e1",
        "0000000.1"})
    check(t);
  std::mt19937_64 rng(20261214);
  for (int k = 0; k < 20000; ++k) {
    const int whole = static_cast<int>(rng() % 10);
    const int frac = static_cast<int>(rng() % 12);
    std::string t = rng() % 2 ? "-" : "";
    for (int i = 0; i <= whole; ++i) t += static_cast<char>('0' + rng() % 10);
    if (frac > 0) {
      t += '.';
      for (int i = 0; i < frac; ++i) t += static_cast<char>('0' + rng() % 10);
    }
    check(t);
  }
}
