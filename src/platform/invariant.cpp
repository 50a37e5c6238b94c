/*
 * Prints the failed condition to stderr before aborting, so the message survives; with NDEBUG
 * defined, the caller gets false instead.
 */
#include "platform/invariant.h"

#include <cstdio>
#include <cstdlib>

namespace terminus {

bool invariant(bool holds, const char* what, std::source_location where) {
  if (holds) return true;
  std::fprintf(stderr, "terminus: broken invariant: %s (%s:%u, %s)\n", what, where.file_name(),
               unsigned(where.line()), where.function_name());
#ifndef NDEBUG
  std::abort();
#endif
  return false;
}

}  // namespace terminus
