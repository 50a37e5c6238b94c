#pragma once
// Whether this test binary runs under AddressSanitizer: some tests measure what it changes
// (resident memory, which its quarantine holds back) or cost many times more under it.
namespace terminus::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace terminus::test
