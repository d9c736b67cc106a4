// Included first in every file of the fuzzing tree. clang 16 implements conditionally trivial
// special members (the C++20 concepts change libstdc++ 12 waits for before it offers
// std::expected), but still reports the older __cpp_concepts value, so libstdc++ would leave
// <expected> empty. The assertions below check the feature itself before the value is raised.
#pragma once
#if defined(__clang__) && __cpp_concepts < 202002L
#include <type_traits>

namespace clang_libstdcxx_check {
template <typename T>
struct Holder {
  Holder(const Holder&) requires std::is_trivially_copy_constructible_v<T> = default;
  Holder(const Holder&) {}
  ~Holder() requires std::is_trivially_destructible_v<T> = default;
  ~Holder() {}
};
struct Owner {
  Owner(const Owner&) {}
  ~Owner() {}
};
static_assert(std::is_trivially_copy_constructible_v<Holder<int>>);
static_assert(std::is_trivially_destructible_v<Holder<int>>);
static_assert(!std::is_trivially_copy_constructible_v<Holder<Owner>>);
static_assert(!std::is_trivially_destructible_v<Holder<Owner>>);
}  // namespace clang_libstdcxx_check

#undef __cpp_concepts
#define __cpp_concepts 202002L
#endif
