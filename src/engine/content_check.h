#pragma once
// The content check: every content rule that the parts of a scene declared at registration
// (platform/content_rules.h), run over a scene as its file builds it. `terminus
// check-content` runs it over every scene of both builds; tests run it over fixtures.
#include <vector>

#include "platform/content_rules.h"

namespace terminus {

class Registry;
class Scene;

/// Every broken content rule of `scene`, in scene order (object, then part, then the
/// kind's rules in the order they were declared). Parts the scene disables are not checked.
std::vector<ContentFinding> checkContentRules(const Scene& scene, const Registry& registry);

}  // namespace terminus
