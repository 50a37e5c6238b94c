/*
 * Fills the %s places of a pattern in a single left-to-right pass, so a %s inside a filled-in
 * value stays as written.
 */
#include "platform/ui_text.h"

namespace terminus {

std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  auto next = values.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && next != values.end()) {
      out += *next++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace terminus
