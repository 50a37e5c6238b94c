#pragma once
// Registration of the bus route's scripts: the route controller and the seat triggers.
namespace terminus {
class Registry;
namespace route {
void registerAll(Registry& registry);
}  // namespace route
}  // namespace terminus
