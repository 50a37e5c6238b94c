/*
 * Translates between key codes and their names in both directions. Keys with word names come from
 * one table that both lookups read; letters and digits are worked out from their character codes,
 * which are also their Key values. A name given out for any of these keys therefore reads back as
 * the same key.
 */
#include "platform/input.h"

#include <cctype>
#include <string>

#include "platform/ui_text.h"

namespace terminus {

namespace {
// The names are the settings file's and, translated, the settings screen's.
struct Named {
  const char* name;
  Key key;
};
// The first entry for a key supplies its name, so "Return" has to stand before "Enter", which is
// only understood as input.
constexpr Named kNamed[] = {
    {N_("Space"), Key::Space},         {N_("Return"), Key::Return},         {"Enter", Key::Return},
    {N_("Escape"), Key::Escape},       {N_("Tab"), Key::Tab},               {N_("Backspace"), Key::Backspace},
    {N_("Left"), Key::Left},           {N_("Right"), Key::Right},           {N_("Up"), Key::Up},
    {N_("Down"), Key::Down},           {N_("LeftShift"), Key::LeftShift},   {N_("RightShift"), Key::RightShift},
    {N_("LeftControl"), Key::LeftControl}, {N_("RightControl"), Key::RightControl},
};

bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
  if (name.size() == 1) {
    char c = char(std::tolower(static_cast<unsigned char>(name[0])));
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return Key(int(c));
  }
  for (auto& n : kNamed)
    if (sameText(n.name, name)) return n.key;
  return std::nullopt;
}

const char* keyName(Key k) {
  for (auto& n : kNamed)
    if (n.key == k) return n.name;
  // One buffer per thread: the next letter or digit asked for overwrites it, so copy the name to
  // keep it.
  static thread_local char one[2] = {0, 0};
  int v = int(k);
  if ((v >= 'a' && v <= 'z') || (v >= '0' && v <= '9')) {
    one[0] = char(std::toupper(v));
    return one;
  }
  return "?";
}

}  // namespace terminus
