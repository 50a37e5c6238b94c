#pragma once
// The game's scripts and shared values, every folder's registration in one call. The app,
// the play-test runner's command and the tests hand it to a Host:
//
//   Host host{HostOptions{.registerGame = registerGame}};
namespace terminus {

class Registry;

void registerGame(Registry& registry);

}  // namespace terminus
