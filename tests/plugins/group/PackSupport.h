#pragma once
// Helpers of the group plug-in tests: a host session, answers built with the
// real packers, and a readable form of a packed request.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/TextCodec.h"
#include "plugins/group/uPreParePack.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace grouptest {

// The host's session record of the agent 80001234 (password 123456).
inline fxdesk::TSessionRecord HostSession(std::string_view dbToken = "HOSTDB",
                                          std::string_view token = "HOSTTOKEN", std::int32_t clientIndex = 7,
                                          std::string_view station = "127.0.0.1;00-11-22-33-44-55") {
  fxdesk::TSessionRecord s{};
  fxdesk::SetSessionFundAccount(s, "80001234");
  fxdesk::SetSessionPassword(s, EncryptText("123456"));
  fxdesk::SetSessionOpStation(s, station);
  fxdesk::SetSessionDbToken(s, dbToken);
  fxdesk::SetSessionToken(s, EncryptText(token));
  s.ClientIndex = clientIndex;
  return s;
}

// "name:T(width)=value|..." of a packed request: the declarations (type and
// width of string fields) as the packer holds them, the values as a reader
// reads them back from the bytes, with the format ("1:" or "2:") in front.
inline std::string Render(TBizPacker& packer) {
  const std::string_view body = packer.GetPack();
  auto reader = NewBizUnpacker(BizFormatOf(body));
  reader->OpenPacket(body);
  std::string out = reader->GetVersion() == kBiz2Version ? "2:" : "1:";
  for (int c = 0; c < reader->GetColCount(); ++c) {
    TBizField* f = reader->FieldByName(c);
    TBizField* declared = packer.FieldByName(c);
    const char type = declared ? declared->GetFieldType() : '?';
    out += f->GetName() + ":" + type;
    if (type == kBizTypeString) out += "(" + std::to_string(declared->GetWidth()) + ")";
    out += "=";
    if (type == kBizTypeFloat) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.3f", f->AsFloat());
      out += buf;
    } else {
      out += f->AsString();
    }
    out += "|";
  }
  return out;
}

// An answer: one dataset, the given columns (all strings), rows of values.
inline std::string Answer(TBizFormat format, const std::vector<std::string>& names,
                          const std::vector<std::vector<std::string>>& rows, std::int32_t returnCode = 0) {
  auto p = NewBizPacker(format);
  p->BeginPack();
  for (const auto& n : names) p->AddStrField(n, 255);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r > 0) p->AddRow();
    for (std::size_t c = 0; c < names.size() && c < rows[r].size(); ++c) {
      p->FieldByName(names[c])->SetText(rows[r][c]);
    }
  }
  p->EndPack();
  return std::string(p->GetPack());
}

}  // namespace grouptest
