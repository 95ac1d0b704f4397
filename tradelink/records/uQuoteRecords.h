#pragma once
// Quote records as the back end packs them into the raw field futu_hq_raw:
// TQuoteRecord (one contract, 312 bytes) and TArbitQuoteRecord (one exchange
// combination, 128 bytes); and TLegQuoteRecord, the best quote of one spread
// leg handed to the spread-quote helpers. Packed, little-endian; texts ASCII,
// NUL-padded, unterminated when full. A price or amount of 0 means none.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TBizUnpacker;

namespace fxdesk {

// Name of the raw field that carries quote records in a packet row.
inline constexpr std::string_view kQuoteRawField = "futu_hq_raw";

#pragma pack(push, 1)

struct TQuoteLevel {
  double Price;
  std::int32_t Amount;
};

struct TQuoteRecord {
  char ContractCode[13];
  char Reserved1[3];
  double PreSquarePrice;
  double OpenPrice;
  double CurrentPrice;
  double BuyPrice1;
  std::int32_t BuyAmount1;
  char Reserved2[4];
  double SellPrice1;
  std::int32_t SellAmount1;
  char Reserved3[4];
  double HighPrice;
  double LowPrice;
  double AvgPrice;
  double Direction;           // change against the pre-settlement price
  std::int32_t RealAmount;    // volume
  std::int32_t UnRealAmount;  // open interest
  char Reserved4[8];
  double UpLimitPrice;
  double DownLimitPrice;
  char ExchType[3];
  char Reserved5[25];
  double PreClosePrice;
  char Reserved6[40];
  TQuoteLevel BuyLevels[4];   // levels 2 to 5
  TQuoteLevel SellLevels[4];  // levels 2 to 5
  char Reserved7[4];
};

struct TArbitQuoteRecord {
  char ArbitCode[31];  // prefix, blank, first leg, "&", second leg
  char ExchType[3];
  char FirstLeg[13];
  char SecondLeg[13];
  char ArbiType;  // combination kind
  char Reserved1[3];
  double BuyPrice;
  std::int32_t BuyAmount;
  std::int32_t TotalBuyAmount;
  double SellPrice;
  std::int32_t SellAmount;
  std::int32_t TotalSellAmount;
  double HighPrice;
  double LowPrice;
  double UpLimitPrice;
  double DownLimitPrice;
};

struct TLegQuoteRecord {
  char Code[13];
  double BidPrice;
  std::int32_t BidAmount;
  double AskPrice;
  std::int32_t AskAmount;
};

#pragma pack(pop)

static_assert(sizeof(TQuoteLevel) == 12);
static_assert(sizeof(TQuoteRecord) == 312);
static_assert(offsetof(TQuoteRecord, ContractCode) == 0);
static_assert(offsetof(TQuoteRecord, Reserved1) == 13);
static_assert(offsetof(TQuoteRecord, PreSquarePrice) == 16);
static_assert(offsetof(TQuoteRecord, OpenPrice) == 24);
static_assert(offsetof(TQuoteRecord, CurrentPrice) == 32);
static_assert(offsetof(TQuoteRecord, BuyPrice1) == 40);
static_assert(offsetof(TQuoteRecord, BuyAmount1) == 48);
static_assert(offsetof(TQuoteRecord, Reserved2) == 52);
static_assert(offsetof(TQuoteRecord, SellPrice1) == 56);
static_assert(offsetof(TQuoteRecord, SellAmount1) == 64);
static_assert(offsetof(TQuoteRecord, Reserved3) == 68);
static_assert(offsetof(TQuoteRecord, HighPrice) == 72);
static_assert(offsetof(TQuoteRecord, LowPrice) == 80);
static_assert(offsetof(TQuoteRecord, AvgPrice) == 88);
static_assert(offsetof(TQuoteRecord, Direction) == 96);
static_assert(offsetof(TQuoteRecord, RealAmount) == 104);
static_assert(offsetof(TQuoteRecord, UnRealAmount) == 108);
static_assert(offsetof(TQuoteRecord, Reserved4) == 112);
static_assert(offsetof(TQuoteRecord, UpLimitPrice) == 120);
static_assert(offsetof(TQuoteRecord, DownLimitPrice) == 128);
static_assert(offsetof(TQuoteRecord, ExchType) == 136);
static_assert(offsetof(TQuoteRecord, Reserved5) == 139);
static_assert(offsetof(TQuoteRecord, PreClosePrice) == 164);
static_assert(offsetof(TQuoteRecord, Reserved6) == 172);
static_assert(offsetof(TQuoteRecord, BuyLevels) == 212);
static_assert(offsetof(TQuoteRecord, SellLevels) == 260);
static_assert(offsetof(TQuoteRecord, Reserved7) == 308);

static_assert(sizeof(TArbitQuoteRecord) == 128);
static_assert(offsetof(TArbitQuoteRecord, ArbitCode) == 0);
static_assert(offsetof(TArbitQuoteRecord, ExchType) == 31);
static_assert(offsetof(TArbitQuoteRecord, FirstLeg) == 34);
static_assert(offsetof(TArbitQuoteRecord, SecondLeg) == 47);
static_assert(offsetof(TArbitQuoteRecord, ArbiType) == 60);
static_assert(offsetof(TArbitQuoteRecord, Reserved1) == 61);
static_assert(offsetof(TArbitQuoteRecord, BuyPrice) == 64);
static_assert(offsetof(TArbitQuoteRecord, BuyAmount) == 72);
static_assert(offsetof(TArbitQuoteRecord, TotalBuyAmount) == 76);
static_assert(offsetof(TArbitQuoteRecord, SellPrice) == 80);
static_assert(offsetof(TArbitQuoteRecord, SellAmount) == 88);
static_assert(offsetof(TArbitQuoteRecord, TotalSellAmount) == 92);
static_assert(offsetof(TArbitQuoteRecord, HighPrice) == 96);
static_assert(offsetof(TArbitQuoteRecord, LowPrice) == 104);
static_assert(offsetof(TArbitQuoteRecord, UpLimitPrice) == 112);
static_assert(offsetof(TArbitQuoteRecord, DownLimitPrice) == 120);

static_assert(sizeof(TLegQuoteRecord) == 37);
static_assert(offsetof(TLegQuoteRecord, BidPrice) == 13);
static_assert(offsetof(TLegQuoteRecord, BidAmount) == 21);
static_assert(offsetof(TLegQuoteRecord, AskPrice) == 25);
static_assert(offsetof(TLegQuoteRecord, AskAmount) == 33);

// Copies a raw value into a record: a longer value is cut to the record's
// size, a shorter one leaves the rest of the record zero. Never reads past
// `length` bytes nor writes past the record.
void CopyQuoteRecord(const void* raw, std::size_t length, TQuoteRecord& record);
void CopyArbitQuoteRecord(const void* raw, std::size_t length, TArbitQuoteRecord& record);

// Takes the record from the reader's current row: the bytes of its raw field
// futu_hq_raw, copied as CopyQuoteRecord does. False (record untouched) when
// the row has no such field.
bool TakeQuoteRecord(TBizUnpacker& reader, TQuoteRecord& record);
bool TakeArbitQuoteRecord(TBizUnpacker& reader, TArbitQuoteRecord& record);

// A record text field as a key: at most its width, up to the first NUL,
// surrounding blanks trimmed (a code padded with NULs and the same code padded
// with blanks give the same key).
std::string QuoteText(const char* field, std::size_t width);
template <std::size_t N>
std::string QuoteText(const char (&field)[N]) {
  return QuoteText(field, N);
}

}  // namespace fxdesk
