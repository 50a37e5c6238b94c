// Registration of the physics parts: bodies, colliders, trigger volumes, height fields.
#include <cmath>
#include <optional>
#include <string>

#include "engine/physics/collision_groups.h"
#include "platform/registry.h"
#include "platform/box_collider.h"
#include "platform/rigid_body.h"
#include "platform/static_geometry.h"
#include "platform/trigger_volume.h"

namespace terminus {

// A collider's layer is stored as its number in scene files (0 ground, 1 vehicle,
// 2 traffic, 3 passenger, 4 prop); the checks below refuse anything else.
static_assert(sizeof(Layer) == sizeof(int32_t), "a layer is filled as an integer field");
// Lets `.field<Layer>` below treat the enum as a plain integer field. The Int kind says nothing
// about which numbers are layers, so the range is left to checkLayer in the validators.
template <>
struct detail::FieldTraits<Layer> {
  static FieldType type() { return {FieldKind::Int}; }
};

namespace {

using Problem = std::optional<std::string>;

// std::to_string prints six decimals, so a refused size of -1e-7 reads as -0.000000 in the
// message.
std::string text(Vec3 v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Zero passes on each axis, so (2, 0, 4) is accepted, while (2, -1, 4) is refused with the field's
// name in front of the values.
Problem checkSize(const char* field, Vec3 v) {
  if (isFinite(v) && v.x >= 0 && v.y >= 0 && v.z >= 0) return std::nullopt;
  return std::string(field) + ": expected three finite sizes of 0 or more, got " + text(v);
}

Problem checkPoint(const char* field, Vec3 v) {
  if (isFinite(v)) return std::nullopt;
  return std::string(field) + ": expected three finite numbers, got " + text(v);
}

// The upper bound follows kLayerCount but the message lists the layers by hand, so a new layer
// needs both changed.
Problem checkLayer(Layer layer) {
  int l = int(layer);
  if (l >= 0 && l < physics::kLayerCount) return std::nullopt;
  return "layer: expected 0 (ground), 1 (vehicle), 2 (traffic), 3 (passenger) or 4 (prop), got " +
         std::to_string(l);
}

// A part that is not attached has no object to look at and passes. Only finiteness is tested here:
// a zero or negative scale gets through.
Problem checkObject(const Part& p) {
  if (!p.attached()) return std::nullopt;
  if (!isFinite(p.object().position())) return "the object's position is not finite";
  if (!isFinite(p.object().localScale())) return "the object's scale is not finite";
  return std::nullopt;
}

// The list is built before the call, so every check in it runs; the order of the arguments only
// decides which problem is reported.
Problem firstOf(std::initializer_list<Problem> problems) {
  for (const auto& p : problems)
    if (p) return p;
  return std::nullopt;
}

Problem checkUnit(const char* field, float v) {
  // NaN fails both comparisons and infinity fails one, so no separate finiteness test is needed.
  // Both ends, 0 and 1, are accepted.
  if (v >= 0 && v <= 1) return std::nullopt;
  return std::string(field) + ": expected a number from 0 to 1, got " + std::to_string(v);
}

}  // namespace

void registerPhysicsParts(Registry& r) {
  // "kinematic" is registered twice: as a field bound to the member, and as a property read
  // through isKinematic().
  r.add<RigidBody>("RigidBody")
      .field("mass", &RigidBody::mass)
      .field("kinematic", &RigidBody::kinematic)
      .field("linearDamping", &RigidBody::linearDamping)
      .field("angularDamping", &RigidBody::angularDamping)
      .property("kinematic", [](const RigidBody& b) { return b.isKinematic(); })
      .property("velocity", [](const RigidBody& b) { return b.velocity(); })
      .property("speed", [](const RigidBody& b) { return double(b.speed()); })
      .validate([](const RigidBody& b) -> Problem {
        // Zero is refused too, because Bullet takes a body of mass 0 as static.
        if (!std::isfinite(b.mass) || !(b.mass > 0))
          return "mass: expected a finite mass above 0 (kg), got " + std::to_string(b.mass);
        // With linearDamping -0.1 and angularDamping 2, only linearDamping is reported; the second
        // shows up once the first is corrected.
        return firstOf({checkUnit("linearDamping", b.linearDamping), checkUnit("angularDamping", b.angularDamping),
                        checkObject(b)});
      });

  r.add<BoxCollider>("BoxCollider")
      .field("size", &BoxCollider::size)
      .field("centre", &BoxCollider::centre)
      .field<Layer>("layer", &BoxCollider::layer)
      .property("enabled", [](const BoxCollider& c) { return c.enabled(); })
      .validate([](const BoxCollider& c) {
        return firstOf({checkSize("size", c.size), checkPoint("centre", c.centre), checkLayer(c.layer), checkObject(c)});
      });

  // The shape is chosen by the words "box" and "sphere", not by number. Size and radius are both
  // checked whichever is chosen, so a box with radius -1 is refused.
  r.add<TriggerVolume>("TriggerVolume")
      .choice("shape", &TriggerVolume::shape, {{"box", TriggerVolume::Shape::Box}, {"sphere", TriggerVolume::Shape::Sphere}})
      .field("size", &TriggerVolume::size)
      .field("radius", &TriggerVolume::radius)
      .field("centre", &TriggerVolume::centre)
      .property("enabled", [](const TriggerVolume& v) { return v.enabled(); })
      .property("overlapCount", [](const TriggerVolume& v) { return v.overlapCount(); })
      .property("overlapping", [](const TriggerVolume& v) { return v.overlappingNames(); })
      .validate([](const TriggerVolume& v) -> Problem {
        if (!std::isfinite(v.radius) || v.radius < 0)
          return "radius: expected a finite radius of 0 or more, got " + std::to_string(v.radius);
        return firstOf({checkSize("size", v.size), checkPoint("centre", v.centre), checkObject(v)});
      });

  r.add<HeightField>("HeightField")
      .field("columns", &HeightField::columns)
      .field("rows", &HeightField::rows)
      .field("cellSize", &HeightField::cellSize)
      .field("heights", &HeightField::heights)
      .field("material", &HeightField::material)
      .field<Layer>("layer", &HeightField::layer)
      .property("enabled", [](const HeightField& h) { return h.enabled(); })
      .validate([](const HeightField& h) -> Problem {
        std::string p = h.problem();
        // An empty text means the grid has no problem. It must not be returned as it is: an
        // optional holding an empty string still counts as a problem.
        if (!p.empty()) return p;
        return firstOf({checkLayer(h.layer), checkObject(h)});
      });
}

}  // namespace terminus
