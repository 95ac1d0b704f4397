#pragma once
// Running-key XOR, the core of both text scramblers. Each byte is XORed with
// bits 8 to 15 of a key word; after each byte the key becomes
// (key + scrambled byte) * multiplier + addend, wrapping at 32 bits. The key
// follows the scrambled bytes in both directions, which makes unscrambling the
// exact inverse of scrambling.

#include <cstdint>
#include <string>

struct RunningKey {
  std::uint32_t key;
  std::uint32_t multiplier;
  std::uint32_t addend;

  // Scrambles the bytes in place.
  void scramble(std::string& bytes) const {
    std::uint32_t k = key;
    for (char& c : bytes) {
      auto y = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) ^ static_cast<std::uint8_t>(k >> 8));
      c = static_cast<char>(y);
      k = (k + y) * multiplier + addend;
    }
  }

  // Unscrambles the bytes in place.
  void unscramble(std::string& bytes) const {
    std::uint32_t k = key;
    for (char& c : bytes) {
      auto y = static_cast<std::uint8_t>(c);
      c = static_cast<char>(y ^ static_cast<std::uint8_t>(k >> 8));
      k = (k + y) * multiplier + addend;
    }
  }
};
