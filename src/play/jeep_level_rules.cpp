/*
 * Walks each level's tree as it stands in the scene and reports what would keep a player from
 * finishing it. checkLevelCourses() first gathers all the trees, since the ground test has to tell
 * one level's colliders from those shared by the scene. For each tree it collects the objects,
 * passes them to checkChain() for the order of the gates, looks for fail volumes and Cenable, and
 * measures the spawn point's height with groundUnder(). It changes nothing in the scene: findings
 * go to the RuleReport, and an empty level entry is skipped.
 */
#include "play/jeep_level_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/box_collider.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/static_geometry.h"
#include "play/cenable.h"
#include "play/checkpoint.h"
#include "play/finish.h"
#include "play/finish5.h"
#include "play/levelfail.h"

namespace terminus {

namespace {

// Quoted in the finding as the expected height; the test itself uses the two limits below.
constexpr float kJeepHeight = 0.97f;  // m from the ground to a jeep's origin at rest
constexpr float kLowestSpawn = 0.6f;  // m: a spawn point this close to the ground or closer...
constexpr float kHighestSpawn = 1.6f;  // ...or this far above it or farther puts the jeep wrong
constexpr int kLevelsWithoutCenable = 2;  // Cenable raises level 1 to 2 and 2 to 3 as they start

template <class P>
const P* enabledPart(const SceneObject& o) {
  const P* p = o.tryPart<P>();
  // A disabled part gives null just like a missing one, so callers need a single test.
  return p && p->enabled() ? p : nullptr;
}

// finish5 is asked for separately, so the answer holds whether or not a lookup of finish also
// matches the class derived from it.
bool isFinishLine(const SceneObject& o) { return enabledPart<finish>(o) || enabledPart<finish5>(o); }

/// The tree's objects, depth first, the root included.
void collect(SceneObject& o, std::vector<SceneObject*>& out) {
  // Active state is not tested here; the checks that use the list decide what counts.
  out.push_back(&o);
  for (SceneObject* c : o.children()) collect(*c, out);
}

/// `o` lies in `tree` and shows whenever the tree does (every object on the way is on).
bool showsWith(const SceneObject& o, const SceneObject& tree) {
  for (const SceneObject* at = &o; at; at = at->parent()) {
    // This test comes before the switch test, so the tree's own switch is ignored: the question is
    // what stands once the level is turned on.
    if (at == &tree) return true;
    if (!at->activeSelf()) return false;
  }
  return false;
}

/// `o` and every object above it are on in the file (the scene may not have started).
bool shownInFile(const SceneObject& o) {
  for (const SceneObject* at = &o; at; at = at->parent())
    if (!at->activeSelf()) return false;
  return true;
}

bool insideAny(const SceneObject& o, const std::vector<const SceneObject*>& trees) {
  // The walk starts at the object itself, so a tree's root counts as inside.
  for (const SceneObject* at = &o; at; at = at->parent())
    if (std::find(trees.begin(), trees.end(), at) != trees.end()) return true;
  return false;
}

// A RigidBody here or higher up means the object may be moved by physics, so groundUnder() does
// not take its box for fixed ground.
bool onBody(const SceneObject& o) {
  for (const SceneObject* at = &o; at; at = at->parent())
    if (at->tryPart<RigidBody>()) return true;
  return false;
}

/// Where a vertical line through `p` meets the top of a box collider, if it does.
std::optional<float> boxTopAt(const BoxCollider& box, Vec3 p) {
  const SceneObject& o = box.object();
  // The conjugate of a unit quaternion is its inverse, so this turns world directions into the
  // box's axes.
  Quat inv = o.rotation().conjugate();
  Vec3 s = o.localScale();
  // A mirrored (negative) scale must still give positive half sizes, while the centre below keeps
  // the sign because mirroring moves it to the other side.
  Vec3 half{0.5f * box.size.x * std::fabs(s.x), 0.5f * box.size.y * std::fabs(s.y), 0.5f * box.size.z * std::fabs(s.z)};
  Vec3 centre{box.centre.x * s.x, box.centre.y * s.y, box.centre.z * s.z};
  constexpr float kHigh = 1000;  // the line starts this far above p and runs down
  Vec3 from = inv * (Vec3{p.x, p.y + kHigh, p.z} - o.position()) - centre;
  Vec3 dir = inv * Vec3{0, -1, 0};
  // The stretch of the line inside the box, as distances from its start. It begins unbounded, and
  // each axis narrows it to the part between that axis's two faces.
  float enter = -1e30f, leave = 1e30f;
  const float f[3] = {from.x, from.y, from.z}, d[3] = {dir.x, dir.y, dir.z}, h[3] = {half.x, half.y, half.z};
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(d[a]) < 1e-7f) {
      // The line runs parallel to this pair of faces: outside them it can never enter the box, and
      // between them they set no limit.
      if (std::fabs(f[a]) > h[a]) return std::nullopt;
      continue;
    }
    // For an upright box from y = 0 to 2 and p.y = 3, the line starts at 1003, meets the top at
    // 1001 and the bottom at 1003, so the result is 3 + 1000 - 1001 = 2.
    float t0 = (-h[a] - f[a]) / d[a], t1 = (h[a] - f[a]) / d[a];
    enter = std::max(enter, std::min(t0, t1));
    leave = std::min(leave, std::max(t0, t1));
  }
  // Either the line leaves one pair of faces before it enters another and misses the box, or the
  // whole box lies above the line's start.
  if (enter > leave || leave < 0) return std::nullopt;
  // The direction has length 1, so the distance is in metres. A start inside the box makes `enter`
  // negative, and the start's own height is given.
  return p.y + kHigh - std::max(enter, 0.0f);
}

/// The height field's ground under `p`, if `p` lies over its grid.
std::optional<float> fieldAt(const HeightField& field, Vec3 p) {
  // A field that reports a problem counts as no ground.
  if (!field.problem().empty()) return std::nullopt;
  const SceneObject& o = field.object();
  Vec3 local = o.rotation().conjugate() * (p - o.position());
  // The grid is centred on its object: 5 columns with 2 m cells reach 4 m to each side.
  float halfX = 0.5f * float(field.columns - 1) * field.cellSize, halfZ = 0.5f * float(field.rows - 1) * field.cellSize;
  // Tested before heightAt(), which is therefore asked only about points within the grid, edges
  // included.
  if (std::fabs(local.x) > halfX || std::fabs(local.z) > halfZ) return std::nullopt;
  return (o.position() + o.rotation() * Vec3{local.x, field.heightAt(local.x, local.z), local.z}).y;
}

/// The highest ground under `p` among the static ground colliders that stand when level
/// `tree` shows: those in it, and those in no level tree that are active already.
std::optional<float> groundUnder(const Scene& scene, Vec3 p, const SceneObject& tree,
                                 const std::vector<const SceneObject*>& trees) {
  std::optional<float> best;
  auto consider = [&](std::optional<float> y) {
    // Ground up to 0.25 m above the point still counts, so a slightly sunken spawn point is
    // reported with a negative height and not as having no ground. Higher surfaces are passed
    // over: with p.y = 5, tops at 4, 5.2 and 9 give 5.2.
    if (y && *y <= p.y + 0.25f && (!best || *y > *best)) best = y;
  };
  for (const SceneObject* o : scene.objectsInOrder()) {
    bool stands = insideAny(*o, trees) ? showsWith(*o, tree) : shownInFile(*o);
    if (!stands) continue;
    for (const auto& part : o->parts()) {
      if (!part->enabled()) continue;
      if (auto* box = dynamic_cast<const BoxCollider*>(part.get()); box && box->layer == Layer::Ground && !onBody(*o))
        consider(boxTopAt(*box, p));
      else if (auto* field = dynamic_cast<const HeightField*>(part.get()); field && field->layer == Layer::Ground)
        consider(fieldAt(*field, p));
    }
  }
  return best;
}

std::string metres(float m) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", double(m));
  return text;
}

// Each early return ends the check where the later steps would have nothing to work on: no finish
// line, no checkpoints, or no single start to walk from.
void checkChain(const std::vector<SceneObject*>& objects, const std::string& entry, RuleReport& out) {
  std::vector<const checkpoint*> checkpoints;
  std::vector<const SceneObject*> finishes;
  for (const SceneObject* o : objects) {
    if (const auto* c = enabledPart<checkpoint>(*o)) checkpoints.push_back(c);
    if (isFinishLine(*o)) finishes.push_back(o);
  }
  if (finishes.empty()) {
    out.fail(entry + " holds no finish line (finish or finish5)");
    return;
  }
  if (checkpoints.empty()) {
    if (std::none_of(finishes.begin(), finishes.end(), [](const SceneObject* f) { return f->activeSelf(); }))
      out.fail(entry + " has no checkpoint to show its finish line '" + finishes[0]->path() +
               "', which starts hidden");
    return;
  }
  auto isCheckpoint = [&](const SceneObject* o) {
    return std::any_of(checkpoints.begin(), checkpoints.end(), [o](const checkpoint* c) { return &c->object() == o; });
  };
  // A head is a checkpoint that no checkpoint shows. Two separate chains, A to B and C to D, give
  // the heads A and C; a closed loop on its own gives none. Both counts are reported.
  std::vector<const checkpoint*> heads;
  for (const checkpoint* c : checkpoints) {
    bool shown = std::any_of(checkpoints.begin(), checkpoints.end(),
                             [c](const checkpoint* other) { return other->NextcheckPoint.get() == &c->object(); });
    if (!shown) heads.push_back(c);
  }
  if (heads.size() != 1) {
    out.fail(entry + ": its checkpoints do not form one chain (" + std::to_string(heads.size()) +
             " are shown by no other checkpoint)");
    return;
  }
  const checkpoint* at = heads[0];
  if (!at->object().activeSelf())
    out.fail(entry + ": the first checkpoint '" + at->object().path() + "' starts hidden, so none can be passed");
  std::vector<const checkpoint*> seen;
  for (int place = 1; at; ++place) {
    if (std::find(seen.begin(), seen.end(), at) != seen.end()) break;  // a loop: reported below as unreached
    seen.push_back(at);
    if (at->value != place)
      out.fail(entry + ": checkpoint '" + at->object().path() + "' writes " + std::to_string(at->value) +
               ", but it is number " + std::to_string(place) + " of the chain");
    const SceneObject* next = at->NextcheckPoint.get();
    // Only enabled checkpoints of this tree match, so a link into another level's tree is not
    // followed and ends in the finding below.
    if (next && isCheckpoint(next)) {
      at = next->tryPart<checkpoint>();
      continue;
    }
    if (!next || !isFinishLine(*next))
      out.fail(entry + ": the last checkpoint '" + at->object().path() + "' shows " +
               (next ? "'" + next->path() + "'" : std::string("nothing")) + ", not the level's finish line");
    at = nullptr;
  }
  // A closed loop beside a good chain adds no head, so it shows up only here: if A leads to the
  // finish line while B and C show each other, 2 are off the chain.
  if (seen.size() < checkpoints.size())
    out.fail(entry + ": " + std::to_string(checkpoints.size() - seen.size()) + " of its checkpoints are not on the chain");
}

}  // namespace

void checkLevelCourses(const levelmanagar1& manager, RuleReport& out) {
  std::vector<const SceneObject*> trees;
  for (int i = 0; i < manager.levels.size(); ++i)
    if (manager.levels[i]) trees.push_back(manager.levels[i].get());
  const Scene* scene = manager.object().scene();
  for (int i = 0; i < manager.levels.size(); ++i) {
    SceneObject* tree = manager.levels[i].get();
    if (!tree) continue;
    const std::string entry = "levels: entry " + std::to_string(i) + " '" + tree->path() + "'";
    std::vector<SceneObject*> objects;
    collect(*tree, objects);

    checkChain(objects, entry, out);
    if (std::none_of(objects.begin(), objects.end(), [](const SceneObject* o) { return enabledPart<levelfail>(*o); }))
      out.fail(entry + " holds no fail volume (levelfail): nowhere ends the level but its finish");
    // Entries count from 0 and levels from 1, so this covers entries 0 and 1. For entry 1 the
    // finding says the number rises to 3 as level 2 starts.
    if (i < kLevelsWithoutCenable)
      for (const SceneObject* o : objects)
        if (enabledPart<Cenable>(*o))
          out.fail(entry + ": '" + o->path() + "' carries Cenable, which raises the level number to " +
                   std::to_string(i + 2) + " as level " + std::to_string(i + 1) +
                   " starts; Next on its complete panel would skip a level");

    // The index is checked before the entry is read, as the spawn list may be shorter than the
    // level list. A missing spawn point or scene skips the height test without a finding.
    if (i >= manager.levelspos1.size() || !manager.levelspos1[i] || !scene) continue;
    const SceneObject& spawn = *manager.levelspos1[i];
    Vec3 p = spawn.position();
    auto ground = groundUnder(*scene, p, *tree, trees);
    const std::string where = "levelspos1: entry " + std::to_string(i) + " '" + spawn.path() + "'";
    // The height is signed: a point at 12.97 over ground at 12 stands 0.97 m up and passes, while
    // one 0.2 m below its ground gives -0.2 and is reported.
    if (!ground)
      out.fail(where + " has no ground under it when its level shows");
    else if (float up = p.y - *ground; up < kLowestSpawn || up > kHighestSpawn)
      out.fail(where + " stands " + metres(up) + " m above the ground under it; a jeep's origin stands " +
               metres(kJeepHeight) + " m up");
  }
}

}  // namespace terminus
