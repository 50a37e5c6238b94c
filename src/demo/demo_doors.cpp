/*
 * Writes a time-stamped log line when the doors object is shown or hidden, cut to the 63
 * characters that fit the buffer.
 */
#include "demo/demo_doors.h"

#include <cstdio>

namespace terminus::demo {

namespace {
void stamped(DebugLog& log, double seconds, const char* what) {
  char line[64];
  std::snprintf(line, sizeof line, "[%5.2f s] %s", seconds, what);
  log.write(line);
}
}  // namespace

void DemoDoors::onShown() { stamped(debugLog(), time().time(), "doors open"); }
void DemoDoors::onHidden() { stamped(debugLog(), time().time(), "doors closed"); }

}  // namespace terminus::demo
