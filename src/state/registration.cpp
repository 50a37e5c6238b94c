// Registration of the shared values that scripts of different scenes share, by the text
// names that playtests and dumps use. One line each.
#include "state/registration.h"

#include "platform/registry.h"
#include "state/camtwo_state.h"
#include "state/car_selection_state.h"
#include "state/level_selection_state.h"
#include "state/menu_manager_state.h"
#include "state/passengers_controller_state.h"
#include "state/rotate_bus_state.h"
#include "state/timer_state.h"

namespace terminus {

namespace {
// The value each shared value holds when the program starts, copied before main() runs
// (the state structs are constant-initialised, so nothing can have changed them yet).
// A Host made after an earlier game in the same process still resets to these.
template <auto* Value>
const auto kProgramStart = *Value;

template <auto* Value>
void share(Registry& r, const char* name) {
  r.shared(name, Value, kProgramStart<Value>);
}
}  // namespace

void state::registerAll(Registry& r) {
  share<&MenuManagerState::levelNumber>(r, "MenuManager.levelNumber");
  share<&MenuManagerState::carSelected>(r, "MenuManager.carSelected");
  share<&MenuManagerState::temp>(r, "MenuManager.temp");
  share<&MenuManagerState::next>(r, "MenuManager.next");
  share<&MenuManagerState::nextCity>(r, "MenuManager.nextCity");
  share<&TimerState::GameOverChecker>(r, "Timer.GameOverChecker");
  share<&TimerState::stop>(r, "Timer.stop");
  share<&PassengersControllerState::sound>(r, "PassengersController.sound");
  share<&LevelSelectionState::levelnumber>(r, "LevelSelection.levelnumber");
  share<&RotateBusState::selectedCar>(r, "RotateBus.selectedCar");
  share<&CarSelectionState::c>(r, "CarSelection.c");
  share<&CamtwoState::a>(r, "Camtwo.a");
}

}  // namespace terminus
