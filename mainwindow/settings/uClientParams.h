#pragma once
// The options of Client.ini (program folder) that the main window reads after
// the log-in: the scrolling notice, the common-field flags, the remark of the
// bank-transfer tab, the regulator site's automatic log-in and the month-bill
// query type. The log-in servers and the proxy ([LoginServer], [proxy]) and the
// log-in dialog's own keys are read by the log-in dialog's Client.ini unit.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "tradelink/records/uSessionRecord.h"

namespace fxdesk {

inline constexpr char kClientIniFile[] = "Client.ini";

// Client.ini keys read here, each with its default.
struct TClientParams {
  std::string MoveHint;                        // [Param] MoveHint
  std::string CommFiled;                       // [Param] CommFiled, scrambled as stored
  std::string TransferRemark;                  // [Param] 转帐提示信息, "^" for a line break
  bool CfmmcAutoLogin = false;                 // [CFMMC] AutoLogin
  std::int32_t MonthBillQueryTypeSetting = 1;  // [MonthBill] QueryType as stored
};

// FCommFiledFlags: byte n set when character n + 1 of the unscrambled
// CommFiled is "1".
using TCommFiledFlags = std::array<std::uint8_t, 4>;

// Reads the keys of Client.ini at file. A missing file gives the defaults and
// no error; a file that exists but cannot be read gives the defaults and the
// returned error text (empty when the file was read).
std::string ReadClientParams(const std::filesystem::path& file, TClientParams& params);

// The request's month-bill query type: 2 for a stored 1, else 0.
std::int32_t MonthBillQueryType(const TClientParams& params);
// The four flags of the unscrambled CommFiled.
TCommFiledFlags CommFiledFlags(const TClientParams& params);
// The remark memo's text: empty when the stored remark is blank (the tab keeps
// its built-in remark), else every "^" replaced by CR LF.
std::string TransferRemarkText(const TClientParams& params);

// TfrmMain.LoadClientParams without the widgets: the notice, the regulator
// flag and the month-bill type into the operator block, the flags into flags.
void ApplyClientParams(const TClientParams& params, TROperator& op, TCommFiledFlags& flags);

}  // namespace fxdesk
