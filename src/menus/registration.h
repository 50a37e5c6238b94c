#pragma once
// Registration of the menu scripts: the bus menu with its showroom and the colour picker;
// the jeep flow's vehicle shop and menu chain; the loading screens and the sound and control
// toggles.
namespace terminus {
class Registry;
namespace menus {
void registerAll(Registry& registry);
}  // namespace menus
}  // namespace terminus
