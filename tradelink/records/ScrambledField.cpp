/*
 * Stores scrambled texts whole in fixed-width record fields and reads them back. The length is
 * checked against the field's capacity before anything is written, so a text is either stored
 * complete or refused by an exception.
 */
#include "tradelink/records/ScrambledField.h"

#include "platform/core/TextCodec.h"

namespace fxdesk {

namespace {

// The message carries lengths only, not the scrambled text. A capacity of 30 is reported as a
// secret of at most (30 - 6) / 3 = 8 bytes.
std::string overflowText(const std::string& field, std::size_t length, std::size_t capacity) {
  return "scrambled text of " + std::to_string(length) + " characters does not fit field " + field + " (" +
         std::to_string(capacity) + " characters, a secret of at most " +
         std::to_string(maxScrambledSecret(capacity)) + " bytes)";
}

}  // namespace

// The base class is initialised first, so overflowText reads field before it is moved into field_.
ScrambledFieldOverflow::ScrambledFieldOverflow(std::string field, std::size_t length, std::size_t capacity)
    : std::length_error(overflowText(field, length, capacity)),
      field_(std::move(field)),
      length_(length),
      capacity_(capacity) {}

void storeScrambled(char* field, std::size_t width, FieldEnd end, std::string_view scrambled,
                    std::string_view fieldName) {
  const std::size_t capacity = fieldCapacity(width, end);
  if (scrambled.size() > capacity) {
    throw ScrambledFieldOverflow(std::string(fieldName), scrambled.size(), capacity);
  }
  // A scrambled text is digits only, so the byte copy cuts nothing.
  platform::writeFixedGbk(field, width, scrambled);
}

std::string loadScrambled(const char* field, std::size_t width) {
  return std::string(platform::readFixedGbk(field, width));
}

}  // namespace fxdesk
