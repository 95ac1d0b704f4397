/*
 * Pins down the binary wire form shared by TBiz2Packer and TBiz2Unpacker: a short header, then
 * datasets with a name, four 32-bit numbers, column descriptors and values. The writer tests
 * compare whole packets with bytes put together by the helpers Desc, Txt, RawValue, Dataset2 and
 * Packet2. The reader tests use both packer output and such hand-made packets, the latter for
 * types and faults the packer does not produce. Where the text format throws on a malformed body,
 * this reader returns normally and shows no datasets. Reusing one reader between packets checks
 * that nothing carries over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tradelink/packets/BizPacket2Impl.h"
#include "tradelink/packets/PacketBytes.h"

using namespace packettest;

namespace {

// The copy owns its bytes, so a result can be kept and compared after the packer has started
// another packet.
std::string Packed(TBiz2Packer& p) { return std::string(p.GetPack()); }

// ---- Writer: exact bytes -----------------------------------------------------

TEST(Biz2Packer, EmptyPacketIsTwentyBytes) {
  TBiz2Packer p;
  p.BeginPack();
  p.EndPack();
  // Three header bytes hold the version 0x21, the dataset count 1 and the header's own length 3.
  // The unnamed first dataset adds one NUL for its name and four zero numbers of 4 bytes, giving 3
  // + 1 + 16 = 20. So an empty packet still announces one dataset.
  EXPECT_EQ(Hex(Packed(p)), Hex(Bytes({0x21, 1, 3, 0}) + std::string(16, '\0')));
}

TEST(Biz2Packer, OneIntColumnOneRow) {
  TBiz2Packer p;
  p.BeginPack();
  p.AddIntField("a");
  p.FieldByName("a")->SetValue(5);
  p.EndPack();
  // The four numbers are the column and row counts, the byte length 10 and the return code 0. The
  // length covers descriptors and values: 8 bytes for name, NUL, type, 4-byte width 20 and scale,
  // then 2 for the text "5" and its NUL. With the 20 bytes in front, the packet has 30.
  const std::string expected = Bytes({0x21, 1, 3, 0}) + BE32(1) + BE32(1) + BE32(10) + BE32(0) +
                               Bytes({0x61, 0, 0x49, 0, 0, 0, 0x14, 0}) + Bytes({0x35, 0});
  EXPECT_EQ(Hex(Packed(p)), Hex(expected));
  EXPECT_EQ(p.GetPackLen(), 30);
}

// Adding columns is enough to get one row, even if no value is set. Numbers are then written as
// zero in the column's scale, strings as empty text and raw columns with length 0.
TEST(Biz2Packer, ColumnsWithoutValueWriteZeroForms) {
  TBiz2Packer p;
  p.BeginPack();
  p.AddIntField("a");
  p.AddFloatField("f", 2);
  p.AddStrField("s", 10);
  p.AddRawField("r", 8);
  p.EndPack();
  const std::string body = Desc("a", 'I', 20) + Desc("f", 'F', 24, 2) + Desc("s", 'S', 10) +
                           Desc("r", 'R', 8) + Txt("0") + Txt("0.00") + Txt("") + RawValue(0, "");
  EXPECT_EQ(Hex(Packed(p)), Hex(Packet2(1, {{"", 4, 1, body}})));
}

TEST(Biz2Packer, ValuesOfEveryTypeAndConversions) {
  TBiz2Packer p;
  p.BeginPack();
  p.AddIntField("i");
  p.AddFloatField("f", 3);
  p.AddStrField("s", 20);
  p.AddRawField("r", 4);
  // Pairs the four values put into one row with the bytes expected for them. The members are
  // TBizValue so that a case can give a column a value of a foreign type.
  struct Row {
    TBizValue i, f, s, r;
    std::string wire;
  };
  // Edge cases by column: 2.5 in the integer column rounds to 3, while 1 << 40 does not fit 32
  // bits and becomes 0, not a cut-off number. At scale 3, -0.0005 rounds to -0.001. A text in the
  // raw column is not converted but written as length 0. The raw literals need the explicit length
  // 3 because their first byte is NUL, which would otherwise end them at once.
  const std::vector<Row> rows = {
      {-12, 3.14159, "abc", TBizValue::FromBytes(std::string_view("\x00\x01\xFF", 3)),
       Txt("-12") + Txt("3.142") + Txt("abc") + RawValue(3, std::string_view("\x00\x01\xFF", 3))},
      {"634012", "2.5", 7, "text in a raw column", Txt("634012") + Txt("2.500") + Txt("7") + RawValue(0, "")},
      {2.5, 1, 0.25, TBizValue::Null(), Txt("3") + Txt("1.000") + Txt("0.25") + RawValue(0, "")},
      {"no number", TBizValue::Null(), TBizValue::Null(), TBizValue(),
       Txt("0") + Txt("0.000") + Txt("") + RawValue(0, "")},
      {int64_t{1} << 40, -0.0005, -1.5, TBizValue(),
       Txt("0") + Txt("-0.001") + Txt("-1.5") + RawValue(0, "")},
  };
  std::string expectedRows;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    // The first row is already open after the columns are added, so five rows take four AddRow
    // calls; a call at k = 0 would add a row.
    if (k > 0) p.AddRow();
    p.FieldByName("i")->SetValue(rows[k].i);
    p.FieldByName("f")->SetValue(rows[k].f);
    p.FieldByName("s")->SetValue(rows[k].s);
    p.FieldByName("r")->SetValue(rows[k].r);
    expectedRows += rows[k].wire;
  }
  p.EndPack();
  const std::string body =
      Desc("i", 'I', 20) + Desc("f", 'F', 24, 3) + Desc("s", 'S', 20) + Desc("r", 'R', 4);
  EXPECT_EQ(Hex(Packed(p)), Hex(Packet2(1, {{"", 4, 5, body + expectedRows}})));
}

TEST(Biz2Packer, NamesAreCutButFieldByNameFindsTheFullName) {
  TBiz2Packer p;
  p.BeginPack();
  const std::string longField(70, 'x');
  const std::string longDataset(40, 'd');
  // The unnamed first dataset has no columns yet, and it is not replaced. It goes out with zero
  // columns and zero rows, which is why two datasets are expected below.
  p.NewDataset(longDataset, -3);
  p.AddStrField(longField, 5);
  // The packer finds columns by the name they were added with, here 70 characters, and not by the
  // 64 that reach the wire. Unlike the reader, it returns a null pointer for an unknown name.
  ASSERT_NE(p.FieldByName(longField), nullptr);
  p.FieldByName(longField)->SetValue("v");
  EXPECT_EQ(p.FieldByName(std::string(64, 'x')), nullptr);
  p.EndPack();
  // Dataset names are cut at 32 bytes and column names at 64. The last number, -3, is the
  // dataset's return code.
  const std::string expected = Packet2(
      2, {{"", 0, 0, ""}, {std::string(32, 'd'), 1, 1, Desc(std::string(64, 'x'), 'S', 5) + Txt("v"), -3}});
  EXPECT_EQ(Hex(Packed(p)), Hex(expected));
}

// The conversion applies to column names as well as values. Three characters of text take 6 bytes
// in GBK, and the NUL follows after them.
TEST(Biz2Packer, ChineseNamesAndTextsAreGbkOnTheWire) {
  TBiz2Packer p;
  p.BeginPack();
  p.AddStrField("合约", 20);
  p.FieldByName("合约")->SetValue("螺纹钢");
  p.EndPack();
  // 合约 = BA CF D4 BC, 螺纹钢 = C2 DD CE C6 B8 D6 in GBK.
  const std::string expected = Packet2(1, {{"", 1, 1,
                                            Bytes({0xBA, 0xCF, 0xD4, 0xBC, 0, 'S', 0, 0, 0, 20, 0}) +
                                                Bytes({0xC2, 0xDD, 0xCE, 0xC6, 0xB8, 0xD6, 0})}});
  EXPECT_EQ(Hex(Packed(p)), Hex(expected));
}

TEST(Biz2Packer, ThirtyThirdDatasetIsIgnored) {
  TBiz2Packer p;
  p.BeginPack();
  // append: GCC 12 at -O3 reports a false -Wrestrict for "literal" + std::string
  for (int k = 1; k < 32; ++k) p.NewDataset(std::string("d").append(std::to_string(k)), k);
  p.NewDataset("extra", 99);  // ignored: the 32nd stays open
  // As the call before was ignored, this column lands in d31, which the reader finds at index 31
  // because the unnamed dataset holds index 0. 1 + 31 gives the limit of 32, also seen in the
  // packet's second byte.
  p.AddIntField("x");
  p.FieldByName("x")->SetValue(1);
  p.EndPack();
  TBiz2Unpacker u;
  u.OpenPacket(p.GetPack());
  ASSERT_EQ(u.GetDatasetCount(), 32);
  EXPECT_EQ(u.GetDataset("extra"), nullptr);
  TBizDataset* last = u.GetDataset(31);
  EXPECT_EQ(last->GetName(), "d31");
  EXPECT_EQ(last->GetReturnCode(), 31);
  EXPECT_EQ(last->GetColCount(), 1);
  EXPECT_EQ(static_cast<unsigned char>(p.GetPackBuf()[1]), 32);
}

TEST(Biz2Packer, RefusesUnsupportedTypes) {
  TBiz2Packer p;
  // The first three letters are types the reader accepts, as a later test shows, so reading and
  // writing support different sets. The message is compared whole because it must quote the
  // refused letter.
  for (char t : {'C', 'A', 'P', 'X'}) {
    try {
      p.AddField("c", t, 1, 0);
      ADD_FAILURE() << "type " << t << " accepted";
    } catch (const EBizPacketError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Not support field type \"") + t + "\".");
    }
  }
  // BeginPack was not called in this test; EndPack still gives the 20 bytes of an empty packet.
  p.EndPack();
  EXPECT_EQ(p.GetPackLen(), 20);  // nothing was written
}

TEST(Biz2Packer, RefusesValuesThatWouldBreakThePacket) {
  TBiz2Packer p;
  p.BeginPack();
  p.AddStrField("memo", 10);
  p.AddRawField("blob", 2);
  // A NUL ends a text on the wire, so writing this value would make the reader take "b" as the
  // start of the next one. The length 3 is needed to get the NUL into the string at all.
  p.FieldByName("memo")->SetValue(std::string("a\0b", 3));
  try {
    // SetValue took the text without complaint; AddRow checks it, as it turns the open row into
    // bytes.
    p.AddRow();
    ADD_FAILURE() << "NUL in a text accepted";
  } catch (const EBizPacketError& e) {
    EXPECT_NE(std::string(e.what()).find("\"memo\""), std::string::npos) << e.what();
  }
  p.FieldByName("memo")->SetValue("ok");
  // Three bytes exceed the declared width of 2. The reader refuses a raw value longer than its
  // column, so the packer has to stop it first.
  p.FieldByName("blob")->SetValue(TBizValue::FromBytes("abc"));
  EXPECT_THROW(p.AddRow(), EBizPacketError);
  // After the refusals the writer still produces the sound packet.
  p.FieldByName("blob")->SetValue(TBizValue::FromBytes("ab"));
  // A row count of 1 afterwards shows that neither failed AddRow left a row behind, and "ok" shows
  // that the values set between them were kept.
  p.EndPack();
  TBiz2Unpacker u;
  u.OpenPacket(p.GetPack());
  ASSERT_EQ(u.GetRowCount(), 1);
  EXPECT_EQ(u.FieldByName("memo")->AsText(), "ok");
  EXPECT_EQ(u.FieldByName("blob")->GetRaw(), "ab");
}

TEST(Biz2Packer, ReusedForManyPackets) {
  TBiz2Packer p;
  std::string first;
  // BeginPack has to clear columns, rows and buffer alike. A leftover from the first round would
  // make the second or third packet differ from it.
  for (int round = 0; round < 3; ++round) {
    p.BeginPack();
    p.AddIntField("n");
    for (int k = 0; k < 1000; ++k) {
      if (k > 0) p.AddRow();
      p.FieldByName("n")->SetValue(k);
    }
    p.EndPack();
    if (round == 0) first = Packed(p);
    EXPECT_EQ(Packed(p), first);
  }
}

// ---- Reader ------------------------------------------------------------------

TEST(Biz2Unpacker, RoundTripOfSeveralDatasets) {
  TBiz2Packer p;
  p.BeginPack();
  p.AddIntField("code");
  p.AddStrField("text", 64);
  p.FieldByName("code")->SetValue(0);
  p.FieldByName("text")->SetValue("成功");
  p.NewDataset("Data", 7);
  p.AddIntField("n");
  p.AddFloatField("px", 2);
  p.AddStrField("name", 20);
  p.AddRawField("r", 16);
  for (int k = 0; k < 3; ++k) {
    if (k > 0) p.AddRow();
    p.FieldByName("n")->SetValue(k * 10 - 5);
    p.FieldByName("px")->SetValue(1000.126 + k);
    p.FieldByName("name")->SetValue("名" + std::to_string(k));
    // The rows carry raw values of 0, 1 and 2 bytes, so the empty one is covered along with the
    // normal ones.
    p.FieldByName("r")->SetValue(TBizValue::FromBytes(std::string(static_cast<std::size_t>(k), 'z')));
  }
  p.EndPack();

  TBiz2Unpacker u;
  u.OpenPacket(p.GetPackBuf(), p.GetPackLen());
  EXPECT_EQ(u.GetVersion(), 0x21);
  ASSERT_EQ(u.GetDatasetCount(), 2);
  // Opening a packet selects its first dataset and row, so fields can be read without any cursor
  // call.
  EXPECT_EQ(u.GetDatasetName(), "");
  EXPECT_EQ(u.GetReturnCode(), 0);
  EXPECT_EQ(u.FieldByName("code")->AsInteger(), 0);
  EXPECT_EQ(u.FieldByName("text")->AsText(), "成功");
  // GetRaw returns the bytes as sent, here GBK, whereas AsText returns the converted text.
  EXPECT_EQ(u.FieldByName("text")->GetRaw(), Bytes({0xB3, 0xC9, 0xB9, 0xA6}));

  u.SetCurrentDataset("Data");
  EXPECT_EQ(u.GetDatasetName(), "Data");
  EXPECT_EQ(u.GetReturnCode(), 7);
  ASSERT_EQ(u.GetRowCount(), 3);
  EXPECT_EQ(u.FieldByName("px")->GetFieldType(), 'F');
  EXPECT_EQ(u.FieldByName("px")->GetScale(), 2);
  EXPECT_EQ(u.FieldByName("name")->GetWidth(), 20);
  int k = 0;
  for (u.First(); !u.IsEOF(); u.Next(), ++k) {
    EXPECT_EQ(u.FieldByName("n")->GetValue(), TBizValue(k * 10 - 5));
    const std::string px = std::to_string(1000 + k) + ".13";  // written with 2 decimals
    EXPECT_EQ(u.FieldByName("px")->GetRaw(), px);
    // The expected number comes from the text on the wire, since the original 1000.126 was rounded
    // to 1000.13 when written and cannot be recovered.
    EXPECT_EQ(u.FieldByName("px")->GetValue(), TBizValue(std::stod(px)));
    EXPECT_EQ(u.FieldByName("name")->AsString(), "名" + std::to_string(k));
    const TBizValue r = u.FieldByName("r")->GetValue();
    if (k == 0) {
      EXPECT_TRUE(r.IsNull());  // a raw value of 0 bytes reads as null
    } else {
      EXPECT_EQ(r, TBizValue::FromBytes(std::string(static_cast<std::size_t>(k), 'z')));
    }
  }
  EXPECT_EQ(k, 3);
}

TEST(Biz2Unpacker, ReadsTypesTheWriterDoesNotMake) {
  // The char value is the byte 'Y' followed by a NUL. The letter 'Z' stands for a type the reader
  // does not know, which it treats as text. "12x" must read as 0, not as the leading 12.
  const std::string body = Desc("c", 'C', 1) + Desc("a", 'A', 8) + Desc("p", 'P', 8) + Desc("z", 'Z', 8) +
                           Desc("i", 'I', 20) + Desc("f", 'F', 24, 2) + Bytes({'Y', 0}) + Txt("alpha") +
                           Txt("pw") + Txt("zz") + Txt("12x") + Txt("abc");
  TBiz2Unpacker u;
  u.OpenPacket(Packet2(1, {{"", 6, 1, body}}));
  ASSERT_EQ(u.GetDatasetCount(), 1);
  EXPECT_EQ(u.FieldByName("c")->GetValue(), TBizValue("Y"));
  EXPECT_EQ(u.FieldByName("a")->AsText(), "alpha");
  EXPECT_EQ(u.FieldByName("p")->AsText(), "pw");
  EXPECT_EQ(u.FieldByName("z")->GetValue(), TBizValue("zz"));
  EXPECT_EQ(u.FieldByName("i")->GetValue(), TBizValue(0));  // not a number
  EXPECT_EQ(u.FieldByName("i")->AsText(), "0");
  EXPECT_EQ(u.FieldByName("f")->GetValue(), TBizValue(0.0));
}

TEST(Biz2Unpacker, UnknownNamesAndColumnsYieldTheEmptyField) {
  TBiz2Unpacker u;
  u.OpenPacket(Packet2(1, {{"", 2, 1, Desc("a", 'I', 20) + Desc("a", 'S', 5) + Txt("1") + Txt("second")}}));
  // Tries the ways to miss: an absent name, the index just past the last column, a negative index
  // and a name in the wrong case.
  for (TBizField* f : {u.FieldByName("missing"), u.FieldByName(2), u.FieldByName(-1), u.FieldByName("A")}) {
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetName(), "");
    EXPECT_EQ(f->GetIndex(), -1);
    EXPECT_EQ(f->GetFieldType(), 'S');
    EXPECT_EQ(f->GetValue(), TBizValue(""));
  }
  EXPECT_FALSE(u.FieldExists("missing"));
  // Two columns share a name: the name finds the first, numbers reach both.
  EXPECT_EQ(u.FieldByName("a")->GetIndex(), 0);
  EXPECT_EQ(u.FieldByName(1)->AsText(), "second");
}

TEST(Biz2Unpacker, DatasetLookupIsCaseSensitive) {
  TBiz2Packer p;
  p.BeginPack();
  // This is the packet's second dataset. The unnamed one stays current when the lookup with a
  // capital letter fails.
  p.NewDataset("data", 0);
  p.EndPack();
  TBiz2Unpacker u;
  u.OpenPacket(p.GetPack());
  EXPECT_EQ(u.GetDataset("Data"), nullptr);
  EXPECT_NE(u.GetDataset("data"), nullptr);
  u.SetCurrentDataset("Data");  // not found: nothing changes
  EXPECT_EQ(u.GetDatasetName(), "");
}

TEST(Biz2Unpacker, CursorMoves) {
  TBiz2Packer p;
  p.BeginPack();
  p.AddIntField("n");
  for (int k = 0; k < 3; ++k) {
    if (k > 0) p.AddRow();
    p.FieldByName("n")->SetValue(k);
  }
  p.EndPack();
  TBiz2Unpacker u;
  u.OpenPacket(p.GetPack());
  // Column n holds the row's own number, so the last check proves that the field values moved
  // together with the cursor.
  auto at = [&](int rec, bool bof, bool eof) {
    EXPECT_EQ(u.GetRecNo(), rec);
    EXPECT_EQ(u.IsBOF(), bof);
    EXPECT_EQ(u.IsEOF(), eof);
    EXPECT_EQ(u.FieldByName("n")->AsInteger(), rec);
  };
  // Standing on the first or last row sets no flag. IsBOF and IsEOF become true only when a move
  // tries to go beyond it.
  at(0, false, false);
  u.MoveTo(2);
  at(2, false, false);
  u.MoveBy(-5);
  at(0, true, false);
  // From row 0 this aims at row 10, stops at row 2 and sets IsEOF. Prior then goes to row 1, so
  // the end state is the last row with a flag and not a position behind it.
  u.MoveBy(10);
  at(2, false, true);
  u.Prior();
  at(1, false, false);
  u.Next();
  u.Next();
  at(2, false, true);
  u.First();
  u.Prior();
  at(0, true, false);
  u.Last();
  at(2, false, false);
  u.MoveBy(0);
  at(2, false, false);
  // The smallest int is written as a subtraction because 2147483648 alone does not fit an int.
  u.MoveTo(-2147483647 - 1);  // no overflow on extreme targets
  at(0, true, false);
}

TEST(Biz2Unpacker, DatasetWithoutRows) {
  TBiz2Unpacker u;
  u.OpenPacket(Packet2(1, {{"", 1, 0, Desc("a", 'I', 20)}}));
  ASSERT_EQ(u.GetDatasetCount(), 1);
  // With nothing to stand on, First sets both flags, and a loop over the rows ends before its
  // first pass.
  u.First();
  EXPECT_TRUE(u.IsBOF());
  EXPECT_TRUE(u.IsEOF());
  int loops = 0;
  for (u.First(); !u.IsEOF(); u.Next()) ++loops;
  EXPECT_EQ(loops, 0);
}

TEST(Biz2Unpacker, WithoutCurrentDatasetEverythingIsNeutral) {
  TBiz2Unpacker u;
  u.OpenPacket("", 0);
  EXPECT_EQ(u.GetDatasetCount(), 0);
  EXPECT_EQ(u.GetDatasetName(), "");
  EXPECT_EQ(u.GetColCount(), 0);
  EXPECT_EQ(u.GetRowCount(), 0);
  EXPECT_EQ(u.GetReturnCode(), -1);
  EXPECT_TRUE(u.IsBOF());
  EXPECT_TRUE(u.IsEOF());
  EXPECT_EQ(u.GetRecNo(), 0);
  // The placeholder field has an empty name, but that must not make the empty name count as an
  // existing column.
  EXPECT_FALSE(u.FieldExists(""));
  // These moves have no result to check; they must simply do nothing when no dataset is selected.
  u.Next();
  u.MoveBy(3);
  // A handler that reads a field anyway gets an empty one instead of a crash.
  ASSERT_NE(u.FieldByName("x"), nullptr);
  EXPECT_EQ(u.FieldByName("x")->AsText(), "");
  EXPECT_EQ(u.FieldByName("x")->AsInteger(), 0);
}

TEST(Biz2Unpacker, ValuesReadEarlierDoNotSurviveTheNextPacket) {
  TBiz2Unpacker u;
  u.OpenPacket(Packet2(
      2, {{"", 1, 1, Desc("a", 'S', 8) + Txt("first")}, {"two", 1, 1, Desc("b", 'S', 8) + Txt("x")}}));
  // A bigger body moves the reader's copy; every dataset is repositioned on
  // the new bytes, including ones the caller never selected.
  const std::string big(5000, 'q');
  u.OpenPacket(
      Packet2(2, {{"", 1, 1, Desc("a", 'S', 8000) + Txt(big)}, {"two", 1, 1, Desc("b", 'S', 8) + Txt("y")}}));
  // The first packet held a few dozen bytes, so 5000 letters force the larger copy. The second
  // check goes through GetDataset, without making that dataset current.
  EXPECT_EQ(u.FieldByName("a")->AsText(), big);
  EXPECT_EQ(u.GetDataset("two")->FieldByName("b")->AsText(), "y");
}

// One reader, packets one after another whose column descriptors are the
// last packet's or differ from them in one place: each packet reads as if
// the reader were new.
struct Column2 {
  std::string name;
  char type;
  std::int32_t width;
  int scale;
  std::string text;  // the first row's value; "" for a dataset without rows
};
// One step in the sequence of layouts; the columns' texts are repeated for each of the rows.
struct Layout2Case {
  const char* what;
  std::vector<Column2> columns;
  std::uint32_t rows;
};

// A raw column is written with the fixed length 1, so its text in the cases must be exactly one
// byte, such as "r". With rows at 0 the body ends after the descriptors.
std::string Body2(const Layout2Case& c) {
  std::string body;
  for (const auto& col : c.columns)
    body += Desc(col.name, col.type, static_cast<std::uint32_t>(col.width), col.scale);
  for (std::uint32_t r = 0; r < c.rows; ++r)
    for (const auto& col : c.columns) body += col.type == 'R' ? RawValue(1, col.text) : Txt(col.text);
  return Packet2(1, {{"", static_cast<std::uint32_t>(c.columns.size()), c.rows, body}});
}

TEST(Biz2Unpacker, PacketsOfTheSameOrANearLayoutReadAsFromANewReader) {
  // Each case differs from its predecessor in one property, such as type, width, scale or a name,
  // so the order is part of the test. A reader that reuses the old columns after too shallow a
  // comparison would report the earlier descriptor.
  const std::vector<Layout2Case> cases = {
      {"first", {{"a", 'I', 20, 0, "5"}, {"bb", 'S', 8, 0, "x"}, {"a", 'F', 24, 2, "1.50"}}, 1},
      {"same layout, new values",
       {{"a", 'I', 20, 0, "7"}, {"bb", 'S', 8, 0, "y"}, {"a", 'F', 24, 2, "2.25"}},
       2},
      {"same layout, no rows", {{"a", 'I', 20, 0, ""}, {"bb", 'S', 8, 0, ""}, {"a", 'F', 24, 2, ""}}, 0},
      {"other type", {{"a", 'F', 20, 0, "8.5"}, {"bb", 'S', 8, 0, "z"}, {"a", 'F', 24, 2, "3.00"}}, 1},
      {"other width", {{"a", 'F', 21, 0, "8.5"}, {"bb", 'S', 8, 0, "z"}, {"a", 'F', 24, 2, "3.00"}}, 1},
      {"other scale", {{"a", 'F', 21, 0, "8.5"}, {"bb", 'S', 8, 0, "z"}, {"a", 'F', 24, 3, "3.00"}}, 1},
      {"last byte of a name", {{"a", 'F', 21, 0, "9"}, {"bc", 'S', 8, 0, "w"}, {"a", 'F', 24, 3, "4"}}, 1},
      {"longer name", {{"a", 'F', 21, 0, "9"}, {"bcd", 'S', 8, 0, "w"}, {"a", 'F', 24, 3, "4"}}, 1},
      {"fewer columns", {{"a", 'F', 21, 0, "9"}, {"bcd", 'S', 8, 0, "v"}}, 1},
      {"raw column", {{"a", 'F', 21, 0, "9"}, {"bcd", 'R', 8, 0, "r"}}, 1},
      {"raw column again", {{"a", 'F', 21, 0, "6"}, {"bcd", 'R', 8, 0, "s"}}, 1},
  };
  TBiz2Unpacker u;
  for (const auto& c : cases) {
    // A value the caller set on the last packet's field must not survive.
    u.FieldByName(0)->SetValue(TBizValue(99));
    // In the first pass no packet was open when the value was set, so the placeholder field took
    // it; later passes change a real column.
    u.OpenPacket(Body2(c));
    ASSERT_EQ(u.GetColCount(), static_cast<std::int32_t>(c.columns.size())) << c.what;
    for (std::size_t j = 0; j < c.columns.size(); ++j) {
      const Column2& col = c.columns[j];
      const TBizField* f = u.FieldByName(static_cast<std::int32_t>(j));
      EXPECT_EQ(f->GetName(), col.name) << c.what << " column " << j;
      EXPECT_EQ(f->GetIndex(), static_cast<std::int32_t>(j)) << c.what << " column " << j;
      EXPECT_EQ(f->GetFieldType(), col.type) << c.what << " column " << j;
      EXPECT_EQ(f->GetWidth(), col.width) << c.what << " column " << j;
      EXPECT_EQ(f->GetScale(), col.scale) << c.what << " column " << j;
      if (c.rows == 0) {
        EXPECT_EQ(f->GetKind(), TBizValue::Kind::Empty) << c.what << " column " << j;
      } else {
        // GetRaw is used because it leaves the wire text alone: "3.00" is expected even after the
        // column's scale has become 3.
        EXPECT_EQ(f->GetRaw(), col.text) << c.what << " column " << j;
      }
      // Of equal names the first column answers.
      std::size_t first = 0;
      while (c.columns[first].name != col.name) ++first;
      // For the third column, also named "a", the search stops at 0, so the name must lead to the
      // first column while the index still reaches the third.
      EXPECT_EQ(u.FieldByName(col.name)->GetIndex(), static_cast<std::int32_t>(first)) << c.what;
    }
    // "b" never occurs but begins the other three, and those come and go between cases, which
    // exposes both prefix matches and names left from an earlier packet.
    for (const char* gone : {"b", "bb", "bc", "bcd"}) {
      const bool present = std::any_of(c.columns.begin(), c.columns.end(),
                                       [&](const Column2& col) { return col.name == gone; });
      EXPECT_EQ(u.FieldExists(gone), present) << c.what << " " << gone;
      if (!present) {
        EXPECT_EQ(u.FieldByName(gone)->GetIndex(), -1) << c.what << " " << gone;
      }
    }
  }
}

// ---- Malformed bodies: every one reads as a packet without datasets ------------

struct Malformed2 {
  const char* what;
  std::string body;
};

const std::string kDescA = Desc("a", 'I', 20);
// Has to stay below kDescA, since objects at this level of one source file are initialised in the
// order they are defined.
const std::string kSound = Dataset2({"", 1, 1, kDescA + Txt("5")});

std::vector<Malformed2> MalformedBodies2() {
  // The descriptor of "a" with the value "5" takes 10 bytes. Where a case ends in a sixth entry,
  // that number replaces the byte length: 11 points one byte too far, 9 one too short. In the last
  // case the "5" lacks its NUL and the next dataset begins with its name "n", so a search not
  // stopped at the dataset's end would find a NUL there and read "5n".
  return {
      {"empty", ""},
      {"one byte", "!"},
      {"two bytes", Bytes({0x21, 1})},
      {"first byte 0x20", Bytes({0x20, 1, 3}) + kSound},
      {"first byte 0x30", Bytes({0x30, 1, 3}) + kSound},
      {"announces no dataset", Packet2(0, {{"", 1, 1, kDescA + Txt("5")}})},
      {"more datasets than announced", Packet2(1, {{"", 1, 1, kDescA + Txt("5")}, {"x", 0, 0, ""}})},
      {"name without NUL", Bytes({0x21, 1, 3, 'a', 'b'})},
      {"header cut short", Bytes({0x21, 1, 3, 0, 0, 0, 0, 1})},
      {"byte length past the end", Packet2(1, {{"", 1, 1, kDescA + Txt("5"), 0, 11}})},
      {"byte length short of the values", Packet2(1, {{"", 1, 1, kDescA + Txt("5"), 0, 9}}) + Bytes({0})},
      {"dataset longer than its values", Packet2(1, {{"", 1, 1, kDescA + Txt("5") + Txt("6")}})},
      {"field count beyond the bytes", Packet2(1, {{"", 0x7FFFFFFF, 1, kDescA + Txt("5")}})},
      {"row count beyond the bytes", Packet2(1, {{"", 1, 0xFFFFFFFF, kDescA + Txt("5")}})},
      {"rows without columns", Packet2(1, {{"", 0, 0x7FFFFFFF, ""}})},
      {"descriptor cut short", Packet2(1, {{"", 1, 0, Bytes({'a', 0, 'I', 0, 0})}})},
      {"descriptor name without NUL", Packet2(1, {{"", 1, 0, "abcdefgh"}})},
      {"text value without NUL", Packet2(1, {{"", 1, 1, kDescA + "5"}})},
      {"char value cut short", Packet2(1, {{"", 1, 1, Desc("c", 'C', 1) + "Y"}})},
      {"raw length above width", Packet2(1, {{"", 1, 1, Desc("r", 'R', 2) + RawValue(3, "abc")}})},
      {"raw length negative", Packet2(1, {{"", 1, 1, Desc("r", 'R', 2) + BE32(0xFFFFFFFF) + Txt("")}})},
      {"raw bytes past the dataset", Packet2(1, {{"", 1, 1, Desc("r", 'R', 100) + BE32(50) + Txt("ab")}})},
      {"raw length cut short", Packet2(1, {{"", 1, 1, Desc("r", 'R', 2) + Bytes({0, 0})}})},
      {"sound dataset then a bad raw",
       Packet2(2, {{"", 1, 1, kDescA + Txt("5")}, {"r", 1, 1, Desc("r", 'R', 1) + RawValue(2, "ab")}})},
      {"value crosses into the next dataset", Packet2(2, {{"", 1, 1, kDescA + "5", 0, 9}, {"n", 0, 0, ""}})},
  };
}

TEST(Biz2Unpacker, MalformedBodiesReadAsNoDatasets) {
  TBiz2Unpacker u;
  for (const auto& m : MalformedBodies2()) {
    // A sound packet first, so that a stale result would show.
    u.OpenPacket(Packet2(1, {{"", 1, 1, kDescA + Txt("5")}}));
    ASSERT_EQ(u.GetDatasetCount(), 1);
    // No exception is expected here, and one would fail the test. A sound first dataset is dropped
    // along with a faulty second one, unlike in the text format, where it stays.
    u.OpenPacket(m.body);
    EXPECT_EQ(u.GetDatasetCount(), 0) << m.what;
    EXPECT_EQ(u.GetReturnCode(), -1) << m.what;
    EXPECT_TRUE(u.IsEOF()) << m.what;
    EXPECT_EQ(u.GetDataset(0), nullptr) << m.what;
  }
}

TEST(Biz2Unpacker, EveryTruncationOfASoundPacketReadsEmpty) {
  TBiz2Packer p;
  p.BeginPack();
  p.AddIntField("i");
  p.AddFloatField("f", 2);
  p.AddStrField("s", 8);
  p.AddRawField("r", 8);
  // The raw value and the second row put cuts inside descriptors, texts and raw bytes as well as
  // between them.
  p.FieldByName("r")->SetValue(TBizValue::FromBytes("raw"));
  p.AddRow();
  p.FieldByName("s")->SetValue("abc");
  p.EndPack();
  const std::string full(p.GetPack());
  TBiz2Unpacker u;
  u.OpenPacket(full);
  ASSERT_EQ(u.GetDatasetCount(), 1);
  // The loop stops one byte before the full length. Even the longest prefix reads as empty,
  // because the dataset's byte length then reaches past the end.
  for (std::size_t n = 0; n < full.size(); ++n) {
    u.OpenPacket(full.data(), static_cast<std::int32_t>(n));
    EXPECT_EQ(u.GetDatasetCount(), 0) << "length " << n;
  }
}

TEST(Biz2Unpacker, FewerDatasetsThanAnnouncedAreRead) {
  TBiz2Unpacker u;
  // The announced count is an upper limit: one dataset for five is accepted, while more than
  // announced is malformed.
  u.OpenPacket(Packet2(5, {{"", 1, 1, kDescA + Txt("5")}}));
  EXPECT_EQ(u.GetDatasetCount(), 1);
  EXPECT_EQ(u.FieldByName("a")->AsInteger(), 5);
}

TEST(Biz2Unpacker, HeaderLengthSetsWhereDatasetsStart) {
  // Two filler bytes after a header of length 5.
  TBiz2Unpacker u;
  // The third byte tells where the first dataset begins, so the two bytes 0xEE are skipped. The
  // first byte 0x2F is accepted here, whereas 0x20 and 0x30 are refused among the malformed
  // bodies.
  u.OpenPacket(Bytes({0x2F, 1, 5, 0xEE, 0xEE}) + Dataset2({"x", 1, 1, kDescA + Txt("9")}));
  ASSERT_EQ(u.GetDatasetCount(), 1);
  EXPECT_EQ(u.GetDatasetName(), "x");
  EXPECT_EQ(u.FieldByName("a")->AsInteger(), 9);
  // The whole body is 31 bytes, 3 of header and 28 of dataset, so a start at 200 lies outside it
  // and nothing is read.
  u.OpenPacket(Bytes({0x21, 1, 200}) + Dataset2({"x", 1, 1, kDescA + Txt("9")}));
  EXPECT_EQ(u.GetDatasetCount(), 0);
}

}  // namespace
