/*
 * Volume events stop the parent vehicle by zeroing its mover's speed, and delayed sequences set it
 * moving again.
 */
#include "world/new_traffic.h"

#include <string_view>

namespace terminus {

namespace {
constexpr float kHaltSpeed = 0;
constexpr float kRestartSpeed = 5;  // m/s, never the speed the vehicle had before it halted
constexpr double kRestartAfterLeaving = 4;
constexpr double kRestartWhileTrafficStays = 15;
constexpr std::string_view kPlayerTag = "Player";
constexpr std::string_view kTrafficTag = "Traffic";
}  // namespace

void NewTraffic::onVolumeEnter(Collider& other) {
  const std::string& tag = other.object().tag();
  if (tag == kPlayerTag) {
    halt();
    hornSound->play();
  } else if (tag == kTrafficTag) {
    halt();
  }
}

void NewTraffic::onVolumeStay(Collider& other) {
  const std::string& tag = other.object().tag();
  // Zeroing the speed again at each step undoes a restart that falls due while the player is still
  // inside.
  if (tag == kPlayerTag)
    vehicleMover().speed = kHaltSpeed;
  else if (tag == kTrafficTag)
    start(waittoStartVehicle2());
}

// Does not check whether something else is still in the volume; the restart is started regardless.
void NewTraffic::onVolumeExit(Collider& other) {
  const std::string& tag = other.object().tag();
  if (tag == kPlayerTag || tag == kTrafficTag) start(waittoStartVehicle());
}

TimedSequence NewTraffic::waittoStartVehicle() {
  co_await wait(kRestartAfterLeaving);
  restart();
}

TimedSequence NewTraffic::waittoStartVehicle2() {
  co_await wait(kRestartWhileTrafficStays);
  restart();
}

void NewTraffic::halt() {
  vehicleMover().speed = kHaltSpeed;
  // Collected before the loop, so wheels added or switched on since the last call are included.
  collectTyres();
  for (auto& tyre : tyres) tyre->setEnabled(false);
}

void NewTraffic::restart() {
  vehicleMover().speed = kRestartSpeed;
  collectTyres();
  for (auto& tyre : tyres) tyre->setEnabled(true);
}

void NewTraffic::collectTyres() {
  // Without clearing, each halt and restart would append the same wheels again.
  tyres.clear();
  for (RotateTyre* tyre : object().partsInChildren<RotateTyre>()) tyres.push_back(tyre);
}

// Needs a parent that carries a PathMover, since the result is dereferenced unchecked.
PathMover& NewTraffic::vehicleMover() const { return ObjectRef(object().parent())->part<PathMover>(); }

}  // namespace terminus
