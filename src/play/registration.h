#pragma once
// Registration of the level-play scripts: the bus level's set-up and clock.
namespace terminus {
class Registry;
namespace play {
void registerAll(Registry& registry);
}  // namespace play
}  // namespace terminus
