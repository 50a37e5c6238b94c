#pragma once
// Registration of the menu scripts: what each one's scene must hold, next to the field.
namespace terminus {
class Registry;
namespace menus {
void registerAll(Registry& registry);
}  // namespace menus
}  // namespace terminus
