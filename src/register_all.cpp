// The one list of every registration file: engine parts first, then each script folder.
#include "engine/host.h"
#include "engine/registry.h"

namespace terminus {

void registerPlatformParts(Registry& r);
void registerStateValues(Registry& r);

void registerEverything(Registry& r) {
  registerPlatformParts(r);
  registerStateValues(r);
}

}  // namespace terminus
