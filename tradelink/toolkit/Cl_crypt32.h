#pragma once
// Scrambled secrets: passwords and tokens stay scrambled while they sit in
// memory (session record, order record, main-window fields) and are
// unscrambled just before a request is packed. This hides them from a casual
// look at memory or a record dump; it is not encryption.
//
// Form: decimal digits only. A six-digit random seed (100000..999998), then
// three digits (000..255) per scrambled byte. The bytes scrambled are the GBK
// form of the secret, so a secret of n GBK bytes gives 6 + 3n digits and the
// same text reads back in every deliverable. Secrets are UTF-8 on both sides
// of these calls.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/FixedConstants.h"

// Longest secret (in GBK bytes) that can be scrambled.
inline constexpr std::size_t kMaxSecretBytes = 255;

// Scrambles a UTF-8 secret with a fresh random seed, so two calls on the same
// secret usually differ. Throws std::invalid_argument when the secret holds a
// character that GBK cannot represent and std::length_error when its GBK form
// is longer than kMaxSecretBytes: a secret that would come back different is
// refused rather than stored.
std::string EncryptText(std::string_view secret);

// Unscrambles. Results, as every deliverable expects them:
// - the secret (UTF-8);
// - kDecryptFailureText when the text is 5 characters or shorter, its first six
//   characters are not digits, a three-digit group is not digits or above 255,
//   it holds more than kMaxSecretBytes groups, or the bytes are not valid GBK;
// - the empty text when the digits after the seed are not a whole number of
//   three-digit groups.
// Never throws. Code that must not go on with a wrong secret (every request
// builder) uses TryDecryptText instead.
std::string DecryptText(std::string_view scrambled);

// The secret, or nullopt for every damaged input (all the failure and empty
// cases of DecryptText). "123456" (a seed alone) is the empty secret.
std::optional<std::string> TryDecryptText(std::string_view scrambled);
