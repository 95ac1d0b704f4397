#pragma once
// Constants of our own choice that every deliverable (fxdesk, fxdeskvip, the
// plug-ins) and the simulator fxsim must share, because the values they shape
// cross between them: scrambled secrets in records handed to the plug-ins,
// letter-scrambled log-in server traffic read by fxsim, and the tag value that
// window messages carry. Define them here and nowhere else.
//
// The scrambler constants only keep texts out of plain sight; they are not a
// cipher key and protect nothing against someone who has this source.

#include <cstdint>
#include <string_view>

// Carried in wParam of WM_LOGIN_RESULT, WM_NEXT_STEP, WM_PRESERVICE_RESULT and
// handed to the outside picker/printer windows; receivers act only when wParam
// equals it. Also the starting key of the letter scrambler.
inline constexpr std::int32_t kFixedTagValue = 0x2F6B1D43;

// Secret scrambler (EncryptText/DecryptText): the multiplier is the seed plus
// kSecretMulOffset (six digits), the addend kSecretAddend (five digits).
inline constexpr std::uint32_t kSecretMulOffset = 417293;
inline constexpr std::uint32_t kSecretAddend = 60871;

// Letter scrambler (TToolKit::ScrambleText/UnscrambleText): 16-bit multiplier
// and addend; the starting key is kFixedTagValue.
inline constexpr std::uint16_t kLetterMultiplier = 0x6F1B;
inline constexpr std::uint16_t kLetterAddend = 0x3A95;

// What DecryptText yields for a damaged scrambled text: 27 punctuation
// characters, no letter or digit, so no real password or token equals it.
inline constexpr std::string_view kDecryptFailureText = "!@#$%^&*()_+-=[]{};:,.<>?/~";

static_assert(kSecretMulOffset >= 100000 && kSecretMulOffset <= 999999, "six digits");
static_assert(kSecretAddend >= 10000 && kSecretAddend <= 99999, "five digits");
static_assert(kDecryptFailureText.size() == 27, "27 characters");
