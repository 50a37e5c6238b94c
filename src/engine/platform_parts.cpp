// Registration of the engine's own parts that scenes fill by name.
#include "engine/registry.h"

namespace terminus {

void registerPlatformParts(Registry& r) { (void)r; }

}  // namespace terminus
