#pragma once
// AnimController: poses of an object's child transforms chosen by named boolean
// parameters (doors that open and close, a bus body that lowers and rises, a passenger
// that walks, sits and walks back).
//
// Its content is an ordered list of rules, one text each (format in docs/scene-format.md):
//
//   "DoorOpen & !DoorClose -> Leaf turn 0 95 0 over 0.8"
//   "Walk -> LegL turn 25 0 0, LegR turn -25 0 0 | LegL turn -25 0 0, LegR turn 25 0 0 over 0.4"
//
// Every frame (after the scripts, in scaled time) the first rule whose conditions all
// hold chooses the pose; the targets blend linearly from wherever they are to it over the
// rule's blend time. A rule of several poses cycles through them, one blend each. When no
// rule holds, the targets stay where they are. Parameters are false until set and keep
// their values until set again. A disabled controller, or one on an inactive object,
// holds its pose and still records parameter changes; enabled again it blends on from
// where it stands. Rules are parsed once, at first use (the scene loader checks them
// before the scene exists); a rule that does not parse, or a target that is not there, is
// a content fault and the rest goes on.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/part.h"
#include "platform/refs.h"

namespace terminus {

class SceneObject;

/// Where one target transform goes, in its parent's space.
struct AnimTargetPose {
  std::string target;             ///< child path from the controller's object ("Doors/Front"); "." is the object itself
  std::optional<Vec3> position;   ///< local position, metres; unset: left as it is
  std::optional<Vec3> rotation;   ///< local rotation, Euler degrees; unset: left as it is
};

struct AnimRule {
  struct Condition {
    std::string parameter;
    bool value = true;
  };
  std::vector<Condition> when;                    ///< all must hold; none: always holds
  std::vector<std::vector<AnimTargetPose>> poses; ///< one pose, or several cycled in order
  double blend = 0;                               ///< seconds of game time per pose; 0 snaps
};

/// Parses one rule; on failure returns what is wrong and where (a word's position, from 1).
std::optional<std::string> parseAnimRule(std::string_view text, AnimRule& out);

class AnimController : public Part {
 public:
  /// The rules, first match wins (see above). Read once, at first use.
  Array<std::string> rules;

  /// Sets a boolean parameter (any name; names are case-sensitive).
  void setBool(std::string_view name, bool value);
  /// A parameter's value; false when it was never set.
  bool getBool(std::string_view name) const;
  /// Every parameter set so far, by name.
  const std::map<std::string, bool, std::less<>>& parameters() const { return params_; }
  /// Whether any rule's conditions name this parameter (for the content check).
  bool mentionsParameter(std::string_view name) const;

  /// Index of the rule that chose the current pose; -1 when none holds (or before the first update).
  int chosenRule() const { return chosen_; }
  /// The chosen pose has been reached (a cycling rule never settles).
  bool settled() const { return settled_; }
  /// The parsed rules, or null and `error` when one does not parse.
  const std::vector<AnimRule>* parsedRules(std::string* error = nullptr) const;

  // -- engine side (AnimationKit) -------------------------------------------------------
  /// Chooses the rule and blends by `seconds` of game time, if enabled and active.
  void update(double seconds);

 private:
  struct Blend {
    SceneObject* object;
    const AnimTargetPose* to;
    Vec3 fromPosition;
    Quat fromRotation;
  };

  int firstMatching() const;
  void beginPose();
  void apply(double t);
  SceneObject* resolve(const std::string& target);

  std::map<std::string, bool, std::less<>> params_;
  mutable std::optional<std::vector<AnimRule>> parsed_;
  mutable std::string parseError_;
  std::map<std::string, SceneObject*, std::less<>> targets_;  // resolved once; objects outlive the controller's use
  std::vector<Blend> blends_;
  int chosen_ = -1;
  int step_ = 0;
  double elapsed_ = 0;
  bool settled_ = false;
  bool faultReported_ = false;
};

}  // namespace terminus
