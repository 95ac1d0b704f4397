/*
 * Reads a few program options into a plain record and turns them into the values the session uses.
 * ReadClientParams fills the record with the texts and numbers as stored; the other functions work
 * on that record alone and translate on demand.
 */
#include "mainwindow/settings/uClientParams.h"

#include "mainwindow/settings/uSettingsFile.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextUtil.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

std::string ReadClientParams(const std::filesystem::path& file, TClientParams& params) {
  // Reset before the file is checked, so an error return leaves defaults rather than a reused
  // record's former values.
  params = TClientParams{};
  std::string error = SettingsFileReadError(file);
  if (!error.empty()) return error;
  const platform::IniFile ini(file);
  const platform::IniFile::Hold onePicture(ini);
  params.MoveHint = ini.readString("Param", "MoveHint");
  params.CommFiled = ini.readString("Param", "CommFiled");
  params.TransferRemark = ini.readString("Param", "转帐提示信息");
  params.CfmmcAutoLogin = ini.readBool("CFMMC", "AutoLogin", false);
  params.MonthBillQueryTypeSetting = ini.readInteger("MonthBill", "QueryType", 1);
  return {};
}

std::int32_t MonthBillQueryType(const TClientParams& params) {
  return params.MonthBillQueryTypeSetting == 1 ? 2 : 0;
}

TCommFiledFlags CommFiledFlags(const TClientParams& params) {
  // The flags count characters of the unscrambled text; all four are ASCII
  // digits where they are set.
  const std::string plain = TToolKit::UnscrambleText(params.CommFiled);
  TCommFiledFlags flags{};
  // Missing characters count as 0: a plain text of "101" gives 1, 0, 1, 0.
  for (std::size_t n = 0; n < flags.size(); ++n) flags[n] = n < plain.size() && plain[n] == '1' ? 1 : 0;
  return flags;
}

std::string TransferRemarkText(const TClientParams& params) {
  // Trimming serves the test only; a remark with text keeps its outer blanks.
  if (platform::trimView(params.TransferRemark).empty()) return {};
  return TToolKit::ReplaceAll(params.TransferRemark, "^", "\r\n");
}

void ApplyClientParams(const TClientParams& params, TROperator& op, TCommFiledFlags& flags) {
  op.MoveHint = params.MoveHint;
  op.CfmmcAutoLogin = params.CfmmcAutoLogin ? 1 : 0;
  op.MonthBillQueryType = MonthBillQueryType(params);
  flags = CommFiledFlags(params);
}

}  // namespace fxdesk
