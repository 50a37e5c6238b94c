#pragma once
// Registration of the world's scripts: traffic sensors and their wheels, the camera views,
// the spinning props and the scenery switches.
namespace terminus {
class Registry;
namespace world {
void registerAll(Registry& registry);
}  // namespace world
}  // namespace terminus
