// The one list of every registration file: engine parts first, then each script folder.
#include "engine/host.h"
#include "engine/registry.h"

namespace terminus {

void registerPlatformParts(Registry& r);
void registerKitParts(Registry& r);
void registerPhysicsParts(Registry& r);
void registerVehicleParts(Registry& r);
void registerStateValues(Registry& r);
void registerRouteScripts(Registry& r);
void registerDemoScripts(Registry& r);

void registerEverything(Registry& r) {
  registerPlatformParts(r);
  registerKitParts(r);
  registerPhysicsParts(r);
  registerVehicleParts(r);
  registerStateValues(r);
  registerRouteScripts(r);
  registerDemoScripts(r);
}

}  // namespace terminus
