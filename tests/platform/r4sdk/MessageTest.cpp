/*
 * Checks messages, configuration and frames on bytes held in memory, with no socket involved.
 * Messages are filled, serialised and parsed into a second message, and hand-built broken buffers
 * must be refused as a whole. The frame tests feed bytes to a FrameReader and then call next() for
 * its verdict: a frame, a need for more bytes, or an error that stays. Each test makes its own
 * objects, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include "platform/core/TextCodec.h"
#include "platform/r4sdk/Frame.h"
#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Tags.h"

using namespace r4sdk;
using r4sdk::wire::FrameKind;
using r4sdk::wire::FrameReader;

namespace {

// Lets putU32 write the integer, so the hand-built buffers below follow the codec's own layout.
// The string has a fixed size of 4, so zero bytes are kept when pieces are joined with +.
std::string u32(std::uint32_t v) {
  std::string s(4, '\0');
  wire::putU32(s.data(), v);
  return s;
}

}  // namespace

TEST(EsbMessage, ItemsSurviveTheWireAndTextsTravelAsGbk) {
  auto m = NewESBMessage();
  m->Prepare(PACKET_REQUEST, 620001);
  m->GetItem(TAG_LOGIN_NAME)->SetString("客户_H_0A1B_77");
  m->GetItem(TAG_ISSUE_TYPE)->SetInt(-16);
  // The explicit length 6 keeps the leading zero byte, at which a plain C string would end. The
  // literal is split because a, b and c are hex digits and would otherwise be read as part of the
  // \xff escape.
  const std::string raw(
      "\0\x01\xff"
      "abc",
      6);
  m->GetItem(TAG_SUBSCRIBE_KEYS)->SetRawData(raw.data(), raw.size());
  const std::string buf(m->GetBuffer());

  EXPECT_NE(buf.find(platform::utf8ToGbk("客户_H_0A1B_77")), std::string::npos);
  EXPECT_EQ(buf.find("客户"), std::string::npos) << "UTF-8 bytes must not reach the wire";

  auto n = NewESBMessage();
  ASSERT_TRUE(n->SetBuffer(buf.data(), buf.size()));
  EXPECT_EQ(n->GetItem(TAG_PACKET_TYPE)->GetInt(), PACKET_REQUEST);
  EXPECT_EQ(n->GetItem(TAG_FUNCTION_NO)->GetInt(), 620001);
  EXPECT_EQ(n->GetItem(TAG_LOGIN_NAME)->GetString(), "客户_H_0A1B_77");
  EXPECT_EQ(n->GetItem(TAG_ISSUE_TYPE)->GetInt(), -16);
  EXPECT_EQ(n->GetItem(TAG_SUBSCRIBE_KEYS)->GetRawData(), raw);
  // Goes one step beyond comparing values: the parsed message has to keep tags, kinds and order
  // exactly for the bytes to match.
  EXPECT_EQ(std::string(n->GetBuffer()), buf) << "serialising again gives the same bytes";
}

TEST(EsbMessage, AnswerKeepsTheRequestItemsAndClearItemEmptiesOne) {
  auto m = NewESBMessage();
  m->Prepare(PACKET_REQUEST, 620000);
  m->GetItem(TAG_BODY)->SetRawData("page-1", 6);
  m->ChangeReqToAns();
  // Set after the switch to an answer, so Prepare further down has an item left over that it must
  // drop.
  m->GetItem(TAG_LOGIN_NAME)->SetString("880001_H_");
  EXPECT_EQ(m->GetItem(TAG_PACKET_TYPE)->GetInt(), PACKET_ANSWER);
  EXPECT_EQ(m->GetItem(TAG_FUNCTION_NO)->GetInt(), 620000);
  EXPECT_EQ(m->GetItem(TAG_BODY)->GetRawData(), "page-1");

  // The handle is taken before the clearing on purpose. It stays tied to the message: it reads
  // empty afterwards, and writing through it brings the item back into the message.
  ItemPtr body = m->GetItem(TAG_BODY);
  m->ClearItem(TAG_BODY);
  EXPECT_FALSE(m->HasItem(TAG_BODY));
  EXPECT_TRUE(body->GetRawData().empty()) << "an item handed out earlier sees the clearing";
  body->SetRawData("page-2", 6);
  EXPECT_EQ(m->GetItem(TAG_BODY)->GetRawData(), "page-2");

  m->Prepare(PACKET_REQUEST, 1510);
  EXPECT_FALSE(m->HasItem(TAG_LOGIN_NAME)) << "Prepare starts a fresh message";
  EXPECT_EQ(m->GetItem(TAG_FUNCTION_NO)->GetInt(), 1510);
}

TEST(EsbMessage, MissingItemsReadEmptyAndAreNotSerialised) {
  auto m = NewESBMessage();
  EXPECT_EQ(m->GetItem(TAG_RETURN_CODE)->GetInt(), 0);
  EXPECT_EQ(m->GetItem(TAG_ERROR_INFO)->GetString(), "");
  EXPECT_TRUE(m->GetItem(TAG_BODY)->GetRawData().empty());
  EXPECT_FALSE(m->HasItem(TAG_BODY));
  // An empty message is just its two-byte item count, here zero. The GetItem calls above must not
  // have added anything, although they returned usable items.
  EXPECT_EQ(std::string(m->GetBuffer()), std::string("\0\0", 2));
}

TEST(EsbMessage, ItemsReadAcrossKinds) {
  auto m = NewESBMessage();
  m->GetItem(1)->SetInt(-42);
  m->GetItem(2)->SetString("123");
  m->GetItem(3)->SetString("abc");
  EXPECT_EQ(m->GetItem(1)->GetString(), "-42");
  EXPECT_EQ(m->GetItem(1)->GetRawData(), "-42");
  EXPECT_EQ(m->GetItem(2)->GetInt(), 123);
  // Text that is no number reads as 0 and raises no error, so a caller cannot tell it from a real
  // 0 or a missing item.
  EXPECT_EQ(m->GetItem(3)->GetInt(), 0);
}

TEST(EsbMessage, MalformedBuffersAreRefusedAndLeaveTheMessageEmpty) {
  // One complete integer item: a four-byte tag 5, the kind byte 1 and the four-byte value 7, nine
  // bytes in all. It serves as the valid part in several cases below, so that something else
  // causes the refusal.
  const std::string intItem = u32(5) + "\x01" + u32(7);
  // Buffers start with a two-byte count, written with an explicit length because its first byte is
  // zero. Items must then come in rising tag order without repeats: 5 followed by 5 fails, and so
  // does 9 followed by 5. A raw length of 4 with three bytes left is one past the end.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"half a count", std::string(1, '\0')},
      {"count without items", std::string("\0\x01", 2)},
      {"unknown item kind", std::string("\0\x01", 2) + u32(5) + "\x09" + u32(0)},
      {"text longer than the buffer", std::string("\0\x01", 2) + u32(20) + "\x02" + u32(0xFFFFFFFFu) + "abc"},
      {"raw length one past the end", std::string("\0\x01", 2) + u32(8) + "\x03" + u32(4) + "abc"},
      {"integer cut short", std::string("\0\x01", 2) + u32(5) + "\x01" + "\x00\x00"},
      {"same tag twice", std::string("\0\x02", 2) + intItem + intItem},
      {"tags out of order", std::string("\0\x02", 2) + u32(9) + "\x01" + u32(1) + intItem},
      {"bytes left over", std::string("\0\x01", 2) + intItem + "x"},
  };
  for (const auto& c : cases) {
    auto m = NewESBMessage();
    // The old body is there to be lost: a refused buffer must not leave earlier content readable,
    // nor items parsed before the fault was found.
    m->GetItem(TAG_BODY)->SetRawData("old", 3);
    EXPECT_FALSE(m->SetBuffer(c.bytes.data(), c.bytes.size())) << c.what;
    EXPECT_FALSE(m->HasItem(TAG_BODY)) << c.what;
    EXPECT_FALSE(m->HasItem(TAG_FUNCTION_NO)) << c.what;
  }
}

TEST(EsbConfig, ValuesAreTextsReadBackAsTextOrInteger) {
  auto cfg = NewConfig();
  cfg->SetString("r4sdk", "heartbeat_time", "30");
  cfg->SetInt("r4sdk", "lang", 2052);
  // The leading digits do not count on their own: with the trailing x the caller's default -1
  // comes back, not 80.
  cfg->SetString("proxy", "port", "80x");
  EXPECT_EQ(cfg->GetInt("r4sdk", "heartbeat_time"), 30);
  EXPECT_EQ(cfg->GetString("r4sdk", "lang"), "2052");
  EXPECT_EQ(cfg->GetInt("proxy", "port", -1), -1) << "not a number";
  EXPECT_EQ(cfg->GetInt("proxy", "ip", 7), 7) << "absent";
  EXPECT_FALSE(cfg->Has("safe", "lang")) << "sections are separate";
  cfg->SetString("safe", "comm_pwd", "");
  EXPECT_TRUE(cfg->Has("safe", "comm_pwd")) << "an empty value is still a value";
}

TEST(FrameReader, FramesFedByteByByteComeOutWhole) {
  std::string stream;
  wire::appendFrame(stream, FrameKind::Answer, 7, "first");
  wire::appendFrame(stream, FrameKind::Push, 0, "");
  wire::appendFrame(stream, FrameKind::Answer, 0xFFFFFFFFu, std::string(5000, 'x'));
  // The last argument, 64 bytes, is far below the 5000-byte payload, so the reader's buffer has to
  // grow while the third frame trickles in.
  FrameReader reader(wire::kDefaultMaxFrame, wire::kClientLinkKinds, 64);
  std::vector<std::tuple<FrameKind, std::uint32_t, std::string>> got;
  for (char c : stream) {
    reader.feed(&c, 1);
    wire::Frame f;
    // Loops until next() reports something other than a frame, which is the normal result after
    // most single bytes. The payload is copied into its own string here, before the next feed()
    // touches the reader again.
    while (reader.next(f) == FrameReader::Result::Frame)
      got.emplace_back(f.kind, f.id, std::string(f.payload));
  }
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], std::make_tuple(FrameKind::Answer, 7u, std::string("first")));
  EXPECT_EQ(got[1], std::make_tuple(FrameKind::Push, 0u, std::string()));
  EXPECT_EQ(got[2], std::make_tuple(FrameKind::Answer, 0xFFFFFFFFu, std::string(5000, 'x')));
  EXPECT_TRUE(reader.pending().empty());
}

TEST(FrameReader, BadHeadersAreRefusedBeforeTheBodyArrives) {
  // Each head stops at the field that is wrong: four bytes are enough to judge a length, the fifth
  // is the version and the sixth the kind. The reasons print bytes in decimal, so 0x63 appears as
  // 99 and 0x10 as 16.
  const struct {
    const char* what;
    std::string head;  // only the first bytes of the frame
    const char* reason;
  } cases[] = {
      {"length above the maximum", u32(4097), "exceeds the maximum of 4096"},
      {"length of 4 GiB", u32(0xFFFFFFFFu), "exceeds"},
      {"length shorter than the header", u32(5), "shorter than its header"},
      {"unknown version", u32(100) + "\x02", "unknown version 2"},
      {"unknown kind", u32(100) + "\x01\x63", "unexpected kind 99"},
      {"kind of the other side", u32(100) + "\x01\x10", "unexpected kind 16"},
  };
  for (const auto& c : cases) {
    FrameReader reader(4096, wire::kClientLinkKinds);
    reader.feed(c.head.data(), c.head.size());
    wire::Frame f;
    ASSERT_EQ(reader.next(f), FrameReader::Result::Error) << c.what;
    EXPECT_NE(reader.error().find(c.reason), std::string::npos) << c.what << ": " << reader.error();
    // A well-formed frame after the bad one must not revive the reader: once a header is refused,
    // there is no known place where the next frame starts.
    const std::string more = wire::makeFrame(FrameKind::Push, 0, "ok");
    reader.feed(more.data(), more.size());
    EXPECT_EQ(reader.next(f), FrameReader::Result::Error) << c.what << ": the reader stays failed";
  }
}

TEST(FrameReader, FrameOfExactlyTheMaximumIsAccepted) {
  // The length field counts the rest of the header plus the payload, so this frame announces
  // exactly 4096. Together with the refused 4097 above it pins down both sides of the limit.
  const std::string payload(4096 - wire::kHeaderRest, 'q');
  const std::string frame = wire::makeFrame(FrameKind::Push, 0, payload);
  FrameReader reader(4096, wire::kClientLinkKinds);
  reader.feed(frame.data(), frame.size());
  wire::Frame f;
  ASSERT_EQ(reader.next(f), FrameReader::Result::Frame);
  EXPECT_EQ(f.payload.size(), payload.size());
}

TEST(FrameReader, ALargeBufferGoesBackOnceItsFramesAreOut) {
  // The payload is 2 MiB, half of the 4 MiB maximum set below, and far more than the 4096 bytes
  // the buffer should shrink to.
  const std::string frame = wire::makeFrame(FrameKind::Push, 0, std::string(2u << 20, 'q'));
  FrameReader reader(4u << 20, wire::kClientLinkKinds, 4096);
  // Holding back the last byte keeps the frame incomplete, so the first compact() meets a buffer
  // it must not drop.
  reader.feed(frame.data(), frame.size() - 1);
  wire::Frame f;
  ASSERT_EQ(reader.next(f), FrameReader::Result::NeedMore);
  reader.compact();  // a frame still to come keeps its bytes
  EXPECT_GE(reader.capacity(), frame.size() - 1);
  reader.feed(frame.data() + frame.size() - 1, 1);
  ASSERT_EQ(reader.next(f), FrameReader::Result::Frame);
  EXPECT_EQ(f.payload.size(), 2u << 20);
  reader.compact();
  EXPECT_EQ(reader.capacity(), 4096u);
}
