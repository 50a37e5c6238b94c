#pragma once
// Registration of the shared values that scripts of different scenes share.
namespace terminus {
class Registry;
namespace state {
void registerAll(Registry& registry);
}  // namespace state
}  // namespace terminus
