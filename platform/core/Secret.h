#pragma once
// Plain secrets (a password unscrambled to pack a request or read from the
// log-in dialog) are overwritten as soon as they have served, so that no
// plain copy stays in memory after its use; the compiler may not drop these
// writes as dead stores.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

void wipeBytes(void* data, std::size_t size) noexcept;
// The whole buffer (to its capacity), then empty.
void wipeString(std::string& s) noexcept;

// A plain secret held for one use (a password unscrambled to be packed): its
// buffer is overwritten when it goes, and so is the one it was moved from
// (a short text moves by copy and would stay behind in it).
class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string&& text) noexcept : text_(std::move(text)) { wipeString(text); }
  SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { wipeString(other.text_); }
  SecretText& operator=(SecretText&& other) noexcept {
    if (this != &other) {
      wipeString(text_);
      text_ = std::move(other.text_);
      wipeString(other.text_);
    }
    return *this;
  }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  ~SecretText() { wipeString(text_); }

  std::string_view view() const noexcept { return text_; }
  operator std::string_view() const noexcept { return text_; }
  bool empty() const noexcept { return text_.empty(); }

 private:
  std::string text_;
};

}  // namespace platform
