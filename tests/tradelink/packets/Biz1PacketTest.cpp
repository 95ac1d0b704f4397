/*
 * Pins down the text wire form shared by TBiz1Packer and TBiz1Unpacker, in which counts, names and
 * values each end in byte 0x01. The writer tests fill columns by name, close the packet with
 * EndPack and compare the exact bytes. The reader tests open hand-made bodies or the packer's own
 * output and check lookup, row cursor and typed access. One reader is reused over near-identical
 * layouts and over faulty bodies, so that state left from the previous packet shows up as a
 * failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tradelink/packets/BizPacketImpl.h"
#include "tradelink/packets/PacketBytes.h"

using namespace packettest;

namespace {

std::string Packed(TBiz1Packer& p) { return std::string(p.GetPack()); }

// ---- Writer: exact bytes -----------------------------------------------------

TEST(Biz1Packer, EmptyPacketIsTheBareHeader) {
  TBiz1Packer p;
  p.BeginPack();
  p.EndPack();
  EXPECT_EQ(Packed(p),
            "0000\x01"
            "00000000\x01");
}

// AddRow is not called here: the first row exists once a column is added, and EndPack writes it.
TEST(Biz1Packer, OneIntColumnOneRow) {
  TBiz1Packer p;
  p.BeginPack();
  p.AddIntField("a");
  p.FieldByName("a")->SetValue(5);
  p.EndPack();
  EXPECT_EQ(Packed(p),
            "0001\x01"
            "00000001\x01"
            "a\x01"
            "5\x01");
  // The length is 5 bytes for the column count, 9 for the row count, 2 for the name and 2 for the
  // value, and no terminator is counted beyond the last 0x01.
  EXPECT_EQ(p.GetPackLen(), 18);
}

TEST(Biz1Packer, TwoDatasetsFollowEachOther) {
  TBiz1Packer p;
  p.BeginPack();
  p.AddIntField("a");
  p.AddFloatField("px", 2);
  p.AddStrField("s", 8);
  p.FieldByName("a")->SetValue(-7);
  p.FieldByName("px")->SetValue(3.14159);
  p.FieldByName("s")->SetValue("x y");
  // AddRow closes the row filled so far and starts the next, so two rows need one call. The second
  // row is closed by NewDataset.
  p.AddRow();
  // The column's type decides the written form, not the type of the value: the text "12" becomes
  // the integer 12, "oops" is no number and becomes 0.00 at scale 2, and 2.5 in a string column
  // becomes the text "2.5".
  p.FieldByName("a")->SetValue("12");
  p.FieldByName("px")->SetValue("oops");
  p.FieldByName("s")->SetValue(2.5);
  // Neither the name nor the return codes 42 and 9 have a place in this format. The reader
  // therefore numbers the datasets "0" and "1" and reports return code 0, as checked at the end.
  p.NewDataset("ignored", 42);
  p.SetReturnCode(9);
  p.AddStrField("合约", 8);
  p.FieldByName("合约")->SetValue("螺纹钢");
  p.EndPack();
  // The leading std::string makes the + signs join strings rather than pointers. Names and texts
  // are expected in GBK, so the two characters of the second dataset's column name take 4 bytes
  // plus the separator.
  const std::string expected = std::string(
                                   "0003\x01"
                                   "00000002\x01"
                                   "a\x01px\x01s\x01") +
                               "-7\x01"
                               "3.14\x01"
                               "x y\x01"
                               "12\x01"
                               "0.00\x01"
                               "2.5\x01" +
                               "0001\x01"
                               "00000001\x01" +
                               Bytes({0xBA, 0xCF, 0xD4, 0xBC, 1}) +
                               Bytes({0xC2, 0xDD, 0xCE, 0xC6, 0xB8, 0xD6, 1});
  EXPECT_EQ(Hex(Packed(p)), Hex(expected));

  TBiz1Unpacker u;
  u.OpenPacket(p.GetPack());
  ASSERT_EQ(u.GetDatasetCount(), 2);
  EXPECT_EQ(u.GetDatasetName(), "0");
  EXPECT_EQ(u.GetDataset(1), u.GetDataset("1"));
  EXPECT_EQ(u.GetDataset(1)->GetName(), "1");
  EXPECT_EQ(u.GetDataset(1)->GetReturnCode(), 0);
}

TEST(Biz1Packer, RefusesRawAndOtherTypes) {
  TBiz1Packer p;
  p.BeginPack();
  // EXPECT_THROW cannot check the message, hence the try block. ADD_FAILURE is needed because a
  // call that returns normally would otherwise pass unnoticed.
  try {
    p.AddRawField("r", 8);
    ADD_FAILURE() << "raw column accepted";
  } catch (const EBizPacketError& e) {
    EXPECT_STREQ(e.what(), "Not support field type \"R\".");
  }
  EXPECT_THROW(p.AddField("c", 'C', 1, 0), EBizPacketError);
  // The two refused columns must leave no trace, so the result equals a packet to which nothing
  // was added.
  p.EndPack();
  EXPECT_EQ(Packed(p),
            "0000\x01"
            "00000000\x01");
}

TEST(Biz1Packer, RefusesTheSeparatorInsteadOfShiftingLaterFields) {
  TBiz1Packer p;
  p.BeginPack();
  p.AddStrField("account", 20);
  p.AddStrField("memo", 20);
  p.FieldByName("account")->SetValue("8001");
  // The literal is split because a hex escape takes in as many hex digits as follow: "\x01b" would
  // be the single byte 0x1B instead of a separator and a letter.
  p.FieldByName("memo")->SetValue(
      "a\x01"
      "b");
  // SetValue accepts the text; the check happens when the row is written, here by EndPack. The
  // message has to name the column, since one row can hold many.
  try {
    p.EndPack();
    ADD_FAILURE() << "separator accepted";
  } catch (const EBizPacketError& e) {
    EXPECT_NE(std::string(e.what()).find("\"memo\""), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("0x01"), std::string::npos) << e.what();
  }
  // Nothing of the refused row was written; with a sound value the packet is whole.
  p.FieldByName("memo")->SetValue("ab");
  // The account value is not set again, so this also shows that a refused row keeps its other
  // values and that EndPack can be repeated.
  p.EndPack();
  EXPECT_EQ(Packed(p),
            "0002\x01"
            "00000001\x01"
            "account\x01memo\x01"
            "8001\x01"
            "ab\x01");
}

TEST(Biz1Packer, RefusesSeparatorInNamesAndTooManyColumns) {
  TBiz1Packer p;
  p.BeginPack();
  EXPECT_THROW(p.AddStrField("a\x01"
                             "b",
                             1),
               EBizPacketError);
  // 9999 is the largest number the four-digit column count can hold. The loop also proves that the
  // refused name took no slot, because its last AddIntField would throw otherwise.
  for (int k = 0; k < 9999; ++k) p.AddIntField("c");
  EXPECT_THROW(p.AddIntField("c"), EBizPacketError);
  p.EndPack();
  EXPECT_EQ(Packed(p).substr(0, 5), "9999\x01");
}

// ---- Reader ------------------------------------------------------------------

TEST(Biz1Unpacker, ReadsCountsWithoutLeadingZeros) {
  TBiz1Unpacker u;
  u.OpenPacket(
      std::string("3\x01"
                  "1\x01"
                  "a\x01"
                  "b\x01"
                  "c\x01"
                  "1\x01"
                  "2.5\x01"
                  "x\x01"));
  // The body above has no version in it, so this number is the reader's own.
  EXPECT_EQ(u.GetVersion(), 0x10);
  ASSERT_EQ(u.GetDatasetCount(), 1);
  ASSERT_EQ(u.GetColCount(), 3);
  EXPECT_EQ(u.GetReturnCode(), 0);
  EXPECT_EQ(u.FieldByName("a")->AsInteger(), 1);
  EXPECT_EQ(u.FieldByName("b")->AsFloat(), 2.5);
  EXPECT_EQ(u.FieldByName("b")->AsInteger(), 3);  // the nearest integer of a number text
  EXPECT_EQ(u.FieldByName("c")->AsText(), "x");
  // The body carries names but no types, widths or scales. Each column therefore reads as text of
  // type 'S' with zeros for the rest, even where the value looks like a number.
  for (int c = 0; c < 3; ++c) {
    TBizField* f = u.FieldByName(c);
    EXPECT_EQ(f->GetFieldType(), 'S');
    EXPECT_EQ(f->GetWidth(), 0);
    EXPECT_EQ(f->GetScale(), 0);
    EXPECT_EQ(f->GetKind(), TBizValue::Kind::Text);
  }
  EXPECT_EQ(u.FieldByName("a")->GetValue(), TBizValue("1"));
}

TEST(Biz1Unpacker, RoundTripWithCursor) {
  TBiz1Packer p;
  p.BeginPack();
  p.AddIntField("n");
  p.AddStrField("name", 20);
  for (int k = 0; k < 4; ++k) {
    if (k > 0) p.AddRow();
    p.FieldByName("n")->SetValue(k);
    p.FieldByName("name")->SetValue("名称" + std::to_string(k));
  }
  p.NewDataset("", 0);
  p.AddStrField("empty", 1);
  p.FieldByName("empty")->SetValue("");
  p.EndPack();

  TBiz1Unpacker u;
  u.OpenPacket(p.GetPackBuf(), p.GetPackLen());
  ASSERT_EQ(u.GetDatasetCount(), 2);
  int k = 0;
  // Next on the last row sets the end flag, which ends the loop after four passes. The cursor
  // stays on that row.
  for (u.First(); !u.IsEOF(); u.Next(), ++k) {
    EXPECT_EQ(u.FieldByName("n")->AsInteger(), k);
    EXPECT_EQ(u.FieldByName("name")->AsText(), "名称" + std::to_string(k));
  }
  EXPECT_EQ(k, 4);
  // A move beyond the first row stops at row 0 and sets IsBOF instead of failing.
  u.MoveBy(-10);
  EXPECT_TRUE(u.IsBOF());
  EXPECT_EQ(u.FieldByName("n")->AsText(), "0");
  u.SetCurrentDataset(1);
  EXPECT_EQ(u.GetRowCount(), 1);
  EXPECT_TRUE(u.FieldExists("empty"));
  EXPECT_EQ(u.FieldByName("empty")->GetValue(), TBizValue(""));
  // An unknown name yields a placeholder field with index -1 rather than a null pointer, so
  // handlers may chain calls on the result.
  EXPECT_EQ(u.FieldByName("nothing")->GetIndex(), -1);
}

// A length of zero means a packet with no datasets, unlike the malformed bodies further down,
// which throw. The return code -1 tells it apart from a dataset that reports 0.
TEST(Biz1Unpacker, EmptyBodyIsNoFault) {
  TBiz1Unpacker u;
  EXPECT_NO_THROW(u.OpenPacket("", 0));
  EXPECT_EQ(u.GetDatasetCount(), 0);
  EXPECT_EQ(u.GetReturnCode(), -1);
  EXPECT_TRUE(u.IsEOF());
  ASSERT_NE(u.FieldByName("x"), nullptr);
  EXPECT_EQ(u.FieldByName("x")->AsText(), "");
}

// One reader, packets one after another whose column names are the last
// packet's or differ from them in one place: each packet reads as if the
// reader were new.
struct Layout1Case {
  const char* what;
  std::vector<std::string> names;
  std::vector<std::string> firstRow;  // empty: no rows
};

// Builds two identical rows when firstRow has values and none otherwise. With | for the separator,
// names a, bcd and values 3, v give "2|2|a|bcd|3|v|3|v|".
std::string Body1(const Layout1Case& c) {
  std::string body = std::to_string(c.names.size()) + "\x01" + (c.firstRow.empty() ? "0" : "2") + "\x01";
  for (const auto& n : c.names) body += n + "\x01";
  for (int r = 0; r < (c.firstRow.empty() ? 0 : 2); ++r)
    for (const auto& v : c.firstRow) body += v + "\x01";
  return body;
}

TEST(Biz1Unpacker, PacketsOfTheSameOrANearLayoutReadAsFromANewReader) {
  // The order matters: each case is a small change from the one before it, so reordering or
  // inserting cases alters what is being compared.
  const std::vector<Layout1Case> cases = {
      {"first", {"a", "bb", "a"}, {"5", "x", "6"}},
      {"same names, new values", {"a", "bb", "a"}, {"7", "y", "8"}},
      {"same names, no rows", {"a", "bb", "a"}, {}},
      {"last byte of a name", {"a", "bc", "a"}, {"1", "z", "2"}},
      {"longer name", {"a", "bcd", "a"}, {"1", "w", "2"}},
      {"fewer columns", {"a", "bcd"}, {"3", "v"}},
      {"more columns", {"a", "bcd", "e"}, {"3", "v", "4"}},
  };
  TBiz1Unpacker u;
  for (const auto& c : cases) {
    // A value the caller set on the last packet's field must not survive.
    u.FieldByName(0)->SetValue(TBizValue(99));
    u.OpenPacket(Body1(c));
    ASSERT_EQ(u.GetColCount(), static_cast<std::int32_t>(c.names.size())) << c.what;
    for (std::size_t j = 0; j < c.names.size(); ++j) {
      const TBizField* f = u.FieldByName(static_cast<std::int32_t>(j));
      EXPECT_EQ(f->GetName(), c.names[j]) << c.what << " column " << j;
      EXPECT_EQ(f->GetIndex(), static_cast<std::int32_t>(j)) << c.what << " column " << j;
      if (c.firstRow.empty()) {
        // Without rows the fields must drop the previous packet's values, here 7, y and 8,
        // although the column names are the same.
        EXPECT_EQ(f->GetKind(), TBizValue::Kind::Empty) << c.what << " column " << j;
      } else {
        EXPECT_EQ(f->AsText(), c.firstRow[j]) << c.what << " column " << j;
      }
    }
    // Of equal names the first column answers.
    EXPECT_EQ(u.FieldByName("a")->GetIndex(), 0) << c.what;
    // The list holds names from earlier and later cases, plus "b", which is never a column but
    // begins the others. A lookup that kept old names or compared prefixes would fail here.
    for (const char* gone : {"b", "bb", "bc", "bcd", "e"}) {
      const bool present = std::find(c.names.begin(), c.names.end(), gone) != c.names.end();
      EXPECT_EQ(u.FieldExists(gone), present) << c.what << " " << gone;
    }
  }
}

// ---- Malformed bodies: "Open fail", datasets before the fault stay ------------

struct Malformed1 {
  const char* what;
  std::string body;
  int completed;  // datasets readable after the fault
};

const std::string kSound1 = std::string(
    "1\x01"
    "1\x01"
    "a\x01"
    "5\x01");

std::vector<Malformed1> MalformedBodies1() {
  // Some cases pass simpler checks on purpose. 50000 columns by 50000 rows is 2,500,000,000
  // values, more than a signed 32-bit number holds, and the 50000 separators supply complete,
  // empty names so that only the values are short. Rows without columns need no bytes at all, so
  // comparing with the body's size would not stop a loop over 2147483647 rows.
  return {
      {"no SOH at all", "1", 0},
      {"row count without SOH",
       "1\x01"
       "1",
       0},
      {"field count not a number",
       "x\x01"
       "0\x01",
       0},
      {"empty count text",
       "\x01"
       "0\x01",
       0},
      {"count with trailing letters",
       "1a\x01"
       "0\x01",
       0},
      {"negative field count",
       "-1\x01"
       "0\x01",
       0},
      {"negative row count",
       "1\x01"
       "-1\x01"
       "a\x01",
       0},
      {"count beyond 32 bits",
       "9999999999\x01"
       "0\x01",
       0},
      {"value without its final SOH",
       "0001\x01"
       "00000001\x01"
       "a\x01"
       "5",
       0},
      {"name missing",
       "0002\x01"
       "00000000\x01"
       "a\x01",
       0},
      {"field count beyond the bytes",
       "99999999\x01"
       "00000001\x01"
       "a\x01",
       0},
      {"row count beyond the bytes",
       "0001\x01"
       "99999999\x01"
       "a\x01"
       "1\x01",
       0},
      {"product of counts beyond the bytes",
       "50000\x01"
       "50000\x01" +
           std::string(50000, '\x01'),
       0},
      {"rows without columns",
       "0\x01"
       "2147483647\x01",
       0},
      {"sound dataset then garbage", kSound1 + "zz", 1},
      {"two sound datasets then a short one",
       kSound1 + kSound1 +
           "2\x01"
           "1\x01"
           "a\x01",
       2},
  };
}

TEST(Biz1Unpacker, MalformedBodiesRaiseOpenFail) {
  TBiz1Unpacker u;
  for (const auto& m : MalformedBodies1()) {
    // Three datasets are loaded first because no case expects three, so a count left from this
    // packet cannot pass as the right one.
    u.OpenPacket(kSound1 + kSound1 + kSound1);
    ASSERT_EQ(u.GetDatasetCount(), 3);
    try {
      u.OpenPacket(m.body);
      ADD_FAILURE() << m.what << ": no error";
    } catch (const EBizPacketError& e) {
      EXPECT_STREQ(e.what(), "Open fail") << m.what;
    }
    EXPECT_EQ(u.GetDatasetCount(), m.completed) << m.what;
    if (m.completed > 0) {
      // Datasets finished before the fault stay readable after the exception, with the first as
      // the current one.
      EXPECT_EQ(u.GetDatasetName(), "0") << m.what;
      EXPECT_EQ(u.FieldByName("a")->AsInteger(), 5) << m.what;
    } else {
      EXPECT_EQ(u.GetReturnCode(), -1) << m.what;
      EXPECT_TRUE(u.IsEOF()) << m.what;
    }
    EXPECT_EQ(u.GetDataset(m.completed), nullptr) << m.what;
  }
}

TEST(Biz1Unpacker, NegativeLengthIsAFault) {
  TBiz1Unpacker u;
  // The two zero counts form a body with no columns and no rows, so the length is what gets
  // refused. Length 0, by contrast, is accepted.
  EXPECT_THROW(u.OpenPacket("0\x01"
                            "0\x01",
                            -1),
               EBizPacketError);
  EXPECT_EQ(u.GetDatasetCount(), 0);
}

}  // namespace
