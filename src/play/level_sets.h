#pragma once
// The bus level set-up's lists of level numbers: which extra scenery groups a level shows
// and which levels open with the rate prompt. Each is an explicit list, as the levels
// were designed.
#include <initializer_list>

namespace terminus::levelset {

constexpr bool in(int level, std::initializer_list<int> list) {
  for (int l : list)
    if (l == level) return true;
  return false;
}

constexpr bool extra1(int level) { return in(level, {1, 2, 7, 8, 13, 14}); }
constexpr bool extra2(int level) { return in(level, {3, 4, 9, 10, 15, 16}); }
constexpr bool extra3(int level) { return in(level, {5, 6, 11, 12, 17, 18, 19, 20}); }
constexpr bool ratePrompt(int level) { return in(level, {7, 17}); }

}  // namespace terminus::levelset
