#pragma once
// Registration of the menus' scripts: menus, showroom, vehicle shop, loading screens and
// the sound and control toggles.
namespace terminus {
class Registry;
namespace menus {
void registerAll(Registry& registry);
}  // namespace menus
}  // namespace terminus
