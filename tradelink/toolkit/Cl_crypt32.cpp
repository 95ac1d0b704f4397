/*
 * Turns a UTF-8 secret into a string of digits and back. EncryptText converts to GBK, scrambles
 * under a random seed and writes the seed ahead of the byte groups, so the text can be read back
 * without other state. decrypt reverses this and returns an outcome, which DecryptText maps to
 * texts and TryDecryptText to nullopt.
 */
#include "tradelink/toolkit/Cl_crypt32.h"

#include <random>
#include <stdexcept>

#include "platform/core/Secret.h"
#include "platform/core/TextCodec.h"
#include "tradelink/toolkit/RunningKey.h"

namespace {

std::mt19937& generator() {
  // One generator per thread, seeded at first use, so callers need no lock.
  thread_local std::mt19937 gen(std::random_device{}());
  return gen;
}

// Both directions build their key here; changing the derivation makes texts scrambled earlier
// unreadable.
RunningKey secretKey(std::uint32_t seed) { return RunningKey{seed, seed + kSecretMulOffset, kSecretAddend}; }

bool allDigits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Callers check for digits first. Six digits at most come in, so the int cannot overflow.
int digitsValue(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// Empty means a broken group length, not an empty secret, which is Ok.
enum class Outcome { Ok, Failure, Empty };

Outcome decrypt(std::string_view scrambled, std::string& secret) {
  if (scrambled.size() <= 5) return Outcome::Failure;
  std::string_view seedText = scrambled.substr(0, 6);
  if (!allDigits(seedText)) return Outcome::Failure;
  std::string_view rest = scrambled.substr(6);
  // Comes before the loop so that every group has three characters: "12345678" leaves two digits
  // and gives Empty.
  if (rest.size() % 3 != 0) return Outcome::Empty;
  if (rest.size() / 3 > kMaxSecretBytes) return Outcome::Failure;
  std::string bytes;
  bytes.reserve(rest.size() / 3);
  for (std::size_t i = 0; i < rest.size(); i += 3) {
    std::string_view group = rest.substr(i, 3);
    if (!allDigits(group)) return Outcome::Failure;
    int v = digitsValue(group);
    if (v > 255) return Outcome::Failure;
    bytes.push_back(static_cast<char>(v));
  }
  secretKey(static_cast<std::uint32_t>(digitsValue(seedText))).unscramble(bytes);
  auto utf8 = platform::gbkToUtf8Strict(bytes);
  platform::wipeString(bytes);
  if (!utf8) return Outcome::Failure;
  secret = std::move(*utf8);
  platform::wipeString(*utf8);  // a short text moves by copy
  return Outcome::Ok;
}

}  // namespace

std::string EncryptText(std::string_view secret) {
  auto gbk = platform::utf8ToGbkStrict(secret);
  if (!gbk) throw std::invalid_argument("secret holds a character without a GBK form");
  if (gbk->size() > kMaxSecretBytes) throw std::length_error("secret longer than 255 bytes");

  std::uniform_int_distribution<std::uint32_t> draw(0, 999998);
  std::uint32_t r = draw(generator());
  // Lifts small draws to six digits, the width decrypt reads: 42 becomes 100042.
  std::uint32_t seed = r < 100000 ? r + 100000 : r;

  std::string bytes = std::move(*gbk);
  platform::wipeString(*gbk);  // a short text moves by copy
  secretKey(seed).scramble(bytes);

  std::string out = std::to_string(seed);
  out.reserve(6 + 3 * bytes.size());
  for (char c : bytes) {
    // GBK bytes above 127 would be negative in a signed char and spoil the digits. Byte 7 is
    // written as 007, byte 205 as 205.
    auto v = static_cast<unsigned char>(c);
    out.push_back(static_cast<char>('0' + v / 100));
    out.push_back(static_cast<char>('0' + v / 10 % 10));
    out.push_back(static_cast<char>('0' + v % 10));
  }
  return out;
}

std::string DecryptText(std::string_view scrambled) {
  std::string secret;
  switch (decrypt(scrambled, secret)) {
    case Outcome::Ok:
      return secret;
    // Looks the same to the caller as a secret that is empty; TryDecryptText tells them apart.
    case Outcome::Empty:
      return {};
    case Outcome::Failure:
      break;
  }
  return std::string(kDecryptFailureText);
}

std::optional<std::string> TryDecryptText(std::string_view scrambled) {
  std::string secret;
  if (decrypt(scrambled, secret) != Outcome::Ok) return std::nullopt;
  std::optional<std::string> out(std::move(secret));
  platform::wipeString(secret);
  return out;
}
