#pragma once
// Whether this build runs under AddressSanitizer (the sanitized clang build,
// or any build with -fsanitize=address): the programs it starts are then
// sanitized as well.

#if defined(__SANITIZE_ADDRESS__)
#define FXTEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FXTEST_ASAN 1
#endif
#endif

namespace fxtest {

#ifdef FXTEST_ASAN
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace fxtest
