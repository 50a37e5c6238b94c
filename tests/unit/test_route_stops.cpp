// What a stop does besides the passengers: the stop camera on its spots, the music switch,
// level 15's extra objects, and the frame on which "Pick_2" closes its doors.
#include <gtest/gtest.h>

#include "state/passengers_controller_state.h"
#include "test_route_scene.h"

using namespace terminus;
using namespace terminus::test;

namespace {

// Both position and rotation count: the two spots differ in yaw (210 and 300), so a camera that
// moved without turning still fails.
void expectOnSpot(const SceneObject& camera, const SceneObject& spot) {
  EXPECT_NEAR(distance(camera.position(), spot.position()), 0, 1e-4);
  EXPECT_NEAR(angleBetween(camera.rotation(), spot.rotation()), 0, 0.05);
}

}  // namespace

TEST(RouteStops, TheBoardingCameraVisitsBothSpotsAndAnimatesOnlyForTheFirstBus) {
  for (int car : {0, 1, 5}) {
    SCOPED_TRACE("bus " + std::to_string(car));
    RouteScene s(3, car);
    // The scene is built with this animation switched off, so finding it enabled later means the
    // controller did it.
    auto& sweep = s.stopCamera->part<AnimController>();
    s.start();
    s.seconds(2.5);
    s.enter("Pickup");
    expectOnSpot(*s.stopCamera, *s.camPos[0]);
    // 9.9 s and then 0.2 s bracket the change of spot at 10 s after entry.
    s.seconds(9.9);
    EXPECT_FALSE(sweep.enabled());
    s.seconds(0.2);
    expectOnSpot(*s.stopCamera, *s.camPos[1]);
    EXPECT_EQ(sweep.enabled(), car == 0);
    // About 20.1 s after entry the boarding shot is over and the main camera is back.
    s.seconds(10);
    EXPECT_FALSE(sweep.enabled());
    EXPECT_FALSE(s.stopCamera->activeSelf());
    EXPECT_TRUE(s.mainCamera->activeSelf());

    // The drop-off camera: first spot for 3 s, second for 3.5 s, never its animation.
    s.seconds(5);
    s.enter("Drop");
    expectOnSpot(*s.stopCamera, *s.camPos[0]);
    // 3.05 s is just past the first change; 3.4 s more gives 6.45 s, just short of the end at 3 +
    // 3.5 = 6.5 s, and the last 0.1 s crosses it.
    s.seconds(3.05);
    expectOnSpot(*s.stopCamera, *s.camPos[1]);
    EXPECT_FALSE(sweep.enabled());
    s.seconds(3.4);
    EXPECT_TRUE(s.stopCamera->activeSelf());
    s.seconds(0.1);
    EXPECT_FALSE(s.stopCamera->activeSelf());
    EXPECT_EQ(s.faults(), 0u);
  }
}

TEST(RouteStops, WithTheMusicSwitchedOffStopsStayQuietButStillAnnounce) {
  for (bool music : {true, false}) {
    SCOPED_TRACE(music ? "music on" : "music off");
    RouteScene s(1);
    // Set after the constructor, which resets shared state, and before the scene starts.
    PassengersControllerState::sound = music;
    s.start();
    s.seconds(2.5);
    // The music plays on wake, so its plays are counted from here: two stops add two with music on
    // and none with it off.
    const uint64_t playsAtStart = s.music->playCount();
    for (const char* stop : {"Pickup", "Drop"}) {
      s.enter(stop);
      s.seconds(25);
      EXPECT_EQ(s.music->isPlaying(), music) << stop;
    }
    EXPECT_EQ(s.music->playCount(), playsAtStart + (music ? 2 : 0));
    // The final stop silences the music in both cases.
    s.enter("Final");
    EXPECT_EQ(s.announced(), "Station00,Station03,ThankYou");
    EXPECT_FALSE(s.music->isPlaying());
  }
}

TEST(RouteStops, OnlyLevel15sPickupSwitchesOnItsExtraObjects) {
  // 14 and 16 are the neighbours of 15, so a "15 and up" or "up to 15" test would fail here.
  for (int level : {15, 14, 16}) {
    SCOPED_TRACE(level);
    RouteScene s(level);
    s.start();
    s.seconds(2.5);
    s.enter("Pickup");
    EXPECT_EQ(s.controller->drop_15->activeSelf(), level == 15);
    EXPECT_EQ(s.controller->final_15->activeSelf(), level == 15);
  }
}

TEST(RouteStops, Pick2ClosesItsDoorsOnTheFrameAfterItsSecondDoorSound) {
  RouteScene s(5);
  s.start();
  s.seconds(2.5);
  s.enter("Pick_2");
  const double entered = s.now();
  auto& door = *s.controller->doorOpenSound;
  s.seconds(0.75);
  EXPECT_EQ(door.playCount(), 1u);
  while (door.playCount() < 2 && s.now() < 30) s.frames(1);
  // 15.7 s is 942 whole frames of 1/60 s, which allows so small a tolerance. The 30 s bound ends
  // the loop if the second sound never comes.
  EXPECT_NEAR(s.now() - entered, 15.7, 1e-6);
  EXPECT_TRUE(s.frontDoor->getBool("DoorOpen"));
  EXPECT_TRUE(s.body->isKinematic());
  // Exactly one frame: on the frame of the sound itself the doors are still open and the bus is
  // still held.
  s.frames(1);
  EXPECT_TRUE(s.frontDoor->getBool("DoorClose"));
  EXPECT_FALSE(s.body->isKinematic());
}
