#pragma once
// Texts a player reads are written in English and translated by the window when it draws
// them (engine/messages.h): a label keeps its English text, so scripts and play-tests read
// the same words in every language. Two helpers mark such texts for po/update-template:
//
//   N_("Jeep ghost: on")                       a text as it stands
//   fillIn(N_("Master volume %s"), "80%")      a pattern whose %s are filled in order; the
//                                              window finds the pattern again from the
//                                              numbers in the text ("Master volume 80%")
#include <initializer_list>
#include <string>
#include <string_view>

namespace terminus {

constexpr const char* N_(const char* text) { return text; }

/// `pattern` with each "%s" replaced by the next of `values` (a "%s" past the last stays).
std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace terminus
