#pragma once
// A jeep-flow scene built in code, for the tables of the jeep scripts' tests: a Host with
// the game's scripts and no kits (nothing here drives, collides or sounds), every shared
// value at its start, and helpers to build objects and run frames of 1/60 s.
#include <memory>
#include <string>

#include "engine/frame_loop.h"
#include "engine/host.h"
#include "game/register_game.h"
#include "platform/text_label.h"

namespace terminus::test {

struct JeepScene {
  Host host{HostOptions{.withKits = false, .registerGame = registerGame}};
  std::unique_ptr<Scene> building = host.engine().newScene("jeep", 0);

  JeepScene() {
    host.log().setQuiet(true);
    host.registry().resetShared();
  }
  ~JeepScene() { host.registry().resetShared(); }

  PrefsStore& prefs() { return host.prefs(); }
  SceneObject& object(const std::string& name, SceneObject* parent = nullptr, bool active = true) {
    SceneObject& o = building->create(name, parent);
    o.setActive(active);
    return o;
  }
  template <class T>
  T& add(SceneObject& o) {
    return building->add<T>(o);
  }
  TextLabel& label(const std::string& name, const std::string& text) {
    TextLabel& l = add<TextLabel>(object(name));
    l.text = text;
    return l;
  }
  void start() { host.engine().startScene(std::move(building)); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) host.engine().frame(kFixedFrameSeconds);
  }
  uint64_t faults() { return host.engine().faults().count(); }
};

}  // namespace terminus::test
