#pragma once
// A small bus level built in code for the route controller's tests: a bus resting on the
// ground with the PassengersController, its doors, seats, paths, camera spots and sounds;
// nine waiting passengers tagged "Passenger_1".. "Passenger_9"; traffic, cameras and
// panels; and one hidden trigger volume per route tag around the bus, which enter() shows
// so the bus drives into it at the next physics step.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/host.h"
#include "game/register_game.h"
#include "platform/anim_controller.h"
#include "platform/box_collider.h"
#include "platform/path_mover.h"
#include "platform/rigid_body.h"
#include "platform/sound_source.h"
#include "platform/trigger_volume.h"
#include "platform/waypoint_path.h"
#include "route/passengers_controller.h"
#include "state/menu_manager_state.h"

namespace terminus::test {

inline std::string stationClip(int index) {
  char name[16];
  std::snprintf(name, sizeof name, "Station%02d", index);
  return name;
}

struct RouteScene {
  static constexpr int kPassengers = 9;
  static constexpr double kFrame = kFixedFrameSeconds;

  Host host{HostOptions{.registerGame = registerGame}};
  std::unique_ptr<Scene> building = host.engine().newScene("route", 1);
  PassengersController* controller = nullptr;
  SceneObject* bus = nullptr;
  SceneObject* mainCamera = nullptr;
  SceneObject* stopCamera = nullptr;
  SceneObject* camPos[2] = {};
  SceneObject* completePanel = nullptr;
  RigidBody* body = nullptr;
  AnimController* frontDoor = nullptr;
  AnimController* backDoor = nullptr;
  SoundSource* announcer = nullptr;
  SoundSource* music = nullptr;
  std::vector<SceneObject*> passengers;
  std::vector<SceneObject*> seats;
  std::vector<WaypointPath*> paths;
  std::map<std::string, SceneObject*> stops;

  /// Level number, bus choice, both start before the scene does (they are read at begin).
  explicit RouteScene(int level, int carSelected = 0) {
    host.log().setQuiet(true);
    host.registry().resetShared();
    MenuManagerState::levelNumber = level;
    MenuManagerState::carSelected = carSelected;
    AssetLibrary& assets = host.engine().assets();
    for (int i = 0; i < 20; ++i) assets.addClip(stationClip(i), 2.0);
    assets.addClip("ThankYou", 2.5);
    assets.addClip("DoorOpen", 1.0);
    assets.addClip("RouteMusic", 60.0);

    auto& ground = add<BoxCollider>(object("Ground", {0, -0.5f, 0}));
    ground.size = {200, 1, 200};
    ground.layer = Layer::Ground;

    bus = &object("Bus", {0, 1.3f, 0});
    bus->setTag("Player");
    body = &add<RigidBody>(*bus);
    body->mass = 11000;
    auto& shell = add<BoxCollider>(*bus);
    shell.size = {2.5f, 2.6f, 11};
    shell.layer = Layer::Vehicle;
    auto& bodyAnim = add<AnimController>(*bus);
    controller = &add<PassengersController>(*bus);
    controller->bus = bodyAnim;
    frontDoor = &add<AnimController>(object("FrontDoor", {1.25f, 0, 3.8f}, bus));
    backDoor = &add<AnimController>(object("BackDoor", {1.25f, 0, -2.4f}, bus));
    controller->doorFront = frontDoor;
    controller->doorBack = backDoor;

    SceneObject& seatRow = object("Seats", {}, bus);
    SceneObject& pathRow = object("PassengerPaths", {}, bus);
    pathRow.setTag("PathManagerPassengers");
    for (int i = 0; i < kPassengers; ++i) {
      SceneObject& seat = object("Seat_" + std::to_string(i), {-0.85f, 0, 2.6f - 0.9f * i}, &seatRow);
      seat.setActive(false);
      seats.push_back(&seat);
      controller->sittingCubes.push_back(seat);
      auto& path = add<WaypointPath>(object("Path_" + std::to_string(i), {}, &pathRow));
      path.points = {{1.9f, -1.3f, 3.8f}, {0, -1.3f, 3.8f}, {0, -1.3f, 2.6f - 0.9f * i}};
      paths.push_back(&path);
    }
    for (int k = 0; k < 2; ++k) {
      camPos[k] = &object("CamPos_" + std::to_string(k + 1), {5.5f + k, 1.2f, k == 0 ? 9.0f : -4.0f}, bus);
      camPos[k]->setTag("CamPos_" + std::to_string(k + 1));
      camPos[k]->setLocalEulerAngles({8, k == 0 ? 210.0f : 300.0f, 0});
    }
    SceneObject& sounds = object("Sounds", {}, bus);
    controller->doorOpenSound = sound(object("DoorSound", {}, &sounds), "DoorOpen");
    announcer = &sound(object("Announcer", {}, &sounds), "ThankYou");
    music = &sound(object("Music", {}, &sounds), "RouteMusic");
    music->loop = true;
    music->playOnWake = true;
    controller->thanxSound = announcer;
    controller->gameplaySound = music;
    for (int i = 0; i < 20; ++i) controller->stationNames.push_back(assets.clip(stationClip(i)));

    SceneObject& traffic = object("PathManager", {-40, 0, 0});
    traffic.setTag("PathManager");
    for (int k = 0; k < 2; ++k) {
      auto& loop = add<WaypointPath>(object("Loop_" + std::to_string(k + 1), {}, &traffic));
      loop.points = {{-10.0f * k, 0.8f, 0}, {-10.0f * k, 0.8f, 50}};
    }
    for (int k = 0; k < 7; ++k) {
      SceneObject& car = object("Car_" + std::to_string(k + 1), {-40, 0.8f, 7.0f * k});
      add<PathMover>(car);
      controller->trafficVehicles.push_back(car);
    }

    SceneObject& waiting = object("Waiting");
    for (int i = 0; i < kPassengers; ++i) {
      SceneObject& p = object("Walker_" + std::to_string(i + 1), {6, 0, 2.0f * i}, &waiting);
      p.setTag("Passenger_" + std::to_string(i + 1));
      add<AnimController>(p);
      add<PathMover>(p).speed = 2;
      passengers.push_back(&p);
    }

    mainCamera = &object("Main Camera", {0, 5, -10});
    stopCamera = &object("StopCamera");
    stopCamera->setActive(false);
    add<AnimController>(*stopCamera).setEnabled(false);
    controller->mainCamera = mainCamera;
    controller->otherCamera = stopCamera;
    controller->gameplayPanel = object("GameplayPanel");
    controller->loadpenal = hidden("LoadingPanel");
    completePanel = &hidden("CompletePanel");
    controller->completePanel = completePanel;
    controller->final_15 = hidden("Final15");
    controller->drop_15 = hidden("Drop15");

    for (const char* tag : {"Pickup", "Pick_2", "Pick_3", "Drop", "Drop_2", "Drop_3", "FinalDrop", "Final"}) {
      SceneObject& stop = hidden(std::string("Stop_") + tag);
      stop.setTag(tag);
      stop.setLocalPosition({0, 1.3f, 0});
      add<TriggerVolume>(stop).size = {4, 4, 14};
      stops[tag] = &stop;
    }
  }
  ~RouteScene() { host.registry().resetShared(); }

  void start() { host.engine().startScene(std::move(building)); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) host.engine().frame(kFrame);
  }
  /// Game seconds at 60 frames per second, rounded to whole frames.
  void seconds(double s) { frames(int(s * 60 + 0.5)); }
  double now() { return host.engine().clock().time(); }
  /// Shows the stop's trigger and runs until the bus has entered it (the controller
  /// switches it off); a frame of 1/60 s may hold no physics step, so this takes one or two.
  void enter(const std::string& tag) {
    SceneObject* stop = stops.at(tag);
    stop->setActive(true);
    for (int i = 0; i < 3 && stop->activeSelf(); ++i) frames(1);
    ASSERT_FALSE(stop->activeSelf()) << "the bus never entered " << tag;
  }
  uint64_t faults() { return host.engine().faults().count(); }

  // -- what the passengers are doing, as lists of passenger indices ("0,1,2") ------------
  template <class Pred>
  std::string which(Pred pred) const {
    std::string out;
    for (int i = 0; i < kPassengers; ++i)
      if (pred(i)) out += (out.empty() ? "" : ",") + std::to_string(i);
    return out;
  }
  AnimController& anim(int i) const { return passengers[size_t(i)]->part<AnimController>(); }
  PathMover& mover(int i) const { return passengers[size_t(i)]->part<PathMover>(); }
  /// Sent to board: "Walk" set on its animation (it stays set until the passenger comes out).
  std::string walking() const {
    return which([&](int i) { return anim(i).getBool("Walk"); });
  }
  /// Switched on with its own path, and standing still until a stop sends it.
  std::string waiting() const {
    return which([&](int i) {
      return passengers[size_t(i)]->activeSelf() && anim(i).enabled() && mover(i).enabled() &&
             mover(i).path.get() == paths[size_t(i)] && !mover(i).running() && !anim(i).getBool("Walk");
    });
  }
  /// Shown again, walking its path backwards out of the bus.
  std::string comingOut() const {
    return which([&](int i) {
      return passengers[size_t(i)]->activeSelf() && anim(i).getBool("SittingExit") && anim(i).getBool("WalkBack") &&
             !anim(i).getBool("Walk") && mover(i).running();
    });
  }
  /// Clips the announcer played, in order, joined by ",".
  std::string announced() const {
    std::string out;
    for (const SoundRecord& r : announcer->records())
      if (r.kind == SoundRecord::Kind::Play) out += (out.empty() ? "" : ",") + r.clip;
    return out;
  }

 private:
  SceneObject& object(const std::string& name, Vec3 position = {}, SceneObject* parent = nullptr) {
    SceneObject& o = building->create(name, parent);
    o.setLocalPosition(position);
    return o;
  }
  SceneObject& hidden(const std::string& name) {
    SceneObject& o = object(name);
    o.setActive(false);
    return o;
  }
  template <class T>
  T& add(SceneObject& o) {
    return building->add<T>(o);
  }
  SoundSource& sound(SceneObject& o, const char* clip) {
    auto& s = add<SoundSource>(o);
    s.setClip(host.engine().assets().clip(clip));
    return s;
  }
};

}  // namespace terminus::test
