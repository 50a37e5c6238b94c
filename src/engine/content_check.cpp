#include "engine/content_check.h"

#include <exception>

#include "engine/solid_scenery.h"
#include "platform/registry.h"
#include "platform/scene.h"

namespace terminus {

namespace {

// The kind's own rules, then those of the kinds it derives from.
void collectChecks(const KindInfo& kind, const Registry& registry, std::vector<const ContentCheck*>& out,
                   int depth = 0) {
  for (const auto& c : kind.contentChecks) out.push_back(&c);
  if (depth > 8) return;
  for (const auto& base : kind.baseKinds)
    if (const KindInfo* b = registry.find(base)) collectChecks(*b, registry, out, depth + 1);
}

}  // namespace

std::vector<ContentFinding> checkContentRules(const Scene& scene, const Registry& registry) {
  RuleReport report(registry);
  for (const SceneObject* object : scene.objectsInOrder()) {
    for (const auto& part : object->parts()) {
      const KindInfo* kind = part->kind();
      // A part the scene switches off is scenery (a showroom bus's route controller): its
      // needs are those of the scene that switches it on.
      if (!kind || !part->enabled()) continue;
      std::vector<const ContentCheck*> checks;
      collectChecks(*kind, registry, checks);
      for (const ContentCheck* c : checks) {
        report.at(object->path(), kind->name, c->field);
        try {
          c->check(*part, report);
        } catch (const std::exception& e) {
          report.fail(std::string("the rule could not be checked: ") + e.what());
        }
      }
    }
  }
  checkSolidScenery(scene, report);
  checkParkedCars(scene, report);
  return report.findings();
}

}  // namespace terminus
