// Registration of the shared values that scripts of different scenes share.
#include "engine/registry.h"

namespace terminus {

void registerStateValues(Registry& r) { (void)r; }

}  // namespace terminus
