#pragma once
// Packet format 1: text separated by SOH (0x01), no packet header.
//
//   dataset: field count (4 digits) SOH row count (8 digits) SOH
//            name SOH ... (one per column)
//            value SOH ... (field count x row count, row by row)
//
// Datasets follow each other directly. The packet carries no types, dataset
// names or return codes: a reader names its datasets "0", "1", ..., reads
// every column as text (type S) and every return code as 0. Nothing is
// escaped, so the writer refuses names and values holding the SOH byte.
// A malformed body makes OpenPacket raise "Open fail"; the datasets read
// before the fault stay readable.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tradelink/packets/BizPacket.h"
#include "tradelink/packets/BizPacketCommon.h"

// The field class is the one both formats share.
using TBizFieldImpl = bizpacket::StateField;

class TBizDatasetImpl final : public bizpacket::ReadDataset {
 public:
  std::int32_t GetReturnCode() const override { return 0; }

 private:
  friend class TBiz1Unpacker;
};

class TBiz1Packer : public TBizPacker {
 public:
  TBiz1Packer();

  const char* GetPackBuf() const override { return buf_.Data(); }
  std::int32_t GetPackLen() const override { return static_cast<std::int32_t>(buf_.Size()); }
  TBizField* FieldByName(std::string_view name) override;
  TBizField* FieldByName(std::int32_t column) override;
  void BeginPack() override;
  // Name and return code are not carried: closes the open dataset and opens
  // the next one.
  void NewDataset(std::string_view name, std::int32_t returnCode) override;
  void SetReturnCode(std::int32_t) override {}
  // Accepts I, F and S; R and every other code raise "Not support field type
  // ...". Also refuses a name holding SOH and a 10000th column.
  void AddField(std::string_view name, char type, std::int32_t width, std::uint8_t scale) override;
  void AddIntField(std::string_view name) override { AddField(name, kBizTypeInt, 20, 0); }
  void AddFloatField(std::string_view name, std::uint8_t scale) override {
    AddField(name, kBizTypeFloat, 24, scale);
  }
  void AddStrField(std::string_view name, std::int32_t width) override {
    AddField(name, kBizTypeString, width, 0);
  }
  void AddRawField(std::string_view name, std::int32_t width) override {
    AddField(name, kBizTypeRaw, width, 0);
  }
  void EndPack() override;
  // Writes the current values as one row. A text holding the SOH byte would
  // shift every later field of the packet: the row is refused (nothing of it
  // is written) with an error naming the field.
  void AddRow() override;
  void Wipe() override;

  static constexpr std::uint32_t kMaxFields = 9999;
  static constexpr std::uint32_t kMaxRows = 99999999;

 private:
  void CloseDataset();

  bizpacket::PackBuffer buf_;
  std::size_t header_ = 0;  // offset of the open dataset's 14-byte header
  std::uint32_t fieldCount_ = 0;
  std::uint32_t rowCount_ = 0;
  std::int32_t datasetCount_ = 0;
  bool ended_ = false;
  bizpacket::NameIndex names_;                          // column names of the open dataset
  std::vector<std::unique_ptr<TBizFieldImpl>> fields_;  // created 32 at a time, reused
  bizpacket::WireScratch scratch_;
};

class TBiz1Unpacker : public bizpacket::ReadPacket<TBizDatasetImpl> {
 public:
  using TBizUnpacker::OpenPacket;

  std::uint8_t GetVersion() const override { return kBiz1Version; }
  // Raises EBizPacketError("Open fail") on a malformed body.
  void OpenPacket(const void* buffer, std::int32_t length) override;

 private:
  bool ParseDataset(std::int32_t i, std::size_t& pos, std::size_t end);
  bool ReadText(std::size_t& pos, std::size_t end, std::string_view& text);
};
