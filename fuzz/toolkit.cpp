// Outside bytes through the toolkit's readers: the field splitter (the log-in
// server's reply), the letter unscrambler and the secret unscrambler.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tradelink/toolkit/Cl_crypt32.h"
#include "tradelink/toolkit/uSDK.h"

// The first byte is both the separator and, modulo 8, the field index for the last call; the rest
// is the text. A one-byte input still runs everything on an empty text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  TNetUnpack unpack;
  unpack.SetSeparator(static_cast<char>(data[0]));
  std::size_t length = input.size();
  unpack.Parse(input.data(), length);
  // Parse changes length, which may end at the input's size or one past it.
  if (length != input.size() && length != input.size() + 1) std::abort();
  std::size_t total = 0;
  for (int i = 0; i < unpack.FieldCount(); ++i) {
    const TField* field = unpack.FieldByIndex(i);
    if (field == nullptr) std::abort();
    total += field->AsGbk().size();
    (void)field->AsString();
  }
  // Fields together cannot hold more bytes than the input, and the index just past the last field
  // must give null.
  if (total > input.size() || unpack.FieldByIndex(unpack.FieldCount()) != nullptr) std::abort();

  if (TToolKit::UnscrambleGbk(TToolKit::ScrambleGbk(input)) != input) std::abort();
  (void)TToolKit::UnscrambleText(input);

  const auto secret = TryDecryptText(input);
  const std::string text = DecryptText(input);
  // Both ways of decrypting must agree whenever the first yields a value, and that value must
  // survive encryption and decryption.
  if (secret) {
    if (text != *secret) std::abort();
    if (TryDecryptText(EncryptText(*secret)) != secret) std::abort();
  }
  (void)TToolKit::GetField(input, data[0] % 8, '|');
  return 0;
}
