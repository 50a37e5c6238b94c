#pragma once
// Registration of the demo scene's scripts.
namespace terminus {
class Registry;
namespace demo {
void registerAll(Registry& registry);
}  // namespace demo
}  // namespace terminus
