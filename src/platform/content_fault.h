#pragma once
// Content faults: script code meeting missing content (a null reference, an index past
// an array's end, a tagged object that is not there). The accessor that meets it gives
// an inert value and calls reportContentFault; the engine logs each fault once per scene
// load, script instance and hook or sequence, and the code goes on.
#include <string_view>

namespace terminus {

/// Logs `what` against the hook or sequence that is running now (once, see above).
void reportContentFault(std::string_view what);

}  // namespace terminus
