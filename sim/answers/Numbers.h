#pragma once
// Numbers read from the fields of a request. A field is read whole or not at
// all: the text must be the number and nothing else, written as the clients
// write it (an optional "-", decimal digits, a decimal point between digits).
// Blanks, a "+", exponents, hexadecimal, "inf", "nan", trailing letters and a
// value outside the field's range give no number, and the handler refuses the
// request with the field's own refusal; nothing is ever read as a part of its
// text or wrapped into range. "-0" reads as 0.

#include <cstdint>
#include <optional>
#include <string_view>

namespace fxsim {

// The most money one amount may carry (a transfer, a booking): a trillion.
inline constexpr double kMaxMoney = 1e12;
// The largest price written in a request that is read as a price at all.
inline constexpr double kMaxPrice = 1e9;

// A whole integer in [min, max]; nullopt for any other text.
std::optional<std::int64_t> ReadWholeInt(std::string_view text, std::int64_t min, std::int64_t max);

// A count, number or mode of an optional field: a whole integer from 0 to
// the largest 32-bit one; `absent` for an empty text.
std::optional<std::int32_t> ReadWholeCount(std::string_view text, std::int32_t absent = 0);

// A whole decimal number of at most `most` in size; nullopt for any other
// text.
std::optional<double> ReadWholeDecimal(std::string_view text, double most);

// An amount of money: a whole decimal of whole cents (digits after the
// second decimal are zeros: "100.000" is 100), at most kMaxMoney in size.
// Its sign is kept; whether it must be above 0 is the handler's rule.
std::optional<double> ReadWholeMoney(std::string_view text);

// A price: a whole decimal at most kMaxPrice in size. Whether it is on the
// contract's step and within its limits is the books' rule.
std::optional<double> ReadWholePrice(std::string_view text);

}  // namespace fxsim
