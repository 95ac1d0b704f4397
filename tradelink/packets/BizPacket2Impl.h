#pragma once
// Packet format 2: byte-oriented, counts big-endian.
//
//   packet:  0x21 | dataset count (1..32) | header length (3) | datasets
//   dataset: name NUL | field count, row count, byte length, return code
//            (4 x 32-bit) | field descriptors | rows
//   field descriptor: name NUL | type | width (32-bit) | scale (1 byte)
//   value: text NUL (I, F, S and other text types) | char NUL (C)
//          | length (32-bit) bytes NUL (R)
//
// The byte length counts descriptors and rows. Readers accept a first byte of
// 0x21 to 0x2F; a malformed body reads as a packet without datasets.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tradelink/packets/BizPacket.h"
#include "tradelink/packets/BizPacketCommon.h"

// The field class is the one both formats share.
using TBiz2FieldImpl = bizpacket::StateField;

class TBiz2DatasetImpl final : public bizpacket::ReadDataset {
 public:
  std::int32_t GetReturnCode() const override { return returnCode_; }
  std::int32_t GetByteLength() const noexcept { return byteLength_; }

 private:
  friend class TBiz2Unpacker;
  std::vector<char> types_;  // the column types, read once per value while parsing
  std::int32_t byteLength_ = 0;
  std::int32_t returnCode_ = 0;
};

class TBiz2Packer : public TBizPacker {
 public:
  TBiz2Packer();

  const char* GetPackBuf() const override { return buf_.Data(); }
  std::int32_t GetPackLen() const override { return static_cast<std::int32_t>(buf_.Size()); }
  TBizField* FieldByName(std::string_view name) override;
  TBizField* FieldByName(std::int32_t column) override;
  void BeginPack() override;
  void NewDataset(std::string_view name, std::int32_t returnCode) override;
  void SetReturnCode(std::int32_t code) override { returnCode_ = code; }
  // Refuses a type other than I, F, S, R ("Not support field type ...") and a
  // name holding a NUL byte, which would end it early on the wire.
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
  // Writes the current values as one row. Refuses (and writes nothing of the
  // row) a text holding a NUL byte and a byte string longer than its
  // column's width: either would make the packet unreadable.
  void AddRow() override;
  void Wipe() override;

  static constexpr std::int32_t kMaxDatasets = 32;
  static constexpr std::size_t kMaxDatasetName = 32;
  static constexpr std::size_t kMaxFieldName = 64;

 private:
  void CloseDataset();

  bizpacket::PackBuffer buf_;
  std::size_t header_ = 4;  // offset of the open dataset's header
  std::uint32_t fieldCount_ = 0;
  std::uint32_t rowCount_ = 0;
  std::uint32_t byteLength_ = 0;
  std::int32_t returnCode_ = 0;
  std::int32_t datasetCount_ = 0;
  bool ended_ = false;
  bizpacket::NameIndex names_;                           // column names of the open dataset
  std::vector<std::unique_ptr<TBiz2FieldImpl>> fields_;  // created 32 at a time, reused
  bizpacket::WireScratch scratch_;
};

class TBiz2Unpacker : public bizpacket::ReadPacket<TBiz2DatasetImpl> {
 public:
  using TBizUnpacker::OpenPacket;

  std::uint8_t GetVersion() const override { return kBiz2Version; }
  void OpenPacket(const void* buffer, std::int32_t length) override;

 private:
  bool ParseDataset(std::int32_t i, std::size_t& pos, std::size_t end, std::uint32_t announced);
  bool DescribeColumns(TBiz2DatasetImpl& ds, std::size_t& pos, std::size_t dsEnd, std::uint32_t fieldCount);
};
