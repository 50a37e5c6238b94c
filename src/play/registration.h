#pragma once
// Registration of the level-play scripts: the bus level's set-up and clock; the jeep level's
// checkpoints, coins, finish lines, fail volumes, countdown and level manager.
namespace terminus {
class Registry;
namespace play {
void registerAll(Registry& registry);
}  // namespace play
}  // namespace terminus
