/*
 * Builds the packets for the contract check, the combination check and the order. Each public
 * method lists its fields with name, type, width and text value, and Pack turns that list into one
 * dataset with a single row. Nothing is validated here, so an order record should come from a
 * FillOrderRecord call that returned ok.
 */
#include "plugins/entry/uRCTradeProc.h"

#include <initializer_list>
#include <memory>

#include "platform/core/TextUtil.h"
#include "tradelink/packets/BizPacket.h"

namespace orderplug {

namespace {

struct TField {
  const char* name;
  char type;
  std::int32_t width;  // text width, or decimals of a float
  // Numbers travel as text too; Pack hands the value to SetText whatever the field's type.
  std::string value;
};

// One dataset of one row; a text never carries a NUL into the packet.
std::string Pack(std::initializer_list<TField> fields) {
  std::unique_ptr<TBizPacker> packer = NewBizPacker(TBizFormat::Biz2);
  packer->BeginPack();
  // The first pass declares the columns in list order and the second fills the row by name, so
  // names within one request must be distinct.
  for (const TField& f : fields) {
    if (f.type == kBizTypeInt)
      packer->AddIntField(f.name);
    else if (f.type == kBizTypeFloat)
      packer->AddFloatField(f.name, static_cast<std::uint8_t>(f.width));
    else
      packer->AddStrField(f.name, f.width);
  }
  for (const TField& f : fields) {
    std::string text = f.value;
    std::erase(text, '\0');
    packer->FieldByName(f.name)->SetText(text);
  }
  packer->EndPack();
  // The packet is copied into a string because the packer is destroyed on return.
  return std::string(packer->GetPack());
}

// Blanks around the text go as well, so " sr501 " becomes "SR501"; just ASCII letters change case.
std::string Upper(std::string_view text) {
  std::string out(platform::trimView(text));
  for (char& c : out) c = platform::asciiUpper(c);
  return out;
}

std::string Int(std::int32_t v) { return std::to_string(v); }

}  // namespace

// The contract code alone is trimmed and upper-cased; the other values go out as the caller gave
// them.
std::string TPreParePack::PackCheckContract(const TRequestSession& s, const TContractCheckRequest& r) {
  return Pack({{"fund_account", kBizTypeInt, 0, s.fundAccount},
               {"token", kBizTypeString, 255, s.token},
               {"futu_exch_type", kBizTypeString, 2, r.exchange},
               {"contract_code", kBizTypeString, 20, Upper(r.code)},
               {"futures_account", kBizTypeString, 12, r.tradingCode},
               {"hedge_type", kBizTypeString, 1, r.hedge}});
}

// The account, side, direction and arbitrage code columns are sent empty but still declared. Both
// contract codes go out as passed, without the upper-casing of the contract check.
std::string TPreParePack::PackCheckCombinationContract(const TRequestSession& s, std::string_view exchange,
                                                       std::string_view firstCode,
                                                       std::string_view secondCode) {
  return Pack({{"fund_account", kBizTypeInt, 0, s.fundAccount},
               {"token", kBizTypeString, 64, s.token},
               {"futu_exch_type", kBizTypeString, 2, std::string(exchange)},
               {"futures_account", kBizTypeString, 12, ""},
               {"contract_code", kBizTypeString, 20, std::string(firstCode)},
               {"entrust_bs", kBizTypeInt, 0, ""},
               {"futures_direction", kBizTypeInt, 0, ""},
               {"second_code", kBizTypeString, 20, std::string(secondCode)},
               {"arbitrage_code", kBizTypeString, 20, ""}});
}

// Price and trigger go from their typed text into float fields of three decimals, the finest
// precision PriceFormatFor gives. Fields an order type does not use, such as the trigger of a
// limit order, are sent as empty text. The conditions are one character wide, which fits the
// single-digit numbers of the condition lists, and a valid date of 0 stands for none.
std::string TPreParePack::PackSendCommonEntrust(const TRequestSession& s, const TCommEntrustRecord& r) {
  return Pack({{"fund_account", kBizTypeInt, 0, s.fundAccount},
               {"token", kBizTypeString, 64, s.token},
               {"op_station", kBizTypeString, 64, s.opStation},
               {"op_entrust_way", kBizTypeString, 1, "L"},
               {"futu_exch_type", kBizTypeString, 2, r.futu_exch_type},
               {"futures_account", kBizTypeString, 12, r.futures_account},
               {"contract_code", kBizTypeString, 20, r.contract_code},
               {"entrust_bs", kBizTypeString, 1, r.entrust_bs},
               {"futures_direction", kBizTypeString, 1, r.futures_direction},
               {"hedge_type", kBizTypeString, 1, r.hedge_type},
               {"futu_entrust_price", kBizTypeFloat, 3, r.futu_entrust_price},
               {"entrust_amount", kBizTypeInt, 0, r.entrust_amount},
               {"spring_price", kBizTypeFloat, 3, r.spring_price},
               {"time_condition", kBizTypeString, 1, Int(r.time_condition)},
               {"valid_date", kBizTypeInt, 0, Int(r.valid_date)},
               {"volume_condition", kBizTypeString, 1, Int(r.volume_condition)},
               {"weave_type", kBizTypeString, 1, r.weave_type},
               {"second_code", kBizTypeString, 20, r.second_code},
               {"futu_entrust_prop", kBizTypeString, 1, r.futu_entrust_prop},
               {"arbitrage_code", kBizTypeString, 20, r.arbitrage_code}});
}

}  // namespace orderplug
