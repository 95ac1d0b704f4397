// TBusinessToolKit: the day's pre-orders in PreEntrust.xml, kept by the shared
// store without the trading code.
#include "tradelink/records/uBusinessToolKit.h"

namespace fxdesk {

namespace {

// Add, Read and List below share this one layout, so an item is read back and listed with the same
// set of columns it was written with.
constexpr TPreEntrustLayout kLayout{};

}  // namespace

std::string TBusinessToolKit::AddPreEntrust(const std::filesystem::path& file, const TEntrustRecord& record,
                                            std::string_view time, std::string* error) {
  return TPreEntrustStore::Add(file, PreEntrustItemOf(record), time, kLayout, error);
}

bool TBusinessToolKit::ReadPreEntrust(const std::filesystem::path& file, std::string_view id,
                                      TEntrustRecord& record, std::string* error) {
  TPreEntrustItem item;
  // On failure the record stays as the caller passed it, because the store fills a local item that
  // is copied over only after a successful read.
  if (!TPreEntrustStore::Read(file, id, item, kLayout, error)) return false;
  PutPreEntrustItem(item, kLayout, record);
  // The stored item has no field for the source, so it is set here to tell this order from a
  // normal one, whose source is 0.
  record.entrust_source = kEntrustSourcePreEntrust;
  return true;
}

bool TBusinessToolKit::ListPreEntrusts(const std::filesystem::path& file, std::vector<std::string>& list,
                                       std::string_view filter, std::string* error) {
  return ListPreEntrusts(file, list, filter, std::time(nullptr), error);
}

bool TBusinessToolKit::ListPreEntrusts(const std::filesystem::path& file, std::vector<std::string>& list,
                                       std::string_view filter, std::time_t now, std::string* error) {
  return TPreEntrustStore::List(file, list, filter, now, kLayout, error);
}

bool TBusinessToolKit::UpdatePreEntrust(const std::filesystem::path& file, std::string_view id,
                                        std::int32_t status, std::string* error) {
  // No layout goes along, since the status is the one attribute that changes.
  return TPreEntrustStore::Update(file, id, status, error);
}

}  // namespace fxdesk
