#pragma once
// Fixed-width record fields that hold a scrambled secret (a trade password or
// a session token as the in-memory scrambler writes it).
//
// A scrambled secret is decimal digits only: a six-digit seed, then three
// digits per byte of the secret, so a secret of n bytes takes 6 + 3n
// characters. Cutting such a text to a field would not merely shorten it: the
// cut text unscrambles to a different (or no) secret, so a request would carry
// a wrong password or token without anyone noticing. Every store into such a
// field therefore goes through storeScrambled, which refuses a text that does
// not fit with ScrambledFieldOverflow instead of cutting it.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fxdesk {

// Characters of the scrambled form of a secret of plainBytes bytes.
constexpr std::size_t scrambledLength(std::size_t plainBytes) { return 6 + 3 * plainBytes; }

// Longest secret (in bytes) whose scrambled form fits in capacity characters.
constexpr std::size_t maxScrambledSecret(std::size_t capacity) {
  return capacity < 6 ? 0 : (capacity - 6) / 3;
}

// Longest trade password the log-in dialog accepts.
inline constexpr std::size_t kMaxTradePasswordBytes = 8;
// Longest session token the back end hands out.
inline constexpr std::size_t kMaxTokenBytes = 64;

// Thrown when a scrambled text is longer than the field it is stored in.
class ScrambledFieldOverflow : public std::length_error {
 public:
  ScrambledFieldOverflow(std::string field, std::size_t length, std::size_t capacity);
  const std::string& field() const noexcept { return field_; }
  std::size_t length() const noexcept { return length_; }
  std::size_t capacity() const noexcept { return capacity_; }

 private:
  std::string field_;
  std::size_t length_;
  std::size_t capacity_;
};

// Whether a field of `width` bytes keeps a terminating NUL (capacity width - 1)
// or may be filled completely (capacity width).
enum class FieldEnd { Terminated, MayBeFull };

constexpr std::size_t fieldCapacity(std::size_t width, FieldEnd end) {
  return end == FieldEnd::Terminated ? width - 1 : width;
}

// Zero-fills the field and stores the scrambled text whole; throws
// ScrambledFieldOverflow (leaving the field untouched) when it does not fit.
void storeScrambled(char* field, std::size_t width, FieldEnd end, std::string_view scrambled,
                    std::string_view fieldName);

template <std::size_t N>
void storeScrambled(char (&field)[N], FieldEnd end, std::string_view scrambled, std::string_view fieldName) {
  storeScrambled(field, N, end, scrambled, fieldName);
}

// The scrambled text held by a field (at most its width, up to the first NUL).
std::string loadScrambled(const char* field, std::size_t width);

template <std::size_t N>
std::string loadScrambled(const char (&field)[N]) {
  return loadScrambled(field, N);
}

}  // namespace fxdesk
