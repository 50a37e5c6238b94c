#pragma once
// Registration of the level play scripts: what each one's scene must hold, next to the field.
namespace terminus {
class Registry;
namespace play {
void registerAll(Registry& registry);
}  // namespace play
}  // namespace terminus
