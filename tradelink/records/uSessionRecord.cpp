/*
 * Moves text in and out of the packed log-in record, whose byte layout is fixed. Plain setters
 * replace a field's whole content, while the password and token go through storeScrambled and come
 * back through loadScrambled still scrambled.
 */
#include "tradelink/records/uSessionRecord.h"

#include <cstring>

#include "platform/core/TextCodec.h"

namespace fxdesk {

namespace {

// Fields that keep their terminating NUL: write at most width - 1 bytes.
template <std::size_t N>
void writeTerminated(char (&field)[N], std::string_view utf8) {
  // The memset does the terminating: writeFixed is shown only N - 1 bytes, so the last byte stays
  // zero. FundAccount, 16 bytes wide, takes 15 bytes of text.
  std::memset(field, 0, N);
  platform::writeFixed(field, N - 1, utf8);
}

}  // namespace

// Works only while the record is plain data; a std::string member would be destroyed by the
// memset.
void ClearSession(TSessionRecord& session) { std::memset(&session, 0, sizeof session); }

// Uses the full 16 bytes, so a reader must go by the field's width and not look for a NUL.
void SetSessionServerAddress(TSessionRecord& session, std::string_view address) {
  platform::writeFixed(session.ServerAddress, address);
}
void SetSessionFundAccount(TSessionRecord& session, std::string_view account) {
  writeTerminated(session.FundAccount, account);
}
void SetSessionOpStation(TSessionRecord& session, std::string_view station) {
  writeTerminated(session.OpStation, station);
}
void SetSessionDbToken(TSessionRecord& session, std::string_view dbToken) {
  writeTerminated(session.DbToken, dbToken);
}
void SetSessionErrorText(TSessionRecord& session, std::string_view text) {
  writeTerminated(session.ErrorText, text);
}

void SetSessionPassword(TSessionRecord& session, std::string_view scrambled) {
  storeScrambled(session.Password, FieldEnd::Terminated, scrambled, "TSessionRecord.Password");
}
void SetSessionToken(TSessionRecord& session, std::string_view scrambled) {
  storeScrambled(session.Token, FieldEnd::Terminated, scrambled, "TSessionRecord.Token");
}

std::string SessionServerAddress(const TSessionRecord& s) { return platform::readFixed(s.ServerAddress); }
std::string SessionFundAccount(const TSessionRecord& s) { return platform::readFixed(s.FundAccount); }
std::string SessionOpStation(const TSessionRecord& s) { return platform::readFixed(s.OpStation); }
std::string SessionDbToken(const TSessionRecord& s) { return platform::readFixed(s.DbToken); }
std::string SessionErrorText(const TSessionRecord& s) { return platform::readFixed(s.ErrorText); }
std::string SessionPassword(const TSessionRecord& s) { return loadScrambled(s.Password); }
std::string SessionToken(const TSessionRecord& s) { return loadScrambled(s.Token); }

}  // namespace fxdesk
