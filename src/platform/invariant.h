#pragma once
// invariant(): a check of something the program itself guarantees (never of content, which
// gets a content fault). In a debug build a broken invariant stops the program at once with
// the message and the place; in a release build it is written to stderr and the call
// returns false, so the caller takes its safe way out:
//
//   if (!invariant(slot < runs_.size(), "a run's slot is in the table")) return;
#include <source_location>

namespace terminus {

bool invariant(bool holds, const char* what, std::source_location where = std::source_location::current());

}  // namespace terminus
