#pragma once
// Whether a level's complete or fail panel shows, read from the level scripts' own fields
// (the objects they show at the end), as a player sees it.
#include "engine/engine.h"

namespace terminus::app {

bool levelCompleteShown(Engine& engine, bool bus);
bool levelFailShown(Engine& engine, bool bus);

}  // namespace terminus::app
