// Registration of the engine's own parts that scenes fill by name.
#include <sstream>

#include "platform/guide_marker.h"
#include "platform/registry.h"
#include "platform/renderer.h"
#include "platform/road.h"
#include "platform/sound_source.h"
#include "platform/sprite.h"
#include "platform/text_label.h"
#include "platform/ui_button.h"

namespace terminus {

// The names match the words that Renderer's "shape" choice accepts below, so its size error speaks
// of a shape as the scene does. With no default case, compilers that warn about unhandled enum
// values point out a new Shape; the return after the switch covers a value outside the enum.
const char* shapeName(Shape shape) {
  switch (shape) {
    case Shape::Box: return "box";
    case Shape::Plane: return "plane";
    case Shape::Sphere: return "sphere";
    case Shape::Cylinder: return "cylinder";
    case Shape::Capsule: return "capsule";
    case Shape::Cone: return "cone";
    case Shape::Wedge: return "wedge";
  }
  return "box";
}

namespace {

// Like the other checks here, returns nothing when the value is good and the message when it is
// not. 0 and 1 themselves pass; NaN fails both comparisons and is refused.
std::optional<std::string> checkUnitRange(const char* field, float v) {
  if (v >= 0 && v <= 1) return std::nullopt;
  // A stream prints 1.5 as "1.5", where std::to_string would give "1.500000".
  std::ostringstream got;
  got << v;
  return std::string(field) + ": expected a number from 0 to 1, got " + got.str();
}

std::optional<std::string> checkRgb(const char* field, Vec3 c) {
  for (float v : {c.x, c.y, c.z})
    if (!(v >= 0 && v <= 1)) return std::string(field) + ": expected red, green and blue from 0 to 1";
  return std::nullopt;
}

// Stops at the first problem, so a bad colour hides a bad alpha. The field names are fixed, so
// this suits only parts that call them "color" and "alpha".
std::optional<std::string> checkColor(Vec3 c, float alpha) {
  if (auto bad = checkRgb("color", c)) return bad;
  return checkUnitRange("alpha", alpha);
}

}  // namespace

// The string given to add() and to each field is what scenes are matched against, so renaming one
// breaks the scenes that use it. A property has only a getter and can be read but not filled. A
// validate function returns nothing when the part is acceptable.
void registerPlatformParts(Registry& r) {
  r.add<SoundSource>("SoundSource")
      .field("clip", &SoundSource::clip_)
      .field("loop", &SoundSource::loop)
      .field("volume", &SoundSource::volume)
      .field("playOnWake", &SoundSource::playOnWake)
      .property("playing", [](const SoundSource& s) { return s.isPlaying(); })
      .property("plays", [](const SoundSource& s) { return s.playCount(); })
      .property("stops", [](const SoundSource& s) { return s.stopCount(); })
      .property("playedSeconds", [](const SoundSource& s) { return s.playedSeconds(); })
      .property("clipName", [](const SoundSource& s) { return s.clip() ? s.clip()->name : std::string(); })
      .validate([](const SoundSource& s) { return checkUnitRange("volume", s.volume); });

  r.add<TextLabel>("TextLabel")
      .field("text", &TextLabel::text)
      .field("fontSize", &TextLabel::fontSize)
      .field("color", &TextLabel::color)
      .field("alpha", &TextLabel::alpha)
      .validate([](const TextLabel& t) -> std::optional<std::string> {
        // Written as a negated "above 0" so that NaN is refused too; `fontSize <= 0` would let it
        // through. The size tests below do the same.
        if (!(t.fontSize > 0)) return "fontSize: expected a size above 0";
        return checkColor(t.color, t.alpha);
      });

  r.add<UiButton>("UiButton")
      .field("interactable", &UiButton::interactable)
      .field("target", &UiButton::target)
      .field("handler", &UiButton::handler)
      .field("argInt", &UiButton::argInt)
      .field("argText", &UiButton::argText)
      .validate([](const UiButton& b) { return b.bindingError(); });

  r.add<GuideMarker>("GuideMarker")
      .field("order", &GuideMarker::order)
      .field("label", &GuideMarker::label)
      .field("arrival", &GuideMarker::arrival)
      .field("departure", &GuideMarker::departure);

  r.add<Sprite>("Sprite")
      .field("visible", &Sprite::visible)
      .field("image", &Sprite::image)
      .field("color", &Sprite::color)
      .field("alpha", &Sprite::alpha)
      .field("blocksClicks", &Sprite::blocksClicks)
      .field("world", &Sprite::world)
      .field("width", &Sprite::width)
      .field("height", &Sprite::height)
      .field("billboard", &Sprite::billboard)
      .validate([](const Sprite& s) -> std::optional<std::string> {
        // Both sizes are checked whatever `world` says, so a sprite that is not in the world still
        // needs them above 0.
        if (!(s.width > 0)) return "width: expected metres above 0";
        if (!(s.height > 0)) return "height: expected metres above 0";
        return checkColor(s.color, s.alpha);
      });

  r.add<Renderer>("Renderer")
      .choice("shape", &Renderer::shape,
              {{"box", Shape::Box},
               {"plane", Shape::Plane},
               {"sphere", Shape::Sphere},
               {"cylinder", Shape::Cylinder},
               {"capsule", Shape::Capsule},
               {"cone", Shape::Cone},
               {"wedge", Shape::Wedge}})
      .field("size", &Renderer::size)
      .field("material", &Renderer::material)
      .field("color", &Renderer::color)
      .field("glow", &Renderer::glow)
      .validate([](const Renderer& m) -> std::optional<std::string> {
        // Only the sizes a shape reads must be above 0 (see platform/renderer.h).
        const Shape shape = m.shape;
        // A sphere reads only x, a plane x and z, a box and a wedge all three, and the rest x and
        // y. So a plane of size (4, 0, 3) passes, while a cylinder of that size is refused for its
        // y.
        bool usesY = shape != Shape::Plane && shape != Shape::Sphere;
        bool usesZ = shape == Shape::Box || shape == Shape::Plane || shape == Shape::Wedge;
        if (!(m.size.x > 0) || (usesY && !(m.size.y > 0)) || (usesZ && !(m.size.z > 0)))
          return std::string("size: expected above 0 every size that a ") + shapeName(shape) + " uses";
        return checkRgb("color", m.color);
      });

  r.add<Road>("Road")
      .field("path", &Road::path)
      .field("points", &Road::points)
      .field("closed", &Road::closed)
      .field("width", &Road::width)
      .field("material", &Road::material)
      .field("color", &Road::color)
      .field("kerbWidth", &Road::kerbWidth)
      .field("kerbColor", &Road::kerbColor)
      .field("centreLine", &Road::centreLine)
      .field("lineColor", &Road::lineColor)
      .validate([](const Road& road) -> std::optional<std::string> {
        // With a path set, the number of points does not matter; without one, two points are the
        // least that make a stretch of road.
        if (!road.path && road.points.size() < 2) return "points: expected a path or at least two points";
        if (!(road.width > 0)) return "width: expected metres above 0";
        // Unlike the width, 0 is allowed here. The kerb and line colours are still checked when
        // there is no kerb or centre line.
        if (!(road.kerbWidth >= 0)) return "kerbWidth: expected metres, 0 or more";
        if (auto bad = checkRgb("color", road.color)) return bad;
        if (auto bad = checkRgb("kerbColor", road.kerbColor)) return bad;
        return checkRgb("lineColor", road.lineColor);
      });
}

}  // namespace terminus
