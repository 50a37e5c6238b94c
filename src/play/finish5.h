#pragma once
// finish5: a second finish line kind that scenes name on its own; it has the fields and
// the behaviour of `finish`.
#include "play/finish.h"

namespace terminus {

class finish5 : public finish {};

}  // namespace terminus
