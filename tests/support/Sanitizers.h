#pragma once
// Whether this build runs under a sanitizer. Under AddressSanitizer (the
// sanitized clang build, or any build with -fsanitize=address) the programs
// it starts are sanitized as well. Under AddressSanitizer and
// ThreadSanitizer the process keeps shadow memory beside its own and holds
// freed memory back for a while: its resident memory then tells nothing of
// what the code holds, and a scan of its mappings reads the shadow too.

#if defined(__SANITIZE_ADDRESS__)
#define FXTEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FXTEST_ASAN 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define FXTEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FXTEST_TSAN 1
#endif
#endif

namespace fxtest {

#ifdef FXTEST_ASAN
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// Resident memory measures what the code holds (no shadow memory).
#if defined(FXTEST_ASAN) || defined(FXTEST_TSAN)
inline constexpr bool kMemoryMeasured = false;
#else
inline constexpr bool kMemoryMeasured = true;
#endif

}  // namespace fxtest
